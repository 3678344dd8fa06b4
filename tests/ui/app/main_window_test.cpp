/*
 * Tests for the main window Tfrm_main, driven through the AdminTest fixture's database, message
 * log and helpers. They cover the start-up login, the defaults page, a cashier's route to the POS
 * counter, permission refusals, log rows, menus and pages, the exit questions, automatic backups
 * and the external launchers. FakeForms puts recorders in place of registered forms, so a test can
 * see which form was opened and with what arguments. loginWith scripts the login dialog through
 * the window's dialog runner. whenModal polls for a real modal form and drives it from inside that
 * form's own event loop.
 */
#include "common/clock.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "core/admin/admin_fixture.h"
#include "platform/ini_file.h"
#include "ui/admin/useradd_frm.h"
#include "ui/app/form_registry.h"
#include "ui/app/main_frm.h"
#include "ui/app/menu_table.h"
#include "ui/app/user_login_frm.h"
#include "ui/maintenance/auto_backup_settings.h"
#include "ui/masterdata/Default_frm.h"
#include "ui/sales/sell_pos_frm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tavomi;
using tavomi::test::AdminTest;

namespace {

// One recorded opening: the form's registry name and the arguments the main window passed to it.
struct Opened
{
    QString form;
    QStringList arguments;
};

// Replaces forms with recorders for the length of a test.
class FakeForms
{
public:
    // Each call adds one FormRegistry::Override for the given name, and the recorder appends to
    // opened. whileOpen runs inside the recorder, so a test can check state at the moment the form
    // would be on screen, such as how many log rows exist yet.
    void fake(const QString &form, std::function<void()> whileOpen = {})
    {
        // The recorder captures this. Every test declares its FakeForms before the window, so the
        // window is destroyed first and no opening can reach a dead FakeForms.
        m_overrides.push_back(std::make_unique<FormRegistry::Override>(
            form, [this, form, whileOpen](QWidget *, const QStringList &arguments) {
                opened.append({form, arguments});
                if (whileOpen)
                    whileOpen();
            }));
    }
    // Form names in order of opening, one per opening, with repeats kept; tests compare the result
    // against an expected list.
    QStringList forms() const
    {
        QStringList out;
        for (const Opened &o : opened)
            out << o.form;
        return out;
    }
    // Public so a test can clear it between cases or read the arguments of a given opening.
    QList<Opened> opened;

private:
    // The overrides stay in force exactly as long as this vector, that is, until the FakeForms
    // goes out of scope.
    std::vector<std::unique_ptr<FormRegistry::Override>> m_overrides;
};

// Builds a DialogRunner that fills the login dialog's work number and password, then tries the
// login. Any other dialog fails the test and is answered Rejected. The password defaults to an
// empty QString.
Tfrm_main::DialogRunner loginWith(const QString &workNumber, const QString &password = QString())
{
    return [workNumber, password](QDialog &dialog) {
        auto *login = qobject_cast<TFrmUserLogin *>(&dialog);
        if (!login) {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        login->ComboBox1->setEditText(workNumber);
        login->Edit3->setText(password);
        // attemptLogin leaves its outcome in the dialog's result. That result, and not a fixed
        // Accepted, is what the runner hands back to start().
        login->attemptLogin();
        return login->result();
    };
}

} // namespace

class MainWindowTest : public AdminTest
{
protected:
    // The defaults-page test shows that "1" under this key switches the page off. Tests that don't
    // care about the page call this so it never opens at start.
    void skipDefaultsPage() { IniFile::write(kBdchangeIni, QStringLiteral("启动提示设置"), QStringLiteral("1")); }
};

TEST_F(MainWindowTest, StartUpGreetsLogsInAndFillsTheStatusBar)
{
    skipDefaultsPage();
    Tfrm_main window;
    window.setDialogRunner(loginWith(kAdminWorkNumber));
    ASSERT_TRUE(window.start());

    // The first message start() shows is the greeting, an Information box carrying the working
    // date.
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().first().kind, MessageKind::Information);
    EXPECT_EQ(messages().shown().first().caption, QStringLiteral("操作提示"));
    EXPECT_EQ(messages().shown().first().text, QStringLiteral("当前工作日期:2026-03-15日   祝您使用愉快!"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMaximized());
    // A successful login leaves the lock state at "OK". The four status texts are two label and
    // value pairs: the date, then the operator's name.
    EXPECT_EQ(window.lockState(), QStringLiteral("OK"));
    EXPECT_EQ(window.statusTexts(),
              QStringList({QStringLiteral("  操作日期："), QStringLiteral("2026-03-15"), QStringLiteral("操作员："),
                           QStringLiteral(" 系统管理员")}));
    // The start writes exactly one row to the 日志 table.
    EXPECT_EQ(count(QStringLiteral("日志")), 1);
}

TEST_F(MainWindowTest, WithoutALoginTheProgramEnds)
{
    Tfrm_main window;
    // A runner that rejects the login. start() then returns false, the window is never shown, and
    // no identity is logged in.
    window.setDialogRunner([](QDialog &dialog) {
        dialog.reject();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(window.start());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(LoginIdentity::current().loggedIn);
}

TEST_F(MainWindowTest, TheDefaultsPageOpensAtStartUnlessSwitchedOff)
{
    struct Case
    {
        const char *name;
        QString setting; // "<none>": key missing
        bool withRight;
        bool opens;
        bool refused;
    } cases[] = {
        {"key missing", QStringLiteral("<none>"), true, true, false},
        {"switched on", QStringLiteral("0"), true, true, false},
        {"switched off", QStringLiteral("1"), true, false, false},
        {"no right: refusal at every login", QStringLiteral("<none>"), false, false, true},
    };
    addUser(QStringLiteral("0002"), QStringLiteral("张三"));
    addUser(QStringLiteral("0003"), QStringLiteral("李四"), {QStringLiteral("默认资料设置")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini(folder() + QStringLiteral("/bdchange.ini"));
        ini.remove(kIniSection, QStringLiteral("启动提示设置"));
        if (c.setting != QLatin1String("<none>"))
            ini.setValue(kIniSection, QStringLiteral("启动提示设置"), c.setting);
        ini.save();
        messages().clear();
        FakeForms forms;
        // Tfrm_jczlsz is the defaults form. When it opens, its single argument is the name of the
        // right it needs.
        forms.fake(QStringLiteral("Tfrm_jczlsz"));

        Tfrm_main window;
        window.setDialogRunner(loginWith(c.withRight ? QStringLiteral("0003") : QStringLiteral("0002")));
        ASSERT_TRUE(window.start());
        EXPECT_EQ(forms.opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(forms.opened.first().arguments, QStringList{QStringLiteral("默认资料设置")});
        }
        // Only the "no right" case ends with the refusal. For example, user 0002 with the key
        // missing would get the page, lacks 默认资料设置, and so sees kNoRightText while no form opens.
        EXPECT_EQ(messages().lastText() == kNoRightText, c.refused);
    }
}

TEST_F(MainWindowTest, ACashierGoesStraightToTheCounter)
{
    skipDefaultsPage();
    addUser(QStringLiteral("0002"), QStringLiteral("收银员"), {QStringLiteral("POS前台销售")});
    addUser(QStringLiteral("0003"), QStringLiteral("文员"), {QStringLiteral("采购进货开票")});
    addWarehouse(QStringLiteral("门店"));
    // The account 收银柜 must exist in 银行帐户表 for it to serve as the POS 收款去向 in the defaults row.
    db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values(?,?,?,?)"),
                 {QStringLiteral("01"), QStringLiteral("收银柜"), 0.0, 0.0});

    // defaultsSet fills or blanks POS仓库 and 收款去向 in the 商场POS defaults row. With both set, a
    // cashier goes straight to Tfrm_sell_pos. With them blank, the cashier gets a warning and
    // Tfrm_Default. Users without the POS right keep the main window.
    struct Case
    {
        const char *name;
        QString workNumber;
        bool defaultsSet;
        bool windowShown;
        QStringList opened;
        QString message;
    } cases[] = {
        {"cashier", QStringLiteral("0002"), true, false, {QStringLiteral("Tfrm_sell_pos")}, QString()},
        {"cashier without POS defaults", QStringLiteral("0002"), false, false, {QStringLiteral("Tfrm_Default")},
         QStringLiteral("请先设置POS前台销售的初始资料!")},
        {"administrator keeps the main window", kAdminWorkNumber, true, true, {}, QString()},
        {"clerk without the column", QStringLiteral("0003"), true, true, {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Blank values stand for "not yet set". The same row is reused by every case, so each case
        // overwrites it.
        db().execute(QStringLiteral("update 默认资料表 set POS仓库=?, 收款去向=? where 指针=?"),
                     {c.defaultsSet ? QStringLiteral("门店") : QString(QLatin1String("")),
                      c.defaultsSet ? QStringLiteral("收银柜") : QString(QLatin1String("")), QStringLiteral("商场POS")});
        messages().clear();
        FakeForms forms;
        forms.fake(QStringLiteral("Tfrm_sell_pos"));
        forms.fake(QStringLiteral("Tfrm_Default"));

        Tfrm_main window;
        window.setDialogRunner(loginWith(c.workNumber));
        // start() reports whether the main window ended up shown, not whether the login worked. A
        // cashier logs in successfully and still gets false.
        EXPECT_EQ(window.start(), c.windowShown);
        EXPECT_EQ(window.isVisible(), c.windowShown);
        EXPECT_EQ(forms.forms(), c.opened);
        if (c.opened == QStringList{QStringLiteral("Tfrm_sell_pos")}) {
            // The counter receives the warehouse first and the account second, both read from the
            // defaults row.
            EXPECT_EQ(forms.opened.first().arguments, QStringList({QStringLiteral("门店"), QStringLiteral("收银柜")}));
        }
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages().lastText(), c.message);
            EXPECT_EQ(messages().shown().last().kind, MessageKind::Warning);
        }
    }
}

namespace {

// Once the modal dialog of that name is up (it runs its own loop), `act` drives it with keys.
void whenModal(const QString &name, std::function<void(QDialog &)> act, bool *seen)
{
    // Parented to qApp, so the timer outlives any one test's stack. It polls every 10 ms.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    // Shared, so every copy of the lambda counts the same misses. After 500 misses, about five
    // seconds at this interval, the timer deletes itself and *seen stays false.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, act, seen, tries] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The dialog must be the active modal widget, carry the given object name and be visible.
        // Anything else counts as a miss.
        if (!d || d->objectName() != name || !d->isVisible()) {
            if (++*tries > 500)
                timer->deleteLater();
            return;
        }
        // *seen is set before act runs, so it is already true whatever act does to the dialog.
        timer->deleteLater();
        *seen = true;
        act(*d);
    });
    // Started before the test calls start(). It fires from inside the modal loop that start()
    // blocks in.
    timer->start();
}

// The cashier leaves the counter the way a cashier does: "==" and Enter in the scan box.
void leaveCounter(QDialog &counter)
{
    // The scan box is found by its object name Txminput.
    auto *scan = counter.findChild<QLineEdit *>(QStringLiteral("Txminput"));
    QTest::qWait(20); // the counter's start-up check runs once it shows
    // The test expects typing "==" followed by Enter in the scan box to close the counter.
    QTest::keyClicks(scan, QStringLiteral("=="));
    QTest::keyClick(scan, Qt::Key_Enter);
}

} // namespace

// At login a user with the counter right goes to the counter. Leaving it ends the program for a
// cashier who may open nothing else; a user who has other rights gets the main window.
TEST_F(MainWindowTest, LeavingTheCounterReturnsToTheMainWindowForUsersWithOtherRights)
{
    skipDefaultsPage();
    // 0002 also holds 查看所有站点数据, yet still counts as having only the counter, because that right
    // opens no entry. 0003 holds 采购进货开票 as well.
    addUser(QStringLiteral("0002"), QStringLiteral("收银员"), {QStringLiteral("POS前台销售"), QStringLiteral("查看所有站点数据")});
    addUser(QStringLiteral("0003"), QStringLiteral("店长"), {QStringLiteral("POS前台销售"), QStringLiteral("采购进货开票")});
    addWarehouse(QStringLiteral("门店"));
    db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values(?,?,?,?)"),
                 {QStringLiteral("01"), QStringLiteral("收银柜"), 0.0, 0.0});
    // With the POS defaults already filled, both users go straight to the counter with no defaults
    // form in between.
    db().execute(QStringLiteral("update 默认资料表 set POS仓库='门店', 收款去向='收银柜' where 指针='商场POS'"));
    const struct Case
    {
        const char *name;
        QString workNumber;
        bool windowShown;
    } cases[] = {
        {"cashier with only the counter", QStringLiteral("0002"), false},
        {"user with other rights", QStringLiteral("0003"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        bool counterShown = false;
        // Armed before start(), because start() does not return until the counter's modal loop
        // ends.
        whenModal(QStringLiteral("Tfrm_sell_pos"), leaveCounter, &counterShown);
        Tfrm_main window;
        window.setDialogRunner(loginWith(c.workNumber));
        // For 0002, leaving the counter ends the program and start() returns false. For 0003, it
        // returns true with the window shown.
        EXPECT_EQ(window.start(), c.windowShown);
        EXPECT_TRUE(counterShown);
        EXPECT_EQ(window.isVisible(), c.windowShown);
        if (c.windowShown) {
            // The last status text is the operator's name with a leading space, here 0003's name.
            EXPECT_EQ(window.statusTexts().last(), QStringLiteral(" 店长"));
        }
        window.hide();
    }
}

// A cashier's first login: the POS defaults are not set, the defaults form opens, and once they
// are saved the counter opens.
TEST_F(MainWindowTest, ACashiersFirstLoginReachesTheCounterAfterTheDefaults)
{
    skipDefaultsPage();
    addUser(QStringLiteral("0002"), QStringLiteral("收银员"), {QStringLiteral("POS前台销售")});
    addWarehouse(QStringLiteral("门店"));
    db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values(?,?,?,?)"),
                 {QStringLiteral("01"), QStringLiteral("收银柜"), 0.0, 0.0});
    bool defaultsShown = false;
    bool counterShown = false;
    QStringList counterArguments;
    // Two watchers are armed at once, each waiting for its own dialog name. The defaults form is
    // handled first; the counter is only reached after the save.
    whenModal(
        QStringLiteral("Tfrm_Default"),
        [](QDialog &d) {
            // Down picks the only warehouse and the only account.
            for (QComboBox *list : {static_cast<Tfrm_Default &>(d).warehouseList(), static_cast<Tfrm_Default &>(d).accountList()}) {
                // Focus goes to the list first so that the Down key reaches the combo box.
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Down);
            }
            // The save button is found by its caption, which has two spaces between the
            // characters.
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("保  存"))
                    QTest::mouseClick(b, Qt::LeftButton);
        },
        &defaultsShown);
    whenModal(
        QStringLiteral("Tfrm_sell_pos"),
        [&](QDialog &d) {
            // Same short wait as in leaveCounter, giving the counter time to finish starting
            // before the account is read.
            QTest::qWait(20);
            // account() on the real counter shows which account it was opened with, namely the one
            // just saved.
            counterArguments = {static_cast<Tfrm_sell_pos &>(d).account()};
            leaveCounter(d);
        },
        &counterShown);
    Tfrm_main window;
    window.setDialogRunner(loginWith(QStringLiteral("0002")));
    EXPECT_FALSE(window.start()); // a cashier's program ends with the counter
    EXPECT_TRUE(defaultsShown);
    EXPECT_TRUE(counterShown);
    EXPECT_EQ(counterArguments, QStringList{QStringLiteral("收银柜")});
    const QStringList texts = messages().texts();
    // The POS warning must come before the save confirmation in the message log; texts' order is
    // the order the messages were shown.
    const qsizetype warned = texts.indexOf(QStringLiteral("请先设置POS前台销售的初始资料!"));
    ASSERT_GE(warned, 0);
    EXPECT_GT(texts.indexOf(QStringLiteral("保存设置成功！")), warned);
    // The pick through the combo boxes ends up in the 商场POS row of the defaults table.
    EXPECT_EQ(count(QStringLiteral("默认资料表"), QStringLiteral("指针='商场POS' and POS仓库='门店' and 收款去向='收银柜'")), 1);
}

