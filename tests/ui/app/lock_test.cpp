/*
 * Tests the lock dialog and the main window's lock command against the administration fixture.
 * UnlockPaths runs a table of user and administrator passwords, one dialog each, and checks the
 * result, the single log row and the message shown. The other tests show that the dialog cannot be
 * escaped, closed or rejected while locked. They also show that locking hides the main window
 * while the dialog runs, and afterwards the window is shown again with its lock state back to OK
 * and no start-up box.
 */
#include "common/identity.h"
#include "common/permissions.h"
#include "core/admin/admin_fixture.h"
#include "platform/ini_file.h"
#include "ui/app/lock_system_frm.h"
#include "ui/app/main_frm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavomi;
using tavomi::test::AdminTest;

using LockTest = AdminTest;

namespace {
// Marks a case whose stored password is SQL NULL rather than empty; the cases show that the two
// unlock differently.
const QString kNull = QStringLiteral("<null>");
const QString kUnlocked = QStringLiteral("成功解锁了进销存软件系统的锁定操作");
const QString kUserFailed = QStringLiteral("对进销存软件系统的解锁操作失败");
const QString kAdminFailed = QStringLiteral("使用系统管理员账户对进销存软件系统的解锁操作失败");
} // namespace

TEST_F(LockTest, UnlockPaths)
{
    struct Case
    {
        const char *name;
        QString userPassword;  // "<null>": NULL
        QString adminPassword;
        bool administrator;
        QString typed;
        bool opens;
        QString log;
        QString message;
    } cases[] = {
        {"own password", QStringLiteral("li"), QString(), false, QStringLiteral(" li "), true, kUnlocked, QString()},
        {"empty password, empty box", QString(), QString(), false, QString(), true, kUnlocked, QString()},
        {"wrong own password", QStringLiteral("li"), QString(), false, QStringLiteral("xx"), false, kUserFailed,
         QStringLiteral("对不起,密码错误,不能解锁!")},
        {"NULL password cannot unlock", kNull, QString(), false, QString(), false, kUserFailed,
         QStringLiteral("对不起,密码错误,不能解锁!")},
        {"administrator for a NULL password", kNull, QString(), true, QString(), true, kUnlocked, QString()},
        {"administrator's password", QStringLiteral("li"), QStringLiteral("boss"), true, QStringLiteral("boss"), true, kUnlocked,
         QString()},
        {"the user's password is not the administrator's", QStringLiteral("li"), QStringLiteral("boss"), true,
         QStringLiteral("li"), false, kAdminFailed, QStringLiteral("对不起,系统管理员密码错误!不能解锁!")},
    };
    addUser(QStringLiteral("0002"), QStringLiteral("李四"));
    loginAs(QStringLiteral("0002"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // NULL is stored as an empty QVariant, which differs from an empty-string password.
        setPassword(QStringLiteral("0002"), c.userPassword == kNull ? QVariant() : QVariant(c.userPassword));
        setPassword(kAdminWorkNumber, c.adminPassword);
        // The log and messages are cleared for each case, so the log must hold exactly that case's
        // one row.
        db().execute(QStringLiteral("delete from 日志"));
        messages().clear();

        // The dialog gets the locked user's number and name, shows the name in Edit2 and keeps
        // Edit1 disabled.
        Tfrm_lock_system lock(QStringLiteral("0002"), QStringLiteral("李四"));
        EXPECT_FALSE(lock.Edit1->isEnabled());
        EXPECT_EQ(lock.Edit2->text(), QStringLiteral("李四"));
        {
            // Blocking signals stops the administrator box from showing its prompt, which would
            // otherwise become the last message and spoil the message check.
            QSignalBlocker quiet(lock.CheckBox1);
            lock.CheckBox1->setChecked(c.administrator);
        }
        lock.Edit3->setText(c.typed);
        lock.btnLogin->click();
        // From the cases: " li " unlocks against li, so the typed text is trimmed. A NULL password
        // opens only through the administrator box, and that box accepts only the administrator's
        // password, not the user's.
        EXPECT_EQ(lock.isUnlocked(), c.opens);
        EXPECT_EQ(lock.result(), c.opens ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(logTexts(), QStringList{c.log});
        EXPECT_EQ(messages().lastText(), c.message);
        // After a failed try the password box is emptied for the next attempt, and the message
        // carries the unlock caption.
        if (!c.opens) {
            EXPECT_EQ(messages().shown().last().caption, QStringLiteral("系统解锁"));
            EXPECT_TRUE(lock.Edit3->text().isEmpty());
        }
    }
}

TEST_F(LockTest, TheLockDialogClosesOnlyWhenUnlocked)
{
    setPassword(kAdminWorkNumber, QStringLiteral("boss"));
    Tfrm_lock_system lock(kAdminWorkNumber, QStringLiteral("系统管理员"));
    lock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lock));
    // Escape, close and reject all leave the dialog shown; only a correct password ends it.
    QTest::keyClick(&lock, Qt::Key_Escape);
    EXPECT_TRUE(lock.isVisible());
    EXPECT_FALSE(lock.close());
    EXPECT_TRUE(lock.isVisible());
    lock.reject();
    EXPECT_TRUE(lock.isVisible());

    // Ticking the administrator box says what to type; Enter in the password box unlocks.
    lock.CheckBox1->setChecked(true);
    EXPECT_EQ(messages().lastText(), QStringLiteral("请输入系统管理员的密码解锁!"));
    EXPECT_EQ(messages().shown().last().caption, QStringLiteral("系统解锁"));
    QTest::keyClicks(lock.Edit3, QStringLiteral("boss"));
    QTest::keyClick(lock.Edit3, Qt::Key_Return);
    EXPECT_TRUE(lock.isUnlocked());
    EXPECT_FALSE(lock.isVisible());
}

