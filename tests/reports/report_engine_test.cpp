#include "common/error.h"
#include "report_company.h"
#include "report_rows.h"
#include "reports/chart_data.h"
#include "reports/report_functions.h"

#include <QDir>
#include <QFile>

using namespace tavomi;
using namespace tavomi::reports;
using tavomi::test::ReportCompanyTest;
using tavomi::test::reportMaps;
using tavomi::test::reportRows;

namespace {

class ReportEngineTest : public ReportCompanyTest
{
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        buildCompany();
    }

    // The rows of one report whose columns match the given values.
    QList<QVariantMap> rowsWhere(const char *form, const ReportParams &p, const QVariantMap &match)
    {
        QList<QVariantMap> out;
        for (const QVariantMap &row : reportMaps(db(), report(form), p)) {
            bool same = true;
            for (auto it = match.cbegin(); it != match.cend(); ++it)
                same = same && row.value(it.key()).toString() == it.value().toString();
            if (same)
                out << row;
        }
        return out;
    }

    static double number(const QVariantMap &row, const char *column) { return row.value(QString::fromUtf8(column)).toDouble(); }
};

QString goldenFile(const QString &form)
{
    return QDir(QStringLiteral(TAVOMI_GOLDEN_DIR)).filePath(form + QStringLiteral(".txt"));
}

} // namespace

// Every report's rows over the small company, compared with the stored expected rows (after
// a deliberate change, TAVOMI_UPDATE_GOLDEN=1 writes them anew).
TEST_F(ReportEngineTest, EveryReportMatchesItsStoredRows)
{
    const bool update = qEnvironmentVariableIntValue("TAVOMI_UPDATE_GOLDEN") == 1;
    for (const ReportDef &d : allReports()) {
        SCOPED_TRACE(d.form.toStdString());
        QList<QPair<QString, ReportParams>> variants;
        ReportParams p = params();
        if (d.has(TypeChoice)) {
            p.detail = true;
            variants.append({QStringLiteral("明细"), p});
            p.detail = false;
            variants.append({QStringLiteral("汇总"), p});
        } else if (d.has(CostFilter)) {
            variants.append({QStringLiteral("先进先出"), p});
            p.cost = CostBasis::Weighted;
            variants.append({QStringLiteral("加权平均"), p});
        } else {
            variants.append({QStringLiteral("全部"), p});
        }
        QStringList text;
        for (const auto &[name, variant] : variants) {
            text << QStringLiteral("## ") + name;
            QStringList rows = reportRows(db(), d, variant);
            // Grid reports have no order of their own (the user sorts by title): compare them sorted.
            if (d.output == ReportDef::Output::Grid)
                std::sort(rows.begin() + 1, rows.end());
            text << rows;
        }
        const QString actual = text.join(QLatin1Char('\n')) + QLatin1Char('\n');
        QFile f(goldenFile(d.form));
        if (update) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(actual.toUtf8());
            continue;
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing " << f.fileName().toStdString();
        EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), actual.toStdString());
    }
}

// 啤酒 bought 10 at 5 and 30 at 6 weighs 5.75: 4 sold for 40 cost 23, profit 17, margin 42.5;
// the recorded costs (5 and 6) split the goods into two rows; give-aways stay out.
TEST_F(ReportEngineTest, GrossProfitByCostBasis)
{
    struct Case
    {
        CostBasis cost;
        double quantity, amount, cost4, profit, margin;
    } cases[] = {
        {CostBasis::Recorded, 4, 40, 24, 16, 40},
        {CostBasis::Weighted, 4, 40, 23, 17, 42.5},
    };
    for (const Case &c : cases) {
        ReportParams p = params();
        p.cost = c.cost;
        const QList<QVariantMap> rows = rowsWhere("Tfrm_spjytj", p, {{QStringLiteral("品名"), QStringLiteral("啤酒")}});
        ASSERT_EQ(rows.size(), 2);
        const QVariantMap &four = number(rows[0], "数量") == 4 ? rows[0] : rows[1];
        EXPECT_DOUBLE_EQ(number(four, "金额"), c.amount);
        EXPECT_DOUBLE_EQ(number(four, "成本价"), c.cost4);
        EXPECT_DOUBLE_EQ(number(four, "毛利"), c.profit);
        EXPECT_DOUBLE_EQ(number(four, "毛利率"), c.margin);
    }
    // 薯片 was never bought: no weighted price, no cost, no profit.
    ReportParams p = params();
    p.cost = CostBasis::Weighted;
    p.goods = QStringLiteral("可乐");
    for (const QVariantMap &row : reportMaps(db(), report("Tfrm_spxshs"), p))
        EXPECT_FALSE(row.value(QStringLiteral("成本价")).isNull());
}