TEST_F(MainWindowTest, AGuardedEntryIsRefusedFromMenuIconAndCaption)
{
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("库存查询")});
    // The user is logged in directly, without start(), so openEntry is exercised on a window that
    // was never shown.
    loginAs(QStringLiteral("0002"));
    FakeForms forms;
    forms.fake(QStringLiteral("TFrm_UserAdd"));
    Tfrm_main window;

    // A refused entry returns false and shows exactly one warning. Nothing opens, even though
    // TFrm_UserAdd is faked.
    EXPECT_FALSE(window.openEntry(QStringLiteral("用户/授权设置")));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().kind, MessageKind::Warning);
    EXPECT_EQ(messages().shown().first().caption, QStringLiteral("操作提示"));
    EXPECT_EQ(messages().shown().first().text, QStringLiteral("对不起,你没有操作此功能的权限,请您联系-系统管理员"));

    // The menu action and the icon on the "系统设置" page take the same road.
    for (QObject *control : window.entryControls(QStringLiteral("用户/授权设置"))) {
        if (auto *action = qobject_cast<QAction *>(control))
            action->trigger();
    }
    for (QObject *control : window.entryControls(QStringLiteral("用户/授权设置"))) {
        if (auto *label = qobject_cast<QLabel *>(control)) {
            // Page 4 holds the label. The window is shown so that the mouse click reaches a
            // visible widget.
            window.selectPage(4);
            window.show();
            QTest::mouseClick(label, Qt::LeftButton);
        }
    }
    // Three refusals in all, one each from openEntry, the menu action and the label. The form is
    // still never opened.
    EXPECT_EQ(messages().shown().size(), 3);
    EXPECT_TRUE(forms.opened.isEmpty());
}

