/*
 * Tests the basic lists (handlers, units, accounts), the workstation defaults, the POS defaults
 * and the company data, both through their functions and through the Tfrm_jczlsz, Tfrm_Default and
 * Tfrm_reprot windows. Results are checked by row counts and by reading keys of kBdchangeIni. One
 * window serves several list pages, each with its own add or change mode and its own edit panel.
 */
#include "common/error.h"
#include "masterdata/basic_lists.h"
#include "platform/ini_file.h"
#include "support/test_db.h"
#include "ui/masterdata/Default_frm.h"
#include "ui/masterdata/jczlsz_frm.h"
#include "ui/masterdata/workstation_defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace tavomi;
using tavomi::test::DbTest;

using BasicListsTest = DbTest;

TEST_F(BasicListsTest, NextCodeIsNumericAfterNine)
{
    const BasicListDef &handlers = basicList(BasicList::Handlers);
    // An empty list starts at 01.
    EXPECT_EQ(nextBasicCode(db(), handlers), QStringLiteral("01"));
    const BasicListDef &units = basicList(BasicList::Units); // the new database holds 01 … 09
    // The units list holds 01 … 09, so the next code is 010, and after 010 it is 011.
    EXPECT_EQ(nextBasicCode(db(), units), QStringLiteral("010"));
    ASSERT_TRUE(addBasicRow(db(), units, QStringLiteral("010"), QStringLiteral("吨")));
    EXPECT_EQ(nextBasicCode(db(), units), QStringLiteral("011"));
    // A name made only of spaces is refused with false, so code 011 stays free.
    EXPECT_FALSE(addBasicRow(db(), units, QStringLiteral("011"), QStringLiteral("  ")));
    EXPECT_THROW(addBasicRow(db(), units, QStringLiteral("011"), QStringLiteral("公斤")), Error);
}

TEST_F(BasicListsTest, EachPageKeepsItsOwnMode)
{
    Tfrm_jczlsz f(QStringLiteral("经手人"));
    // Pages are reached by list kind and shown by caption; each page keeps its own mode while
    // another page is shown.
    BasicListPage *handlers = f.listPage(BasicList::Handlers);
    BasicListPage *units = f.listPage(BasicList::Units);
    handlers->add();
    handlers->nameBox()->setText(QStringLiteral("小王"));
    f.showPage(QStringLiteral("计量单位"));
    units->grid()->setCurrentCell(0, 0);
    units->change();
    f.showPage(QStringLiteral("经手人"));
    // The save still adds on this page, even though the units page was switched to change in the
    // meantime.
    handlers->save(); // still an add on this page
    EXPECT_EQ(count(QStringLiteral("经手人"), QStringLiteral("编号=? and 经手人=?"), {QStringLiteral("01"), QStringLiteral("小王")}), 1);
    EXPECT_EQ(units->mode(), BasicListPage::Mode::Change);
    // The change on the units page was never saved, so units still counts 9 rows.
    EXPECT_EQ(count(QStringLiteral("单位")), 9);
}

