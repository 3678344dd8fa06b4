#pragma once

#include <QHash>
#include <QString>

namespace tavomi {
class Session;
}

namespace tavomi::reports {

// The functions the document reports' templates call, answered from the goods' units. The goods
// read are kept, so a long report reads each goods once.
class ReportFunctions
{
public:
    explicit ReportFunctions(Session &session);

    // get_zh: the package breakdown of a base quantity ("5件3瓶"); empty when the goods has no
    // package size or is unknown.
    QString packageText(double baseQuantity, const QString &code);
    // get_dw: y ÷ x followed by the name of the goods' smallest unit; empty when x is 0.
    QString perUnitText(double x, double y, const QString &code);
    // get_jj: a base unit price times the package size, to 3 decimals, followed by "元".
    QString packagePriceText(double unitPrice, const QString &code);
    // get_Node: the chosen warehouse, or "所有销售站点" when none or "所有站点" is chosen.
    static QString warehouseText(const QString &warehouse);

private:
    struct Units
    {
        bool found = false;
        double packageSize = 0; // 小包装
        QString packing;        // 柜组: 1件*24瓶
        QString unitNames;      // 换算数: 件瓶
    };
    const Units &units(const QString &code);

    Session &m_session;
    QHash<QString, Units> m_units;
};

// The package breakdown of a base quantity for a goods of the given package size and units;
// empty when the package size is 0.
QString packageTextFor(double baseQuantity, double packageSize, const QString &packing, const QString &unitNames);

} // namespace tavomi::reports
