/*
 * Drives the maintenance windows (backup and restore, automatic backup settings, system
 * initialization, log query and delete, data move) through their widgets against the test
 * database. File and folder dialogs are replaced by static chooser functions, and message boxes
 * are answered and recorded by messages(). The fixture adds goods G1 so that 商品 row counts show
 * whether a restore or an initialization took effect. The expected dates assume the fixture's
 * clock reads 2026-03-15 09:30:00: the clock label shows it, and the default periods are counted
 * back from it.
 */
#include "common/program_folder.h"
#include "common/schema.h"
#include "maintenance/company_move.h"
#include "maintenance/database_copy.h"
#include "platform/ini_file.h"
#include "support/test_db.h"
#include "ui/app/main_frm.h"
#include "ui/app/menu_table.h"
#include "ui/common/data_grid.h"
#include "ui/maintenance/auto_backup_settings.h"
#include "ui/maintenance/databack_frm.h"
#include "ui/maintenance/option_system_rz_frm.h"
#include "ui/maintenance/sjqy_frm.h"
#include "ui/maintenance/syscsh_frm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QApplication>
#include <QHelpEvent>
#include <QTableView>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>

using namespace tavomi;
using tavomi::test::DbTest;

namespace {

// Fixture for the maintenance windows: one goods row to begin with, helpers that answer the file
// dialog and press buttons, and a teardown that resets the static choosers.
class MaintenanceFormsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // G1 is the only goods row a backup taken at the start holds, so a count of 1 after a
        // restore means the restore replaced the data.
        addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
    }
    void TearDown() override
    {
        // The choosers are static, so they outlive each form and each test; without this reset a
        // later test's dialog would return this test's file.
        Tfrm_databack::setFileChooser({});
        Tfrm_databack::setFolderChooser({});
        Tfrm_sjqy::setFileChooser({});
        DbTest::TearDown();
    }
    // The file dialogs answer with this name.
    void choose(const QString &file)
    {
        // Only Tfrm_databack's file dialog is set here. The file is captured by value, so the
        // lambda stays valid after the argument is gone.
        Tfrm_databack::setFileChooser([file](const QString &, const QString &) { return file; });
    }
    // Clicks with a real mouse event, so the button's own signal path runs rather than a direct
    // call to the slot.
    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
};

} // namespace

TEST_F(MaintenanceFormsTest, EveryEntryOfTheseFormsIsEnabled)
{
    // Each of the four menu captions must name an entry the main window reports as available.
    for (const char *caption : {"备份数据库", "还原数据库", "系统初始化", "系统日志查询"})
        EXPECT_TRUE(Tfrm_main::isEntryAvailable(*findMenuEntry(QString::fromUtf8(caption)))) << caption;
}

