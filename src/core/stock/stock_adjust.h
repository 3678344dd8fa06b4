#pragma once

#include <QString>

namespace tavomi {
class Session;
}

namespace tavomi::stock {

// Sets the quantity of one goods in one warehouse directly, without a bill, and brings the
// company total (库存) into line with the sum over every warehouse. The warehouse row is valued
// at the goods' current cost price (进价); 组合库存 follows the new quantities; 库存2 stays.
class StockAdjuster
{
public:
    explicit StockAdjuster(Session &session);

    // The typed quantity as a number; false (with the reason) for anything that is not one, is
    // below zero or is beyond the largest quantity the program takes.
    static bool parseQuantity(const QString &text, double *quantity, QString *problem);

    // Needs the permission 库存调整. One transaction: nothing changes when any step fails (a
    // warehouse whose stock table is missing, a goods the warehouse has no row for).
    void adjust(const QString &warehouse, const QString &code, double quantity);

private:
    void adjustOnce(const QString &warehouse, const QString &code, double quantity);
    Session &m_s;
};

inline const QString kAdjustedText = QStringLiteral("库存调整成功！");

} // namespace tavomi::stock
