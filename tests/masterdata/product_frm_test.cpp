/*
 * Drives the goods form TFrm_product through adding and changing goods against a test database,
 * checking what it shows, what it refuses and what it stores. SetUp makes one warehouse and the
 * category 01 before each test builds a fresh form. Text is typed as key events, so reactions to
 * typing, such as the barcode following the name, take place. Every save asks for confirmation
 * through messages(), whose answer must be set before save() is called. The stored row is then
 * read back with loadGoods.
 */
#include "common/permissions.h"
#include "masterdata/category_service.h"
#include "masterdata/goods_service.h"
#include "support/test_db.h"
#include "ui/masterdata/product_frm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace tavomi;
using tavomi::test::DbTest;

class ProductFormTest : public DbTest
{
protected:
    // DbTest::SetUp must run first so that db() exists before the warehouse and the top-level
    // category 01 are added. AddingGoods expects this warehouse to appear as the default.
    void SetUp() override
    {
        DbTest::SetUp();
        addWarehouse(QStringLiteral("一号仓"));
        addCategory(db(), QString(), QStringLiteral("01"), QStringLiteral("食品"));
    }
    // Selects an entry by its shown text. If the text is not in the list, the test fails with that
    // text named, rather than selecting index -1; the fatal assertion returns only from this
    // helper.
    static void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    // Types the text key by key, Chinese characters included.
    static void type(QLineEdit *e, const QString &text)
    {
        // Clearing first makes typing replace the box's text rather than add to it, and lets an
        // empty text leave the box empty, as the second test relies on.
        e->clear();
        // Each character goes as its own key event with Key_unknown, so characters with no key of
        // their own still arrive as typed text.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

TEST_F(ProductFormTest, AddingGoodsRunsThroughBothSteps)
{
    TFrm_product f;
    f.startAdd(QStringLiteral("01"));
    // The category 01 gives the code prefix 0100, which the saved code B0100001 shows below: B,
    // then 0100, then the item number 001.
    EXPECT_EQ(f.categoryPrefix(), QStringLiteral("0100"));
    EXPECT_TRUE(f.field(kItemNumberField)->isEnabled());
    EXPECT_EQ(f.warehouseBox()->text(), QStringLiteral("一号仓"));

    // Step 1: the shorthand code follows the name as it is typed.
    type(f.field(kItemNumberField), QStringLiteral("001"));
    type(f.field(QStringLiteral("品名")), QStringLiteral("瓜子500g"));
    // The two Chinese characters of the name become GZ, and 500g is kept as typed.
    EXPECT_EQ(f.field(QStringLiteral("条码"))->text(), QStringLiteral("GZ500g"));
    type(f.field(QStringLiteral("批价")), QStringLiteral("1.5"));
    type(f.field(QStringLiteral("售价")), QStringLiteral("2"));
    type(f.field(QStringLiteral("上限")), QStringLiteral("10"));

    // Step 2: three units; the third is open only with a second one.
    f.steps()->setCurrentIndex(1);
    choose(f.unitList(1), QStringLiteral("件"));
    EXPECT_FALSE(f.unitList(3)->isEnabled());
    choose(f.unitList(2), QStringLiteral("袋"));
    EXPECT_TRUE(f.unitList(3)->isEnabled());
    // Ratio 1 is the count of the second unit in the first (12 袋 per 件), and ratio 2 is the count
    // of the third unit in the second (24 包 per 袋).
    type(f.ratioBox(1), QStringLiteral("12"));
    choose(f.unitList(3), QStringLiteral("包"));
    type(f.ratioBox(2), QStringLiteral("24"));
    const QString summary = f.summaryText();
    EXPECT_TRUE(summary.contains(QStringLiteral("1件*12袋*24包"))) << summary.toStdString();
    // The stock limit is counted in the largest unit 件. Both prices are per smallest unit 包, and
    // the empty purchase price shows as 0.
    EXPECT_TRUE(summary.contains(QStringLiteral("库存上限：10件"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("售价：2元/包"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("进价：0元/包"))) << summary.toStdString();

    // The price panel: empty levels become 0 on confirm.
    f.showPricePanel();
    EXPECT_TRUE(f.pricePanelVisible());
    type(f.priceLevelBox(0), QStringLiteral("1.8"));
    f.confirmPrices();
    EXPECT_FALSE(f.pricePanelVisible());
    // Box 19 was never typed into, so after confirming it reads 0; this shows the panel has at
    // least 20 price levels.
    EXPECT_EQ(f.priceLevelBox(19)->text(), QStringLiteral("0"));

    // The prepared yes answers the confirmation that save() asks.
    messages().answer(true);
    f.save();
    EXPECT_EQ(messages().asked, QStringList{QStringLiteral("确实要增加商品吗？")});
    EXPECT_EQ(messages().lastText(), QStringLiteral("增加新商品成功！"));
    EXPECT_EQ(f.lastAddedCode(), QStringLiteral("B0100001"));
    const QVariantMap g = loadGoods(db(), QStringLiteral("B0100001"));
    EXPECT_EQ(g.value(QStringLiteral("条码")).toString(), QStringLiteral("GZ500g"));
    // 单位 holds the smallest unit with the last ratio, and 小包装 is the product of the ratios: 12 ×
    // 24 = 288.
    EXPECT_EQ(g.value(QStringLiteral("单位")).toString(), QStringLiteral("包*24"));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("小包装")).toDouble(), 288);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("价格一")).toDouble(), 1.8);
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("上限")).toDouble(), 10);
    // Ready for the next goods of the same category.
    EXPECT_TRUE(f.field(kItemNumberField)->text().isEmpty());
    EXPECT_TRUE(f.field(kItemNumberField)->isEnabled());
    EXPECT_EQ(f.categoryPrefix(), QStringLiteral("0100"));
}