// The road of a backup and its restore through the window: the path from the dialog (the
// suffix added), the messages, the window closing only on success.
TEST_F(MaintenanceFormsTest, BackupAndRestoreWindow)
{
    // The suffix comes from the copier for the current database, so the expected file names hold
    // for any backend the test runs on.
    const QString suffix = maintenance::databaseCopier(db())->suffix();
    const QString backup = QDir(folder()).filePath(QStringLiteral("每日备份.") + suffix);
    {
        Tfrm_databack form(Tfrm_databack::Mode::Backup);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("数据库备份"));
        EXPECT_TRUE(form.clockLabel()->text().startsWith(QStringLiteral("操作时间：2026-03-15 09:30:00")));
        click(form.runButton());
        // An empty path is refused with a message, and the dialog stays open with result 0.
        EXPECT_EQ(messages().lastText(), QStringLiteral("请选择正确的备份路径!"));
        EXPECT_EQ(form.result(), 0);
        // The chooser answers without a suffix; browse appends "." plus the suffix, so 每日备份
        // becomes 每日备份.<suffix>, the path checked next.
        choose(QDir(folder()).filePath(QStringLiteral("每日备份")));
        form.browse();
        EXPECT_EQ(QDir::fromNativeSeparators(form.pathEdit()->text()), backup);
        click(form.runButton());
        EXPECT_EQ(messages().lastText(), QStringLiteral("数据备份成功!"));
        // Only a successful backup accepts the dialog.
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(QFileInfo::exists(backup));
    }
    // G2 is added after the backup, so the 商品 count is 2 before a restore and 1 after a real one.
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));

    // The junk file has the right suffix but 4096 bytes of 'x', so the suffix alone must not be
    // enough to get the file accepted.
    const QString junk = QDir(folder()).filePath(QStringLiteral("不是备份.") + suffix);
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Tfrm_databack form(Tfrm_databack::Mode::Restore);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("数据库还原"));
    click(form.runButton());
    EXPECT_EQ(messages().lastText(), QStringLiteral("请选择正确的文件路径!"));
    choose(junk);
    form.browse();
    click(form.runButton());
    // The file is refused before anyone is asked to replace the database with it.
    EXPECT_TRUE(messages().lastText().startsWith(QStringLiteral("数据还原失败!\n"))) << messages().lastText().toStdString();
    // No question was asked, so the file was rejected before the confirmation to replace the
    // database.
    EXPECT_TRUE(messages().asked.isEmpty());
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(count(QStringLiteral("商品")), 2);

    choose(backup);
    form.browse();
    // A No to the confirmation leaves both goods rows in place.
    messages().answer(false); // thought better of it
    click(form.runButton());
    EXPECT_EQ(count(QStringLiteral("商品")), 2);
    ASSERT_FALSE(messages().askedDefaults.isEmpty());
    // The confirmation's default button is No, so pressing Enter does not replace the database.
    EXPECT_EQ(messages().askedDefaults.last(), Messages::Default::No);
    messages().answer(true);
    click(form.runButton());
    EXPECT_EQ(messages().lastText(), QStringLiteral("数据还原成功!"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // One goods row again: the backup predates G2.
    EXPECT_EQ(count(QStringLiteral("商品")), 1);
}

// A path typed into the box serves as one chosen with "浏览...": the backup's suffix is added,
// and Enter starts the copy.
TEST_F(MaintenanceFormsTest, ATypedPathIsTaken)
{
    const QString suffix = maintenance::databaseCopier(db())->suffix();
    // The path is sent as key events, so it stays in ASCII.
    const QString typed = QDir(folder()).filePath(QStringLiteral("typed-backup")); // typed key by key: ASCII
    {
        Tfrm_databack form(Tfrm_databack::Mode::Backup);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The path box takes focus when the window opens, so the typed keys land in it.
        ASSERT_TRUE(form.pathEdit()->hasFocus());
        QTest::keyClicks(form.pathEdit(), QDir::toNativeSeparators(typed));
        // Return in the box runs the backup without the dialog; the suffix is still appended, as
        // the check after the block shows.
        QTest::keyClick(form.pathEdit(), Qt::Key_Return);
        EXPECT_EQ(messages().lastText(), QStringLiteral("数据备份成功!"));
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(QFileInfo::exists(typed + QLatin1Char('.') + suffix));
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));

    Tfrm_databack form(Tfrm_databack::Mode::Restore);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(form.pathEdit(), QDir::toNativeSeparators(typed + QLatin1Char('.') + suffix));
    // The answer is queued before Return because the confirmation is asked while the key press is
    // handled.
    messages().answer(true);
    QTest::keyClick(form.pathEdit(), Qt::Key_Return);
    EXPECT_EQ(messages().lastText(), QStringLiteral("数据还原成功!"));
    EXPECT_EQ(count(QStringLiteral("商品")), 1);
}

