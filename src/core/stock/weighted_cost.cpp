#include "stock/weighted_cost.h"

#include "common/session.h"

namespace tavomi::stock {

namespace {

// The sums per goods name; `filter` narrows the lines further (bound by the caller).
QString weightedPriceSelect(const QString &filter)
{
    // "*1.0": SQLite divides two whole numbers as integers.
    return QStringLiteral("select 进货子.品名 as 品名,"
                          "case when sum(进货子.数量)<>0 then sum(进货子.金额)*1.0/sum(进货子.数量) end as 加权价 "
                          "from 进货子 join 进货主 on 进货主.单号=进货子.单号 "
                          "where 进货主.审核标志=1%1 group by 进货子.品名")
        .arg(filter);
}

} // namespace

QString weightedPriceTable()
{
    return QLatin1Char('(') + weightedPriceSelect(QString()) + QLatin1Char(')');
}

std::optional<double> weightedPrice(Session &session, const QString &goodsName)
{
    const QVariant v =
        session.scalar(QStringLiteral("select 加权价 from (%1) w").arg(weightedPriceSelect(QStringLiteral(" and 进货子.品名=?"))), {goodsName});
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace tavomi::stock
