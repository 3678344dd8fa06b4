#pragma once

#include <QDialog>
#include <QIcon>

#include <functional>

class QLabel;

namespace tavomi {

struct ConnectionSettings;

// The program's icon: from the icon theme when installed, else the one shipped beside it.
QIcon programIcon();
// The version of this build ("0.1").
QString programVersion();
// The database in use, in the words of the "关于" box: "SQLite 本机文件" or
// "PostgreSQL 服务器 host:port，数据库 …，用户 …" or "ODBC 数据源 …".
QString describeDatabase(const ConnectionSettings &settings);

// "关于": the version, the database in use and where the data lives.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
    // The lines shown, for checks.
    QString text() const;

    // "打开程序文件夹": the folder in the desktop's file manager; without one, a box with the
    // folder's path and a button that copies it.
    void openProgramFolder();
    // How a folder is opened; false when nothing can show it. Replaced by tests.
    using FolderOpener = std::function<bool(const QString &folder)>;
    static void setFolderOpener(FolderOpener opener);

private:
    void showFolderPath(const QString &folder);

    QLabel *m_text = nullptr;
};

} // namespace tavomi
