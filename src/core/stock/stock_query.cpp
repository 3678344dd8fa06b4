#include "stock/stock_query.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/session.h"
#include "stock/weighted_cost.h"

#include <QSqlQuery>

namespace tavomi::stock {

namespace {
const QString kTotal = QStringLiteral("库存");
} // namespace

QString stockTableName(Session &session, const QString &warehouse)
{
    if (warehouse.isEmpty() || warehouse == kTotal)
        return kTotal;
    const QString problem = checkWarehouseTableName(warehouse);
    if (!problem.isEmpty())
        throw Error(problem);
    if (!session.hasTable(warehouse))
        throw Error(QStringLiteral("仓库[%1]的库存表不存在!").arg(warehouse));
    return session.quoteName(warehouse);
}

QStringList warehousesByName(Session &session)
{
    QStringList names;
    QSqlQuery q = session.run(QStringLiteral("select 货位名称 from 货位 order by 货位名称"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

StockSql stockQuery(Session &session, const StockQueryOptions &o)
{
    const QString table = stockTableName(session, o.warehouse);
    StockSql out;
    const bool weighted = o.valuation == Valuation::Weighted;
    out.sql = QStringLiteral("select k.编码 as 编码,商品.备注 as 备注,商品.品名 as 品名,商品.单位 as 单位,k.数量 as 数量,%1 as 金额,"
                             "商品.进价 as 进价,商品.批价 as 批价,商品.售价 as 售价,商品.公司名 as 公司名,%2 as 加权价 "
                             "from %3 k join 商品 on 商品.编码=k.编码")
                  .arg(weighted ? QStringLiteral("k.数量*w.加权价") : QStringLiteral("k.金额"),
                       weighted ? QStringLiteral("w.加权价") : QStringLiteral("null"), table);
    // PostgreSQL joins the sums themselves: for the grid's page in name order it walks the purchase
    // lines by name beside the goods (the index on 进货子(品名,单号)) and stops with the page; for the
    // footer it sums every line once. Filling a table of the connection first cost more than both.
    // SQLite has no such plan and would sum every line for the page and again for the footer: it
    // reads the prices from a table filled once.
    if (weighted)
        out.sql += QStringLiteral(" left join %1 w on w.品名=商品.品名")
                       .arg(session.isPostgres() ? weightedPriceTable() : loadWeightedPrices(session));
    out.sql += QStringLiteral(" where 1=1");
    switch (o.filter) {
    case StockFilter::Zero:
        out.sql += QStringLiteral(" and k.数量=0");
        break;
    case StockFilter::Negative:
        out.sql += QStringLiteral(" and k.数量<0");
        break;
    case StockFilter::Positive:
        out.sql += QStringLiteral(" and k.数量>0");
        break;
    case StockFilter::All:
        break;
    case StockFilter::Goods:
        if (!o.goodsName.isEmpty()) {
            out.sql += QStringLiteral(" and 商品.品名=?");
            out.values << o.goodsName;
        }
        break;
    }
    const QString supplier = o.supplier.trimmed();
    if (!supplier.isEmpty()) {
        out.sql += QStringLiteral(" and 商品.公司名 %1 ?").arg(likeOperator(session)) + likeEscapeFor(supplier);
        out.values << containsPattern(supplier);
    }
    return out;
}

QList<WarehouseStock> stockByWarehouse(Session &session, const QString &code)
{
    QList<WarehouseStock> out;
    for (const QString &w : warehousesByName(session)) {
        WarehouseStock row;
        row.warehouse = w;
        try {
            const QString table = stockTableName(session, w);
            QSqlQuery q = session.run(QStringLiteral("select 商品.编码,商品.备注,商品.品名,k.数量,k.金额 from %1 k join 商品 on 商品.编码=k.编码 "
                                                     "where k.编码=?")
                                          .arg(table),
                                      {code});
            if (q.next()) {
                row.found = true;
                row.code = q.value(0).toString();
                row.barcode = q.value(1).toString();
                row.name = q.value(2).toString();
                row.quantity = q.value(3).toDouble();
                row.amount = q.value(4).toDouble();
            }
        } catch (const Error &) {
            // A warehouse whose table cannot be read shows an empty row.
        }
        out << row;
    }
    return out;
}

} // namespace tavomi::stock