// The company data that heads every printed bill is kept from [其它功能], for users with 更改公司信息.
TEST_F(MainWindowTest, CompanyDataEntryIsOfferedToItsUsers)
{
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("库存查询")});
    addUser(QStringLiteral("0003"), QStringLiteral("李四"), {QStringLiteral("更改公司信息")});
    FakeForms forms;
    forms.fake(QStringLiteral("Tfrm_reprot"));
    for (const QString &user : {QStringLiteral("0002"), QStringLiteral("0003")}) {
        SCOPED_TRACE(user.toStdString());
        loginAs(user);
        messages().clear();
        forms.opened.clear();
        Tfrm_main window;
        QAction *entry = nullptr;
        // Searches the top-level menus for [其它功能], then its submenu for the company-data entry.
        for (QAction *menu : window.menuBar()->actions())
            if (menu->text() == QStringLiteral("[其它功能]"))
                for (QAction *a : menu->menu()->actions())
                    if (a->text() == QStringLiteral("公司信息设置"))
                        entry = a;
        ASSERT_TRUE(entry);
        // The entry is visible and enabled for both users; the right is only checked when it is
        // triggered.
        EXPECT_TRUE(entry->isVisible());
        EXPECT_TRUE(entry->isEnabled());
        entry->trigger();
        const bool allowed = user == QStringLiteral("0003");
        EXPECT_EQ(forms.forms(), allowed ? QStringList{QStringLiteral("Tfrm_reprot")} : QStringList());
        // An allowed opening shows no message, so lastText stays empty.
        EXPECT_EQ(messages().lastText(), allowed ? QString() : kNoRightText);
    }
}

