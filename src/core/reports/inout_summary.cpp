// How much of each goods came in and went out through every kind of audited bill, over any
// date range and optionally one warehouse: each kind's lines read once, nothing created.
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

// Each kind's lines added up per goods code, the six side by side (into 2k and 2k+1): a kind
// without movement stays empty (not 0), and a goods is listed when one of its quantities is above
// 0, in the order of its code.
AnalysisPlan inOut(Session &s, const ReportParams &p)
{
    AnalysisPlan a;
    a.columns = {rule::keyText(0), rule::goodsUnit(0), rule::goodsName(0)};
    a.goodsNames = true;
    int kind = 0;
    for (const Movement &m : kMovements) {
        Conditions c = billConditions(s, p);
        c.contains(QStringLiteral("l.") + u(m.warehouse), p.warehouse);
        LineSource lines;
        lines.lines = linesOf(QStringLiteral("l.编码,l.数量,l.金额"),
                              QStringLiteral(" from %1 m join %2 l on l.单号=m.单号").arg(u(m.master), u(m.lines)), c);
        lines.texts = 1;
        lines.into = {2 * kind, 2 * kind + 1};
        lines.codeKey = 0;
        a.sources << lines;
        a.columns << rule::sum(2 * kind) << rule::sum(2 * kind + 1);
        ++kind;
    }
    a.keep = [kinds = kind](const GroupView &g) {
        for (int k = 0; k < kinds; ++k)
            if (g.has(2 * k) && g.sums[2 * k].isPositive())
                return true;
        return false;
    };
    a.orderByKey = 0;
    return a;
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
    d.analysis = inOut;
    d.chart.title = QStringLiteral("商品进出数量（销售前20位）");
    d.chart.category = QStringLiteral("品名");
    d.chart.bars = {{QStringLiteral("销售数量"), QStringLiteral("销售数量")},
                    {QStringLiteral("采购进货数量"), QStringLiteral("采购入库数量")},
                    {QStringLiteral("其它出库数量"), QStringLiteral("其它出库数量")},
                    {QStringLiteral("其它入库数量"), QStringLiteral("其它入库数量")}};
    return {d};
}

} // namespace tavomi::reports
