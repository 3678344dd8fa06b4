#pragma once

#include <QDialog>
#include <QIcon>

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

private:
    QLabel *m_text = nullptr;
};

} // namespace tavomi
