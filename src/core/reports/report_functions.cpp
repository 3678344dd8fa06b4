/*
 * Answers the templates' unit functions from the goods table. units() reads 小包装, 柜组 and 换算数 for a
 * code once, keeps the answer by code, and serves the three text functions. The hash is emptied
 * once it holds kKeptGoods entries.
 */
#include "reports/report_functions.h"

#include "common/session.h"
#include "common/text_utils.h"

#include <QSqlQuery>

namespace tavomi::reports {

namespace {
// Enough goods for a long report; a report over more reads them again.
constexpr int kKeptGoods = 20000;

// The last characters of the text that fill two bytes of the double-byte encoding: one Chinese
// character, or two ASCII ones.
QString lastTwoBytes(const QString &text)
{
    QString out;
    int bytes = 0;
    // Walks back from the end, prepending characters until at least two bytes are gathered. For
    // "件瓶", 瓶 alone fills two bytes; for "ab", both characters are taken.
    for (qsizetype i = text.size(); i > 0 && bytes < 2; --i) {
        const QString c = text.mid(i - 1, 1);
        bytes += gbkByteWidth(c);
        out.prepend(c);
    }
    return out;
}
} // namespace

QString packageTextFor(double baseQuantity, double packageSize, const QString &packing, const QString &unitNames)
{
    // A package size of 0 gives empty text instead of a division by zero.
    if (packageSize == 0)
        return QString();
    return packageTextOf(baseQuantity / packageSize, packing, unitNames);
}

ReportFunctions::ReportFunctions(Session &session)
    : m_session(session)
{
}

const ReportFunctions::Units &ReportFunctions::units(const QString &code)
{
    auto it = m_units.constFind(code);
    if (it != m_units.constEnd())
        return *it;
    // The whole hash is dropped rather than one entry, so a report over more goods than this reads
    // some of them again.
    if (m_units.size() >= kKeptGoods)
        m_units.clear();
    Units u;
    // An unknown code is kept too, with found false and size 0, so it is not queried again.
    QSqlQuery q = m_session.run(QStringLiteral("select 小包装,柜组,换算数 from 商品 where 编码=?"), {code});
    if (q.next()) {
        u.found = true;
        u.packageSize = q.value(0).toDouble();
        u.packing = q.value(1).toString();
        u.unitNames = q.value(2).toString();
    }
    // The reference points into m_units and is used before units() is called again, because a
    // later call may clear the hash.
    return *m_units.insert(code, u);
}

QString ReportFunctions::packageText(double baseQuantity, const QString &code)
{
    const Units &u = units(code);
    return packageTextFor(baseQuantity, u.packageSize, u.packing, u.unitNames);
}

QString ReportFunctions::perUnitText(double x, double y, const QString &code)
{
    if (x == 0)
        return QString();
    // With x=4, y=10 and the units 件瓶, this gives numberText(2.5) followed by 瓶.
    return numberText(y / x) + lastTwoBytes(units(code).unitNames);
}

QString ReportFunctions::packagePriceText(double unitPrice, const QString &code)
{
    const Units &u = units(code);
    if (!u.found)
        return QString();
    // A price of 0.5 with a package size of 24 gives numberText(12) followed by 元.
    return numberText(roundHalfAway(unitPrice * u.packageSize, 3)) + QStringLiteral("元");
}

QString ReportFunctions::warehouseText(const QString &warehouse)
{
    const QString w = warehouse.trimmed();
    // Text that is empty after trimming counts as no warehouse.
    if (w.isEmpty() || w == QStringLiteral("所有站点"))
        return QStringLiteral("所有销售站点");
    return w;
}

} // namespace tavomi::reports
