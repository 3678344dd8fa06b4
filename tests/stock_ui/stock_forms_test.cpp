/*
 * Drives the stock windows on the fixture database: the chooser, the total list, the goods picker,
 * the alarm window, the adjustment list and its dialog. Windows that a form opens by name are
 * captured with FormRegistry::Override, so the test sees which name was opened and with what
 * arguments, without the window itself opening. Message boxes go through messages(), which records
 * what was shown and supplies the answer to questions. The export file chooser and the report
 * preview are replaced by hooks and reset afterwards. Grid contents are read as displayed text,
 * column by field name.
 */
#include "common/helpers.h"
#include "common/permissions.h"
#include "stock/stock_adjust.h"
#include "stock/stock_fixture.h"
#include "support/picker_fixture.h"
#include "ui/app/form_registry.h"
#include "ui/app/menu_table.h"
#include "ui/common/data_grid.h"
#include "ui/common/report_view.h"
#include "ui/stock/kcbj_frm.h"
#include "ui/stock/kctz_frm.h"
#include "ui/stock/stock_forms.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace tavomi;
using namespace tavomi::stock;
using tavomi::test::StockTest;

namespace {

class StockFormsTest : public StockTest
{
protected:
    void SetUp() override
    {
        // 二号仓 is added before 一号仓 so that warehouse ordering can be checked. G1 holds 10 + 5 = 15
        // at 进价 2, G2 holds nothing, G3 is at −1, and only G1 has a supplier (甲公司).
        StockTest::SetUp();
        addWarehouse(QStringLiteral("二号仓"));
        addWarehouse(QStringLiteral("一号仓"));
        addBottles(QStringLiteral("G1"), QStringLiteral("啤酒"), 2);
        addBottles(QStringLiteral("G2"), QStringLiteral("白酒"), 10);
        addBottles(QStringLiteral("G3"), QStringLiteral("果汁"), 3);
        setStock(QStringLiteral("一号仓"), QStringLiteral("G1"), 10, 20);
        setStock(QStringLiteral("二号仓"), QStringLiteral("G1"), 5, 10);
        setStock(QStringLiteral("库存"), QStringLiteral("G1"), 15, 30);
        setStock(QStringLiteral("库存"), QStringLiteral("G3"), -1, -3);
        db().execute(QStringLiteral("update 商品 set 公司名='甲公司' where 编码='G1'"));
    }
    static QStringList column(DataGrid *grid, const QString &field)
    {
        QStringList out;
        // This reads the model's display text, so amounts come back formatted, as in "30.00".
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->data(grid->model()->index(r, columnOf(grid, field)), Qt::DisplayRole).toString();
        return out;
    }
    static int columnOf(DataGrid *grid, const QString &field)
    {
        for (int i = 0; i < grid->columns().size(); ++i)
            if (grid->columns().at(i).field == field)
                return i;
        // −1 means the grid has no column for that field. column() then reads invalid indexes and
        // gets empty strings.
        return -1;
    }
};

} // namespace

// The chooser hands the total or the chosen warehouse to its window; the main window's "商品库存"
// icon opens the chooser.
TEST_F(StockFormsTest, ChooserOpensTheTotalOrOneWarehouse)
{
    const MenuEntry *icon = findMenuEntry(QStringLiteral("商品库存"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->form, QStringLiteral("Tfrm_kcloc_chose"));
    for (const char *form : {"Tfrm_kcloc_chose", "Tfrm_kcbj", "Tfrm_kctz_chick_chose", "Tfrm_other_money_input", "Tfrm_other_money_out",
                             "Tfrm_other_input_loc", "Tfrm_other_out_loc"})
        EXPECT_TRUE(FormRegistry::contains(QString::fromUtf8(form))) << form;

    QStringList opened;
    // While these overrides live, opening either form only records which one was opened and with
    // what arguments.
    FormRegistry::Override total(QStringLiteral("Tfrm_sskc"), [&](QWidget *, const QStringList &) { opened << QStringLiteral("total"); });
    FormRegistry::Override one(QStringLiteral("Tfrm_sskc_sub"), [&](QWidget *, const QStringList &a) { opened << a.value(0); });
    Tfrm_kcloc_chose chooser;
    EXPECT_TRUE(chooser.warehouseList()->isHidden());
    // 一号仓 is current at first, even though 二号仓 was added first.
    EXPECT_EQ(chooser.warehouseList()->currentText(), QStringLiteral("一号仓"));
    // With the total option still chosen, confirm opens Tfrm_sskc. Choosing the warehouse option
    // then shows the list, and the chosen name is passed as the first argument.
    chooser.confirm();
    chooser.warehouseOption()->setChecked(true);
    EXPECT_FALSE(chooser.warehouseList()->isHidden());
    chooser.warehouseList()->setCurrentText(QStringLiteral("二号仓"));
    chooser.confirm();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("total"), QStringLiteral("二号仓")}));
}