// The automatic backup is off until someone sets it; it needs a folder that exists; Enter in its
// fields saves it and presses no "备  份"; what was saved is kept in this workstation's
// bdchange.ini and shown the next time.
TEST_F(MaintenanceFormsTest, AutomaticBackupSettingsAreRememberedInBdchangeIni)
{
    {
        Tfrm_databack restore(Tfrm_databack::Mode::Restore);
        // The restore window has no automatic backup box at all.
        EXPECT_EQ(restore.autoBackupBox(), nullptr);
    }
    const QString target = QDir(folder()).filePath(QStringLiteral("备份盘"));
    ASSERT_TRUE(QDir().mkpath(target));
    const QString ini = QDir(folder()).filePath(QStringLiteral("bdchange.ini"));
    // Reads bdchange.ini straight from disk, so the checks see what was saved rather than what the
    // form shows.
    auto saved = [&](const QString &key) { return IniFile(ini).value(kIniSection, key); };
    {
        Tfrm_databack form(Tfrm_databack::Mode::Backup);
        // Defaults: no automatic backup, the folder box disabled, and 7 backups kept.
        EXPECT_EQ(form.autoBackupWhen()->currentText(), QStringLiteral("不自动备份"));
        EXPECT_FALSE(form.autoBackupFolder()->isEnabled());
        EXPECT_EQ(form.autoBackupKeep()->value(), 7);

        form.autoBackupWhen()->setCurrentText(QStringLiteral("每天第一次启动时"));
        EXPECT_TRUE(form.autoBackupFolder()->isEnabled());
        // Switching it on without a folder is refused, and save returns false.
        EXPECT_FALSE(form.saveAutoBackup());
        EXPECT_EQ(messages().lastText(), QStringLiteral("请选择自动备份的文件夹!"));
        // A folder that does not exist is refused with a message containing 不存在, and nothing is
        // written to the ini.
        Tfrm_databack::setFolderChooser([&](const QString &) { return QDir(folder()).filePath(QStringLiteral("没有这个文件夹")); });
        form.chooseAutoBackupFolder();
        EXPECT_FALSE(form.saveAutoBackup());
        EXPECT_TRUE(messages().lastText().contains(QStringLiteral("不存在"))) << messages().lastText().toStdString();
        EXPECT_TRUE(saved(kAutoBackupKey).isEmpty());

        Tfrm_databack::setFolderChooser([&](const QString &) { return target; });
        form.chooseAutoBackupFolder();
        form.autoBackupKeep()->setValue(5);
        // The save button writes the kept count at once; it reads "5" here.
        click(form.autoBackupSaveButton());
        EXPECT_EQ(messages().lastText(), QStringLiteral("自动备份设置已保存!"));
        EXPECT_EQ(saved(kAutoBackupKeepKey), QStringLiteral("5"));

        // Clearing the messages lets the next check prove that the Enter produced exactly one
        // message.
        messages().clear();
        // Ctrl+A selects the old value so that typing 9 replaces it.
        QTest::keyClick(form.autoBackupKeep(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.autoBackupKeep(), QStringLiteral("9"));
        QTest::keyClick(form.autoBackupKeep(), Qt::Key_Return);
        EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("自动备份设置已保存!")});
        // Result 0 shows that Enter saved the settings without triggering the default "备  份"
        // button or closing the dialog.
        EXPECT_EQ(form.result(), 0);
    }
    // The stored key is "1" for 每天第一次启动时 and "0" for 不自动备份, as the later check shows.
    EXPECT_EQ(saved(kAutoBackupKey), QStringLiteral("1"));
    EXPECT_EQ(QDir::fromNativeSeparators(saved(kAutoBackupFolderKey)), target);
    EXPECT_EQ(saved(kAutoBackupKeepKey), QStringLiteral("9"));
    {
        Tfrm_databack form(Tfrm_databack::Mode::Backup);
        EXPECT_EQ(form.autoBackupWhen()->currentText(), QStringLiteral("每天第一次启动时"));
        EXPECT_EQ(QDir::fromNativeSeparators(form.autoBackupFolder()->text()), target);
        EXPECT_EQ(form.autoBackupKeep()->value(), 9);
        form.autoBackupWhen()->setCurrentText(QStringLiteral("退出程序时"));
        ASSERT_TRUE(form.saveAutoBackup());
        // 退出程序时 is read back as When::AtExit.
        EXPECT_EQ(readAutoBackupSettings().when, maintenance::AutoBackupSettings::When::AtExit);
        form.autoBackupWhen()->setCurrentText(QStringLiteral("不自动备份"));
        ASSERT_TRUE(form.saveAutoBackup());
    }
    EXPECT_EQ(saved(kAutoBackupKey), QStringLiteral("0"));
    // Switching off writes "0" but leaves the folder key as it was.
    EXPECT_EQ(QDir::fromNativeSeparators(saved(kAutoBackupFolderKey)), target); // kept for the next time it is switched on
}