TEST_F(MainWindowTest, LogRowsBeforeAndAfterOpening)
{
    FakeForms forms;
    int rowsWhileOpen = -1;
    // Counts log rows at the moment each form would be open.
    forms.fake(QStringLiteral("Tfrm_bank_xjl"), [&] { rowsWhileOpen = count(QStringLiteral("日志")); });
    forms.fake(QStringLiteral("Tfrm_databack"), [&] { rowsWhileOpen = count(QStringLiteral("日志")); });
    Tfrm_main window;

    ASSERT_TRUE(window.openEntry(QStringLiteral("银行现金流查询")));
    // 1 means the bank-flow row is written before its form opens.
    EXPECT_EQ(rowsWhileOpen, 1);
    ASSERT_TRUE(window.openEntry(QStringLiteral("备份数据库")));
    // Still 1 while the backup form is open. Its row ("执行数据库备注操作") is only added after the form
    // returns, which brings the total to two.
    EXPECT_EQ(rowsWhileOpen, 1);
    EXPECT_EQ(forms.opened.last().arguments, QStringList{QStringLiteral("backup")});
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).text, QStringLiteral("银行现金流查询操作"));
    EXPECT_EQ(rows.at(0).category, QStringLiteral("重要"));
    EXPECT_EQ(rows.at(1).text, QStringLiteral("执行数据库备注操作"));
}

