/*
 * Reads and edits the 站点 table. listSites returns every site in name order. addSite, changeSite
 * and removeSite each first require the right 连锁站点增设. Each then does its check and its write
 * inside one runCommand call under one TransactionGuard, committing only after the write succeeds.
 * Refusals are thrown as Error carrying the text to show.
 */
#include "sales/sites.h"

#include "common/command.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "common/transaction.h"

namespace tavomi::sales {

namespace {

void checkRight(Session &session)
{
    if (!hasRight(session, QStringLiteral("连锁站点增设")))
        throw Error(kNoRightText);
}

} // namespace

QList<Site> listSites(Session &session)
{
    QList<Site> out;
    QSqlQuery q = session.run(QStringLiteral("select 站点名称,站点性质,管理人员,备注 from 站点 order by 站点名称"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

void addSite(Session &session, const Site &site)
{
    checkRight(session);
    // The trimmed name is the one validated and stored, and the other fields are trimmed as well.
    const QString name = site.name.trimmed();
    if (name.isEmpty())
        throw Error(QStringLiteral("站点名称不能为空!"));
    // The name ends every bill number of the site: brackets would make the number ambiguous.
    if (gbkByteWidth(name) > kSiteNameBytes || name.contains(QLatin1Char('(')) || name.contains(QLatin1Char(')')))
        throw Error(QStringLiteral("站点名称最多可设置4个汉字(8个字母或数字),且不能含有括号!"));
    runCommand(session, [&] {
        TransactionGuard tx(session);
        // The duplicate check runs in the same transaction as the insert that follows it.
        if (session.exists(QStringLiteral("select 站点名称 from 站点 where 站点名称=?"), {name}))
            throw Error(QStringLiteral("已经有此站点了，请用其它的站点名!"));
        session.execute(QStringLiteral("insert into 站点(站点名称,站点性质,管理人员,备注) values(?,?,?,?)"),
                        {name, site.kind.trimmed(), site.warehouse.trimmed(), site.remark.trimmed()});
        tx.commit();
    });
}

void changeSite(Session &session, const Site &site)
{
    checkRight(session);
    runCommand(session, [&] {
        TransactionGuard tx(session);
        // The name is the key and is never changed. An update count of 0 means no site has this
        // name.
        if (session.execute(QStringLiteral("update 站点 set 站点性质=?,管理人员=?,备注=? where 站点名称=?"),
                            {site.kind.trimmed(), site.warehouse.trimmed(), site.remark.trimmed(), site.name.trimmed()})
            == 0)
            throw Error(QStringLiteral("当前没有记录可以修改!"));
        tx.commit();
    });
}

void removeSite(Session &session, const QString &name)
{
    checkRight(session);
    runCommand(session, [&] {
        TransactionGuard tx(session);
        // The name is matched exactly as passed, with no trimming.
        if (session.execute(QStringLiteral("delete from 站点 where 站点名称=?"), {name}) == 0)
            throw Error(QStringLiteral("当前没有站点可以供删除!"));
        tx.commit();
    });
}

} // namespace tavomi::sales