TEST_F(ProductFormTest, RefusalsPointAtTheBoxToFix)
{
    TFrm_product f;
    // With no category given, the name box stays disabled and saving is refused until a category
    // is chosen.
    f.startAdd();
    EXPECT_FALSE(f.field(QStringLiteral("品名"))->isEnabled());
    f.save();
    EXPECT_EQ(messages().lastText(), QStringLiteral("请先选择品类!"));

    f.chooseCategory(QStringLiteral("食品(01)"));
    EXPECT_TRUE(f.field(QStringLiteral("品名"))->isEnabled());
    type(f.field(kItemNumberField), QStringLiteral("001"));
    type(f.field(QStringLiteral("品名")), QStringLiteral("瓜子"));
    // A starred box left empty is named, and its page is shown.
    f.save();   // no largest unit yet
    EXPECT_EQ(messages().lastText(), kGoodsRequiredText + QStringLiteral("\n请填写：大单位"));
    // The refusal switches to page 1, where the missing unit box lives.
    EXPECT_EQ(f.steps()->currentIndex(), 1);

    choose(f.unitList(1), QStringLiteral("斤"));
    type(f.field(QStringLiteral("品名")), QString());
    f.save();
    EXPECT_EQ(messages().lastText(), kGoodsRequiredText + QStringLiteral("\n请填写：商品名称+规格"));
    EXPECT_EQ(f.steps()->currentIndex(), 0);
    type(f.field(QStringLiteral("品名")), QStringLiteral("瓜子"));

    type(f.field(QStringLiteral("进价")), QStringLiteral("1.2.3"));
    f.save();
    EXPECT_EQ(messages().lastText(), QStringLiteral("[进价]不是正确的数字,请重新输入!"));
    EXPECT_EQ(f.steps()->currentIndex(), 0);
    // An unreadable number is refused before any confirmation is asked, so nothing is stored.
    EXPECT_TRUE(messages().asked.isEmpty());
    EXPECT_EQ(count(QStringLiteral("商品")), 0);

    type(f.field(QStringLiteral("进价")), QStringLiteral("1.2"));
    // Answering no to the confirmation stores nothing.
    messages().answer(false);
    f.save();
    EXPECT_EQ(messages().asked.size(), 1);
    EXPECT_EQ(count(QStringLiteral("商品")), 0);
}

// Ctrl+S saves from every box of the first step (here: refused for the missing unit).
TEST_F(ProductFormTest, CtrlSSavesFromEveryBox)
{
    TFrm_product f;
    f.show();
    // The window must be active for the key click to reach the focused box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.startAdd(QStringLiteral("01"));
    type(f.field(kItemNumberField), QStringLiteral("001"));
    type(f.field(QStringLiteral("品名")), QStringLiteral("瓜子"));
    int tried = 0;
    for (QLineEdit *box : f.steps()->widget(0)->findChildren<QLineEdit *>()) {
        // Each refusal switches to page 1, so page 0 is shown again before its boxes are checked
        // for visibility.
        f.steps()->setCurrentIndex(0);
        // Hidden, disabled and read-only boxes cannot take the shortcut, so they are skipped.
        if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
            continue;
        ++tried;
        // Clearing leaves only the messages from this one key press to compare.
        messages().clear();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(messages().texts(), QStringList{kGoodsRequiredText + QStringLiteral("\n请填写：大单位")}) << box->objectName().toStdString();
    }
    // This guards against the loop passing without trying any box.
    EXPECT_GE(tried, 10);
}