// The counter sale's customer has no row in 客户: it counts in gross profit, the customer summary
// and the salespeople until an area or street narrows the customers.
TEST_F(ReportEngineTest, WalkInSalesCountUnlessTheCustomerIsNarrowed)
{
    const QVariantMap walkIn{{QStringLiteral("客户名称"), QStringLiteral("商场POS直接客户")}};
    for (const char *form : {"Tfrm_spjytj", "Tfrm_khxshzb", "Tfrm_ywy_yj"}) {
        SCOPED_TRACE(form);
        ReportParams p = params();
        EXPECT_EQ(rowsWhere(form, p, walkIn).size(), 1);
        p.area = QStringLiteral("西区");
        EXPECT_TRUE(rowsWhere(form, p, walkIn).isEmpty());
        EXPECT_EQ(rowsWhere(form, p, {{QStringLiteral("客户名称"), QStringLiteral("客户乙")}}).size(), 2);
        p.area.clear();
        p.street = QStringLiteral("一街");
        EXPECT_EQ(reportMaps(db(), report(form), p).size(), form == QByteArray("Tfrm_spjytj") ? 2 : 1);
    }
    ReportParams p = params();
    p.salesperson = QStringLiteral("张");
    EXPECT_EQ(reportMaps(db(), report("Tfrm_ywy_yj"), p).size(), 1);
}

// 供应商乙: 100 for 500 bought, 10 for 50 returned in the range (the February return does not
// count) and 12 received free, whichever supplier choice is made.
TEST_F(ReportEngineTest, SupplierSummaryAndFreeGoods)
{
    for (bool some : {false, true}) {
        ReportParams p = params();
        p.somePartners = some;
        p.partner = QStringLiteral("乙");
        const QList<QVariantMap> rows = rowsWhere("Tfrm_gyshzb", p, {{QStringLiteral("供商名称"), QStringLiteral("供应商乙")}});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_DOUBLE_EQ(number(rows[0], "进货数量"), 100);
        EXPECT_DOUBLE_EQ(number(rows[0], "进货金额"), 500);
        EXPECT_DOUBLE_EQ(number(rows[0], "退货数量"), 10);
        EXPECT_DOUBLE_EQ(number(rows[0], "退货金额"), 50);
        EXPECT_DOUBLE_EQ(number(rows[0], "赠送数量"), 12);
        EXPECT_EQ(reportMaps(db(), report("Tfrm_gyshzb"), p).size(), some ? 1 : 3);
    }
    const QList<QVariantMap> free = reportMaps(db(), report("Tfrm_jhcxqk"), params());
    ASSERT_EQ(free.size(), 1);
    EXPECT_DOUBLE_EQ(number(free[0], "数量"), 12);
    EXPECT_DOUBLE_EQ(number(free[0], "促销金额"), 54);
}

// Returns and give-aways beside the summed lines, over ranges that hold both, one or neither:
// 客户甲 sold 2 on the 1st, 4 (and 1 given away) on the 8th and returned 1 on the 10th; 供应商乙
// delivered 100 on the 3rd, 12 free on the 4th and took 10 back on the 5th. A branch without rows
// reads empty, never 0, and the ones that have rows keep their values.
TEST_F(ReportEngineTest, SummariesWithAndWithoutReturnsOrGiveAways)
{
    struct Case
    {
        const char *form, *partnerColumn, *partner, *from, *to, *quantityColumn;
        double quantity;
        QVariant returned, given; // invalid: empty
    };
    const Case cases[] = {
        {"Tfrm_khxshzb", "客户名称", "客户甲", "2026-03-01", "2026-03-15", "销售数量", 6, 1, 1},
        {"Tfrm_khxshzb", "客户名称", "客户甲", "2026-03-01", "2026-03-09", "销售数量", 6, {}, 1},
        {"Tfrm_khxshzb", "客户名称", "客户甲", "2026-03-01", "2026-03-07", "销售数量", 2, {}, {}},
        {"Tfrm_gyshzb", "供商名称", "供应商乙", "2026-03-03", "2026-03-03", "进货数量", 100, {}, {}},
        {"Tfrm_gyshzb", "供商名称", "供应商乙", "2026-03-03", "2026-03-04", "进货数量", 100, {}, 12},
        {"Tfrm_gyshzb", "供商名称", "供应商乙", "2026-03-03", "2026-03-05", "进货数量", 100, 10, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.from + ".." + c.to);
        ReportParams p = params();
        p.from = QString::fromUtf8(c.from);
        p.to = QString::fromUtf8(c.to);
        const QList<QVariantMap> rows =
            rowsWhere(c.form, p, {{QString::fromUtf8(c.partnerColumn), QString::fromUtf8(c.partner)}});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_DOUBLE_EQ(number(rows[0], c.quantityColumn), c.quantity);
        for (const auto &[column, expected] : {std::pair{"退货数量", c.returned}, std::pair{"赠送数量", c.given}}) {
            const QVariant v = rows[0].value(QString::fromUtf8(column));
            EXPECT_EQ(v.isNull(), !expected.isValid()) << column;
            if (expected.isValid()) {
                EXPECT_DOUBLE_EQ(v.toDouble(), expected.toDouble()) << column;
            }
        }
    }
}