// Enter in 期初金额 saves the account; Ctrl+S saves from any box of the panel, and only the page
// shown; Ctrl+S saves the company data from its last box too.
TEST_F(BasicListsTest, EnterInTheOpeningAmountAndCtrlSSave)
{
    {
        Tfrm_jczlsz f(QStringLiteral("银行账户资料"));
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        BasicListPage *page = f.listPage(BasicList::Accounts);
        // The handlers page's open panel must not be saved by the keys sent to the accounts page;
        // its count stays 0.
        f.listPage(BasicList::Handlers)->add(); // another page's panel stays as it is
        const struct
        {
            const char *name, *amount;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } cases[] = {{"ICBC", "500", Qt::Key_Return, Qt::NoModifier}, {"CCB", "20", Qt::Key_S, Qt::ControlModifier}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            page->add();
            QTest::keyClicks(page->nameBox(), QString::fromLatin1(c.name));
            // Tab moves from the name box to the amount box.
            QTest::keyClick(page->nameBox(), Qt::Key_Tab);
            ASSERT_TRUE(page->amountBox()->hasFocus());
            QTest::keyClick(page->amountBox(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(page->amountBox(), QString::fromLatin1(c.amount));
            QTest::keyClick(page->amountBox(), c.key, c.modifiers);
            // A successful save closes the panel.
            EXPECT_FALSE(page->panelShown());
            EXPECT_EQ(count(QStringLiteral("银行帐户表"), QStringLiteral("账户名称=? and 期初额=?"),
                            {QString::fromLatin1(c.name), QString::fromLatin1(c.amount).toDouble()}), 1);
        }
        EXPECT_EQ(count(QStringLiteral("经手人")), 0);
    }
    // Seeds the company data, so the window opens with four filled boxes.
    ASSERT_TRUE(saveCompanyData(db(), {QStringLiteral("Tavomi"), QStringLiteral("8123"), QString(), QString()}));
    Tfrm_reprot company;
    company.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&company));
    auto boxes = company.findChildren<QLineEdit *>();
    ASSERT_EQ(boxes.size(), 4);
    // The last box is the address, as the check at the end shows.
    boxes.last()->setFocus();
    QTest::keyClick(boxes.last(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(boxes.last(), QStringLiteral("Road 1"));
    QTest::keyClick(boxes.last(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S in the last box saves and accepts the dialog.
    EXPECT_EQ(company.result(), QDialog::Accepted);
    EXPECT_EQ(readCompanyData(db()).address, QStringLiteral("Road 1"));
}

TEST_F(BasicListsTest, AccountRenameCarriesReferencesAndDeleteRefusesUsedAccounts)
{
    const BasicListDef &accounts = basicList(BasicList::Accounts);
    ASSERT_TRUE(addBasicRow(db(), accounts, QStringLiteral("01"), QStringLiteral("工行"), QString()));
    // A new account starts with 期初额 and 期未额 at 0.
    EXPECT_EQ(count(QStringLiteral("银行帐户表"), QStringLiteral("期初额=0 and 期未额=0")), 1);
    // The cash detail refers to the account by name in 备注.
    db().execute(QStringLiteral("insert into 现金明细表(自动编码,备注,余额) values(?,?,?)"), {QStringLiteral("1"), QStringLiteral("工行"), 0.0});
    // Renaming the account rewrites the matching 备注 values too.
    ASSERT_TRUE(changeBasicRow(db(), accounts, QStringLiteral("01"), QStringLiteral("工商银行")));
    EXPECT_EQ(count(QStringLiteral("现金明细表"), QStringLiteral("备注=?"), {QStringLiteral("工商银行")}), 1);

    Tfrm_jczlsz f(QStringLiteral("银行账户资料"));
    BasicListPage *page = f.listPage(BasicList::Accounts);
    page->grid()->setCurrentCell(0, 0);
    // The removal asks first, then refuses because flow records exist; both rows are kept.
    page->remove();
    EXPECT_EQ(messages().asked.last(), QStringLiteral("是否删除此账户？"));
    EXPECT_EQ(messages().lastText(), QStringLiteral("此账户已经有资金流水记录,不能删除!"));
    EXPECT_EQ(count(QStringLiteral("银行帐户表")), 1);
    EXPECT_EQ(count(QStringLiteral("现金明细表")), 1);

    db().execute(QStringLiteral("delete from 现金明细表"));
    // With no flow records left, the same removal deletes the account.
    page->remove();
    EXPECT_EQ(count(QStringLiteral("银行帐户表")), 0);
}

TEST_F(BasicListsTest, DefaultsPageWritesTheKeysExactly)
{
    addWarehouse(QStringLiteral("一号仓"));
    Tfrm_jczlsz f(QStringLiteral("默认资料设置"));
    // No stored start-up key: the box is ticked and "1" written at once.
    EXPECT_TRUE(f.startupBox()->isChecked());
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("启动提示设置")), QStringLiteral("1"));
    // Apply stays disabled until something on the page changes.
    EXPECT_FALSE(f.applyButton()->isEnabled());

    DefaultsPage *p = f.defaultsPage();
    // Warehouse list 2 writes the 销售出货 key.
    p->warehouseList(2)->setCurrentIndex(p->warehouseList(2)->findText(QStringLiteral("一号仓")));
    p->decimalsBox()->setValue(3);
    // An invalid discount refuses the whole apply, so no warehouse key is written either.
    p->discountBox()->setText(QStringLiteral("abc"));
    EXPECT_TRUE(f.applyButton()->isEnabled());
    f.apply();
    EXPECT_EQ(messages().lastText(), kDefaultDiscountInvalid);
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("销售出货"), QStringLiteral("none")), QStringLiteral("none"));

    p->discountBox()->setText(QStringLiteral("8.8"));
    f.apply();
    // A discount of 8.8 is stored as 8.8/10 = 0.88; 3 decimals are stored as the mask 0.000 and as
    // the count 3.
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("销售出货默认折扣")), QStringLiteral("0.88"));
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("小数点位数")), QStringLiteral("0.000"));
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("小数点位数1")), QStringLiteral("3"));
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("销售出货")), QStringLiteral("一号仓"));
    // Lists left unset write the key with an empty value rather than leaving it out.
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("采购入库"), QStringLiteral("none")), QString());
    EXPECT_FALSE(f.applyButton()->isEnabled());

    // No discount stores 1, and 0 decimals store the mask 0.
    p->noDiscountBox()->setChecked(true);
    p->decimalsBox()->setValue(0);
    f.apply();
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("销售出货默认折扣")), QStringLiteral("1"));
    EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("小数点位数")), QStringLiteral("0"));
    EXPECT_EQ(readWorkstationDefaults().discountText, QStringLiteral("0"));
}