TEST_F(ProductFormTest, ChangingGoodsUsedInBillsHidesTheUnitStep)
{
    addGoods(QStringLiteral("B0100001"), QStringLiteral("瓜子"));
    // A row in 归还子 that refers to the goods makes it used in a bill, which hides the unit step
    // when the goods is changed.
    db().execute(QStringLiteral("insert into 归还子(单号,编码) values('JC1','B0100001')"));

    TFrm_product f;
    ASSERT_TRUE(f.startChange(QStringLiteral("B0100001"), {QStringLiteral("食品(01)")}));
    EXPECT_EQ(f.mode(), TFrm_product::Mode::Change);
    EXPECT_FALSE(f.unitStepVisible());
    EXPECT_FALSE(f.noteLabel()->isHidden());
    EXPECT_FALSE(f.retiredBox()->isHidden());
    // In change mode, the code is shown read-only and the category list is locked.
    EXPECT_TRUE(f.field(kItemNumberField)->isReadOnly());
    EXPECT_EQ(f.field(kItemNumberField)->text(), QStringLiteral("B0100001"));
    EXPECT_FALSE(f.categoryList()->isEnabled());
    EXPECT_EQ(f.categoryList()->currentText(), QStringLiteral("食品(01)"));

    type(f.field(QStringLiteral("品名")), QStringLiteral("五香瓜子"));
    f.retiredBox()->setChecked(true);
    messages().answer(true);
    f.save();
    EXPECT_EQ(messages().asked, QStringList{QStringLiteral("确实要修改吗？")});
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    const QVariantMap g = loadGoods(db(), QStringLiteral("B0100001"));
    EXPECT_EQ(g.value(QStringLiteral("品名")).toString(), QStringLiteral("五香瓜子"));
    EXPECT_EQ(g.value(QStringLiteral("淘汰否")).toString(), QStringLiteral("是"));
    // 柜组 keeps the unit chain of a goods with the single unit 个; the edit does not change it.
    EXPECT_EQ(g.value(QStringLiteral("柜组")).toString(), QStringLiteral("1个"));

    TFrm_product missing;
    // An unknown code makes startChange return false with a message.
    EXPECT_FALSE(missing.startChange(QStringLiteral("NOPE")));
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前无资料可修改!"));
}

// Changing goods: the largest unit stays (it is 大包装); smaller units may be added while no
// stock or bill counts in the old smallest unit, else the unit step is not offered.
TEST_F(ProductFormTest, ChangingGoodsKeepsTheLargestUnit)
{
    addGoods(QStringLiteral("B0100001"), QStringLiteral("瓜子"));
    addGoods(QStringLiteral("B0100002"), QStringLiteral("花生"));
    // The warehouse's stock table is named after the warehouse, so its name is quoted. A quantity
    // of 5 for B0100002 counts stock in its smallest unit.
    db().execute(QStringLiteral("update %1 set 数量=5 where 编码='B0100002'").arg(db().quoteName(QStringLiteral("一号仓"))));

    TFrm_product f;
    ASSERT_TRUE(f.startChange(QStringLiteral("B0100001"), {QStringLiteral("食品(01)")}));
    ASSERT_TRUE(f.unitStepVisible());
    // The largest unit 个 cannot be changed; only smaller units can be added below it.
    EXPECT_FALSE(f.unitList(1)->isEnabled());
    EXPECT_EQ(f.unitList(1)->currentText(), QStringLiteral("个"));
    choose(f.unitList(2), QStringLiteral("支"));
    type(f.ratioBox(1), QStringLiteral("10"));
    messages().answer(true);
    f.save();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    const QVariantMap g = loadGoods(db(), QStringLiteral("B0100001"));
    // Adding 支 with ratio 10 gives the chain 1个*10支, the smallest unit 支*10 and 个 as 大包装. 换算数
    // joins both units, and 小包装 is 10.
    EXPECT_EQ(QStringList({g.value(QStringLiteral("柜组")).toString(), g.value(QStringLiteral("单位")).toString(),
                           g.value(QStringLiteral("大包装")).toString(), g.value(QStringLiteral("换算数")).toString()}),
              QStringList({QStringLiteral("1个*10支"), QStringLiteral("支*10"), QStringLiteral("个"), QStringLiteral("个支")}));
    EXPECT_DOUBLE_EQ(g.value(QStringLiteral("小包装")).toDouble(), 10);

    TFrm_product stocked;
    ASSERT_TRUE(stocked.startChange(QStringLiteral("B0100002"), {QStringLiteral("食品(01)")}));
    EXPECT_FALSE(stocked.unitStepVisible());
}

TEST_F(ProductFormTest, PurchasePriceIsHiddenWithoutTheRight)
{
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("增加管理商品")});
    loginAs(QStringLiteral("0002"));
    TFrm_product f;
    f.startAdd(QStringLiteral("01"));
    // Without the right to see purchase prices, 进价 is hidden in the box and in the summary, while
    // the wholesale price 批价 stays shown.
    EXPECT_TRUE(f.field(QStringLiteral("进价"))->isHidden());
    EXPECT_FALSE(f.summaryText().contains(QStringLiteral("进价")));
    EXPECT_FALSE(f.field(QStringLiteral("批价"))->isHidden());
}
