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

namespace {

// The condition of the rows a filter takes, shared by the list and the delete so that the delete
// removes exactly what the list showed for the same choices.
QString filterWhere(const Session &session, const LogFilter &filter, QVariantList *values)
{
    QString where = QStringLiteral(" where 日期>=? and 日期<=?");
    *values = {filter.from, filter.to};
    // A chosen work number finds every work number that contains it.
    if (!isAll(filter.workNumber)) {
        where += QStringLiteral(" and 工号 ") + likeOperator(session) + QStringLiteral(" ?") + likeEscapeFor(filter.workNumber);
        *values << containsPattern(filter.workNumber);
    }
    if (!isAll(filter.category)) {
        where += QStringLiteral(" and 性质=?");
        *values << filter.category;
    }
    return where;
}

} // namespace

QString logQuery(const Session &session, const LogFilter &filter, QVariantList *values)
{
    return QStringLiteral("select 日期,时间,操作电脑名,操作内容,操作员,工号,性质,日期||' '||时间 as 排序 from 日志")
        + filterWhere(session, filter, values);
}

int deleteLogRows(Session &session, const LogFilter &filter)
{
    if (!hasRight(session, QStringLiteral("查看系统日志")))
        throw Error(kNoRightText);
    QVariantList values;
    const QString sql = QStringLiteral("delete from 日志") + filterWhere(session, filter, &values);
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
