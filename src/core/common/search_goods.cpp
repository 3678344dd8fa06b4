// The goods picker's search: the typed text anywhere in 条码, 品名 and 编码 (or 备注 equal to it),
// through whichever index answers fastest on each engine.
#include "common/helpers.h"

#include "common/schema.h"
#include "common/session.h"

#include <optional>
#include <utility>

namespace tavomi {

namespace {

// How many entries of the (条码,品名,编码,备注,淘汰否) index the walk passes in the time the
// trigram index path takes for one goods it names (its entries merged, its row read by rowid,
// tested and sorted). Measured on 100,000 generated goods: about 0.3 µs per entry walked, 1.8 µs
// per goods named.
constexpr qint64 kPairGoodsPerWalkedEntries = 6;
// Below this many goods either path takes well under a millisecond.
constexpr qint64 kPairIndexedAlways = 256;
// PostgreSQL: the most goods that one or two characters may name through the index of the goods'
// characters and pairs (reading and sorting them takes about 2 µs each) before the walk of the
// code order is taken instead.
constexpr double kGramGoodsAtMost = 8000;

// One or two characters on SQLite: the goods that hold them, through the trigram index, when
// those are few enough; nothing when the walk of the code order is the better way.
//
// Every value is indexed with two spaces after it, so each character and each pair of its
// characters begins one of its trigrams: the terms that begin with the text typed (the tokenizer
// lower-cases them) name every goods that holds it, and the sum of their counts bounds the number
// of those goods. Counting passes each goods' entry once (a fraction of a microsecond) and stops
// at the bound.
//
// The index path reads each goods it names, so it costs about kPairGoodsPerWalkedEntries walked
// entries per goods; the walk stops at the limit-th goods found, which for goods spread evenly
// comes soon, but the pair typed is most often the start of a shorthand code: those goods lie
// together in the code order, and the walk passes everything before them. The index is taken
// when its goods cost no more than half a walk to the end of the code order: with more goods
// holding the pair the walk comes upon enough of them early (goods spread evenly, a tenth of
// them: 2-8 ms against 9-17 ms through the index), unless they lie together near the end. The
// goods found are tested as the walk tests them ("like", which ignores ASCII case only,
// and 备注 equal to the text), in the walk's order, so both list the same goods.
std::optional<QSqlQuery> searchGoodsPair(Session &session, const QString &needle, const QString &text, const QString &columns,
                                         const QString &match, const QVariantList &values, const QString &limitSql)
{
    // Only letters without case beyond ASCII: "like" tells other letters' cases apart, the
    // tokenizer does not, and what it makes of them is its own.
    QString prefix;
    for (const char32_t c : needle.toUcs4()) {
        if (c < 0x80)
            prefix += QChar(char16_t(c)).toLower();
        else if (QChar::toLower(c) != c || QChar::toUpper(c) != c)
            return std::nullopt;
        else
            prefix += QString::fromUcs4(&c, 1);
    }
    if (!session.exists(QStringLiteral("select 1 from sqlite_master where name=?"), {schema::kGoodsSearchTermsTable}))
        return std::nullopt;
    const qint64 goods = session.scalar(QStringLiteral("select coalesce(max(rowid),0) from 商品")).toLongLong();
    const qint64 bound = std::max(kPairIndexedAlways, goods / (2 * kPairGoodsPerWalkedEntries));
    QStringList terms;
    {
        // The terms are the text and the characters that follow it; U+10FFFF is the last of
        // those.
        const QString last = prefix + QString::fromUcs4(U"\U0010FFFF\U0010FFFF").left(2 * (3 - int(prefix.toUcs4().size())));
        QSqlQuery q = session.run(QStringLiteral("select term,doc from %1 where term>=? and term<=?").arg(schema::kGoodsSearchTermsTable),
                                  {prefix, last});
        qint64 holding = 0;
        while (q.next()) {
            holding += q.value(1).toLongLong();
            if (holding > bound)
                return std::nullopt;
            terms << QLatin1Char('"') + q.value(0).toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        }
    }
    // The walk's order: its index's columns, then the rowid.
    const QString order = QStringLiteral(" order by 条码,品名,编码,备注,淘汰否,rowid");
    QString found = QStringLiteral("select rowid from 商品 where 备注=?");
    QVariantList all = {text};
    if (!terms.isEmpty()) {
        found = QStringLiteral("select rowid from 商品检索 where 商品检索 match ? union all ") + found;
        all.prepend(terms.join(QStringLiteral(" OR ")));
    }
    return session.run(columns + QStringLiteral("and rowid in (%1) and %2").arg(found, match) + order + limitSql, all + values);
}

} // namespace

QSqlQuery SearchGoods(Session &session, const QString &text, int limit)
{
    const QString needle = text.trimmed();
    const QString columns = QStringLiteral("select 编码,条码,品名,批价,售价,进价,单位 from 商品 where (淘汰否 is null or 淘汰否<>'是') ");
    const QString limitSql = limit > 0 ? QStringLiteral(" limit %1").arg(limit) : QString();
    if (needle.isEmpty()) // nothing typed (a picker just opened): every goods, in code order
        return session.run(columns + QStringLiteral("order by 条码") + limitSql);
    if (session.isSqlite() && needle.toUcs4().size() >= 3
        && session.exists(QStringLiteral("select 1 from sqlite_master where name=?"), {schema::kGoodsSearchTable})) {
        // Three characters and more: the trigram index finds them (ASCII case ignored, as "like"
        // does), as one phrase so that nothing in the text is read as search syntax.
        const QString phrase = QLatin1Char('"') + QString(needle).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return session.run(columns + QStringLiteral("and rowid in (select rowid from 商品检索 where 商品检索 match ? "
                                                    "union all select rowid from 商品 where 备注=?) order by 条码")
                               + limitSql,
                           {phrase, text});
    }
    const QString like = likeOperator(session) + QStringLiteral(" ?") + likeEscapeFor(needle);
    const QString pattern = containsPattern(needle);
    // One or two characters match a large part of the goods. With a limit the (条码,品名,编码,
    // 备注,淘汰否) index is walked in order and tested on its own entries until enough are found;
    // without one, reading the table once and sorting what matched beats fetching every row
    // through the index (SQLite's unary + keeps the index out of it).
    const QString order = session.isSqlite() && limit <= 0 ? QStringLiteral("+条码") : QStringLiteral("条码");
    const QString match = QStringLiteral("(条码 %1 or 品名 %1 or 编码 %1 or 备注=?)").arg(like);
    if (session.isSqlite() && needle.toUcs4().size() <= 2) {
        if (std::optional<QSqlQuery> found = searchGoodsPair(session, needle, text, columns, match, {pattern, pattern, pattern, text}, limitSql))
            return std::move(*found);
    }
    if (session.isPostgres() && limit > 0 && needle.toUcs4().size() < 3) {
        // PostgreSQL tests a condition on the index's own entries only in an index-only scan:
        // the codes come from walking the index alone, then those goods are read (a quarter of
        // the time of testing each goods row as the walk reaches it).
        const QString walk = columns + QStringLiteral("and 编码 in (select 编码 from 商品 where %1 and %2 order by 条码%3) order by 条码")
                                           .arg(kActiveGoods, match, limitSql);
        if (!session.hasIndex(schema::kGoodsGramIndex))
            return session.run(walk, {pattern, pattern, pattern, text});
        // The index of the goods' characters and pairs names the goods that hold the text; they
        // are read and sorted (about 2 µs each), so it serves when they are few. The planner's
        // estimate of their number (from the statistics of the index's elements) decides: a text
        // that many goods hold is found early in the walk.
        if (session.scalar(QStringLiteral("select goods_grams_estimate(?)"), {needle}).toDouble() > kGramGoodsAtMost)
            return session.run(walk, {pattern, pattern, pattern, text});
        // The index stays out of an "or", where the function would run again on each row read.
        const QString sql = columns
                            + QStringLiteral("and goods_grams(条码,品名,编码) @> array[lower(?)] and (条码 %1 or 品名 %1 or 编码 %1) union all ").arg(like)
                            + columns + QStringLiteral("and 备注=? and not coalesce(条码 %1 or 品名 %1 or 编码 %1,false) order by 条码").arg(like)
                            + limitSql;
        return session.run(sql, {needle, pattern, pattern, pattern, text, pattern, pattern, pattern});
    }
    return session.run(columns + QStringLiteral("and %1 order by %2").arg(match, order) + limitSql, {pattern, pattern, pattern, text});
}

} // namespace tavomi