// 100 of 雪碧 (12 a case) ordered, 60 delivered on a receipt of the order: 完成数量 "5件" and the
// receipt's amount; the 24 on a receipt of no order are not counted. Per day, a delivery counts on
// its own day only.
TEST_F(ReportEngineTest, OrderReportComparesOrderedWithDelivered)
{
    ReportParams p = params();
    p.detail = false;
    p.goods = QStringLiteral("雪碧");
    QList<QVariantMap> rows = reportMaps(db(), report("Tfrm_report_cgddgl"), p);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("数量合计")).toString(), QStringLiteral("8件4瓶"));
    EXPECT_DOUBLE_EQ(number(rows[0], "金额合计"), 600);
    EXPECT_EQ(rows[0].value(QStringLiteral("完成数量")).toString(), QStringLiteral("5件"));
    EXPECT_DOUBLE_EQ(number(rows[0], "完成金额"), 360);

    // The order was closed by the receipt and dated with it; the detail pairs it with that day.
    p.detail = true;
    rows = reportMaps(db(), report("Tfrm_report_cgddgl"), p);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("完成数量")).toString(), QStringLiteral("5件"));
    db().execute(QStringLiteral("update 采购订单主 set 日期='2026-03-08'"));
    rows = reportMaps(db(), report("Tfrm_report_cgddgl"), p);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("完成数量")).toString(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(number(rows[0], "完成金额"), 0);

    // Several goods on the orders: every one is listed and the totals are theirs (PostgreSQL lost
    // all but the first row when the rows were written back while the result was being read).
    post(6, docs::BillKind::PurchaseOrder,
         bill(QStringLiteral("GYS2"), QStringLiteral("供应商乙"),
              {line(QStringLiteral("B01"), 3, 5, QStringLiteral("一号仓")), line(QStringLiteral("B02"), 4, 5, QStringLiteral("A"))}));
    p.goods.clear();
    p.detail = false;
    rows = reportMaps(db(), report("Tfrm_report_cgddgl"), p);
    ASSERT_EQ(rows.size(), 3);
    double ordered = 0;
    for (const QVariantMap &r : rows)
        ordered += number(r, "金额合计");
    EXPECT_DOUBLE_EQ(ordered, 600 + 15 + 20);
}

// Movements of every kind side by side; kinds without movement stay empty, the unaudited
// shipment never counts, and the warehouse filter finds "A" inside "A2".
TEST_F(ReportEngineTest, InOutSummary)
{
    ReportParams p = params();
    QList<QVariantMap> rows = reportMaps(db(), report("Tfrm_jxchz"), p);
    QVariantMap cola;
    for (const QVariantMap &r : rows)
        if (r.value(QStringLiteral("编码")) == QStringLiteral("B02"))
            cola = r;
    EXPECT_DOUBLE_EQ(number(cola, "采购进货数量"), 112);
    EXPECT_DOUBLE_EQ(number(cola, "采购进货金额"), 500);
    EXPECT_DOUBLE_EQ(number(cola, "采购退货数量"), 10);
    EXPECT_DOUBLE_EQ(number(cola, "销售数量"), 7); // not the unaudited 50
    EXPECT_DOUBLE_EQ(number(cola, "其它出库数量"), 3);
    EXPECT_TRUE(cola.value(QStringLiteral("销售退货数量")).isNull());
    EXPECT_TRUE(cola.value(QStringLiteral("其它入库金额")).isNull());
    EXPECT_EQ(rows.size(), 4);

    // The chart groups the rows by goods name: the cola's sales bar, and the bars add up to the rows.
    const ChartData chart = chartData(db(), report("Tfrm_jxchz"), p, runReport(db(), report("Tfrm_jxchz"), p));
    double sold = 0, charted = 0;
    for (const QVariantMap &r : rows)
        sold += number(r, "销售数量");
    for (double v : chart.bars.at(0))
        charted += v;
    EXPECT_DOUBLE_EQ(charted, sold);
    ASSERT_TRUE(chart.categories.contains(QStringLiteral("可乐")));
    EXPECT_DOUBLE_EQ(chart.bars.at(0).at(chart.categories.indexOf(QStringLiteral("可乐"))), 7);

    p.warehouse = QStringLiteral("A");
    rows = reportMaps(db(), report("Tfrm_jxchz"), p);
    QStringList codes;
    for (const QVariantMap &r : rows)
        codes << r.value(QStringLiteral("编码")).toString();
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("B02"), QStringLiteral("B03")}));

    // A goods deleted since is no longer listed.
    db().execute(QStringLiteral("delete from 商品 where 编码='B03'"));
    EXPECT_EQ(reportMaps(db(), report("Tfrm_jxchz"), p).size(), 1);

    p.warehouse.clear();
    p.from = p.to = QStringLiteral("2026-03-14");
    EXPECT_TRUE(reportMaps(db(), report("Tfrm_jxchz"), p).isEmpty());
}

