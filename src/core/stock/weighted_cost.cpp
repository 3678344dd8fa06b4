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

QString loadWeightedPrices(Session &session)
{
    // Temporary to the connection: two workstations never see each other's prices. Created once
    // per connection; every call refills it.
    const QString table = QStringLiteral("加权价临时表");
    // SQLite keeps temporary tables in a database of their own with a small page cache: give it
    // room for 100,000 prices, or every look-up goes to the file.
    if (session.isSqlite())
        session.run(QStringLiteral("PRAGMA temp.cache_size=-32768"));
    const bool exists = session.isPostgres()
        ? session.exists(QStringLiteral("select 1 from pg_class where relname=? and relnamespace=pg_my_temp_schema()"), {table})
        : session.exists(QStringLiteral("select 1 from sqlite_temp_master where name=?"), {table});
    if (!exists)
        session.execute(QStringLiteral("create temporary table %1(品名 varchar(600) primary key,加权价 %2)%3")
                            .arg(table, session.isPostgres() ? QStringLiteral("numeric") : QStringLiteral("REAL"),
                                 session.isSqlite() ? QStringLiteral(" without rowid") : QString()));
    // PostgreSQL keeps deleted rows until a vacuum, which never comes to a temporary table: each
    // refill would leave another 100,000 dead rows for the next statements to step over.
    session.execute(QStringLiteral("%1 %2").arg(session.isPostgres() ? QStringLiteral("truncate") : QStringLiteral("delete from"), table));
    session.execute(QStringLiteral("insert into %1(品名,加权价) select 品名,加权价 from %2 w where 品名 is not null")
                        .arg(table, weightedPriceTable()));
    return table;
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