// The options' dependencies as the user ticks and unticks them.
TEST_F(MaintenanceFormsTest, InitializationOptionsFollowEachOther)
{
    // Initialization options: ticking or unticking one box changes the ticks and enabled states of
    // the boxes that depend on it.
    Tfrm_syscsh form;
    auto box = [&](const char *caption) { return form.option(QString::fromUtf8(caption)); };
    // These three options exist but stay hidden.
    for (const char *hidden : {"单据号不从0000001开始", "保留货位信息", "保留会员信息"})
        EXPECT_TRUE(box(hidden)->isHidden()) << hidden;
    EXPECT_EQ(box("库存数量不归零")->toolTip(), QStringLiteral("打钩保留目前电脑库存数量,否则清零"));

    // Unticking 保留商品信息 unticks and disables 库存数量不归零 and disables 保留客户历史售价.
    box("保留商品信息")->setChecked(false);
    EXPECT_FALSE(box("库存数量不归零")->isChecked());
    EXPECT_FALSE(box("库存数量不归零")->isEnabled());
    EXPECT_FALSE(box("保留客户历史售价")->isEnabled());
    box("保留客户信息")->setChecked(false);
    // Ticking goods again ticks and enables 库存数量不归零, and 保留客户信息 reads ticked again even though it
    // was unticked just before.
    box("保留商品信息")->setChecked(true);
    EXPECT_TRUE(box("库存数量不归零")->isChecked() && box("库存数量不归零")->isEnabled());
    EXPECT_TRUE(box("保留客户信息")->isChecked());
    EXPECT_TRUE(box("保留客户历史售价")->isChecked());

    // Unticking categories unticks and disables the goods box and both boxes that hang on goods.
    box("保留产品类别")->setChecked(false);
    for (const char *follows : {"保留商品信息", "库存数量不归零", "保留客户历史售价"})
        EXPECT_FALSE(box(follows)->isChecked() || box(follows)->isEnabled()) << follows;
    box("保留客户信息")->setChecked(false);
    box("保留客户信息")->setChecked(true);
    // The history-price box stays disabled while categories are unticked, even after the customer
    // box is ticked again.
    EXPECT_FALSE(box("保留客户历史售价")->isEnabled()); // only while categories and goods are kept
    box("保留产品类别")->setChecked(true);
    for (const char *follows : {"保留商品信息", "库存数量不归零", "保留客户历史售价"})
        EXPECT_TRUE(box(follows)->isChecked() && box(follows)->isEnabled()) << follows;

    // With categories and goods kept, the customer box alone turns the history-price box on and
    // off.
    box("保留客户信息")->setChecked(false);
    EXPECT_FALSE(box("保留客户历史售价")->isChecked() || box("保留客户历史售价")->isEnabled());
    box("保留客户信息")->setChecked(true);
    EXPECT_TRUE(box("保留客户历史售价")->isChecked() && box("保留客户历史售价")->isEnabled());
}

TEST_F(MaintenanceFormsTest, InitializationAsksTwiceAndLogsACancel)
{
    // An unaudited purchase header gives initialization something to delete.
    db().execute(QStringLiteral("insert into 进货主(单号,审核标志) values('J1',0)"));
    messages().expect(QStringLiteral("警告：此功能将会使您的进、销、存 数据全部删除"));
    {
        Tfrm_syscsh form;
        messages().answer(false);
        form.initialize();
        // The warning is shown first; its text begins with two spaces, hence the 14-character
        // prefix.
        EXPECT_EQ(messages().shown().first().text.left(14), QStringLiteral("  警告：此功能将会使您的进"));
        // Exactly one question followed the warning, and declining it ended the run.
        EXPECT_EQ(messages().asked, QStringList{QStringLiteral("慎重:请确认是否要初始化系统？？？")});
        EXPECT_EQ(messages().askedDefaults.last(), Messages::Default::No);
        EXPECT_EQ(count(QStringLiteral("进货主")), 1);
        // A declined initialization rejects the dialog and keeps the data.
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    {
        Tfrm_syscsh form;
        // Without categories kept, goods cannot be kept either, so 商品 is emptied as well.
        form.option(QStringLiteral("保留产品类别"))->setChecked(false);
        messages().answer(true);
        form.initialize();
        EXPECT_EQ(messages().lastText(), QStringLiteral("已经成功初始化数据!如果你还想要得到以前的数据,请你将原先备份的数据恢复就可以了!"));
        EXPECT_EQ(count(QStringLiteral("进货主")), 0);
        EXPECT_EQ(count(QStringLiteral("商品")), 0);
    }
    {
        Tfrm_syscsh form;
        // Escape closes the form as rejected.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // Two log rows remain after the three forms, one of them the cancel logged by the declined
    // form.
    EXPECT_EQ(count(QStringLiteral("日志")), 2);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("取消初始化系统工作!")}), 1);
}