TEST_F(MainWindowTest, EntriesWithoutTheirFormAreDisabledAndOpenNothing)
{
    Tfrm_main window;
    const MenuEntry *missing = nullptr;
    for (const MenuEntry &e : menuTable()) {
        // Availability depends on whether the entry's form exists, as the test name and the
        // disabled tip show.
        const bool available = Tfrm_main::isEntryAvailable(e);
        // Remembers the first unavailable entry in table order, for the opening check at the end.
        if (!available && !missing)
            missing = &e;
        const QList<QObject *> controls = window.entryControls(e.caption);
        // Every table entry has at least one control in the window.
        EXPECT_FALSE(controls.isEmpty()) << e.caption.toStdString();
        for (QObject *control : controls) {
            auto *action = qobject_cast<QAction *>(control);
            auto *widget = qobject_cast<QWidget *>(control);
            if (action && !action->isVisible())
                continue; // hidden entries are neither shown nor enabled
            const bool enabled = action ? action->isEnabled() : widget->isEnabled();
            const QString tip = action ? action->toolTip() : widget->toolTip();
            // The entry is looked up again by caption, so findMenuEntry must agree with the table
            // being iterated.
            EXPECT_EQ(enabled, Tfrm_main::isEntryAvailable(*findMenuEntry(e.caption))) << e.caption.toStdString();
            if (!enabled) {
                EXPECT_EQ(tip, QStringLiteral("此功能尚未开放"));
            }
        }
    }
    // When every form exists, nothing is left to try opening, and the rest of the test is skipped.
    if (!missing)
        GTEST_SKIP() << "every form exists";
    // An unavailable entry opens nothing, shows no message and writes no log row.
    EXPECT_FALSE(window.openEntry(missing->caption));
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("日志")), 0);
}

TEST_F(MainWindowTest, MenusPagesAndPopupFollowTheTable)
{
    Tfrm_main window;
    QStringList titles;
    for (QAction *a : window.menuBar()->actions())
        titles << a->text();
    // The menu bar holds exactly these nine menus, in this order.
    EXPECT_EQ(titles, QStringList({QStringLiteral("[基础资料]"), QStringLiteral("[采购管理]"), QStringLiteral("[销售管理]"),
                                   QStringLiteral("[仓库管理]"), QStringLiteral("[财务管理]"), QStringLiteral("[报表与统计]"),
                                   QStringLiteral("[其它功能]"), QStringLiteral("[系统控制]"),
                                   QStringLiteral("[帮助]")}));
    // Each hidden entry must still have an action, invisible, outside the popup menu.
    for (const char *hidden : {"系统锁定", "销售站点增设"}) {
        const QString caption = QString::fromUtf8(hidden);
        bool found = false;
        for (QObject *control : window.entryControls(caption))
            if (auto *action = qobject_cast<QAction *>(control); action && window.popupMenu()->actions().indexOf(action) < 0) {
                found = true;
                EXPECT_FALSE(action->isVisible()) << hidden;
            }
        EXPECT_TRUE(found) << hidden;
    }
    QStringList popup;
    for (QAction *a : window.popupMenu()->actions())
        popup << a->text();
    EXPECT_EQ(popup, QStringList({QStringLiteral("商品资料"), QStringLiteral("客户资料"), QStringLiteral("供应商资料"),
                                  QStringLiteral("计量单位"), QStringLiteral("锁定计算机")}));

    // The selected page's button carries ">>" once.
    window.selectPage(1);
    window.selectPage(1);
    EXPECT_EQ(window.pageButton(1)->text(), QStringLiteral("销售管理>>"));
    window.show();
    // Clicking a page button selects that page, moves the ">>" marker to it and strips the marker
    // from the old page's button.
    QTest::mouseClick(window.pageButton(3), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), 3);
    EXPECT_EQ(window.pageButton(3)->text(), QStringLiteral("财务管理>>"));
    EXPECT_EQ(window.pageButton(1)->text(), QStringLiteral("销售管理"));
}

