#include "common/goods_version.h"

#include "common/session.h"

namespace tavomi::schema {

namespace {

const QString kPgFunction = QStringLiteral("goods_version_changed");
const QString kPgTrigger = QStringLiteral("商品版本_变");
// The columns whose change the analyses see.
const QString kWatched = QStringLiteral("编码,单位,品名");
// SQLite: one trigger per kind of change, each setting the mark in its own statement.
const QStringList kSqliteTriggers = {QStringLiteral("商品版本_增"), QStringLiteral("商品版本_改"), QStringLiteral("商品版本_删")};
const QStringList kSqliteEvents = {QStringLiteral("insert"), QStringLiteral("update of ") + kWatched, QStringLiteral("delete")};

} // namespace

void ensureGoodsVersion(Session &session)
{
    const bool pg = session.isPostgres();
    const QString mark = pg ? QStringLiteral("gen_random_uuid()::text") : QStringLiteral("lower(hex(randomblob(16)))");
    if (!session.hasTable(kGoodsVersionTable)) {
        session.execute(QStringLiteral("create table %1(版本 text not null)").arg(kGoodsVersionTable));
        session.execute(QStringLiteral("insert into %1(版本) values(%2)").arg(kGoodsVersionTable, mark));
    }
    if (pg) {
        // Run at commit for each goods row changed; only the first of a transaction sets the mark
        // (a setting local to the transaction says it was set). The table is named with the
        // schema of the table that fired.
        if (!session.hasFunction(kPgFunction))
            session.execute(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin "
                                           "if current_setting('tavomi.goods_version_set',true) is distinct from 'yes' then "
                                           "perform set_config('tavomi.goods_version_set','yes',true); "
                                           "execute format('update %I.%2 set 版本=gen_random_uuid()::text',tg_table_schema); "
                                           "end if; return null; end $$")
                                .arg(kPgFunction, kGoodsVersionTable));
        if (!session.hasTrigger(QStringLiteral("商品"), kPgTrigger))
            session.execute(QStringLiteral("create constraint trigger %1 after insert or delete or update of %2 on 商品 "
                                           "deferrable initially deferred for each row execute function %3()")
                                .arg(kPgTrigger, kWatched, kPgFunction));
        return;
    }
    for (int i = 0; i < kSqliteTriggers.size(); ++i)
        if (!session.hasTrigger(QStringLiteral("商品"), kSqliteTriggers.at(i)))
            session.execute(QStringLiteral("create trigger %1 after %2 on 商品 begin update %3 set 版本=%4; end")
                                .arg(kSqliteTriggers.at(i), kSqliteEvents.at(i), kGoodsVersionTable, mark));
}

void dropGoodsVersion(Session &session)
{
    if (session.isPostgres()) {
        session.execute(QStringLiteral("drop function if exists %1() cascade").arg(kPgFunction));
    } else {
        for (const QString &trigger : kSqliteTriggers)
            session.execute(QStringLiteral("drop trigger if exists %1").arg(trigger));
    }
    session.execute(QStringLiteral("drop table if exists %1").arg(kGoodsVersionTable));
    session.clearCache();
}

QString goodsVersion(Session &session)
{
    if (session.inTransaction())
        return {};
    return session.scalar(QStringLiteral("select 版本 from %1").arg(kGoodsVersionTable)).toString();
}

} // namespace tavomi::schema
