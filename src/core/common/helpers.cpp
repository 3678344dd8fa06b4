#include "common/helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/clock.h"
#include "common/command.h"
#include "common/error.h"
#include "common/partner_names.h"
#include "common/schema.h"
#include "common/session.h"
#include "common/transaction.h"

#include <QRegularExpression>

namespace tavomi {

void AddOperationLog(Session &session, const QString &computerName, const QString &userName, const QString &workNumber,
                     const QString &category, const QString &text)
{
    const QDateTime now = Clock::now();
    session.execute(QStringLiteral("insert into 日志(日期,时间,操作电脑名,操作员,操作内容,性质,工号) values(?,?,?,?,?,?,?)"),
                    {now.date().toString(QLatin1String(kDateFormat)), now.time().toString(QLatin1String(kTimeFormat)),
                     computerName.trimmed(), userName, text, category, workNumber});
}

QString MakeBillNo(const QString &prefix, const QDateTime &when)
{
    return prefix + when.toString(QStringLiteral("yyyyMMdd")) + when.toString(QStringLiteral("HHmmss"));
}

QString MakeBillNo(const QString &prefix)
{
    return MakeBillNo(prefix, Clock::now());
}

QString MakeFreeBillNo(Session &session, const QString &prefix, const QString &table, const QString &column, const QString &suffix)
{
    if (!schema::findTable(table))
        throw Error(QStringLiteral("未知的单据表：%1").arg(table));
    // One command of its own when the caller has none: the number is recorded as issued at once.
    return runCommand(session, [&] {
        TransactionGuard tx(session);
        // Workstations of a shared server take numbers of one table one at a time, until their
        // command ends (SQLite writers are one at a time already).
        if (session.isPostgres())
            session.run(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {table});
        // The highest number ever issued for this table and prefix: numbers move past it, so a
        // number is never issued twice, not even after its bill was deleted.
        const QString key = prefix + suffix;
        const QString highest = session.scalar(QStringLiteral("select 最大单号 from 单号记录 where 表名=? and 前缀=?"), {table, key})
                                    .toString();
        QDateTime start = Clock::now();
        const QString now = MakeBillNo(prefix, start) + suffix;
        if (highest.size() == now.size() && highest.startsWith(prefix) && highest.endsWith(suffix) && highest >= now) {
            const QDateTime issued = QDateTime::fromString(highest.mid(prefix.size(), 14), QStringLiteral("yyyyMMddHHmmss"));
            if (issued.isValid())
                start = issued.addSecs(1);
        }
        const QString first = MakeBillNo(prefix, start) + suffix;
        // Numbers taken in the table itself (written before numbers were recorded, or imported),
        // over the next day, in one read: fixed-width digits sort in time order.
        QSqlQuery &q = session.runCached(QStringLiteral("select %2 from %1 where %2>=? and %2<=? and length(%2)=? order by %2").arg(table, column),
                                         {first, MakeBillNo(prefix, start.addSecs(86399)) + suffix, int(first.size())});
        QSet<QString> taken;
        while (q.next())
            taken.insert(q.value(0).toString());
        q.finish();
        for (int i = 0; i < 86400; ++i) {
            const QString number = MakeBillNo(prefix, start.addSecs(i)) + suffix;
            if (taken.contains(number))
                continue;
            if (session.execute(QStringLiteral("update 单号记录 set 最大单号=? where 表名=? and 前缀=?"), {number, table, key}) == 0)
                session.execute(QStringLiteral("insert into 单号记录(表名,前缀,最大单号) values(?,?,?)"), {table, key, number});
            tx.commit();
            return number;
        }
        throw Error(QStringLiteral("无法生成新的单号"));
    });
}

QString checkWarehouseTableName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("仓库名称不能为空");
    if (name.size() > 25)
        return QStringLiteral("仓库名称最多25个字符");
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{F900}-\\x{FAFF}]+$"));
    if (!allowed.match(name).hasMatch())
        return QStringLiteral("仓库名称只能由汉字、字母、数字和下划线组成");
    for (const QString &reserved : schema::reservedNames())
        if (reserved.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("仓库名称“%1”是系统保留的名称，请换一个").arg(name);
    return QString();
}

void MaintainStockTable(Session &session, StockTableAction action, const QString &warehouseName)
{
    const QString problem = checkWarehouseTableName(warehouseName);
    if (!problem.isEmpty())
        throw Error(problem);
    const QString table = session.quoteName(warehouseName);
    session.clearCache();
    switch (action) {
    case StockTableAction::Create: {
        session.execute(schema::createTableSql(session, table, schema::stockColumns()));
        const QString index = session.quoteName(QStringLiteral("ix_") + warehouseName + QStringLiteral("_编码"));
        session.execute(QStringLiteral("create unique index %1 on %2(编码)").arg(index, table));
        break;
    }
    case StockTableAction::Drop:
        session.execute(QStringLiteral("drop table %1").arg(table));
        break;
    case StockTableAction::Seed:
        session.execute(QStringLiteral("insert into %1(货位,编码,数量,金额,日期,标记,组合库存) "
                                       "select ?,编码,0,0,?,标记,'0' from 库存")
                            .arg(table),
                        {warehouseName, Clock::today()});
        break;
    }
}

QString likeOperator(const Session &session)
{
    return session.isPostgres() ? QStringLiteral("ilike") : QStringLiteral("like");
}

namespace {
QString escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return escaped;
}
} // namespace