TEST_F(MainWindowTest, LabelsTurnBlueAndUnderlinedUnderTheMouse)
{
    Tfrm_main window;
    QLabel *label = nullptr;
    for (QObject *control : window.entryControls(QStringLiteral("密码更改")))
        if (auto *l = qobject_cast<QLabel *>(control))
            label = l;
    ASSERT_TRUE(label);
    // A synthetic enter event, with local, scene and global positions all at the point (2, 2),
    // stands in for the mouse moving over the label.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(label, &enter);
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    EXPECT_FALSE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainWindowTest, ClosingAsksRemindsAndLogs)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        messages().clear();
        // Answers are consumed in order: the first answers the quit question, the second the
        // backup reminder.
        messages().answer(yes);
        messages().answer(false); // no backup now
        Tfrm_main window;
        window.show();
        // close() returns true only when the user confirms. After "no", the window stays visible
        // and only one question was asked.
        EXPECT_EQ(window.close(), yes);
        EXPECT_EQ(messages().asked.value(0), QStringLiteral("是否退出管理系统？"));
        EXPECT_EQ(messages().asked.size(), yes ? 2 : 1);
        EXPECT_EQ(window.isVisible(), !yes);
        // The exit row names the fixture's administrator, 0001. It is written only when the
        // program really exits.
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"),
                        {QStringLiteral("销售站点为： 姓名为：系统管理员 工号为：0001 成功退出进销存管理软件")}),
                  yes ? 1 : 0);
        if (yes) {
            EXPECT_EQ(messages().asked.last(), QStringLiteral("请您养成良好的数据备份习惯!每天请及时备份您的数据库!\n\n现在备份吗？"));
        }
    }
}

// The reminder offers "现在备份" to a user who may back up: "是" opens the backup window and the
// program ends after it; Enter (and "否") ends the program at once. Without the right the
// reminder stays a plain note.
TEST_F(MainWindowTest, TheExitOffersToBackUpNow)
{
    const QString reminder = QStringLiteral("请您养成良好的数据备份习惯!每天请及时备份您的数据库!");
    addUser(QStringLiteral("0002"), QStringLiteral("文员"), {QStringLiteral("采购进货开票")});
    addUser(QStringLiteral("0003"), QStringLiteral("会计"), {QStringLiteral("数据备份")});
    const struct Case
    {
        const char *name;
        QString workNumber;
        bool offered;
        bool backUp;
    } cases[] = {
        {"backs up now", QStringLiteral("0003"), true, true},
        {"declines", QStringLiteral("0003"), true, false},
        {"no right: the note alone", QStringLiteral("0002"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("delete from 日志"));
        messages().clear();
        loginAs(c.workNumber);
        FakeForms forms;
        // Runs while the backup form is open. No exit row may exist yet, so the backup comes
        // before the exit is logged.
        forms.fake(QStringLiteral("Tfrm_databack"), [&] {
            // The backup runs while the program is still there to write its rows.
            EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like ?"), {QStringLiteral("%成功退出%")}), 0);
        });
        // "Yes" to quitting, then the case's answer to the backup offer.
        messages().answer(true);
        messages().answer(c.backUp);
        Tfrm_main window;
        window.show();
        EXPECT_TRUE(window.close());
        if (c.offered) {
            ASSERT_EQ(messages().asked.size(), 2);
            EXPECT_EQ(messages().asked.last(), reminder + QStringLiteral("\n\n现在备份吗？"));
            // The offer's default button is No, so pressing Enter declines it.
            EXPECT_EQ(messages().askedDefaults.last(), Messages::Default::No);
        } else {
            EXPECT_EQ(messages().asked.size(), 1);
            // Without the 数据备份 right, the reminder is shown as a message rather than asked as a
            // question.
            EXPECT_EQ(messages().lastText(), reminder);
        }
        EXPECT_EQ(forms.forms(), c.backUp ? QStringList{QStringLiteral("Tfrm_databack")} : QStringList());
        if (c.backUp) {
            EXPECT_EQ(forms.opened.first().arguments, QStringList{QStringLiteral("backup")});
        }
        // The backup row appears only when the backup ran. The exit row appears exactly once in
        // every case.
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("执行数据库备注操作")}), c.backUp ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like ?"), {QStringLiteral("%成功退出进销存管理软件")}), 1);
    }
}