TEST_F(LockTest, LockingHidesTheWindowRefusesToCloseAndComesBackWithoutStartUp)
{
    // The start-up prompt setting is switched on, so the final loop can show that returning from
    // the lock does not bring up the welcome box.
    IniFile::write(kBdchangeIni, QStringLiteral("启动提示设置"), QStringLiteral("1"));
    addUser(QStringLiteral("0002"), QStringLiteral("李四"));
    setPassword(QStringLiteral("0002"), QStringLiteral("li"));
    loginAs(QStringLiteral("0002"));
    Tfrm_main window;
    window.show();

    int dialogs = 0;
    // The runner replaces the dialog's modal run, so the checks inside it see the window in its
    // locked state. It counts calls and rejects any other dialog.
    window.setDialogRunner([&](QDialog &dialog) {
        ++dialogs;
        auto *lock = qobject_cast<Tfrm_lock_system *>(&dialog);
        if (!lock) {
            ADD_FAILURE() << "only the lock dialog may open";
            return int(QDialog::Rejected);
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.lockState(), QStringLiteral("NO"));
        EXPECT_FALSE(window.isFirstShowing());
        EXPECT_EQ(lock->Edit1->text(), QStringLiteral("0002"));

        // Closing while locked is refused.
        messages().clear();
        EXPECT_FALSE(window.close());
        EXPECT_EQ(messages().lastText(), QStringLiteral("系统已经锁定，暂不能关闭系统,请解锁后再关闭系统!"));
        EXPECT_EQ(messages().shown().last().caption, QStringLiteral("操作提示"));
        EXPECT_TRUE(messages().asked.isEmpty());

        lock->Edit3->setText(QStringLiteral("wrong"));
        // A wrong try and then a right one give the failure and unlock log rows, in that order,
        // after the lock row.
        EXPECT_FALSE(lock->attemptUnlock());
        lock->Edit3->setText(QStringLiteral("li"));
        EXPECT_TRUE(lock->attemptUnlock());
        return lock->result();
    });

    messages().answer(true);
    ASSERT_TRUE(window.openEntry(QStringLiteral("锁定计算机")));
    EXPECT_EQ(dialogs, 1);
    // Locking first asks for confirmation, and the scripted yes answer lets it go on.
    EXPECT_EQ(messages().asked.first(), QStringLiteral("确定锁定系统吗"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.lockState(), QStringLiteral("OK"));
    EXPECT_EQ(logTexts(), QStringList({QStringLiteral("锁定了进销存软件系统的操作"), kUserFailed, kUnlocked}));
    for (const auto &shown : messages().shown())
        EXPECT_FALSE(shown.text.startsWith(QStringLiteral("当前工作日期"))) << "no welcome box after the lock";
}

TEST_F(LockTest, AnsweringNoLeavesTheSystemUnlocked)
{
    Tfrm_main window;
    window.show();
    window.setDialogRunner([](QDialog &) {
        ADD_FAILURE() << "no dialog expected";
        return int(QDialog::Rejected);
    });
    // Answering no opens no dialog, writes no log row and keeps the state at OK with the window
    // shown.
    messages().answer(false);
    window.lockSystem();
    EXPECT_EQ(window.lockState(), QStringLiteral("OK"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(count(QStringLiteral("日志")), 0);
}