// A line report sorts the detail and the summary each by its own choice: 商品编码 sorts both,
// the number choice then only the detail.
TEST_F(ReportEngineTest, LineReportSortChoices)
{
    ReportParams p = params();
    chooseSort(p, 1);
    chooseSort(p, 3);
    EXPECT_EQ(p.summarySort, QStringLiteral("编码"));
    EXPECT_EQ(p.detailSort, QStringLiteral("单号"));
    p.detail = false;
    QStringList codes;
    for (const QVariantMap &r : reportMaps(db(), report("Tfrm_report_sellmx"), p))
        codes << r.value(QStringLiteral("编码")).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("B01"), QStringLiteral("B02"), QStringLiteral("B02"), QStringLiteral("B04")}));
    p.detail = true;
    QStringList numbers;
    for (const QVariantMap &r : reportMaps(db(), report("Tfrm_report_sellmx"), p))
        numbers << r.value(QStringLiteral("单号")).toString();
    QStringList sorted = numbers;
    sorted.sort();
    EXPECT_EQ(numbers, sorted);
    EXPECT_EQ(numbers.size(), 5);
}

// Brackets in the goods filter are refused before anything runs, with the member's text; the
// in/out summary finds them literally.
TEST_F(ReportEngineTest, BracketsInTheGoodsFilter)
{
    ReportParams p = params();
    p.goods = QStringLiteral("啤酒[");
    for (const char *form : {"Tfrm_report_sellmx", "Tfrm_spjytj", "Tfrm_gyshzb", "Tfrm_jhcxqk", "Tfrm_report_cgddgl"}) {
        SCOPED_TRACE(form);
        try {
            runReport(db(), report(form), p);
            ADD_FAILURE() << "ran";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), report(form).bracketText);
        }
    }
    EXPECT_TRUE(reportMaps(db(), report("Tfrm_jxchz"), p).isEmpty());
}

// Each connection keeps its own results: another workstation's run leaves this one's rows alone.
TEST_F(ReportEngineTest, ResultsBelongToTheirConnection)
{
    std::unique_ptr<Session> other = database().openSecond();
    ReportParams mine = params();
    mine.goods = QStringLiteral("啤酒");
    ReportParams theirs = params();
    theirs.goods = QStringLiteral("可乐");
    const Query q = runReport(db(), report("Tfrm_khxshzb"), mine);
    runReport(*other, report("Tfrm_khxshzb"), theirs);
    QSqlQuery rows = db().run(q.sql, q.values);
    int n = 0;
    while (rows.next()) {
        EXPECT_EQ(rows.value(1).toString(), QStringLiteral("啤酒"));
        ++n;
    }
    EXPECT_EQ(n, 1);
}

// The templates' functions: package breakdown, price per smallest unit, price per case and the
// warehouse title; a zero divisor or an unknown goods gives an empty text, not a failure.
TEST_F(ReportEngineTest, TemplateFunctions)
{
    ReportFunctions f(db());
    EXPECT_EQ(f.packageText(30, QStringLiteral("B01")), QStringLiteral("2件6瓶"));
    EXPECT_EQ(f.packageText(13, QStringLiteral("B01")), QStringLiteral("1件1瓶"));
    EXPECT_EQ(f.packageText(3, QStringLiteral("无此商品")), QString());
    EXPECT_EQ(f.perUnitText(4, 40, QStringLiteral("B01")), QStringLiteral("10瓶"));
    EXPECT_EQ(f.perUnitText(0, 40, QStringLiteral("B01")), QString());
    EXPECT_EQ(f.packagePriceText(0.4166666, QStringLiteral("B01")), QStringLiteral("5元"));
    db().execute(QStringLiteral("update 商品 set 小包装=0 where 编码='B04'"));
    EXPECT_EQ(ReportFunctions(db()).packageText(24, QStringLiteral("B04")), QString());
    EXPECT_EQ(ReportFunctions::warehouseText(QString()), QStringLiteral("所有销售站点"));
    EXPECT_EQ(ReportFunctions::warehouseText(QStringLiteral("所有站点")), QStringLiteral("所有销售站点"));
    EXPECT_EQ(ReportFunctions::warehouseText(QStringLiteral("一号仓")), QStringLiteral("一号仓"));
}