// Off (the default), daily at the first start of a day, or at every exit: the copies a start, an
// exit, a later start the same day and a start the next day leave in the folder. An exit that
// backs up by itself asks nothing more.
TEST_F(MainWindowTest, AutomaticBackupAtTheFirstStartOfTheDayOrAtEveryExit)
{
    using When = maintenance::AutoBackupSettings::When;
    skipDefaultsPage();
    const QString target = QDir(folder()).filePath(QStringLiteral("自动"));
    ASSERT_TRUE(QDir().mkpath(target));
    // Counts only the files whose names start with 自动备份-.
    auto copies = [&] { return QDir(target).entryList({QStringLiteral("自动备份-*")}, QDir::Files).size(); };
    const struct Case
    {
        const char *name;
        When when;
        // Copies after the first start, after its exit, after a start an hour later, and after a
        // start a day later. Daily goes 1, 1, 1, 2: a second start on the same day makes no copy.
        // AtExit goes 0, 1, 1, 1: starts never copy.
        int afterStart, afterExit, afterLaterStart, afterNextDay;
        bool offeredAtExit;
    } cases[] = {
        {"off", When::Off, 0, 0, 0, 0, true},
        {"daily", When::DailyAtFirstStart, 1, 1, 1, 2, true},
        {"at exit", When::AtExit, 0, 1, 1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empty folder, empty log and the same fixed clock for every case, so the counts start
        // from zero each time.
        for (const QString &f : QDir(target).entryList(QDir::Files))
            QFile::remove(QDir(target).filePath(f));
        db().execute(QStringLiteral("delete from 日志"));
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0)));
        writeAutoBackupSettings({c.when, target, 7});
        messages().clear();
        {
            Tfrm_main window;
            window.setDialogRunner(loginWith(kAdminWorkNumber));
            ASSERT_TRUE(window.start());
            EXPECT_EQ(copies(), c.afterStart);
            // With AtExit, the exit backs up by itself and asks only the quit question, so the
            // second answer goes unused.
            messages().answer(true);  // quit
            messages().answer(false); // no backup now
            EXPECT_TRUE(window.close());
            EXPECT_EQ(copies(), c.afterExit);
            EXPECT_EQ(messages().asked.size(), c.offeredAtExit ? 2 : 1);
        }
        // One hour later, still the same day.
        Clock::advanceSeconds(3600);
        {
            Tfrm_main window;
            window.setDialogRunner(loginWith(kAdminWorkNumber));
            ASSERT_TRUE(window.start());
            EXPECT_EQ(copies(), c.afterLaterStart);
        }
        // Another 24 hours, which is the next day.
        Clock::advanceSeconds(24 * 3600);
        {
            Tfrm_main window;
            window.setDialogRunner(loginWith(kAdminWorkNumber));
            ASSERT_TRUE(window.start());
            EXPECT_EQ(copies(), c.afterNextDay);
        }
        // Each copy writes one 自动备份数据库到 row, so the row count matches the final copy count.
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like ?"), {QStringLiteral("自动备份数据库到 %")}), c.afterNextDay);
    }
}

// A folder that is gone (a disk not plugged in): the start goes on to the window after one
// message, and an exit later in the same run ends the program without a second one. The next run
// says it again.
TEST_F(MainWindowTest, AFailingAutomaticBackupSaysSoOnceAndTheProgramGoesOn)
{
    using When = maintenance::AutoBackupSettings::When;
    skipDefaultsPage();
    // This folder is never created.
    const QString gone = QDir(folder()).filePath(QStringLiteral("拔掉的U盘"));
    auto warnings = [&] {
        QStringList out;
        for (const auto &m : messages().shown())
            if (m.kind == MessageKind::Warning)
                out << m.text;
        return out;
    };
    writeAutoBackupSettings({When::DailyAtFirstStart, gone, 7});
    {
        Tfrm_main window;
        window.setDialogRunner(loginWith(kAdminWorkNumber));
        ASSERT_TRUE(window.start());
        EXPECT_TRUE(window.isVisible());
        // The failed start-up backup gives one warning that begins with 自动备份失败： and names the
        // folder. The window is still shown.
        ASSERT_EQ(warnings().size(), 1);
        EXPECT_TRUE(warnings().first().startsWith(QStringLiteral("自动备份失败："))) << warnings().first().toStdString();
        EXPECT_TRUE(warnings().first().contains(QStringLiteral("拔掉的U盘")));

        // Switching to AtExit within the same run makes the exit try again. That attempt is
        // logged, but the warning is not repeated.
        writeAutoBackupSettings({When::AtExit, gone, 7});
        messages().answer(true);
        EXPECT_TRUE(window.close());
        EXPECT_EQ(warnings().size(), 1);
    }
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like ?"), {QStringLiteral("%成功退出进销存管理软件")}), 1);
    // Two failure rows, one from the start and one from the exit. The folder is still not created.
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like ?"), {QStringLiteral("自动备份失败：%")}), 2);
    EXPECT_FALSE(QFileInfo::exists(gone));

    // A new window is a new run. With AtExit still set, its exit warns again, which brings the
    // warnings to two.
    Tfrm_main next;
    next.setDialogRunner(loginWith(kAdminWorkNumber));
    ASSERT_TRUE(next.start());
    messages().answer(true);
    EXPECT_TRUE(next.close());
    EXPECT_EQ(warnings().size(), 2);
}

