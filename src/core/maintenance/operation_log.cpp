#include "maintenance/operation_log.h"

#include "common/command.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/transaction.h"

#include <QSqlQuery>

namespace tavomi::maintenance {

namespace {

bool isAll(const QString &choice)
{
    return choice.trimmed().isEmpty() || choice == kAllChoice;
}

} // namespace

QString logQuery(const Session &session, const LogFilter &filter, QVariantList *values)
{
    QString sql = QStringLiteral("select 日期,时间,操作电脑名,操作内容,操作员,工号,性质,日期||' '||时间 as 排序 from 日志 "
                                 "where 日期>=? and 日期<=?");
    *values = {filter.from, filter.to};
    // A chosen work number finds every work number that contains it.
    if (!isAll(filter.workNumber)) {
        sql += QStringLiteral(" and 工号 ") + likeOperator(session) + QStringLiteral(" ?") + likeEscapeFor(filter.workNumber);
        *values << containsPattern(filter.workNumber);
    }
    if (!isAll(filter.category)) {
        sql += QStringLiteral(" and 性质=?");
        *values << filter.category;
    }
    return sql;
}

int deleteLogRows(Session &session, const LogFilter &filter)
{
    if (!hasRight(session, QStringLiteral("查看系统日志")))
        throw Error(kNoRightText);
    QString sql = QStringLiteral("delete from 日志 where 日期>=? and 日期<=?");
    QVariantList values = {filter.from, filter.to};
    // Deleting the rows of user 01 leaves those of 101 and 010 alone.
    if (!isAll(filter.workNumber)) {
        sql += QStringLiteral(" and 工号=?");
        values << filter.workNumber;
    }
    if (!isAll(filter.category)) {
        sql += QStringLiteral(" and 性质=?");
        values << filter.category;
    }
    return runCommand(session, [&] {
        TransactionGuard tx(session);
        const int n = session.execute(sql, values);
        tx.commit();
        return n;
    });
}

QStringList logWorkNumbers(Session &session)
{
    QStringList out;
    QSqlQuery q = session.run(QStringLiteral("select 工号 from 权限密码 order by 工号"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace tavomi::maintenance