// The total window: 大于0 at first, the other filters, the weighted valuation, title-click sort,
// the per-warehouse panel on a double click, export.
TEST_F(StockFormsTest, TotalWindowFiltersValuesAndWarehousePanel)
{
    // The two receipts give G2 40 bottles worth 230, at a weighted price of 5.75, while G1 has no
    // receipts.
    receive(QStringLiteral("G2"), 10, 5, QStringLiteral("一号仓"));
    receive(QStringLiteral("G2"), 30, 6, QStringLiteral("一号仓"));
    Tfrm_sskc form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("库存查询管理"));
    // The window opens on 大于0, so G3's −1 is hidden.
    EXPECT_EQ(column(form.grid(), QStringLiteral("品名")), (QStringList{QStringLiteral("啤酒"), QStringLiteral("白酒")}));
    EXPECT_EQ(column(form.grid(), QStringLiteral("金额")), (QStringList{QStringLiteral("30.00"), QStringLiteral("230.00")}));
    form.weightedOption()->setChecked(true);
    // Weighted valuation blanks G1's amount because it has no price, and it reveals the 加权价
    // column.
    EXPECT_EQ(column(form.grid(), QStringLiteral("金额")), (QStringList{QString(), QStringLiteral("230.00")}));
    EXPECT_FALSE(form.grid()->view()->isColumnHidden(columnOf(form.grid(), QStringLiteral("加权价"))));

    form.filterOption(StockFilter::Negative)->setChecked(true);
    EXPECT_EQ(column(form.grid(), QStringLiteral("编码")), QStringList{QStringLiteral("G3")});
    form.filterOption(StockFilter::All)->setChecked(true);
    EXPECT_EQ(form.grid()->totalRows(), 3);
    // The supplier filter matches part of a name, so 甲 finds G1's 甲公司.
    form.supplierEdit()->setText(QStringLiteral("甲"));
    EXPECT_EQ(column(form.grid(), QStringLiteral("编码")), QStringList{QStringLiteral("G1")});
    form.supplierEdit()->clear();
    // 查找供应商 puts the supplier's name into the filter.
    addSupplier(QStringLiteral("GY2"), QStringLiteral("甲公司"));
    form.show();
    // BitBtn4 opens the supplier picker, and picking 甲公司 fills the filter, which refreshes the
    // list.
    EXPECT_FALSE(test::pickThroughPicker(form.findChild<QPushButton *>(QStringLiteral("BitBtn4")), QStringLiteral("甲公司")).isEmpty());
    EXPECT_EQ(form.supplierEdit()->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(column(form.grid(), QStringLiteral("编码")), QStringList{QStringLiteral("G1")});
    form.supplierEdit()->clear();
    // Clicking the 编码 header sorts by code.
    QTest::mouseClick(form.grid()->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(form.grid()->view()->horizontalHeader()->sectionViewportPosition(columnOf(form.grid(), QStringLiteral("编码"))) + 5, 5));
    EXPECT_EQ(column(form.grid(), QStringLiteral("编码")), (QStringList{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}));

    EXPECT_TRUE(form.goodsEdit()->isHidden());
    // The name box appears only under the Goods filter, and it matches the whole name.
    form.filterOption(StockFilter::Goods)->setChecked(true);
    EXPECT_FALSE(form.goodsEdit()->isHidden());
    form.goodsEdit()->setText(QStringLiteral("啤酒"));
    EXPECT_EQ(column(form.grid(), QStringLiteral("编码")), QStringList{QStringLiteral("G1")});

    // The panel lists the warehouses holding G1. Column 5 is the warehouse, 3 the quantity and 4
    // the amount, so row 1 is 二号仓's 10.00.
    form.showWarehouses(QStringLiteral("G1"));
    QTableWidget *panel = form.warehouseTable();
    EXPECT_FALSE(form.warehousePanel()->isHidden());
    ASSERT_EQ(panel->rowCount(), 2);
    EXPECT_EQ(panel->item(0, 5)->text(), QStringLiteral("一号仓"));
    EXPECT_EQ(panel->item(0, 3)->text(), QStringLiteral("10"));
    EXPECT_EQ(panel->item(1, 4)->text(), QStringLiteral("10.00"));

    const QString file = folder() + QStringLiteral("/stock.xlsx");
    // The chooser is offered 库存查询 as the name and returns a path in the test folder. It is reset
    // right after so that no later test picks it up.
    setExportFileChooser([&](const QString &name) {
        EXPECT_EQ(name, QStringLiteral("库存查询"));
        return file;
    });
    form.exportList();
    setExportFileChooser({});
    EXPECT_EQ(messages().lastText(), QStringLiteral("导出成功"));
    EXPECT_TRUE(QFile::exists(file));
    // A name that matches nothing empties the list, and export then refuses with a message.
    form.goodsEdit()->setText(QStringLiteral("没有"));
    form.exportList();
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前无数据可导出!"));
}

