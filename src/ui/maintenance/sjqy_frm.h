#pragma once

#include "common/connection_settings.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tavomi {

// "数据迁移": moves the open company into another database — a PostgreSQL server when a second
// workstation arrives, or a new SQLite file for the way back — checks it there and then offers to
// make the program use it. The engine does the work (maintenance/company_move.h).
class Tfrm_sjqy : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_sjqy(QWidget *parent = nullptr);

    // The target as the window's fields describe it.
    ConnectionSettings target() const;
    // "测试连接": tells what the target holds, or why it cannot be reached.
    void testConnection();
    // "开始迁移": asks before a company there is replaced (Enter = No), copies with progress and
    // 取消, shows the check, and offers to switch to the target (Enter = Yes).
    void run();
    // "浏览...": the save dialog for the new SQLite file.
    void browse();

    QRadioButton *serverChoice() const { return m_server; }
    QRadioButton *fileChoice() const { return m_file; }
    QLineEdit *hostEdit() const { return m_host; }
    QSpinBox *portEdit() const { return m_port; }
    QLineEdit *databaseEdit() const { return m_database; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *fileEdit() const { return m_path; }
    QPlainTextEdit *resultView() const { return m_result; }
    QPushButton *runButton() const { return m_run; }

    // Test seam: replaces the save dialog (empty for cancel).
    static void setFileChooser(std::function<QString()> chooser);

private:
    void followChoice();

    QRadioButton *m_server;
    QRadioButton *m_file;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_path;
    QPushButton *m_browse;
    QPlainTextEdit *m_result;
    QPushButton *m_run;
};

} // namespace tavomi
