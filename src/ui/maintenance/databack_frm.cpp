#include "ui/maintenance/databack_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "maintenance/database_copy.h"
#include "ui/finance/finance_common.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tavomi {

namespace {

std::function<QString(const QString &, const QString &)> g_chooser;

// The progress of a long copy in a small window of its own, with "取消": the copy stops and
// leaves the target, or the current database, as it was.
class CopyProgressWindow
{
public:
    explicit CopyProgressWindow(QWidget *parent)
        : m_dialog(parent)
    {
        m_dialog.setObjectName(QStringLiteral("CopyProgress"));
        m_dialog.setWindowTitle(parent->windowTitle());
        m_dialog.setCancelButtonText(QStringLiteral("取消"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(300);
        m_dialog.setAutoClose(false);
        m_dialog.setMinimumWidth(360);
        m_dialog.setRange(0, 0);
        m_dialog.setValue(0);
    }

    maintenance::CopyProgress callback()
    {
        return [this](const QString &step, qint64 done, qint64 total) {
            if (!step.isEmpty())
                m_dialog.setLabelText(step);
            if (total > 0) {
                m_dialog.setRange(0, 1000);
                m_dialog.setValue(int(done * 1000 / total));
            } else {
                m_dialog.setRange(0, 0);
                m_dialog.setValue(0);
            }
            // The window is modal: the only input that reaches the program now is its "取消".
            QCoreApplication::processEvents();
            if (m_dialog.wasCanceled())
                throw Error(QStringLiteral("已取消,没有做任何改变。"));
        };
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

void Tfrm_databack::setFileChooser(std::function<QString(const QString &, const QString &)> chooser)
{
    g_chooser = std::move(chooser);
}

Tfrm_databack::Tfrm_databack(Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_copier(maintenance::databaseCopier(Session::current()))
{
    const bool backingUp = mode == Mode::Backup;
    setObjectName(QStringLiteral("Tfrm_databack"));
    setWindowTitle(backingUp ? QStringLiteral("数据库备份") : QStringLiteral("数据库还原"));

    auto *pathLabel = new QLabel(backingUp ? QStringLiteral("数据备份目的路径") : QStringLiteral("数据还原路径"), this);
    m_path = makeEdit(this, QStringLiteral("Edit1"));
    m_path->setReadOnly(true);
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

    browseButton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_run->setDefault(true);
    connect(browseButton, &QPushButton::clicked, this, &Tfrm_databack::browse);
    connect(m_run, &QPushButton::clicked, this, &Tfrm_databack::run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(browseButton, m_run);
    setTabOrder(m_run, cancel);
    browseButton->setFocus();

    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &Tfrm_databack::showClock);
    m_timer->start();
    showClock();
}

Tfrm_databack::~Tfrm_databack() = default;

void Tfrm_databack::showClock()
{
    const QDateTime now = Clock::now();
    m_clock->setText(QStringLiteral("操作时间：") + now.toString(QLatin1String(kDateFormat)) + QLatin1Char(' ')
                     + now.toString(QStringLiteral("hh:mm:ss")));
}

void Tfrm_databack::browse()
{
    const bool backingUp = m_mode == Mode::Backup;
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
    const QString live = m_copier->liveFile();
    if (!live.isEmpty() && !QFileInfo::exists(live)) {
        Messages::info(QStringLiteral("原数据库文件不存在！文件备份失败!"));
        reject();
        return;
    }
    const QString target = QDir::fromNativeSeparators(m_path->text().trimmed());
    if (target.isEmpty()) {
        Messages::error(QStringLiteral("请选择正确的备份路径!"));
        return;
    }
    copy(QStringLiteral("数据备份成功!"), QStringLiteral("数据备份失败!"),
         [&](const maintenance::CopyProgress &progress) { m_copier->backup(target, progress); });
}

void Tfrm_databack::copy(const QString &done, const QString &failed, const std::function<void(const maintenance::CopyProgress &)> &work)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        CopyProgressWindow progress(this);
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
    const QString file = QDir::fromNativeSeparators(m_path->text().trimmed());
    if (file.isEmpty()) {
        Messages::error(QStringLiteral("请选择正确的文件路径!"));
        return;
    }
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
    if (!Messages::questionDestructive(windowTitle(), QStringLiteral("还原将用所选的备份替换当前的数据库，当前的数据库另存为 %1。\n确定要还原吗？")
                                                          .arg(QDir::toNativeSeparators(m_copier->restoreKeptFile()))))
        return;
    copy(QStringLiteral("数据还原成功!"), QStringLiteral("数据还原失败!"),
         [&](const maintenance::CopyProgress &progress) { m_copier->restore(file, progress); });
}

} // namespace tavomi