TEST_F(StockFormsTest, GoodsPickerTakesTheNameByKeyboard)
{
    GoodsNamePicker picker;
    picker.show();
    picker.activateWindow();
    // The window must be active for the typed keys to reach the focused widgets.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    // Nothing typed yet: the goods are listed.
    EXPECT_EQ(picker.table()->rowCount(), db().scalar(QStringLiteral("select count(*) from 商品 where ") + kActiveGoods).toInt());
    EXPECT_GT(picker.table()->rowCount(), 1);
    QTest::keyClicks(picker.searchEdit(), QStringLiteral("G2"));
    ASSERT_EQ(picker.table()->rowCount(), 1);
    // Down moves from the search box into the one remaining row, and Return there accepts the
    // picker with that row's name.
    QTest::keyClick(picker.searchEdit(), Qt::Key_Down);
    QTest::keyClick(picker.table(), Qt::Key_Return);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.chosenName(), QStringLiteral("白酒"));
}

// The alarm: every goods out of its limits, per warehouse or in total, filtered on numbers,
// printed with its template, exported; each refresh writes its log row.
TEST_F(StockFormsTest, AlarmWindow)
{
    // The test's program folder holds no templates: the plain layout prints and says so.
    messages().expect(QStringLiteral("不存在，已按默认格式打印"));
    // All goods get the limits 240 and 48 bottles. G1 at 300 is 60 over, G2 at 30 is 18 under, and
    // G3 at 100 is inside, so G3 is not listed.
    db().execute(QStringLiteral("update 商品 set 上限=10,下限=2"));
    setStock(QStringLiteral("库存"), QStringLiteral("G1"), 300);
    setStock(QStringLiteral("库存"), QStringLiteral("G2"), 30);
    setStock(QStringLiteral("库存"), QStringLiteral("G3"), 100);
    Tfrm_kcbj form;
    EXPECT_EQ(form.warehouseList()->itemText(0), kAllWarehouses);
    EXPECT_EQ(column(form.grid(), QStringLiteral("名称")), (QStringList{QStringLiteral("啤酒"), QStringLiteral("白酒")}));
    EXPECT_EQ(column(form.grid(), QStringLiteral("超过库存上限")), (QStringList{QStringLiteral("60瓶"), QStringLiteral("0瓶")}));
    EXPECT_EQ(column(form.grid(), QStringLiteral("低于库存下限")), (QStringList{QStringLiteral("0瓶"), QStringLiteral("18瓶")}));
    form.filterOption(AlarmFilter::Under)->setChecked(true);
    EXPECT_EQ(column(form.grid(), QStringLiteral("名称")), QStringList{QStringLiteral("白酒")});
    // In 一号仓, G1 has 10 and G2 and G3 have 0, so all three are under 48.
    form.warehouseList()->setCurrentText(QStringLiteral("一号仓"));
    EXPECT_EQ(form.grid()->totalRows(), 3); // 10, 0 and 0 bottles are all under 48
    // Two 库存报警查询 rows of nature 一般 are expected in the log by this point.
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容='库存报警查询' and 性质='一般'")), 2);

    QString printed;
    // The hook receives the template path and the rendered HTML instead of a preview.
    setReportPreviewHook([&](const QString &templ, const QString &html) {
        printed = templ;
        EXPECT_TRUE(html.contains(QStringLiteral("库存报警信息报表")));
    });
    form.print();
    setReportPreviewHook({});
    EXPECT_EQ(printed, QStringLiteral("zcfrf/kcbj1_report.frf"));
    // No goods in 一号仓 is over its limit, so both print and export refuse on the empty list.
    form.filterOption(AlarmFilter::Over)->setChecked(true);
    form.print();
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前没有记录可打印！"));
    form.exportList();
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前无数据可导出!"));
}

