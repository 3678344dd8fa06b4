// How much of each goods came in and went out through every kind of audited bill, over any
// date range and optionally one warehouse: one statement, nothing created.
#include "reports/analysis_common.h"

#include "common/session.h"

namespace tavomi::reports {

namespace {

struct Movement
{
    const char *master;
    const char *lines;
    const char *warehouse;
    const char *quantity; // result column names
    const char *amount;
    const char *quantityTitle;
};

const Movement kMovements[] = {
    {"进货主", "进货子", "入库仓库", "采购进货数量", "采购进货金额", "采购入库数量(最小单位)"},
    {"退货主", "退货子", "退货仓库", "采购退货数量", "采购退货金额", "采购退货数量(最小单位)"},
    {"销售主", "销售子", "出货仓库", "销售数量", "销售金额", "销售数量(最小单位)"},
    {"销售退货主", "销售退货子", "出货仓库", "销售退货数量", "销售退货金额", "销售退货数量(最小单位)"},
    {"其它出库主", "其它出库子", "出货仓库", "其它出库数量", "其它出库金额", "其它出库数量(最小单位)"},
    {"其它入库主", "其它入库子", "入库仓库", "其它入库数量", "其它入库金额", "其它入库数量(最小单位)"},
};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Each kind totalled per goods, the six put side by side: a kind without movement stays empty
// (not 0), and a goods is listed when one of its quantities is above 0. Each total is joined to
// the goods it belongs to (a goods code is unique): the engines know how many goods each total
// holds, where regrouping the six totals together left PostgreSQL guessing a few hundred groups
// and spilling tens of thousands to disk.
Query inOut(Session &s, const ReportParams &p)
{
    QStringList joins, columns, anyMoved;
    QVariantList values;
    int kind = 0;
    for (const Movement &m : kMovements) {
        ++kind;
        Conditions c = billConditions(s, p);
        c.contains(QStringLiteral("l.") + u(m.warehouse), p.warehouse);
        joins << QStringLiteral("left join (select l.编码 as 编码,sum(l.数量) as 数量,sum(l.金额) as 金额 from %2 m join %3 l on l.单号=m.单号%4 "
                                "group by l.编码) t%1 on t%1.编码=g.编码")
                     .arg(kind)
                     .arg(u(m.master), u(m.lines), c.where());
        values << c.values();
        columns << QStringLiteral("t%1.数量 as %2,t%1.金额 as %3").arg(kind).arg(u(m.quantity), u(m.amount));
        anyMoved << QStringLiteral("t%1.数量>0").arg(kind);
    }
    return {QStringLiteral("select g.编码,%1 from 商品 g %2 where %3 order by g.编码")
                .arg(columns.join(QLatin1Char(',')), joins.join(QLatin1Char(' ')), anyMoved.join(QStringLiteral(" or "))),
            values};
}

} // namespace

QList<ReportDef> stockAnalyses()
{
    ReportDef d = analysis(QStringLiteral("Tfrm_jxchz"), QStringLiteral("任意时间段进销存明细"), QStringLiteral("转结当月库存"),
                           QStringLiteral("任意时间进销存汇总"));
    d.filters = GoodsFilter | WarehouseFilter;
    d.rerunOn = GoodsFilter | WarehouseFilter;
    d.fromCaption = QStringLiteral("汇总日期从");
    d.warehouseCaption = QStringLiteral("汇总仓库");
    d.runText = QStringLiteral("开始汇总");
    d.waitText = QStringLiteral("正在汇总,请稍后...");
    d.bracketText.clear(); // the goods name is found literally, brackets included
    d.emptyText.clear();   // an empty summary is an empty grid
    d.columns = {{QStringLiteral("编码"), QStringLiteral("编码")}, {QStringLiteral("单位"), QStringLiteral("单位")},
                 {QStringLiteral("品名"), QStringLiteral("品名")}};
    for (const Movement &m : kMovements) {
        d.columns << ReportColumn{u(m.quantity), u(m.quantityTitle), ValueKind::Number, true}
                  << ReportColumn{u(m.amount), u(m.amount), ValueKind::Amount, true};
    }
    const QString result = QStringLiteral("tmp_jxchz");
    d.build = keptIn(result, d.columns, inOut, {QStringLiteral("单位"), QStringLiteral("品名")});
    d.chart.title = QStringLiteral("商品进出数量（销售前20位）");
    d.chart.category = QStringLiteral("品名");
    d.chart.bars = {{QStringLiteral("销售数量"), QStringLiteral("销售数量")},
                    {QStringLiteral("采购进货数量"), QStringLiteral("采购入库数量")},
                    {QStringLiteral("其它出库数量"), QStringLiteral("其它出库数量")},
                    {QStringLiteral("其它入库数量"), QStringLiteral("其它入库数量")}};
    // Grouped by the goods name, which the result looks up: one join reads it for every row at a
    // third of the cost of a look-up per row.
    QStringList sums;
    for (const ChartDef::Series &s : d.chart.bars)
        sums << QStringLiteral("sum(t.%1)").arg(s.field);
    d.chart.build = [sql = QStringLiteral("select g.品名,%1 from %2 t left join 商品 g on g.编码=t.编码 group by g.品名")
                               .arg(sums.join(QLatin1Char(',')), result)](Session &, const ReportParams &) { return Query{sql, {}}; };
    return {d};
}

} // namespace tavomi::reports
