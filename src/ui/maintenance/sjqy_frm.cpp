/*
 * Moves the open company into another database, either a PostgreSQL server or a new SQLite file,
 * chosen by two radio buttons whose fields are switched on and off by followChoice(). target()
 * turns the fields into ConnectionSettings, which both testConnection() and run() pass to
 * inspectTarget(). run() asks before replacing existing data, copies with a progress window and
 * shows the check report. Only when the check agrees and the user accepts does it switch the
 * session to the new database, reopening the old one if that fails.
 */
#include "ui/maintenance/sjqy_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/schema.h"
#include "common/session.h"
#include "maintenance/company_move.h"
#include "ui/finance/finance_common.h"
#include "ui/maintenance/copy_progress_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace tavomi {

namespace {

// Empty unless setFileChooser installs a chooser. browse() then calls it instead of the save
// dialog, and an empty result counts as cancel.
std::function<QString()> g_chooser;

const QString kTitle = QStringLiteral("数据迁移");

} // namespace

void Tfrm_sjqy::setFileChooser(std::function<QString()> chooser)
{
    g_chooser = std::move(chooser);
}

Tfrm_sjqy::Tfrm_sjqy(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_sjqy"));
    setWindowTitle(kTitle);
    // A copy of the open connection's settings, used for the source caption and to prefill the
    // server fields when it is already PostgreSQL.
    const ConnectionSettings current = Session::current().settings();

    auto *source = new QLabel(QStringLiteral("当前账套：%1").arg(maintenance::describeTarget(current)), this);
    source->setObjectName(QStringLiteral("Label1"));

    auto *where = new QGroupBox(QStringLiteral("迁移到"), this);
    m_server = new QRadioButton(QStringLiteral("PostgreSQL 数据库服务器(多台工作站共用)"), where);
    m_server->setObjectName(QStringLiteral("RadioButton1"));
    m_file = new QRadioButton(QStringLiteral("新的 SQLite 数据库文件(单机)"), where);
    m_file->setObjectName(QStringLiteral("RadioButton2"));
    m_host = makeEdit(where, QStringLiteral("Edit1"), current.isPostgres() ? current.host : QStringLiteral("127.0.0.1"));
    m_port = new QSpinBox(where);
    m_port->setObjectName(QStringLiteral("SpinBox1"));
    // The range admits only valid TCP ports. 5432, the PostgreSQL default, is used when the
    // current database is not a server.
    m_port->setRange(1, 65535);
    m_port->setValue(current.isPostgres() ? current.port : 5432);
    m_database = makeEdit(where, QStringLiteral("Edit2"), QStringLiteral("tavomi"));
    m_user = makeEdit(where, QStringLiteral("Edit3"), current.isPostgres() ? current.user : QString());
    // Starts empty even when the current connection is PostgreSQL, so its password is not carried
    // over.
    m_password = makeEdit(where, QStringLiteral("Edit4"));
    m_password->setEchoMode(QLineEdit::Password);
    m_path = makeEdit(where, QStringLiteral("Edit5"));
    m_path->setMinimumWidth(320);
    m_browse = makeButton(where, QStringLiteral("Button1"), QStringLiteral("浏览..."));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址"), m_host);
    form->addRow(QStringLiteral("端口"), m_port);
    form->addRow(QStringLiteral("数据库"), m_database);
    form->addRow(QStringLiteral("用户"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(m_browse);
    // Each choice's fields line up with its button's text, the file apart from the server's.
    const int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, m_server)
        + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, m_server);
    // The indent is the radio indicator's width plus its label spacing, so the fields start where
    // the button's text starts.
    form->setContentsMargins(indent, 0, 0, 0);
    fileRow->setContentsMargins(indent, 0, 0, 0);
    auto *whereLayout = new QVBoxLayout(where);
    whereLayout->addWidget(m_server);
    whereLayout->addLayout(form);
    whereLayout->addSpacing(8);
    whereLayout->addWidget(m_file);
    whereLayout->addLayout(fileRow);

    auto *note = new QLabel(QStringLiteral("复制完成后，两边逐表核对行数与校验和，并核对目标的账目，一致后才询问是否改用新的数据库。"
                                           "原来的数据库保持不变。目标里已经有账套时，会先询问是否删除它。"),
                            this);
    note->setWordWrap(true);
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(QStringLiteral("Memo1"));
    m_result->setReadOnly(true);
    m_result->setMinimumHeight(120);
    m_result->setPlaceholderText(QStringLiteral("迁移完成后，这里列出核对的结果。"));

    auto *test = makeButton(this, QStringLiteral("Button2"), QStringLiteral("测试连接"));
    m_run = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("开始迁移"));
    auto *close = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取  消"));
    m_run->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(source);
    layout->addWidget(where);
    layout->addWidget(note);
    layout->addWidget(m_result, 1);
    layout->addLayout(buttons);

    // From the embedded file the way leads to a server, from a server back to a file.
    (current.isPostgres() ? m_file : m_server)->setChecked(true);
    // Called by hand because setChecked above runs before the toggled connection exists; without
    // this call the enabled fields would not match the initial choice.
    followChoice();
    // Only m_server is watched. The two buttons share the group box and are auto-exclusive, so any
    // change of choice toggles m_server as well.
    connect(m_server, &QRadioButton::toggled, this, &Tfrm_sjqy::followChoice);
    connect(m_browse, &QPushButton::clicked, this, &Tfrm_sjqy::browse);
    connect(test, &QPushButton::clicked, this, &Tfrm_sjqy::testConnection);
    connect(m_run, &QPushButton::clicked, this, &Tfrm_sjqy::run);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_sjqy::followChoice()
{
    const bool server = m_server->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_host, m_port, m_database, m_user, m_password})
        w->setEnabled(server);
    m_path->setEnabled(!server);
    m_browse->setEnabled(!server);
}