// The adjustment from its list: no row, no permission, the dialog handed the warehouse and the
// goods; in the dialog an empty quantity asks first, a quantity that is no number is refused.
TEST_F(StockFormsTest, AdjustmentFromTheListAndTheDialog)
{
    QStringList handed;
    {
        // The override is scoped to this block, so the dialog built after it is the real one.
        FormRegistry::Override dialog(QStringLiteral("Tfrm_kctz_new"), [&](QWidget *, const QStringList &a) { handed = a; });
        Tfrm_kctz_chick list(QStringLiteral("一号仓"));
        EXPECT_EQ(list.windowTitle(), QStringLiteral("库存调整管理"));
        // In 一号仓, only G1 has a positive quantity, and it is the current row as soon as the list
        // opens.
        ASSERT_EQ(list.grid()->totalRows(), 1);
        EXPECT_EQ(list.grid()->currentRow(), 0); // the first goods is current on opening
        list.filterOption(StockFilter::Negative)->setChecked(true);
        // With no row, modifyStock refuses before the permission check.
        ASSERT_EQ(list.grid()->totalRows(), 0);
        list.modifyStock();
        EXPECT_EQ(messages().lastText(), QStringLiteral("当前没有记录可以修改!"));
        list.filterOption(StockFilter::Positive)->setChecked(true);
        list.grid()->view()->selectRow(0);
        addUser(QStringLiteral("0002"), QStringLiteral("仓管"));
        // The 仓管 user is refused with kNoRightText even though a row is selected.
        loginAs(QStringLiteral("0002"));
        list.modifyStock();
        EXPECT_EQ(messages().lastText(), kNoRightText);
        loginAs(QStringLiteral("0001"));
        // The button passes the warehouse and the code to the dialog and logs the adjustment with
        // the goods' name.
        QTest::mouseClick(list.modifyButton(), Qt::LeftButton);
        EXPECT_EQ(handed, (QStringList{QStringLiteral("一号仓"), QStringLiteral("G1")}));
        EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("执行库存调整操作!,调整的商品是: 啤酒")}), 1);
    }

    Tfrm_kctz_new dialog(QStringLiteral("一号仓"), QStringLiteral("G1"));
    // Edit3 shows G1's current quantity in 一号仓.
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(), QStringLiteral("10"));
    // A key that would make no quantity is refused and the box keeps what it holds.
    const struct
    {
        const char *held, *key;
    } refused[] = {{"1.2", "."}, {"", "-"}, {"3", "a"}};
    // Each key is refused as it is typed: a second point, a minus sign or a letter. A message is
    // shown and the text stays as it was.
    for (const auto &r : refused) {
        dialog.quantityEdit()->setText(QString::fromLatin1(r.held));
        messages().clear();
        QTest::keyClicks(dialog.quantityEdit(), QString::fromLatin1(r.key));
        EXPECT_EQ(messages().lastText(), QStringLiteral("[调整数量]只能输入数字和一个小数点!")) << r.key;
        EXPECT_EQ(dialog.quantityEdit()->text(), QString::fromLatin1(r.held)) << r.key;
    }
    // Pasted or beyond the largest quantity: refused at 确定, naming what is wrong.
    for (const auto &[text, problem] : {std::pair{"1.2.3", "调整数量必须是数字!"}, std::pair{"12345678901234", "调整数量不能大于10000000000000!"}}) {
        // setText does not go through the key check, so these texts are refused at confirm
        // instead, with parseQuantity's message. The stock stays at 10.
        dialog.quantityEdit()->setText(QString::fromLatin1(text));
        dialog.confirm();
        EXPECT_EQ(messages().lastText(), QString::fromUtf8(problem)) << text;
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("G1")), 10);
    }
    dialog.quantityEdit()->clear();
    // A lone point passes the key check, but Return then refuses it, and the stock is unchanged.
    QTest::keyClicks(dialog.quantityEdit(), QStringLiteral("."));
    QTest::keyClick(dialog.quantityEdit(), Qt::Key_Return);
    EXPECT_FALSE(messages().lastText().isEmpty());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("G1")), 10);
    dialog.quantityEdit()->clear();
    // Confirming an empty box asks whether to adjust to zero. Answering no leaves the dialog open
    // and not accepted.
    messages().answer(false);
    dialog.confirm();
    EXPECT_EQ(messages().asked.last(), QStringLiteral("库存调整为零(0)吗？"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // 7 is accepted, giving 7 × 2 = 14 in 一号仓 and 7 + 5 = 12 in the total.
    QTest::keyClicks(dialog.quantityEdit(), QStringLiteral("7"));
    QTest::keyClick(dialog.quantityEdit(), Qt::Key_Return);
    EXPECT_EQ(messages().lastText(), kAdjustedText);
    EXPECT_EQ(messages().shown().last().caption, QStringLiteral("修改库存"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("G1"), QStringLiteral("金额")), 14);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("G1")), 12);
}