// Query, the empty result, the delete panel with its default period, export of nothing.
TEST_F(MaintenanceFormsTest, LogQueryAndDeletePanel)
{
    // The work-number list shows 0001, then these two users, then 全部 last.
    addUser(QStringLiteral("01"), QStringLiteral("甲"));
    addUser(QStringLiteral("101"), QStringLiteral("乙"));
    // The log is emptied so that only the four rows inserted here are counted.
    db().execute(QStringLiteral("delete from 日志"));
    for (const char *day : {"2026-02-20", "2026-03-14"})
        for (const QString &who : {QStringLiteral("01"), QStringLiteral("101")})
            db().execute(QStringLiteral("insert into 日志(日期,时间,操作电脑名,操作员,操作内容,性质,工号) values(?,'08:00:00','本地计算机','某人','做了某事','重要',?)"),
                         {QString::fromLatin1(day), who});

    Tfrm_option_system_rz form;
    // The window opens with an empty grid, and delete stays disabled until a query finds rows.
    EXPECT_EQ(form.grid()->totalRows(), 0);
    EXPECT_FALSE(form.deleteButton()->isEnabled());
    // The default start is 30 days before 2026-03-15, that is 2026-02-13.
    EXPECT_EQ(form.fromEdit()->date(), QDate(2026, 2, 13));
    QStringList numbers;
    for (int i = 0; i < form.workNumberCombo()->count(); ++i)
        numbers << form.workNumberCombo()->itemText(i);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("0001"), QStringLiteral("01"), QStringLiteral("101"), QStringLiteral("全部")}));

    // Exporting an empty grid is refused with a message.
    form.exportRows();
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前无数据可导出!"));
    // A start of 2026-03-15 falls after both log days (02-20 and 03-14), so the query finds
    // nothing and delete stays disabled.
    form.fromEdit()->setDate(QDate(2026, 3, 15));
    form.query();
    EXPECT_EQ(messages().lastText(), QStringLiteral("没有查到此日期范围内符合的日志操作"));
    EXPECT_FALSE(form.deleteButton()->isEnabled());

    form.fromEdit()->setDate(QDate(2026, 2, 13));
    form.workNumberCombo()->setCurrentText(QStringLiteral("01"));
    form.query();
    // 01 also matches 101 by containment: 2 work numbers × 2 days gives 4 rows.
    EXPECT_EQ(form.grid()->totalRows(), 4); // 01 and 101
    // The rows come in date order, so the first one is the earlier day.
    EXPECT_EQ(form.grid()->value(0, QStringLiteral("日期")).toString(), QStringLiteral("2026-02-20"));
    ASSERT_TRUE(form.deleteButton()->isEnabled());

    QTest::mouseClick(form.deleteButton(), Qt::LeftButton);
    EXPECT_FALSE(form.deletePanel()->isHidden());
    // The delete period ends 10 days before 2026-03-15, that is 2026-03-05, so both 03-14 rows
    // fall outside it.
    EXPECT_EQ(form.deleteToEdit()->date(), QDate(2026, 3, 5));
    form.deleteWorkNumberCombo()->setCurrentText(QStringLiteral("01"));
    form.deleteRows();
    // 01 takes the rows of 101 too, as the list shows them; the rows after the period stay.
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除日志成功!共删除2条日志。"));
    EXPECT_TRUE(form.deletePanel()->isHidden());
    // The two 03-14 rows remain, and the grid shows them without a new query.
    EXPECT_EQ(form.grid()->totalRows(), 2); // the grid's query ran again
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("工号='101'")), 1);
}

