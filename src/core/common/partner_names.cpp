#include "common/partner_names.h"

#include "common/session.h"

namespace tavomi::schema {

namespace {

// PostgreSQL: the functions the triggers call, in the company's schema. Rows may arrive by the
// hundred thousand in one statement (a company moved in by COPY): the insert trigger runs once per
// statement over the rows it brought, adding its new names in their order, so two workstations
// that bring the same new names wait for each other instead of deadlocking. The change of a name runs once per row whose name changed.
// The kept table is named with the schema of the table that fired, so that the functions do not
// depend on the search path of whoever writes.
const QString kAddedFunction = QStringLiteral("partner_names_added");
const QString kRenamedFunction = QStringLiteral("partner_names_renamed");

QString insertTrigger(const QString &table)
{
    return table + QStringLiteral("_往来名称_新增");
}
QString updateTrigger(const QString &table)
{
    return table + QStringLiteral("_往来名称_改名");
}

void ensurePgFunctions(Session &session)
{
    const QList<QPair<QString, QString>> functions = {
        {kAddedFunction, QStringLiteral("execute format('insert into %I.%1(表名,名称) select distinct %L,%I from added "
                                        "where %I is not null order by 2 on conflict do nothing',tg_table_schema,tg_table_name,tg_argv[0],tg_argv[0]); ")},
        {kRenamedFunction, QStringLiteral("execute format('insert into %I.%1(表名,名称) values($1,$2) on conflict do nothing',tg_table_schema) "
                                          "using tg_table_name,to_jsonb(new)->>tg_argv[0]; ")}};
    for (const auto &[name, body] : functions)
        if (!session.hasFunction(name))
            session.execute(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin %2return null; end $$")
                                .arg(name, body.arg(kPartnerNamesTable)));
}

// The triggers of one item table; true when one was missing.
bool ensureTriggers(Session &session, const PartnerNameColumn &c)
{
    bool made = false;
    const bool pg = session.isPostgres();
    // SQLite: both triggers add the row's name when it is new. No conflict clause: the statement
    // that fires the trigger would impose its own.
    const QString addName = QStringLiteral("when new.%3 is not null begin insert into %1(表名,名称) select '%2',new.%3 "
                                           "where not exists (select 1 from %1 where 表名='%2' and 名称=new.%3); end")
                                .arg(kPartnerNamesTable, c.table, c.column);
    if (!session.hasTrigger(c.table, insertTrigger(c.table))) {
        session.execute(pg ? QStringLiteral("create trigger %1 after insert on %2 referencing new table as added "
                                            "for each statement execute function %3('%4')")
                                 .arg(insertTrigger(c.table), c.table, kAddedFunction, c.column)
                           : QStringLiteral("create trigger %1 after insert on %2 ").arg(insertTrigger(c.table), c.table) + addName);
        made = true;
    }
    if (!session.hasTrigger(c.table, updateTrigger(c.table))) {
        session.execute(pg ? QStringLiteral("create trigger %1 after update of %3 on %2 for each row "
                                            "when (new.%3 is not null and new.%3 is distinct from old.%3) execute function %4('%3')")
                                 .arg(updateTrigger(c.table), c.table, c.column, kRenamedFunction)
                           : QStringLiteral("create trigger %1 after update of %3 on %2 ").arg(updateTrigger(c.table), c.table, c.column)
                                 + addName);
        made = true;
    }
    return made;
}

} // namespace

const QList<PartnerNameColumn> &partnerNameColumns()
{
    static const QList<PartnerNameColumn> columns = {{QStringLiteral("销售应收款表"), QStringLiteral("客户名称")},
                                                     {QStringLiteral("采购应付款表"), QStringLiteral("供应商")}};
    return columns;
}

bool keepsPartnerNames(const Session &session, const QString &table, const QString &column)
{
    bool listed = false;
    for (const PartnerNameColumn &c : partnerNameColumns())
        listed = listed || (c.table == table && c.column == column);
    if (!listed)
        return false;
    // Asked at every keystroke: the catalogue itself rather than information_schema, which is
    // slow on PostgreSQL.
    if (session.isPostgres())
        return session.exists(QStringLiteral("select 1 from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                             "where n.nspname=current_schema() and c.relname=? and c.relkind='r'"),
                              {kPartnerNamesTable});
    return session.exists(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), {kPartnerNamesTable});
}

QString keptNamesLike(const QString &likeOperator, const QString &escape)
{
    return QStringLiteral("select 名称 from %1 where 表名=? and 名称 %2 ?%3").arg(kPartnerNamesTable, likeOperator, escape);
}

QString keptNamesCount()
{
    return QStringLiteral("select count(*) from %1 where 表名=?").arg(kPartnerNamesTable);
}

void ensurePartnerNames(Session &session)
{
    bool fill = false;
    if (!session.hasTable(kPartnerNamesTable)) {
        session.execute(QStringLiteral("create table %1(表名 text not null,名称 text not null,primary key(表名,名称))%2")
                            .arg(kPartnerNamesTable, session.isSqlite() ? QStringLiteral(" without rowid") : QString()));
        fill = true;
    }
    if (session.isPostgres())
        ensurePgFunctions(session);
    // The triggers before the filling: from their making on, another workstation's new rows wait
    // for this transaction and then go through them.
    for (const PartnerNameColumn &c : partnerNameColumns())
        fill = ensureTriggers(session, c) || fill;
    if (fill)
        refillPartnerNames(session);
}

void refillPartnerNames(Session &session)
{
    if (!session.hasTable(kPartnerNamesTable))
        return; // made and filled at the next start
    session.execute(QStringLiteral("delete from %1").arg(kPartnerNamesTable));
    for (const PartnerNameColumn &c : partnerNameColumns())
        if (session.hasTable(c.table))
            session.execute(QStringLiteral("insert into %1(表名,名称) select distinct cast(? as text),%2 from %3 where %2 is not null")
                                .arg(kPartnerNamesTable, c.column, c.table),
                            {c.table});
}

void dropPartnerNames(Session &session)
{
    if (session.isPostgres()) {
        for (const QString &f : {kAddedFunction, kRenamedFunction})
            session.execute(QStringLiteral("drop function if exists %1() cascade").arg(f));
    } else {
        for (const PartnerNameColumn &c : partnerNameColumns())
            for (const QString &trigger : {insertTrigger(c.table), updateTrigger(c.table)})
                session.execute(QStringLiteral("drop trigger if exists %1").arg(trigger));
    }
    session.execute(QStringLiteral("drop table if exists %1").arg(kPartnerNamesTable));
    session.clearCache();
}

} // namespace tavomi::schema