// A list longer than the grid's first fetch, shown at the weighted price, refreshed while its
// rows are still being read: the prices are recomputed under the open statement.
TEST_F(StockFormsTest, WeightedRefreshWhileRowsAreStillRead)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<400) ");
    // The recursive numbers make 400 goods, M1 to M400, each with 1 in 库存. That is more than the
    // grid reads in its first fetch.
    db().execute(numbers + QStringLiteral("insert into 商品(编码,品名,单位,进价,小包装,淘汰否) select 'M'||i,'批量'||i,'个',1,1,'否' from n"));
    db().execute(numbers + QStringLiteral("insert into 库存(货位,编码,数量,金额,标记,组合库存) select '库存','M'||i,1,1,0,'' from n"));
    // This receipt gives G2 a weighted price, so that weighted values have something to compute.
    receive(QStringLiteral("G2"), 10, 5, QStringLiteral("一号仓"));
    Tfrm_sskc form;
    form.weightedOption()->setChecked(true);
    ASSERT_GT(form.grid()->totalRows(), 400);
    // The filter changes while the grid may still be reading rows, and the test expects this to
    // show no error message.
    form.filterOption(StockFilter::All)->setChecked(true);
    EXPECT_GT(form.grid()->totalRows(), 400);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
}

// A long goods name in the adjustment dialog shows from its start, whole, with the whole name as tooltip.
TEST_F(StockFormsTest, AdjustmentShowsTheStartOfALongName)
{
    const QString name = QStringLiteral("矿泉水 250ml 1号 天然弱碱性 整箱二十四瓶装");
    db().execute(QStringLiteral("update 商品 set 品名=? where 编码='G1'"), {name});
    Tfrm_kctz_new dialog(QStringLiteral("一号仓"), QStringLiteral("G1"));
    dialog.show();
    QLineEdit *shown = dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"));
    EXPECT_EQ(shown->text(), name);
    // The cursor at 0 keeps the start of the name in view.
    EXPECT_EQ(shown->cursorPosition(), 0);
    EXPECT_EQ(shown->toolTip(), name);
    // The field is at least as wide as the whole name in its font, so nothing is cut.
    EXPECT_GE(shown->width(), shown->fontMetrics().horizontalAdvance(name)); // nothing cut
}
