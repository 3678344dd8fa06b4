/*
 * Gathers everything a bill's print template needs for one bill number. It builds a "lines" data
 * set from the descriptor's print columns, read from the master and line tables joined on 单号 and,
 * when the bill type has a partner, left-joined to the partner table. It adds a "company" data set
 * from 报表参数. It also registers template values and functions: getchm, each printMasterValues
 * entry, getshr, gettxm and getsjm. All of these except gettxm and getsjm are worked out now and
 * captured as copies, so the template reads them without touching the database; gettxm and getsjm
 * query the current session each time they are called.
 */
#include "ui/documents/bill_print.h"

#include "common/session.h"

#include <QHash>

namespace tavomi {

report::ReportData billPrintData(const docs::BillDescriptor &d, const QString &number)
{
    const bool purchase = d.shape == docs::Shape::Purchase;
    const bool noPartner = d.partner == docs::PartnerKind::None;
    // Borrower bills look up 借货人表; otherwise a purchase looks up 供应商 and every other bill looks up
    // 客户.
    const QString partnerTable = d.partner == docs::PartnerKind::Borrower ? QStringLiteral("借货人表")
        : purchase                                                        ? QStringLiteral("供应商")
                                                                          : QStringLiteral("客户");
    // These are master-table columns: partnerCode holds the partner's code and is matched against
    // p.编码, while partnerName is read straight from the master row for getchm.
    const QString partnerCode = purchase ? QStringLiteral("供应商") : QStringLiteral("客户编码");
    const QString partnerName = purchase ? QStringLiteral("公司名") : QStringLiteral("客户名称");
    // Bill and partner columns by name; every other printed column is the line's.
    const QHash<QString, QString> qualified = {
        {QStringLiteral("公司名"), QStringLiteral("p.公司名")}, {QStringLiteral("电话一"), QStringLiteral("p.电话一")},
        {QStringLiteral("联系人"), QStringLiteral("p.联系人")}, {QStringLiteral("电话"), QStringLiteral("p.电话")},
        {QStringLiteral("单号"), QStringLiteral("m.单号")},     {QStringLiteral("金额合计"), QStringLiteral("m.金额合计")},
        {QStringLiteral("操作员"), QStringLiteral("m.操作员")}, {QStringLiteral("日期"), QStringLiteral("m.日期")},
        {QStringLiteral("帐户"), QStringLiteral("m.帐户")},     {QStringLiteral("主备注"), QStringLiteral("m.备注")},
        {QStringLiteral("货位"), QStringLiteral("m.货位")},     {QStringLiteral("审核标志"), QStringLiteral("m.审核标志")},
        {QStringLiteral("盘点日期"), QStringLiteral("m.盘点日期")}, {QStringLiteral("盘点时间"), QStringLiteral("m.盘点时间")},
        // the stock take keeps the counted amount of a line in 金额
        {QStringLiteral("盘存金额"), QStringLiteral("l.金额")},
    };
    QStringList select;
    // A name missing from qualified is taken from the line table: "数量" becomes "l.数量", while "主备注"
    // becomes "m.备注".
    for (const QString &c : d.printColumns)
        select << qualified.value(c, QStringLiteral("l.") + c);

    Session &s = Session::current();
    report::ReportData data;
    data.title = d.printTitle;
    report::DataSet lines{QStringLiteral("lines"), d.printColumns, {}};
    const QString partnerJoin = noPartner ? QString() : QStringLiteral(" left join %1 p on p.编码=m.%2").arg(partnerTable, partnerCode);
    // Line rows without a 编码 are left out. 序号 is cast to an integer so that "10" sorts after "9"
    // rather than before "2".
    QSqlQuery q = s.run(QStringLiteral("select %1 from %2 m join %3 l on l.单号=m.单号%4 "
                                       "where m.单号=? and l.编码 is not null order by cast(l.序号 as integer)")
                            .arg(select.join(QLatin1Char(',')), d.masterTable, d.lineTable, partnerJoin),
                        {number});
    while (q.next()) {
        QVariantList row;
        // Values are read by position, so row cells line up with d.printColumns, which also names
        // the data set's columns.
        for (int i = 0; i < d.printColumns.size(); ++i)
            row << q.value(i);
        lines.rows.append(row);
    }
    data.sets.append(lines);

    report::DataSet company{QStringLiteral("company"),
                            {QStringLiteral("公司名"), QStringLiteral("销售电话"), QStringLiteral("传真"), QStringLiteral("地址")},
                            {}};
    QSqlQuery c = s.run(QStringLiteral("select 公司名,销售电话,传真,地址 from 报表参数"));
    // Every row of 报表参数 becomes a company row, so the set is empty when the table is.
    while (c.next())
        company.rows.append({c.value(0), c.value(1), c.value(2), c.value(3)});
    data.sets.append(company);

    const QString name = noPartner
        ? QString()
        : s.scalar(QStringLiteral("select %1 from %2 where 单号=?").arg(partnerName, d.masterTable), {number}).toString();
    data.values.insert(QStringLiteral("getchm"), name);
    // The name goes into both values and functions, so the template can use it either as a value
    // or as a call; the call ignores its arguments.
    data.functions.insert(QStringLiteral("getchm"), [name](const QStringList &) { return name; });
    for (const auto &[function, column] : d.printMasterValues) {
        const QString value = s.scalar(QStringLiteral("select %1 from %2 where 单号=?").arg(column, d.masterTable), {number}).toString();
        data.values.insert(function, value);
        data.functions.insert(function, [value](const QStringList &) { return value; });
    }
    // getshr(): who audited the bill, from the last audit or un-audit in the operation log;
    // empty while the bill stands unaudited.
    const QString audited = docs::logText(d, QStringLiteral("审核"), number);
    // Only the newest entry among the audit and un-audit texts counts. If an audit was followed by
    // an un-audit, the newest is the un-audit, and the auditor stays empty.
    QSqlQuery log = s.run(QStringLiteral("select 操作员,操作内容 from 日志 where 操作内容 in (?,?) order by 日期 desc,时间 desc limit 1"),
                          {audited, docs::logText(d, QStringLiteral("反审核"), number)});
    QString auditor;
    if (log.next() && log.value(1).toString() == audited)
        auditor = log.value(0).toString().trimmed();
    // finish() releases the query's result before the next query runs on the session.
    log.finish();
    data.values.insert(QStringLiteral("getshr"), auditor);
    data.functions.insert(QStringLiteral("getshr"), [auditor](const QStringList &) { return auditor; });
    // gettxm(品名): the goods' 备注 (its barcode text), empty when there is none.
    data.functions.insert(QStringLiteral("gettxm"), [](const QStringList &args) {
        // Without an argument or a current session this yields an empty string rather than running
        // a query.
        if (args.isEmpty() || !Session::hasCurrent())
            return QString();
        return Session::current().scalar(QStringLiteral("select 备注 from 商品 where 品名=?"), {args.first()}).toString();
    });
    // getsjm(品名): the goods' 条码 (its shorthand code).
    data.functions.insert(QStringLiteral("getsjm"), [](const QStringList &args) {
        if (args.isEmpty() || !Session::hasCurrent())
            return QString();
        return Session::current().scalar(QStringLiteral("select 条码 from 商品 where 品名=?"), {args.first()}).toString();
    });
    return data;
}

} // namespace tavomi