TEST_F(BasicListsTest, PosDefaultsAndCompanyDataAreReplacedWhole)
{
    addWarehouse(QStringLiteral("一号仓"));
    addBasicRow(db(), basicList(BasicList::Accounts), QStringLiteral("01"), QStringLiteral("现金柜"));
    // A row for another 指针 exists before the save and must come through it unchanged.
    db().execute(QStringLiteral("update 默认资料表 set POS仓库=? where 指针=?"), {QStringLiteral("二号仓"), QStringLiteral("进货管理")});
    Tfrm_Default d;
    d.warehouseList()->setCurrentIndex(d.warehouseList()->findText(QStringLiteral("一号仓")));
    d.accountList()->setCurrentIndex(d.accountList()->findText(QStringLiteral("现金柜")));
    d.save();
    EXPECT_EQ(messages().lastText(), QStringLiteral("保存设置成功！"));
    // Three rows in all, with only the 商场POS row rewritten.
    EXPECT_EQ(count(QStringLiteral("默认资料表")), 3);
    EXPECT_EQ(count(QStringLiteral("默认资料表"), QStringLiteral("指针=? and POS仓库=? and 收款去向=?"),
                    {QStringLiteral("商场POS"), QStringLiteral("一号仓"), QStringLiteral("现金柜")}), 1);
    EXPECT_EQ(count(QStringLiteral("默认资料表"), QStringLiteral("指针=? and POS仓库=?"), {QStringLiteral("进货管理"), QStringLiteral("二号仓")}), 1);

    Tfrm_reprot r;
    r.nameBox()->setText(QStringLiteral("塔沃米商贸"));
    // Without a sales telephone, confirming writes no 报表参数 row.
    r.confirm(); // no sales telephone: nothing written
    EXPECT_EQ(count(QStringLiteral("报表参数")), 0);
    Tfrm_reprot r2;
    r2.nameBox()->setText(QStringLiteral("塔沃米商贸"));
    r2.phoneBox()->setText(QStringLiteral("0571-1234"));
    r2.confirm();
    // Confirming twice still leaves one row, since the row is replaced whole, but each confirm
    // adds its own log row.
    r2.confirm();
    EXPECT_EQ(count(QStringLiteral("报表参数")), 1);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("修改了公司的基础资料信息")}), 2);
}
