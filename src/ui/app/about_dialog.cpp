/*
 * Builds the "关于" dialog: the program icon, the version, a selectable text block about the
 * database, program folder, guide and Qt version, and two buttons. "打开程序文件夹" goes through one
 * process-wide folder opener that tests can swap. The default opener first asks xdg-mime whether
 * the desktop names a default handler for directories, and only then hands the folder to
 * QDesktopServices. When the opener returns false, the dialog opens a small window-modal box with
 * the path in a read-only field and a copy button.
 */
#include "ui/app/about_dialog.h"

#include "common/connection_settings.h"
#include "common/program_folder.h"
#include "common/session.h"
#include "ui/app/help.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tavomi {

// The theme icon named "tavomi" wins when the theme has one. Otherwise the fallback is built from
// PNGs at eight sizes under the shared data dir's icons folder. It stays empty when that dir is
// empty.
QIcon programIcon()
{
    QIcon icon;
    const QString dir = ProgramFolder::sharedDataDir();
    if (!dir.isEmpty())
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            icon.addFile(QDir(dir).filePath(QStringLiteral("icons/tavomi-%1.png").arg(size)), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("tavomi"), icon);
}

QString programVersion()
{
    // TAVOMI_VERSION must be a string literal macro defined at build time; QStringLiteral accepts
    // nothing else.
    return QStringLiteral(TAVOMI_VERSION);
}

// Checks run in a fixed order: SQLite, then PostgreSQL, then QODBC, then the bare driver name.
// Example: host "db", port 5432, database "shop" and an empty user give "PostgreSQL 服务器
// db:5432，数据库 shop" with no user part.
QString describeDatabase(const ConnectionSettings &s)
{
    if (s.isSqlite())
        return QStringLiteral("SQLite 本机文件 %1").arg(QDir::toNativeSeparators(s.sqliteFile));
    if (s.isPostgres()) {
        QString text = QStringLiteral("PostgreSQL 服务器 %1:%2，数据库 %3").arg(s.host).arg(s.port).arg(s.database);
        if (!s.user.isEmpty())
            text += QStringLiteral("，用户 %1").arg(s.user);
        return text;
    }
    if (s.driver == QLatin1String("QODBC"))
        return QStringLiteral("ODBC 数据源 %1").arg(s.dsn);
    // Any other driver is shown by its raw driver name, which may itself be empty.
    return s.driver;
}

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("关于 Tavomi"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("<b style='font-size:16pt'>Tavomi 进销存</b><br>版本 %1").arg(programVersion()), this);
    top->addWidget(title, 1);
    layout->addLayout(top);

    // Session::current() is only reached after hasCurrent(), so with no session the line reads
    // "未连接" instead.
    QStringList lines;
    if (Session::hasCurrent())
        lines << QStringLiteral("数据库：") + describeDatabase(Session::current().settings());
    else
        lines << QStringLiteral("数据库：未连接");
    lines << QStringLiteral("程序文件夹：") + QDir::toNativeSeparators(ProgramFolder::path())
          << QStringLiteral("　（数据库文件 data/、报表模板 zcfrf/ 和各项设置都保存在这里，请定期备份）");
    // Only emptiness is tested here; the guide folder may still lack its files, and openGuide
    // checks that later.
    const QString guide = help::guideDir();
    if (!guide.isEmpty())
        lines << QStringLiteral("使用说明：") + QDir::toNativeSeparators(guide) + QStringLiteral("（任何窗口中按 F1 打开）");
    lines << QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
    m_text = new QLabel(lines.join(QLatin1Char('\n')), this);
    m_text->setObjectName(QStringLiteral("aboutText"));
    // Selectable so the user can copy the folder path out of the dialog.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    auto *folder = new QPushButton(QStringLiteral("打开程序文件夹"), this);
    folder->setObjectName(QStringLiteral("openFolder"));
    // With auto-default off, Enter triggers only the "确定" button, which is the dialog's default.
    folder->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(folder);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(folder, &QPushButton::clicked, this, &AboutDialog::openProgramFolder);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

// Returns the joined lines exactly as built in the constructor.
QString AboutDialog::text() const
{
    return m_text->text();
}

namespace {

// A folder opens only where the desktop names a program for folders; xdg-open itself starts
// without one and ends quietly.
bool openInFileManager(const QString &folder)
{
    // With no xdg-mime on PATH the result is false, so the caller falls back to the path box.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    // Waits at most 3000 ms. A timeout, a non-zero exit or empty output all count as "no file
    // manager".
    if (!query.waitForFinished(3000) || query.exitCode() != 0 || query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

AboutDialog::FolderOpener &folderOpener()
{
    // A function-local static set to the default on first use and shared by every AboutDialog.
    static AboutDialog::FolderOpener opener = openInFileManager;
    return opener;
}

} // namespace

void AboutDialog::setFolderOpener(FolderOpener opener)
{
    // Passing an empty function puts the default xdg-based opener back.
    folderOpener() = opener ? std::move(opener) : FolderOpener(openInFileManager);
}

// The same native-separator path goes to the opener and, on failure, into the path box.
void AboutDialog::openProgramFolder()
{
    const QString folder = QDir::toNativeSeparators(ProgramFolder::path());
    if (!folderOpener()(folder))
        showFolderPath(folder);
}

void AboutDialog::showFolderPath(const QString &folder)
{
    // Parented to the dialog and deleted on close. open() shows it window-modal and returns at
    // once, so openProgramFolder does not block.
    auto *box = new QDialog(this);
    box->setObjectName(QStringLiteral("folderPathBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("程序文件夹"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(QStringLiteral("本机没有可以打开文件夹的文件管理器。程序文件夹在："), box));
    auto *path = new QLineEdit(folder, box);
    path->setObjectName(QStringLiteral("folderPath"));
    path->setReadOnly(true);
    // Sized to the path's rendered width plus 24 pixels so the whole path is visible without
    // scrolling.
    path->setMinimumWidth(path->fontMetrics().horizontalAdvance(folder) + 24);
    layout->addWidget(path);
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("复制"), box);
    copy->setObjectName(QStringLiteral("copyFolderPath"));
    auto *close = new QPushButton(QStringLiteral("关闭"), box);
    close->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The box is the connection's context, so the lambda dies with it. After copying, the button's
    // label changes to "已复制" as confirmation.
    connect(copy, &QPushButton::clicked, box, [folder, copy] {
        QGuiApplication::clipboard()->setText(folder);
        copy->setText(QStringLiteral("已复制"));
    });
    connect(close, &QPushButton::clicked, box, &QDialog::accept);
    box->open();
}

} // namespace tavomi
