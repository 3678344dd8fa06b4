/*
 * Builds the stock alarm select as SQL text for either PostgreSQL or SQLite. numberTextSql and
 * baseUnitSql supply the engine-specific expressions for a number written as text and for a unit's
 * base name. stockAlarmQuery joins the chosen stock table to 商品, keeps the rows outside a limit
 * and narrows them by the filter. Nothing is bound, so StockSql.values stays empty.
 */
#include "stock/stock_alarm.h"

#include "common/session.h"

namespace tavomi::stock {

QString numberTextSql(const Session &session, const QString &expression)
{
    if (session.isPostgres())
        return QStringLiteral("cast(cast(%1 as double precision) as text)").arg(expression);
    return QStringLiteral("printf('%.15g',%1)").arg(expression);
}

QString baseUnitSql(const Session &session, const QString &unitExpression)
{
    // ascii and unicode each give the first character's code, one per engine. An empty or NULL
    // unit yields an empty name on both engines.
    const QString code = session.isPostgres() ? QStringLiteral("ascii") : QStringLiteral("unicode");
    const QString u = QStringLiteral("trim(coalesce(%1,''))").arg(unitExpression);
    // An ASCII first character takes an ASCII second one with it; anything else is one character.
    return QStringLiteral("case when %1(substr(%2,1,1))<128 and %1(substr(%2,2,1))<128 then substr(%2,1,2) else substr(%2,1,1) end")
        .arg(code, u);
}

StockSql stockAlarmQuery(Session &session, const QString &warehouse, AlarmFilter filter)
{
    const QString table = stockTableName(session, warehouse == kAllWarehouses ? QString() : warehouse);
    const QString quantity = QStringLiteral("coalesce(k.数量,0)");
    // Limits are kept in big units: 上限 5 with 小包装 12 means 60 base units, so a stock of 75 is 15
    // over.
    const QString upper = QStringLiteral("coalesce(商品.上限,0)*coalesce(商品.小包装,0)");
    const QString lower = QStringLiteral("coalesce(商品.下限,0)*coalesce(商品.小包装,0)");
    const QString over = QStringLiteral("case when %1>%2 then %1-%2 else 0 end").arg(quantity, upper);
    const QString under = QStringLiteral("case when %1<%2 then %2-%1 else 0 end").arg(quantity, lower);
    const QString unit = baseUnitSql(session, QStringLiteral("商品.单位"));
    StockSql out;
    // After the first .arg fills %1 to %9, the placeholders %10 to %12 are the lowest left, so the
    // second .arg fills them.
    out.sql = QStringLiteral("select 商品.编码 as 编码,商品.品名 as 名称,商品.单位 as 单位,"
                             "case when %1=0 then '零' else %2||%3 end as 当前库存,"
                             "%4||'件' as 库存上限,%5||'件' as 库存下限,"
                             "%6||%3 as 超过库存上限,%7||%3 as 低于库存下限,"
                             "%1 as 数量,%8 as 超过数量,%9 as 低于数量 "
                             "from %10 k join 商品 on 商品.编码=k.编码 where (%1>%11 or %1<%12)")
                  .arg(quantity, numberTextSql(session, quantity), unit, numberTextSql(session, QStringLiteral("coalesce(商品.上限,0)")),
                       numberTextSql(session, QStringLiteral("coalesce(商品.下限,0)")), numberTextSql(session, over),
                       numberTextSql(session, under), over, under)
                  .arg(table, upper, lower);
    // None and All add nothing here, which keeps every goods outside either limit.
    if (filter == AlarmFilter::Over)
        out.sql += QStringLiteral(" and %1>%2").arg(quantity, upper);
    else if (filter == AlarmFilter::Under)
        out.sql += QStringLiteral(" and %1<%2").arg(quantity, lower);
    return out;
}

} // namespace tavomi::stock