TEST_F(MainWindowTest, TextEditorAndCalculatorStartFromTheirCommands)
{
    Tfrm_main window;
    QString program;
    QStringList arguments;
    bool starts = true;
    // The injected launcher records the program and its arguments; starts decides whether the
    // launch reports success.
    window.setLauncher([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return starts;
    });

    // The configured command is split at the space: "myeditor --new-window" becomes the program
    // myeditor with the single argument --new-window.
    IniFile::write(kBdchangeIni, Tfrm_main::kTextEditorKey, QStringLiteral("myeditor --new-window"));
    ASSERT_TRUE(window.openEntry(QStringLiteral("记事本")));
    EXPECT_EQ(program, QStringLiteral("myeditor"));
    EXPECT_EQ(arguments, QStringList{QStringLiteral("--new-window")});
    EXPECT_TRUE(messages().shown().isEmpty());

    // A launch that reports failure gives a message starting with 无法启动记事本.
    starts = false;
    window.openEntry(QStringLiteral("记事本"));
    EXPECT_TRUE(messages().lastText().startsWith(QStringLiteral("无法启动记事本")));

    // Nothing configured and nothing installed: the user is told where to set it.
    const QByteArray path = qgetenv("PATH");
    // PATH is pointed at the test folder so that no calculator can be found. It is restored right
    // after the call.
    qputenv("PATH", folder().toLocal8Bit());
    program.clear();
    window.openEntry(QStringLiteral("计算器"));
    qputenv("PATH", path);
    // With nothing found, the launcher is never called. The message names kCalculatorKey as the
    // place to set a command.
    EXPECT_TRUE(program.isEmpty());
    EXPECT_TRUE(messages().lastText().contains(QStringLiteral("没有找到计算器")));
    EXPECT_TRUE(messages().lastText().contains(Tfrm_main::kCalculatorKey));
}

TEST_F(MainWindowTest, TheHelpVideoIsHandedToTheDesktopAfterItsNote)
{
    Tfrm_main window;
    QUrl opened;
    // The injected opener records the URL and reports success.
    window.setUrlOpener([&](const QUrl &url) {
        opened = url;
        return true;
    });
    // The note about players is shown first. The video is then handed over as a local file under
    // the folder's help directory.
    ASSERT_TRUE(window.openEntry(QStringLiteral("视频操作演示")));
    EXPECT_TRUE(messages().lastText().startsWith(QStringLiteral("说明：如果您的电脑没有安装任何播放器")));
    EXPECT_EQ(opened.toLocalFile(), folder() + QStringLiteral("/help/myhelp.wmv"));
}

// A new user is created in the user form with a few permissions, logs in, and can open exactly
// the entries those permissions (or no permission) allow.
TEST_F(MainWindowTest, ANewUserSeesExactlyTheEntriesHeMayOpen)
{
    const QStringList granted = {QStringLiteral("采购进货开票"), QStringLiteral("库存查询"), QStringLiteral("银行账户信息增加")};
    {
        // Scoped, so the user form is gone before the main window starts.
        TFrm_UserAdd users;
        users.newUser();
        users.Edit1->setText(QStringLiteral("王五"));
        users.Edit2->setText(QStringLiteral("0005"));
        users.ComboBox1->setCurrentText(QStringLiteral("采购员"));
        // All boxes are cleared first, so only the three granted columns end up checked.
        users.tickAll(false);
        for (const QString &column : granted)
            users.permissionBox(column)->setChecked(true);
        // Queued "yes" for a question that saveUser asks.
        messages().answer(true);
        ASSERT_TRUE(users.saveUser());
    }
    skipDefaultsPage();

    // Every form exists for this test, so every entry is enabled and only the permission decides.
    FakeForms forms;
    QSet<QString> targets;
    // Fakes the form of every OpenForm entry, plus Tfrm_sell_pos for the counter entry, so no
    // entry is disabled for a missing form.
    for (const MenuEntry &e : menuTable())
        if (e.action == EntryAction::OpenForm)
            targets.insert(e.form);
    targets.insert(QStringLiteral("Tfrm_sell_pos"));
    for (const QString &t : targets)
        forms.fake(t);

    Tfrm_main window;
    window.setDialogRunner(loginWith(QStringLiteral("0005")));
    ASSERT_TRUE(window.start());
    EXPECT_EQ(LoginIdentity::current().userName, QStringLiteral("王五"));

    QStringList mayOpen;
    QStringList opened;
    for (const MenuEntry &e : menuTable()) {
        // Only visible entries that open a form or the counter are tried.
        if (e.hidden || (e.action != EntryAction::OpenForm && e.action != EntryAction::FrontCounterSale))
            continue;
        // Expected: entries with no right at all, and those whose right was granted.
        if (e.right.isEmpty() || granted.contains(e.right))
            mayOpen << e.caption;
        messages().clear();
        if (window.openEntry(e.caption))
            opened << e.caption;
        else
            EXPECT_EQ(messages().lastText(), kNoRightText) << e.caption.toStdString();
    }
    // Both lists are built in table order, so they must match one for one.
    EXPECT_EQ(opened, mayOpen);
    // The entries he may open: his three functions and the unguarded ones.
    EXPECT_TRUE(opened.contains(QStringLiteral("进货入库")));
    EXPECT_TRUE(opened.contains(QStringLiteral("商品库存")));
    EXPECT_TRUE(opened.contains(QStringLiteral("经手人设置")));
    EXPECT_TRUE(opened.contains(QStringLiteral("登陆密码更改")));
    EXPECT_FALSE(opened.contains(QStringLiteral("用户/授权设置")));
    EXPECT_FALSE(opened.contains(QStringLiteral("前台POS销售")));
}