QString containsPattern(const QString &text)
{
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

QString likeEscapeFor(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!') || c == QLatin1Char('\\'))
            return kLikeEscape;
    return QString();
}

void addNameContains(const Session &session, QString &sql, QVariantList &values, const QString &table, const QString &column,
                     const QString &text)
{
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return;
    if (session.isPostgres() && needle.toUcs4().size() >= 3
        && session.hasIndex(schema::nameTrigramIndex(table, column))) {
        // Three characters and more: the names' trigram index finds the rows themselves. It is
        // over lower(name): "ilike" is "like" on both sides in lower case.
        sql += QStringLiteral(" and lower(%1) like lower(?)%2").arg(column, likeEscapeFor(needle));
        values << containsPattern(needle);
        return;
    }
    const QString escape = likeEscapeFor(needle);
    const QString pattern = containsPattern(needle);
    // PostgreSQL's "ilike" folds the case of every name it compares: twice the time of "like" over
    // the names. A text without a letter that has a case (Chinese, digits) matches the same names
    // either way.
    const QString like = session.isPostgres() && needle.toLower() == needle && needle.toUpper() == needle
        ? QStringLiteral("like")
        : likeOperator(session);
    // SQLite also counts the table's names: the share that matched tells the planner how many
    // rows the filter keeps (its own guess is that the list names few). A large share lets it
    // walk an index in the list's order and stop at the page instead of sorting every row found.
    // The names come first, then one row without a name that brings the count.
    const bool share = session.isSqlite();
    QString names;                // the names that match
    QVariantList nameValues;
    QString matching;             // the same as a subquery of the list's statement
    QVariantList matchingValues;
    if (schema::keepsPartnerNames(session, table, column)) {
        // The table's names as the schema keeps them: one pass over a few thousand short rows.
        matching = schema::keptNamesLike(like, escape);
        matchingValues = {table, pattern};
        names = share ? QStringLiteral("select 名称,0 from (%1) union all select null,(%2)").arg(matching, schema::keptNamesCount())
                      : matching;
        nameValues = matchingValues;
        if (share)
            nameValues << table;
    } else {
        // A loose index scan: each step seeks the next name after the one before. A few thousand
        // names cost a few thousand seeks, however many rows each name has. The step as "order
        // by ... limit 1" rather than min(): a sixth less per step on SQLite, a little on
        // PostgreSQL. The walk's last step, past the last name, brings the count.
        const QString walk = QStringLiteral("with recursive names(n) as (select min(%1) from %2 union all "
                                            "select (select %1 from %2 where %1>n order by %1 limit 1) from names where n is not null) ")
                                 .arg(column, table);
        const QString match = QStringLiteral("n %1 ?%2").arg(like, escape);
        matching = walk + QStringLiteral("select n from names where ") + match;
        matchingValues = {pattern};
        names = share ? QStringLiteral("with recursive names(n,k) as (select min(%1),0 from %2 union all "
                                       "select (select %1 from %2 where %1>n order by %1 limit 1),k+1 from names "
                                       "where n is not null) select n,k from names where %3 or n is null")
                            .arg(column, table, match)
                      : matching;
        nameValues = matchingValues;
    }
    // The list runs its statement twice (its rows and its totals): names found once here are
    // bound to both. Many names mean many rows anyway; those are matched inside the statement.
    constexpr int kBoundNames = 1000;
    QVariantList found;
    double walked = 0;
    for (QSqlQuery q = session.run(names, nameValues); q.next();) {
        if (share && q.value(0).isNull())
            walked = q.value(1).toDouble();
        else if (found.size() <= kBoundNames)
            found << q.value(0);
    }
    if (found.isEmpty()) {
        sql += QStringLiteral(" and 1=0");
        return;
    }
    QString test;
    if (found.size() > kBoundNames) {
        test = QStringLiteral("%1 in (%2)").arg(column, matching);
        values << matchingValues;
    } else if (session.isPostgres()) {
        // One array instead of a value per name: the statement stays short to send and to plan.
        QStringList items;
        for (const QVariant &v : std::as_const(found)) {
            QString item = v.toString();
            item.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            items << QLatin1Char('"') + item + QLatin1Char('"');
        }
        test = QStringLiteral("%1=any(cast(? as text[]))").arg(column);
        values << QString(QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}'));
    } else if (session.exists(QStringLiteral("select 1 from pragma_module_list where name='json_each'"))) {
        // The same on SQLite as one JSON array: with a value per name, binding and naming hundreds
        // of parameters took a tenth of the list's time.
        QJsonArray items;
        for (const QVariant &v : std::as_const(found))
            items.append(v.toString());
        test = QStringLiteral("%1 in (select value from json_each(?))").arg(column);
        values << QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
    } else {
        QStringList marks;
        marks.fill(QStringLiteral("?"), found.size());
        test = QStringLiteral("%1 in (%2)").arg(column, marks.join(QLatin1Char(',')));
        values << found;
    }
    if (share && walked > 0) {
        // likelihood() takes a constant: the share rounded to a power of two keeps the statements
        // few (they are cached by their text).
        const double p = std::exp2(std::round(std::log2(std::clamp(double(found.size()) / walked, 1e-6, 1.0))));
        test = QStringLiteral("likelihood(%1,%2)").arg(test, QString::number(p, 'f', 7));
    }
    sql += QStringLiteral(" and ") + test;
}

QString startsWithPattern(const QString &text)
{
    return escapeLike(text) + QLatin1Char('%');
}

} // namespace tavomi