// 操作内容 is cut in its column: the whole text is the cell's tooltip and shows on a double click.
TEST_F(MaintenanceFormsTest, LogTextReadWholeByTooltipAndDoubleClick)
{
    db().execute(QStringLiteral("delete from 日志"));
    // The text is long enough to be wider than the column.
    const QString text = QStringLiteral("删除采购付款记录,付款单编码为:FK20260314080000,供应商为:某某某某贸易有限公司,金额为:12345.67,经手人为:张三,备注为:月底结算");
    db().execute(QStringLiteral("insert into 日志(日期,时间,操作电脑名,操作员,操作内容,性质,工号) values('2026-03-14','08:00:00','本地计算机','某人',?,'重要','0001')"),
                 {text});
    Tfrm_option_system_rz form;
    form.show();
    form.query();
    ASSERT_EQ(form.grid()->totalRows(), 1);
    QTableView *view = form.grid()->view();
    int column = -1;
    // The column is found by its field name, not by a fixed position.
    for (int c = 0; c < form.grid()->columns().size(); ++c)
        if (form.grid()->columns().at(c).field == QStringLiteral("操作内容"))
            column = c;
    ASSERT_GE(column, 0);
    const QRect cell = view->visualRect(view->model()->index(0, column));
    // Precondition: the cell is narrower than the text, so the view really cuts it.
    ASSERT_LT(cell.width(), view->fontMetrics().horizontalAdvance(text)); // the column cuts it

    // Sends a tooltip event to the viewport at the cell's centre, as hovering there would.
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), text);
    // Hides the tooltip so it does not stay up during the clicks that follow.
    QToolTip::hideText();

    // The single click selects the cell before the double click, which shows the whole text in a
    // message captioned 操作内容.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().last().text, text);
    EXPECT_EQ(messages().shown().last().caption, QStringLiteral("操作内容"));
}

namespace {

// "数据迁移" into a new file: a company already there is replaced only after the destructive
// question, and the program uses the copy once the check agreed and the user said so.
TEST_F(MaintenanceFormsTest, MoveWindowAsksBeforeReplacingAndSwitches)
{
    // The target is given a schema first, so the move finds a company already there and has to ask
    // before replacing it.
    const QString target = QDir(folder()).filePath(QStringLiteral("moved.db"));
    {
        // The other session lives only inside this block, so the target file is no longer held by
        // it when the form runs.
        Session other(QStringLiteral("move_form_target"));
        ConnectionSettings s;
        s.sqliteFile = target;
        other.open(s);
        schema::ensure(other);
    }
    Tfrm_sjqy form;
    // Choosing a file target disables the host box.
    form.fileChoice()->setChecked(true);
    EXPECT_FALSE(form.hostEdit()->isEnabled());
    // The chooser answers without an extension; browse adds .db.
    Tfrm_sjqy::setFileChooser([&] { return QDir(folder()).filePath(QStringLiteral("moved")); });
    form.browse();
    EXPECT_EQ(QDir::fromNativeSeparators(form.fileEdit()->text()), target);

    // Refused: nothing copied, the settings untouched.
    messages().answer(false);
    click(form.runButton());
    // A single question with No as default; declining it stops the move.
    ASSERT_EQ(messages().askedDefaults, QList<Messages::Default>{Messages::Default::No});
    EXPECT_TRUE(messages().asked.value(0).contains(QStringLiteral("已经有一套账")));
    // No connection settings file has been written yet.
    EXPECT_FALSE(QFile::exists(ConnectionSettings::fileName()));

    messages().clear();
    messages().answer(true);   // replace it
    messages().answer(true);   // and use it
    // The old settings are kept to check afterwards that the old database file survives the
    // switch.
    const ConnectionSettings before = db().settings();
    click(form.runButton());
    // The second question, whether to use the copy, defaults to Yes.
    ASSERT_EQ(messages().askedDefaults, (QList<Messages::Default>{Messages::Default::No, Messages::Default::Yes}));
    EXPECT_TRUE(form.resultView()->toPlainText().contains(QStringLiteral("账目核对: 一致")));
    EXPECT_TRUE(messages().lastText().contains(QStringLiteral("本程序已改用新的数据库")));
    // Both the saved settings and the live session now point at the copy.
    EXPECT_EQ(ConnectionSettings::load().sqliteFile, target);
    EXPECT_EQ(db().settings().sqliteFile, target);
    // G1 was carried over into the copy.
    EXPECT_EQ(count(QStringLiteral("商品"), QStringLiteral("编码='G1'")), 1);
    if (before.isSqlite()) {
        EXPECT_TRUE(QFile::exists(before.sqliteFile));
    }
}

} // namespace
