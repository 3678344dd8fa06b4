/*
 * One dialog handles both backup and restore of the company database, chosen by Mode. The
 * DatabaseCopier built from the current session does the copying. The dialog collects and checks
 * the path and runs the work under a CopyProgressWindow through copy(). Restore checks the chosen
 * file before it asks the destructive question. In backup mode, buildAutoBackupBox adds the
 * workstation's automatic backup settings; they are read when the box is built and written only by
 * saveAutoBackup.
 */
#include "ui/maintenance/databack_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "maintenance/database_copy.h"
#include "ui/finance/finance_common.h"
#include "ui/maintenance/auto_backup_settings.h"
#include "ui/maintenance/copy_progress_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace tavomi {

namespace {

// Test seams set by the two static setters and shared by every instance; while they are empty, the
// real QFileDialog calls are used.
std::function<QString(const QString &, const QString &)> g_chooser;
std::function<QString(const QString &)> g_folderChooser;

using maintenance::AutoBackupSettings;

// The choices of "自动备份", in the order of AutoBackupSettings::When.
const QStringList kAutoBackupChoices = {QStringLiteral("不自动备份"), QStringLiteral("每天第一次启动时"),
                                        QStringLiteral("退出程序时")};

} // namespace

void Tfrm_databack::setFileChooser(std::function<QString(const QString &, const QString &)> chooser)
{
    g_chooser = std::move(chooser);
}

void Tfrm_databack::setFolderChooser(std::function<QString(const QString &)> chooser)
{
    g_folderChooser = std::move(chooser);
}

// The copier comes from the session that is current at construction; it supplies the suffix, file
// filter and live file used by every later step.
Tfrm_databack::Tfrm_databack(Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_copier(maintenance::databaseCopier(Session::current()))
{
    const bool backingUp = mode == Mode::Backup;
    setObjectName(QStringLiteral("Tfrm_databack"));
    setWindowTitle(backingUp ? QStringLiteral("数据库备份") : QStringLiteral("数据库还原"));

    auto *pathLabel = new QLabel(backingUp ? QStringLiteral("数据备份目的路径") : QStringLiteral("数据还原路径"), this);
    // The path is chosen with "浏览..." or typed.
    m_path = makeEdit(this, QStringLiteral("Edit1"));
    m_path->setMinimumWidth(380);
    pathLabel->setBuddy(m_path);
    auto *browseButton = makeButton(this, QStringLiteral("Button1"), QStringLiteral("浏览..."));
    auto *note = new QLabel(backingUp ? QStringLiteral("注意：在备份数据库之前请关闭所有的程序窗口")
                                      : QStringLiteral("注意：在还原数据库之前请关闭所有的程序窗口"),
                            this);
    note->setStyleSheet(QStringLiteral("color: #b00000"));
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("Label3"));
    m_run = makeButton(this, QStringLiteral("BitBtn1"), backingUp ? QStringLiteral("备  份") : QStringLiteral("还  原"));
    auto *cancel = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取  消"));

    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(pathLabel);
    row->addWidget(m_path, 1);
    row->addWidget(browseButton);
    layout->addLayout(row);
    layout->addWidget(note);
    layout->addWidget(m_clock);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The automatic backup box is built only in backup mode. In restore mode the m_auto* pointers
    // stay null, and the tab order and eventFilter check m_autoBox before touching them.
    if (backingUp)
        layout->addWidget(buildAutoBackupBox());

    // Only the run button is the default, so Enter in the path field starts the backup or restore;
    // browse and cancel never become the default when they take focus.
    browseButton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_run->setDefault(true);
    connect(browseButton, &QPushButton::clicked, this, &Tfrm_databack::browse);
    connect(m_run, &QPushButton::clicked, this, &Tfrm_databack::run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_path, browseButton);
    setTabOrder(browseButton, m_run);
    setTabOrder(m_run, cancel);
    if (m_autoBox) {
        setTabOrder(cancel, m_autoWhen);
        setTabOrder(m_autoWhen, m_autoKeep);
    }
    m_path->setFocus();

    // The clock label refreshes every half second. The direct call fills it at once, so it is not
    // empty until the first tick.
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &Tfrm_databack::showClock);
    m_timer->start();
    showClock();
}

