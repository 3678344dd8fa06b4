#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QString>

#include "common/text_utils.h"

#include <map>

namespace tavomi {
class Session;
class Statement;
}

namespace tavomi::docs {

// The unit scheme of one goods, as the ledger needs it.
struct GoodsUnits
{
    bool exists = false;
    QString baseUnitText; // 单位: base unit, separator, ratio ("瓶*24", "支*10")
    QString bigUnit;      // 大包装
    double perBig = 1;    // 小包装: base units per big unit
    QString packing;      // 柜组: "1件*12盒*10支"
    QString names;        // 换算数: "件盒支"
    double cost = 0;      // 进价 per base unit
    QString name;         // 品名
    bool retired = false; // 淘汰否 = 是

    // The base unit name (the first unit name of 单位).
    QString baseUnit() const;
    // Base units per middle unit (the number after the base unit in 单位).
    double middleRatio() const;
    // Base units in one of the given unit (1 for the base unit).
    double factor(const QString &unit) const;
};

class StockLedger
{
public:
    explicit StockLedger(Session &session);

    GoodsUnits units(const QString &code);
    // Reads, in a few statements, what the postings of a bill will need: the goods' unit schemes
    // (those not read yet) and the current rows of the stock tables. Optional; postings read what
    // is not preloaded.
    void preloadGoods(const QStringList &codes);
    void preloadStock(const QString &table, const QStringList &codes);
    // The goods as units() reads it, kept for the command: the reference holds until the next goods
    // is read.
    const GoodsUnits &goods(const QString &code);
    // Whether a preloaded goods exists and is not retired (淘汰否); false for a code not preloaded.
    bool isActive(const QString &code) const;

    // Quantity of a line in base units.
    static double baseQuantity(const GoodsUnits &goods, const QString &unit, double quantity);
    double baseQuantity(const QString &code, const QString &unit, double quantity);

    // Adds (direction +1) or takes away (−1) a line's base quantity and amount in the warehouse's
    // stock table, and in 库存 and 库存2 when the totals follow. A missing row is created at zero
    // first; a missing warehouse table refuses with the warning text (the warning word names the column).
    void postLine(const QString &warehouse, const QString &code, double baseQuantity, double amount, int direction,
                  bool totalsFollow, const QString &warningWord);
    // Sets the warehouse row to zero (stock take).
    void zeroWarehouseRow(const QString &warehouse, const QString &code);
    // 库存 of the goods := the sum of every warehouse's row (a missing row counts 0).
    void rebuildTotal(const QString &code);

    // Whether name is a warehouse of 货位 with its stock table.
    bool isWarehouse(const QString &name) const;
    // Quantity and amount of the goods' row in a stock table; a missing row holds nothing. held()
    // keeps the row locked to the end of the command (on PostgreSQL). onHand() refuses with the
    // missing-warehouse warning (warning word 盘点仓库) when the stock table is gone.
    QPair<double, double> held(const QString &table, const QString &code);
    QPair<double, double> onHand(const QString &warehouse, const QString &code) const;

    // The warning shown when a bill names a warehouse whose stock table is gone.
    static QString missingWarehouseText(const QString &warningWord, const QString &warehouse);

private:
    // A stock table as this command posts to it.
    struct Table
    {
        QString quoted;
        // Current 数量 per goods code, as this command has left it; absent: not read yet; NaN: no row.
        QHash<QString, double> known;
        Statement *read = nullptr;
        Statement *create = nullptr;
        Statement *add = nullptr;
        bool checked = false; // a warehouse of 货位 with its stock table, seen by this command
    };
    void checkWarehouse(Table &t, const QString &warehouse, const QString &warningWord);
    Table &table(const QString &name);
    void createRow(Table &t, const QString &name, const QString &code);
    // values: the SQLite update's (quantity, amount, perBig, the three ratios, names, code).
    void postTable(Table &t, const QString &name, const GoodsUnits &goods, const PackingRatios &ratios, const QString &code,
                   double quantity, double amount, const QVariantList &values);
    QString quoted(const QString &table) const;
    QString forUpdate() const;

    Session &m_session;
    QHash<QString, GoodsUnits> m_goods;
    std::map<QString, Table> m_tables; // nodes stay put: m_totals points into it
    Table *m_totals[2] = {}; // 库存, 库存2
};

} // namespace tavomi::docs
