/*
 * A dialog that edits a report template's HTML text, with the template filled in from the given
 * data shown beside it. Each edit restarts a 300 ms single-shot timer, so the preview refreshes
 * once typing pauses. Saving writes the file through QSaveFile, and the print button saves before
 * opening the report view. restoreDefault replaces the template with the shipped layout of the
 * same file name after a confirmation, first keeping the current text as a .bak file.
 */
#include "ui/common/report_designer.h"

#include "common/messages.h"
#include "common/program_folder.h"
#include "report/template_engine.h"
#include "ui/common/report_view.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace tavomi {

namespace {

// Set by setDefaultTemplatesDir; while it is empty, shipped layouts are looked up in the shared
// data directory.
QString g_defaultsDir;

QString defaultTemplatesDir()
{
    if (!g_defaultsDir.isEmpty())
        return g_defaultsDir;
    const QString shared = ProgramFolder::sharedDataDir();
    // Without a shared data directory the result is empty, which restoreDefault treats as nothing
    // to restore.
    return shared.isEmpty() ? QString() : QDir(shared).filePath(QStringLiteral("zcfrf"));
}

} // namespace

void ReportDesigner::setDefaultTemplatesDir(const QString &dir)
{
    g_defaultsDir = dir;
}

ReportDesigner::ReportDesigner(const QString &templatePath, const report::ReportData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    // The same backslash-to-slash conversion used when a report is printed, so the designer edits
    // the file that printing reads.
    QString relative = templatePath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_file = ProgramFolder::filePath(relative);
    setWindowTitle(QStringLiteral("设计打印报表 - ") + QFileInfo(m_file).fileName());
    resize(1100, 700);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("左边编辑报表格式（HTML；字段写作 {{数据集.列名}}，明细行放在 &lt;!--band lines--&gt; 与 "
                                                "&lt;!--endband--&gt; 之间），右边即时预览。Ctrl+S 保存。"),
                                 this));
    auto *split = new QSplitter(this);
    m_editor = new QPlainTextEdit(split);
    m_editor->setObjectName(QStringLiteral("editor"));
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    m_editor->setFont(mono);
    m_preview = new QTextBrowser(split);
    m_preview->setObjectName(QStringLiteral("preview"));
    split->addWidget(m_editor);
    split->addWidget(m_preview);
    layout->addWidget(split, 1);
    auto *buttons = new QHBoxLayout;
    auto *saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    auto *print = new QPushButton(QStringLiteral("打印预览(&P)"), this);
    auto *restore = new QPushButton(QStringLiteral("恢复默认格式"), this);
    restore->setObjectName(QStringLiteral("restoreDefault"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // None of the buttons becomes the default that Enter would press.
    for (QPushButton *b : {saveButton, print, restore, close})
        b->setAutoDefault(false);
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    QString error;
    QString text = report::TemplateEngine::readTemplate(m_file, &error);
    // A missing or empty file opens with the engine's fallback layout, which is written only when
    // saved.
    if (text.isEmpty())
        text = report::TemplateEngine::fallback(m_data, QString());
    m_editor->setPlainText(text);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, &ReportDesigner::refreshPreview);
    // Each change restarts the timer, so the refresh runs 300 ms after the last keystroke.
    connect(m_editor, &QPlainTextEdit::textChanged, m_timer, qOverload<>(&QTimer::start));
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            Messages::info(QStringLiteral("报表格式已保存"));
    });
    // Ctrl+S saves without the confirmation message that the button shows.
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, [this] { save(); });
    // ShowReportFile is given the template path, not the editor's text, so the file is saved
    // first; a failed save means no preview.
    connect(print, &QPushButton::clicked, this, [this, templatePath] {
        if (save())
            ShowReportFile(this, templatePath, m_data);
    });
    connect(restore, &QPushButton::clicked, this, [this] { restoreDefault(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The first preview is shown at once rather than after the timer.
    refreshPreview();
}

void ReportDesigner::refreshPreview()
{
    m_preview->setHtml(report::TemplateEngine::fill(m_editor->toPlainText(), m_data));
}

bool ReportDesigner::save()
{
    return writeFile(m_file, m_editor->toPlainText());
}

bool ReportDesigner::writeFile(const QString &path, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the template only on commit, so a failed
    // write leaves the old file in place.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        Messages::warning(QStringLiteral("报表文件不能保存：") + path);
        return false;
    }
    return true;
}

bool ReportDesigner::restoreDefault()
{
    const QString name = QFileInfo(m_file).fileName();
    const QString dir = defaultTemplatesDir();
    QFile shipped(dir.isEmpty() ? QString() : QDir(dir).filePath(name));
    // The shipped layout is found by the template's file name in the defaults directory; without
    // it the method shows a message and returns false, changing nothing.
    if (dir.isEmpty() || !shipped.open(QIODevice::ReadOnly)) {
        Messages::info(QStringLiteral("报表 %1 没有默认格式可以恢复!").arg(name));
        return false;
    }
    const QString text = QString::fromUtf8(shipped.readAll());
    const QString backup = m_file + QStringLiteral(".bak");
    if (!Messages::questionDestructive(QStringLiteral("恢复默认格式"),
                                       QStringLiteral("恢复默认格式将替换报表 %1 的当前格式,当前格式另存为 %2。\n确定要恢复默认格式吗?")
                                           .arg(name, QFileInfo(backup).fileName())))
        return false;
    // What the user has, saved or still in the editor, is kept beside the file.
    if ((QFile::exists(m_file) || m_editor->document()->isModified()) && !writeFile(backup, m_editor->toPlainText()))
        return false;
    // Reached only once the backup is written, or when there was nothing to keep; the backup holds
    // the editor's text, which may not have been saved.
    if (!writeFile(m_file, text))
        return false;
    m_editor->setPlainText(text);
    // Refreshes at once instead of waiting for the timer that setPlainText starts.
    refreshPreview();
    Messages::info(QStringLiteral("已恢复默认格式,原来的格式保存在 %1").arg(QFileInfo(backup).fileName()));
    return true;
}

void DesignReportFile(QWidget *parent, const QString &templatePath, const report::ReportData &data)
{
    // The backup advice comes before every design session.
    Messages::info(QStringLiteral("建议您在设计报表前先备份一份报表文件!\n备份方法:将本软件安装目录-zcfrf文件夹下面扩展名为[.frf]文件 复制一份起来即可!"));
    ReportDesigner designer(templatePath, data, parent);
    designer.exec();
}

} // namespace tavomi