ConnectionSettings Tfrm_sjqy::target() const
{
    ConnectionSettings s;
    if (m_server->isChecked()) {
        s.driver = QStringLiteral("QPSQL");
        // The server fields are trimmed, but the password is taken exactly as typed.
        s.host = m_host->text().trimmed();
        s.port = m_port->value();
        s.database = m_database->text().trimmed();
        s.user = m_user->text().trimmed();
        s.password = m_password->text();
    } else {
        s.driver = QStringLiteral("QSQLITE");
        // The path is stored with forward slashes, while the field shows native ones as browse()
        // writes them.
        s.sqliteFile = QDir::fromNativeSeparators(m_path->text().trimmed());
    }
    return s;
}

void Tfrm_sjqy::browse()
{
    // The chosen name goes through withSuffix with "db" before it is shown.
    const QString file = g_chooser ? g_chooser()
                                   : QFileDialog::getSaveFileName(this, kTitle, QString(), QStringLiteral("数据库文件 (*.db)"));
    if (!file.isEmpty())
        m_path->setText(QDir::toNativeSeparators(maintenance::withSuffix(file, QStringLiteral("db"))));
}

void Tfrm_sjqy::testConnection()
{
    // The server fields are not checked here; a wrong or unreachable server comes back as an Error
    // from inspectTarget.
    if (m_file->isChecked() && m_path->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("请选择新的数据库文件!"), kTitle);
        return;
    }
    // The wait cursor is removed on both paths before any message box, so no box appears under a
    // busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    maintenance::TargetState state;
    try {
        state = maintenance::inspectTarget(Session::current(), target());
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        Messages::warning(e.message(), kTitle);
        return;
    }
    QApplication::restoreOverrideCursor();
    switch (state) {
    case maintenance::TargetState::Empty:
        Messages::info(QStringLiteral("连接成功，目标里还没有账套，可以迁移。"), kTitle);
        break;
    case maintenance::TargetState::Company:
        Messages::info(QStringLiteral("连接成功，但目标里已经有一套账；迁移时会先询问是否替换它。"), kTitle);
        break;
    case maintenance::TargetState::Incomplete:
        Messages::info(QStringLiteral("连接成功，目标里是一次没有完成的迁移留下的数据；迁移时会先询问是否清除它。"), kTitle);
        break;
    }
}

void Tfrm_sjqy::run()
{
    const ConnectionSettings to = target();
    // Checks the trimmed path from target(), so a path made only of blanks counts as empty.
    if (m_file->isChecked() && to.sqliteFile.isEmpty()) {
        Messages::warning(QStringLiteral("请选择新的数据库文件!"), kTitle);
        return;
    }
    Session &session = Session::current();
    maintenance::MoveOptions options;
    maintenance::MoveReport report;
    // The override cursor is kept at a single level. It is lifted before the question and set
    // again only if the user agrees, so declining leaves nothing to restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const maintenance::TargetState state = maintenance::inspectTarget(session, to);
        if (state != maintenance::TargetState::Empty) {
            QApplication::restoreOverrideCursor();
            const QString text = state == maintenance::TargetState::Company
                ? QStringLiteral("目标 %1 里已经有一套账。\n要删除它，换成当前的账套吗?删除后不能恢复!")
                : QStringLiteral("目标 %1 里是一次没有完成的迁移留下的数据。\n要清除它，重新迁移吗?");
            if (!Messages::questionDestructive(kTitle, text.arg(maintenance::describeTarget(to))))
                return;
            // replace lets moveCompany clear what the target holds, and it is set only after the
            // user has agreed.
            options.replace = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        // The progress window lives only inside the try, so it is gone before any result or error
        // message appears.
        CopyProgressWindow progress(this, kTitle);
        report = maintenance::moveCompany(session, to, options, progress.callback());
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        Messages::warning(QStringLiteral("数据迁移没有完成，目标数据库不会被使用。\n") + e.message(), kTitle);
        return;
    }
    QApplication::restoreOverrideCursor();
    // The check lines are shown whether or not they agree, so any differences stay visible in the
    // window.
    m_result->setPlainText(report.lines().join(QLatin1Char('\n')));
    if (!report.ok()) {
        Messages::warning(QStringLiteral("迁移后的核对发现差异(见窗口中的列表)，目标数据库已经清空，不能使用。"), kTitle);
        return;
    }
    if (!Messages::question(kTitle, QStringLiteral("迁移完成，两边的数据和账目核对一致。\n要让本程序从现在起使用新的数据库 %1 吗?"
                                                   "(原来的数据库保持不变)")
                                        .arg(maintenance::describeTarget(to))))
        return;
    // Kept so the program can return to the old database if switching fails.
    const ConnectionSettings before = session.settings();
    try {
        // The steps run in order: switchConnection with the target, then opening the session on
        // it, then schema::ensure. An Error from any step ends in the catch below.
        maintenance::switchConnection(to);
        session.open(to);
        schema::ensure(session);
    } catch (const Error &e) {
        try {
            // The old settings are reopened only when the failure left the session closed. An
            // error from that reopen is dropped, so the user sees the original reason.
            if (!session.isOpen())
                session.open(before);
        } catch (const Error &) {
        }
        Messages::warning(QStringLiteral("无法改用新的数据库：") + e.message(), kTitle);
        return;
    }
    Messages::info(QStringLiteral("本程序已改用新的数据库 %1。\n其他工作站请在它们的连接设置(connection.ini)中填写同一个服务器。")
                       .arg(maintenance::describeTarget(to)),
                   kTitle);
    // accept() is reached only after a successful switch; every earlier return leaves the dialog
    // open.
    accept();
}

} // namespace tavomi
