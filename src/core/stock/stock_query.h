#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace tavomi {
class Session;
}

namespace tavomi::stock {

// A select with its bound values.
struct StockSql
{
    QString sql;
    QVariantList values;
};

// The name a stock table is read under: "库存" as it is, a warehouse's table validated and
// quoted. Throws Error for a name that may not be a stock table or whose table is missing.
QString stockTableName(Session &session, const QString &warehouse);

// The warehouses in name order.
QStringList warehousesByName(Session &session);

// Which goods the real-time stock lists.
enum class StockFilter {
    Zero,     // 零库存
    Negative, // 小于0库存
    Positive, // 大于0库存
    All,      // 全部
    Goods,    // 商品: the goods of one name (all goods when no name is given)
};

// How the stock is valued.
enum class Valuation {
    Booked,   // 金额 as the stock table holds it
    Weighted, // 数量 × the weighted purchase price (empty for goods never received)
};

struct StockQueryOptions
{
    QString warehouse;  // empty: the company total (库存)
    StockFilter filter = StockFilter::Positive;
    Valuation valuation = Valuation::Booked;
    QString supplier;   // part of the supplier's name (公司名); empty: every goods
    QString goodsName;  // StockFilter::Goods: the exact 品名; empty: every goods
};

// The real-time stock: columns 编码, 备注 (the barcode), 品名, 单位, 数量, 金额, 进价, 批价,
// 售价, 公司名, 加权价 (empty with the booked valuation). Unordered: the grid sorts. The weighted
// valuation values the stock at the prices of the moment: on PostgreSQL each run of the statement
// sums the purchase lines itself; on SQLite they are summed afresh (loadWeightedPrices) for the
// statement returned.
StockSql stockQuery(Session &session, const StockQueryOptions &options);

// One goods in one warehouse, for the per-warehouse panel.
struct WarehouseStock
{
    QString warehouse;
    bool found = false; // false: the warehouse's table has no row for the goods, or cannot be read
    QString code;
    QString barcode;
    QString name;
    double quantity = 0;
    double amount = 0;
};
// Every warehouse in name order with what it holds of the goods.
QList<WarehouseStock> stockByWarehouse(Session &session, const QString &code);

} // namespace tavomi::stock