Tfrm_databack::~Tfrm_databack() = default;

QGroupBox *Tfrm_databack::buildAutoBackupBox()
{
    m_autoBox = new QGroupBox(QStringLiteral("自动备份(本机设置)"), this);
    m_autoBox->setObjectName(QStringLiteral("GroupBox1"));
    m_autoWhen = new QComboBox(m_autoBox);
    m_autoWhen->setObjectName(QStringLiteral("ComboBox1"));
    m_autoWhen->addItems(kAutoBackupChoices);
    m_autoFolder = makeEdit(m_autoBox, QStringLiteral("Edit2"));
    m_autoFolder->setReadOnly(true);
    m_autoChoose = makeButton(m_autoBox, QStringLiteral("Button2"), QStringLiteral("选择..."));
    m_autoKeep = new QSpinBox(m_autoBox);
    m_autoKeep->setObjectName(QStringLiteral("SpinEdit1"));
    m_autoKeep->setRange(AutoBackupSettings::kMinKeep, AutoBackupSettings::kMaxKeep);
    m_autoSave = makeButton(m_autoBox, QStringLiteral("Button3"), QStringLiteral("保存设置"));
    auto *note = new QLabel(QStringLiteral("自动备份的文件名为\"自动备份-日期-时间.%1\"，超出保留份数时删除其中最早的；"
                                           "文件夹中的其它文件不受影响。自动备份失败时提示一次，不影响使用。")
                                .arg(m_copier->suffix()),
                            m_autoBox);
    note->setWordWrap(true);

    auto *whenLabel = new QLabel(QStringLiteral("自动备份"), m_autoBox);
    whenLabel->setBuddy(m_autoWhen);
    auto *folderLabel = new QLabel(QStringLiteral("备份到文件夹"), m_autoBox);
    folderLabel->setBuddy(m_autoFolder);
    auto *keepLabel = new QLabel(QStringLiteral("保留最近"), m_autoBox);
    keepLabel->setBuddy(m_autoKeep);

    auto *grid = new QGridLayout(m_autoBox);
    grid->addWidget(whenLabel, 0, 0);
    grid->addWidget(m_autoWhen, 0, 1);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(m_autoFolder, 1, 1);
    grid->addWidget(m_autoChoose, 1, 2);
    auto *keepRow = new QHBoxLayout;
    keepRow->addWidget(m_autoKeep);
    keepRow->addWidget(new QLabel(QStringLiteral("份"), m_autoBox));
    keepRow->addStretch(1);
    grid->addWidget(keepLabel, 2, 0);
    grid->addLayout(keepRow, 2, 1);
    grid->addWidget(m_autoSave, 2, 2);
    grid->addWidget(note, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    const AutoBackupSettings settings = readAutoBackupSettings();
    // The combo index is the When value as an int. This works because kAutoBackupChoices is listed
    // in enum order, and saveAutoBackup converts back the same way.
    m_autoWhen->setCurrentIndex(int(settings.when));
    m_autoFolder->setText(QDir::toNativeSeparators(settings.folder));
    m_autoKeep->setValue(settings.keep);

    m_autoChoose->setAutoDefault(false);
    m_autoSave->setAutoDefault(false);
    connect(m_autoChoose, &QPushButton::clicked, this, &Tfrm_databack::chooseAutoBackupFolder);
    connect(m_autoSave, &QPushButton::clicked, this, [this] { saveAutoBackup(); });
    connect(m_autoWhen, &QComboBox::currentIndexChanged, this, &Tfrm_databack::followAutoBackupChoice);
    // Enter in these fields saves the setting; it must not reach the window's default button and
    // start a backup the user did not ask for.
    m_autoWhen->installEventFilter(this);
    m_autoKeep->installEventFilter(this);
    // Called once so that the folder, keep and choose controls match the loaded setting before any
    // index change.
    followAutoBackupChoice();
    return m_autoBox;
}

void Tfrm_databack::followAutoBackupChoice()
{
    // The folder, keep count and chooser are enabled only when a choice other than off is
    // selected. The save button stays enabled, so off can still be saved.
    const bool on = m_autoWhen->currentIndex() != int(AutoBackupSettings::When::Off);
    m_autoFolder->setEnabled(on);
    m_autoKeep->setEnabled(on);
    m_autoChoose->setEnabled(on);
}

bool Tfrm_databack::eventFilter(QObject *watched, QEvent *event)
{
    if (m_autoBox && (watched == m_autoWhen || watched == m_autoKeep) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // interpretText commits a number typed into the spin box but not yet accepted, so the
            // saved value is the one the user sees. Returning true swallows the key, whether or
            // not the save succeeded.
            m_autoKeep->interpretText();
            saveAutoBackup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_databack::chooseAutoBackupFolder()
{
    const QString title = QStringLiteral("选择自动备份的文件夹");
    // The real dialog opens on the folder already shown. An empty result, a cancel, returns early
    // and keeps the previous folder.
    const QString folder = g_folderChooser ? g_folderChooser(title)
                                           : QFileDialog::getExistingDirectory(this, title, QDir::fromNativeSeparators(m_autoFolder->text()));
    if (folder.isEmpty())
        return;
    m_autoFolder->setText(QDir::toNativeSeparators(folder));
    m_autoSave->setFocus();
}

bool Tfrm_databack::saveAutoBackup()
{
    AutoBackupSettings settings;
    // The index converts straight to When, relying on the same order as the loading code.
    settings.when = AutoBackupSettings::When(m_autoWhen->currentIndex());
    settings.folder = QDir::fromNativeSeparators(m_autoFolder->text().trimmed());
    settings.keep = m_autoKeep->value();
    // The folder is checked only when automatic backup is on; with off, an empty or missing folder
    // is saved as it is.
    if (settings.when != AutoBackupSettings::When::Off) {
        if (settings.folder.isEmpty()) {
            Messages::error(QStringLiteral("请选择自动备份的文件夹!"));
            return false;
        }
        if (!QFileInfo(settings.folder).isDir()) {
            Messages::error(QStringLiteral("自动备份的文件夹 %1 不存在!").arg(QDir::toNativeSeparators(settings.folder)));
            return false;
        }
    }
    // A write failure is shown as the Error's message and returns false. Nothing is reported as
    // saved, and the dialog stays open.
    try {
        writeAutoBackupSettings(settings);
    } catch (const Error &e) {
        Messages::error(e.message());
        return false;
    }
    Messages::info(QStringLiteral("自动备份设置已保存!"));
    return true;
}

void Tfrm_databack::showClock()
{
    const QDateTime now = Clock::now();
    m_clock->setText(QStringLiteral("操作时间：") + now.toString(QLatin1String(kDateFormat)) + QLatin1Char(' ')
                     + now.toString(QStringLiteral("hh:mm:ss")));
}

void Tfrm_databack::browse()
{
    const bool backingUp = m_mode == Mode::Backup;
    // The copier's filter serves as both the description and the pattern, giving "F (F)" for a
    // filter F.
    const QString filter = m_copier->fileFilter() + QStringLiteral(" (") + m_copier->fileFilter() + QLatin1Char(')');
    const QString title = backingUp ? QStringLiteral("数据库备份") : QStringLiteral("数据库还原");
    QString file;
    if (g_chooser)
        file = g_chooser(title, filter);
    else if (backingUp)
        file = QFileDialog::getSaveFileName(this, title, QString(), filter);
    else
        file = QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (file.isEmpty())
        return;
    // A chosen backup path gets the copier's suffix through withSuffix; a restore path is shown as
    // chosen. Focus moves to the run button so Enter starts the operation.
    m_path->setText(QDir::toNativeSeparators(backingUp ? maintenance::withSuffix(file, m_copier->suffix()) : file));
    m_run->setFocus();
}

void Tfrm_databack::run()
{
    if (m_mode == Mode::Backup)
        backup();
    else
        restore();
}

void Tfrm_databack::backup()
{
    // An empty liveFile skips the existence check. Only a named live file that is missing aborts,
    // and it also closes the window with reject.
    const QString live = m_copier->liveFile();
    if (!live.isEmpty() && !QFileInfo::exists(live)) {
        Messages::info(QStringLiteral("原数据库文件不存在！文件备份失败!"));
        reject();
        return;
    }
    // An empty path leaves the window open for a new choice, unlike the missing live file above.
    QString target = QDir::fromNativeSeparators(m_path->text().trimmed());
    if (target.isEmpty()) {
        Messages::error(QStringLiteral("请选择正确的备份路径!"));
        return;
    }
    // A typed name gets the backup's suffix as a chosen one does (a folder is refused by the copy).
    if (!QFileInfo(target).isDir())
        target = maintenance::withSuffix(QFileInfo(target).absoluteFilePath(), m_copier->suffix());
    // The normalised target is written back, so the user sees the exact file the backup goes to.
    m_path->setText(QDir::toNativeSeparators(target));
    copy(QStringLiteral("数据备份成功!"), QStringLiteral("数据备份失败!"),
         [&](const maintenance::CopyProgress &progress) { m_copier->backup(target, progress); });
}

void Tfrm_databack::copy(const QString &done, const QString &failed, const std::function<void(const maintenance::CopyProgress &)> &work)
{
    // The override cursor is restored on both paths. The CopyProgressWindow lives inside the try
    // block, so its window is destroyed before either message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        CopyProgressWindow progress(this, windowTitle());
        // A cancel in the progress window throws Error from the callback and reaches the catch
        // like any copy failure: the failed message is shown and the dialog stays open.
        work(progress.callback());
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        Messages::error(failed + QLatin1Char('\n') + e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    Messages::info(done);
    accept();
}

void Tfrm_databack::restore()
{
    QString file = QDir::fromNativeSeparators(m_path->text().trimmed());
    if (file.isEmpty()) {
        Messages::error(QStringLiteral("请选择正确的文件路径!"));
        return;
    }
    // The path is made absolute before any check, so the file checked, restored and named in
    // messages is the same one.
    file = QFileInfo(file).absoluteFilePath();
    // A restore file that does not exist closes the dialog through reject, unlike an empty path,
    // which leaves it open.
    if (!QFileInfo(file).isFile()) {
        Messages::info(QStringLiteral("数据库文件不存在！文件恢复失败!"));
        reject();
        return;
    }
    const QString live = m_copier->liveFile();
    if (!live.isEmpty() && !QFileInfo::exists(live)) {
        Messages::info(QStringLiteral("请确保本程序目录下面有数据库文件！文件恢复失败!"));
        reject();
        return;
    }
    // The file is checked before the question: a damaged or foreign file is refused at once, and
    // the question is only asked about a backup that can be restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_copier->checkRestoreFile(file);
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        Messages::error(QStringLiteral("数据还原失败!") + QLatin1Char('\n') + e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    // The question names restoreKeptFile, where the current database is kept. Declining returns
    // with the dialog still open and nothing changed.
    if (!Messages::questionDestructive(windowTitle(), QStringLiteral("还原将用所选的备份替换当前的数据库，当前的数据库另存为 %1。\n确定要还原吗？")
                                                          .arg(QDir::toNativeSeparators(m_copier->restoreKeptFile()))))
        return;
    copy(QStringLiteral("数据还原成功!"), QStringLiteral("数据还原失败!"),
         [&](const maintenance::CopyProgress &progress) { m_copier->restore(file, progress); });
}

} // namespace tavomi
