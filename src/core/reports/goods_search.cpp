/*
 * Looks up goods for the report forms' quick search by building one SQL statement from the trimmed
 * text and reading at most `limit` rows into GoodsHit values. When that finds nothing it reads the
 * general goods search instead, and a DbError anywhere gives the unfiltered list.
 */
#include "reports/goods_search.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/session.h"

#include <QSqlQuery>

namespace tavomi::reports {

namespace {

QList<GoodsHit> read(QSqlQuery &q, int limit)
{
    QList<GoodsHit> out;
    // The size is checked before next(), so no row past the limit is fetched.
    while (out.size() < limit && q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3)});
    return out;
}

bool isAsciiLetter(QChar c)
{
    // Only ASCII letters count, so text starting with a Chinese character goes to the last branch.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

QList<GoodsHit> quickSearchGoods(Session &session, const QString &text, int limit)
{
    const QString base = QStringLiteral("select 编码,品名,批价,售价 from 商品 where 淘汰否='否'");
    const QString all = base + QStringLiteral(" order by 编码 limit %1").arg(limit);
    const QString t = text.trimmed();
    try {
        if (t.isEmpty()) {
            QSqlQuery q = session.run(all);
            return read(q, limit);
        }
        const QString like = likeOperator(session) + QStringLiteral(" ?") + likeEscapeFor(t);
        const QString pattern = containsPattern(t);
        QString sql;
        QVariantList values;
        const QChar first = t.at(0);
        // QChar::isDigit also accepts non-ASCII digits; the <128 test keeps those out. For
        // example, "1234" (4 characters) searches 品名, "1234567" matches 编码 exactly, and a 13-digit
        // barcode matches 备注.
        if (first.isDigit() && first.unicode() < 128) {
            if (t.size() < 7) {
                sql = base + QStringLiteral(" and 品名 %1 order by 编码").arg(like);
                values = {pattern};
            } else if (t.size() == 7) {
                sql = base + QStringLiteral(" and 编码=? order by 编码");
                values = {t};
            } else {
                sql = base + QStringLiteral(" and 备注=? order by 备注");
                values = {t};
            }
        } else if (isAsciiLetter(first)) {
            sql = base + QStringLiteral(" and 条码 %1 order by 编码").arg(like);
            values = {pattern};
        } else {
            sql = base + QStringLiteral(" and (条码 %1 or 品名 %1 or 编码 %1) order by 条码").arg(like);
            values = {pattern, pattern, pattern};
        }
        QSqlQuery q = session.run(sql + QStringLiteral(" limit %1").arg(limit), values);
        QList<GoodsHit> hits = read(q, limit);
        if (!hits.isEmpty())
            return hits;
        QSqlQuery fallback = SearchGoods(session, t, limit);
        QList<GoodsHit> out;
        while (out.size() < limit && fallback.next())
            out.append({fallback.value(0).toString(), fallback.value(2).toString(), fallback.value(3), fallback.value(4)});
        return out;
    } catch (const DbError &) {
        QSqlQuery q = session.run(all);
        return read(q, limit);
    }
}

} // namespace tavomi::reports
