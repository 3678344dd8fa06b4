// The document reports: the audited lines of one kind of bill over a date range, line by line
// or totalled per goods, printed through their templates.
#include "reports/report_def.h"

#include "common/session.h"

namespace tavomi::reports {

namespace {

// One report's settings: which master and line tables it reads, the group columns for its detail
// and summary forms, the partner and warehouse filters, and the captions and templates of its
// choices.
struct LineMember
{
    QString form;
    QString caption;
    QString permission;
    QString master;
    QString lines;
    PartnerSide partner;
    QString partnerColumn; // on the master; empty: no partner filter
    QString warehouseColumn;
    QString warehouseCaption;
    // Column names without a table prefix. qualified() adds the prefix later. The detail groups
    // include the date and bill number, and the summary groups leave them out, so a summary totals
    // across bills.
    QStringList detailGroup;
    QStringList summaryGroup;
    QString dateChoice;   // 销售日期
    QString numberChoice; // 销售单号
    QString detailChoice;
    QString summaryChoice;
    QString detailTemplate;
    QString summaryTemplate;
};

// Columns the master row holds; the others come from the lines.
QString qualified(const QString &column)
{
    // Any column not in this list is taken from the lines table. For example, "单号" becomes "m.单号"
    // and "品名" becomes "l.品名".
    static const QStringList masterColumns = {QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("公司名"),
                                              QStringLiteral("客户名称"), QStringLiteral("货位")};
    return (masterColumns.contains(column) ? QStringLiteral("m.") : QStringLiteral("l.")) + column;
}

// The select groups by the member's detail or summary columns and adds the summed quantity and
// amount. It keeps only audited bills within the date range and applies the warehouse, goods and,
// where present, partner filters.
Query lineQuery(Session &s, const LineMember &member, const ReportParams &p)
{
    const QStringList &group = p.detail ? member.detailGroup : member.summaryGroup;
    QStringList select, groupBy;
    for (const QString &c : group) {
        // Each column is aliased to its bare name, so result columns keep the same names whichever
        // table they came from.
        select << qualified(c) + QStringLiteral(" as ") + c;
        groupBy << qualified(c);
    }
    Conditions where(s);
    where.add(QStringLiteral("m.审核标志=1")).dateRange(QStringLiteral("m.日期"), p.from, p.to);
    where.contains(QStringLiteral("l.") + member.warehouseColumn, p.warehouse).contains(QStringLiteral("l.品名"), p.goods);
    // For members without a partner column, the partner filter is skipped even when p.partner is
    // set.
    if (!member.partnerColumn.isEmpty())
        where.contains(QStringLiteral("m.") + member.partnerColumn, p.partner);

    // The chosen column first; the other group columns make the order of equal rows the same
    // on every run, so a preview and its printout page alike.
    const QString sort = p.detail ? p.detailSort : p.summarySort;
    QStringList order;
    // A choice that is not a group column leaves the order exactly as the group list gives it.
    // This happens with the date and number choices, whose captions differ from the column names.
    if (group.contains(sort))
        order << qualified(sort);
    for (const QString &c : group)
        if (c != sort)
            order << qualified(c);
    // For a summary of "品名,货位" sorted by "品名", this reads "select l.品名 as 品名,… group by l.品名,l.货位
    // order by l.品名,l.货位".
    return {QStringLiteral("select %1,sum(l.数量) as 数量,sum(l.金额) as 金额 from %2 m join %3 l on l.单号=m.单号%4 group by %5 order by %6")
                .arg(select.join(QLatin1Char(',')), member.master, member.lines, where.where(), groupBy.join(QLatin1Char(',')),
                     order.join(QLatin1Char(','))),
            where.values()};
}

// Turns one member into a preview report. Its build function calls lineQuery with the member's
// settings.
ReportDef lineReport(const LineMember &member)
{
    ReportDef d;
    d.form = member.form;
    d.caption = member.caption;
    d.permission = member.permission;
    d.output = ReportDef::Output::Preview;
    d.filters = GoodsFilter | WarehouseFilter | TypeChoice | SortChoice;
    // The partner filter is offered under the same condition that lineQuery uses to apply it.
    if (!member.partnerColumn.isEmpty())
        d.filters |= PartnerFilter;
    d.partner = member.partner;
    d.fromCaption = QStringLiteral("日期从");
    d.partnerCaption = member.partner == PartnerSide::Customer ? QStringLiteral("客户名称") : QStringLiteral("供应商");
    d.findPartnerText = member.partner == PartnerSide::Customer ? QStringLiteral("查找客户") : QStringLiteral("查找供应商");
    d.warehouseCaption = member.warehouseCaption;
    d.runText = QStringLiteral("开始汇总报表");
    // The first two choices are group column names. The last two are captions that lineQuery does
    // not find among the group columns.
    d.sortChoices = {QStringLiteral("品名"), QStringLiteral("商品编码"), member.dateChoice, member.numberChoice};
    d.detailType = {member.detailChoice, member.detailChoice, QString(), member.detailTemplate};
    d.summaryType = {member.summaryChoice, member.summaryChoice, QString(), member.summaryTemplate};
    d.emptyText = QStringLiteral("没有查到记录!");
    // The lambda captures member by value, so the returned definition does not depend on the local
    // members list.
    d.build = [member](Session &s, const ReportParams &p) { return lineQuery(s, member, p); };
    return d;
}

// Splits on commas with no trimming, so the literals must not contain spaces. An empty text gives
// one empty column name.
QStringList list(const char *columns)
{
    return QString::fromUtf8(columns).split(QLatin1Char(','));
}

} // namespace

// Builds six definitions, one per member in the listed order: purchase receipts and returns, other
// inbound and outbound, sales, and customer returns.
QList<ReportDef> lineReports()
{
    const auto supplier = PartnerSide::Supplier;
    const auto customer = PartnerSide::Customer;
    const auto none = PartnerSide::None;
    // Aggregate initialisation, so each entry's values must follow the field order of LineMember.
    // The members with none pass an empty partner column.
    const QList<LineMember> members = {
        {QStringLiteral("Tfrm_report_cgjh"), QStringLiteral("采购进货报表"), QStringLiteral("采购报表汇总"), QStringLiteral("进货主"),
         QStringLiteral("进货子"), supplier, QStringLiteral("公司名"), QStringLiteral("入库仓库"), QStringLiteral("入库仓库："),
         list("日期,单号,品名,货位,进价,编码,公司名,入库仓库"), list("品名,货位,编码,公司名,进价"), QStringLiteral("进货日期"),
         QStringLiteral("进货单号"), QStringLiteral("商品明细进货报表"), QStringLiteral("商品总体进货汇总表"),
         QStringLiteral("zcfrf/gyshzbbsub_report.frf"), QStringLiteral("zcfrf/gyshzbbsub_report_main.frf")},
        {QStringLiteral("Tfrm_report_cgth"), QStringLiteral("采购退货报表"), QStringLiteral("采购报表汇总"), QStringLiteral("退货主"),
         QStringLiteral("退货子"), supplier, QStringLiteral("公司名"), QStringLiteral("退货仓库"), QStringLiteral("退货仓库："),
         list("日期,单号,品名,货位,进价,编码,公司名,退货仓库"), list("品名,货位,编码,公司名,进价"), QStringLiteral("进货日期"),
         QStringLiteral("进货单号"), QStringLiteral("商品明细退货报表"), QStringLiteral("商品总体退货汇总表"),
         QStringLiteral("zcfrf/cgth_report.frf"), QStringLiteral("zcfrf/cgth_report_main.frf")},
        {QStringLiteral("Tfrm_report_other_input"), QStringLiteral("其它入库报表"), QStringLiteral("其它入库汇总"),
         QStringLiteral("其它入库主"), QStringLiteral("其它入库子"), none, QString(), QStringLiteral("入库仓库"),
         QStringLiteral("入库仓库："), list("日期,单号,品名,货位,进价,编码,入库仓库"), list("品名,货位,编码,进价"),
         QStringLiteral("入库日期"), QStringLiteral("入库单号"), QStringLiteral("商品明细入库报表"), QStringLiteral("商品总体入库汇总表"),
         QStringLiteral("zcfrf/other_input_report.frf"), QStringLiteral("zcfrf/other_input_report_main.frf")},
        {QStringLiteral("Tfrm_report_other_sell"), QStringLiteral("其它出库报表"), QStringLiteral("其它出库汇总"),
         QStringLiteral("其它出库主"), QStringLiteral("其它出库子"), none, QString(), QStringLiteral("出货仓库"),
         QStringLiteral("出库仓库："), list("日期,单号,品名,货位,售价,编码,出货仓库"), list("品名,货位,编码,售价"),
         QStringLiteral("出库日期"), QStringLiteral("出库单号"), QStringLiteral("商品明细出库报表"), QStringLiteral("商品总体出库汇总表"),
         QStringLiteral("zcfrf/other_out1_report.frf"), QStringLiteral("zcfrf/other_out1_report_main.frf")},
        {QStringLiteral("Tfrm_report_sellmx"), QStringLiteral("商品销售报表"), QStringLiteral("商品销售汇总"), QStringLiteral("销售主"),
         QStringLiteral("销售子"), customer, QStringLiteral("客户名称"), QStringLiteral("出货仓库"), QStringLiteral("出货仓库："),
         list("售价,日期,单号,品名,货位,出货仓库,编码,客户名称"), list("品名,货位,编码,售价,客户名称"), QStringLiteral("销售日期"),
         QStringLiteral("销售单号"), QStringLiteral("商品明细销售报表"), QStringLiteral("商品总体销售汇总表"),
         QStringLiteral("zcfrf/other_sell_report.frf"), QStringLiteral("zcfrf/other_sell_report_main.frf")},
        {QStringLiteral("Tfrm_report_khth"), QStringLiteral("商品退货报表"), QStringLiteral("客户退货汇总"), QStringLiteral("销售退货主"),
         QStringLiteral("销售退货子"), customer, QStringLiteral("客户名称"), QStringLiteral("出货仓库"), QStringLiteral("存放仓库："),
         list("售价,日期,单号,品名,货位,出货仓库,编码,客户名称"), list("品名,货位,编码,售价,客户名称"), QStringLiteral("销售日期"),
         QStringLiteral("销售单号"), QStringLiteral("客户明细退货报表"), QStringLiteral("客户总体退货汇总表"),
         QStringLiteral("zcfrf/other_sellth_report.frf"), QStringLiteral("zcfrf/other_sellth_report_main.frf")},
    };
    QList<ReportDef> out;
    for (const LineMember &s : members)
        out << lineReport(s);
    return out;
}

} // namespace tavomi::reports
