/*
 * Validates and writes goods in table 商品 and keeps the stock tables in step with it. A new code
 * gets a zero row in every stock table, and a deleted one loses its rows there. Form values arrive
 * as GoodsInput text, and bad input is refused with a FieldError carrying the field at fault.
 * addGoods and changeGoods run their validation first and then write inside runCommand with a
 * TransactionGuard. Once goods appear in bills or hold stock, the unit columns can only be kept as
 * stored. GoodsListQuery and the goodsAll, goodsOfCategory and goodsSearch builders produce the
 * SQL of the goods list.
 */
#include "masterdata/goods_service.h"

#include "common/clock.h"
#include "common/command.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "common/transaction.h"
#include "masterdata/field_error.h"
#include "masterdata/field_rules.h"
#include "masterdata/warehouse_service.h"

#include <QSqlRecord>

namespace tavomi {

namespace {

const QString kGoodsRight = QStringLiteral("增加管理商品");

void requireGoodsRight(Session &session)
{
    if (!hasRight(session, kGoodsRight))
        throw Error(kNoRightText);
}

struct NumberBox
{
    // column picks the rule and is the field a FieldError points at; caption only goes into the
    // message text.
    QString column;
    QString caption;
    QString text;
};

// Every numeric box is checked before anything is written.
void checkNumbers(const QList<NumberBox> &boxes)
{
    // The first failing box stops the check, so one problem is reported at a time.
    for (const NumberBox &b : boxes) {
        const QString problem = fieldProblem(QStringLiteral("商品"), b.column, b.caption, b.text);
        if (!problem.isEmpty())
            throw FieldError(problem, b.column);
    }
}

double numberOf(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? 0.0 : t.toDouble();
}

QList<NumberBox> numberBoxes(const GoodsInput &in)
{
    QList<NumberBox> boxes = {
        {QStringLiteral("进价"), QStringLiteral("进价"), in.cost},
        {QStringLiteral("批价"), QStringLiteral("批价"), in.wholesale},
        {QStringLiteral("售价"), QStringLiteral("售价"), in.retail},
        {QStringLiteral("上限"), QStringLiteral("库存上限"), in.upperLimit},
        {QStringLiteral("下限"), QStringLiteral("库存下限"), in.lowerLimit},
    };
    // Price levels beyond the 20 columns are ignored, and only the levels given are checked.
    const QStringList &levels = priceLevelColumns();
    for (int i = 0; i < in.priceLevels.size() && i < levels.size(); ++i)
        boxes.append({levels.at(i), levels.at(i), in.priceLevels.at(i)});
    return boxes;
}

UnitFields unitFieldsOf(const GoodsInput &in)
{
    try {
        // A FieldError passes through unchanged. Any other Error is rethrown as a FieldError on
        // kUnitsField.
        return computeUnitFields(in.units);
    } catch (const FieldError &) {
        throw;
    } catch (const Error &e) {
        throw FieldError(e.message(), kUnitsField);
    }
}

QVariantList priceLevelValues(const GoodsInput &in)
{
    QVariantList out;
    // There is always one value per price column, 20 in all. With three levels given, the last 17
    // are 0.0.
    for (int i = 0; i < priceLevelColumns().size(); ++i)
        out << (i < in.priceLevels.size() ? numberOf(in.priceLevels.at(i)) : 0.0);
    return out;
}

void checkBarcode(Session &session, const GoodsInput &in, const QString &ownCode)
{
    // The barcode is stored in 备注, so the refusal names that column. ownCode keeps the goods' own
    // row from counting against it.
    if (barcodeTaken(session, in.barcode.trimmed(), ownCode))
        throw FieldError(kBarcodeDuplicateText, QStringLiteral("备注"));
}

QStringList stockTables(Session &session)
{
    QStringList out;
    for (const StockTarget &t : stockTargets(session))
        out << t.table;
    return out;
}

bool hasStock(Session &session, const QString &code)
{
    for (const QString &t : stockTables(session))
        if (session.exists(QStringLiteral("select 1 from %1 where 编码=? and 数量<>0").arg(t), {code}))
            return true;
    return false;
}

// The unit columns a change writes: the stored ones while the 规格 text (size or grade) stays, else
// the new scheme, whose largest unit must be the stored 大包装 (a change never writes 大包装).
UnitFields changedUnits(Session &session, const GoodsInput &in, const QVariantMap &stored)
{
    const QString storedPacking = stored.value(QStringLiteral("柜组")).toString();
    const QString storedLargest = stored.value(QStringLiteral("大包装")).toString().trimmed();
    const UnitFields units = unitFieldsOf(in);
    // When the 柜组 text matches the stored one, every unit column is written back as stored and no
    // lock check applies, whatever else the units box holds.
    if (units.packing == storedPacking) {
        UnitFields kept;
        kept.unit = stored.value(QStringLiteral("单位")).toString();
        kept.packing = storedPacking;
        kept.unitNames = stored.value(QStringLiteral("换算数")).toString();
        kept.largestUnit = storedLargest;
        kept.smallCount = stored.value(QStringLiteral("小包装")).toDouble();
        return kept;
    }
    // Changing the scheme is refused once the goods appear in a bill line or hold stock.
    const QString locked = unitSchemeLockReason(session, in.code);
    if (!locked.isEmpty())
        throw FieldError(locked, kUnitsField);
    if (units.packing.isEmpty())
        throw FieldError(kGoodsRequiredText, kUnitsField);
    // With no stored 大包装, any largest unit is accepted.
    if (!storedLargest.isEmpty() && units.largestUnit != storedLargest)
        throw FieldError(kLargestUnitFixedText.arg(storedLargest), kUnitsField);
    return units;
}

} // namespace

QList<StockTarget> stockTargets(Session &session)
{
    // 库存 and 库存2 always come first, each using its own name as 货位. Then come the warehouses whose
    // names pass checkWarehouseTableName and that have a table of that name, with the quoted name
    // as table and the plain name as 货位.
    QList<StockTarget> out = {{QStringLiteral("库存"), QStringLiteral("库存")}, {QStringLiteral("库存2"), QStringLiteral("库存2")}};
    for (const QString &w : warehouseNames(session))
        if (checkWarehouseTableName(w).isEmpty() && session.hasTable(w))
            out.append({session.quoteName(w), w});
    return out;
}

void insertZeroStockRows(Session &session, const QList<StockTarget> &targets, const QStringList &codes)
{
    // Many codes go in by statements of 100 rows each, in which only the code is bound per row;
    // the rest one row at a time.
    constexpr qsizetype kRowsPerStatement = 100;
    // Every row gets today's date, quantity and amount 0, 标记 0 and 组合库存 '0'.
    const QString today = Clock::today();
    // The values list holds 100 placeholders, and only the first one casts its parameter to text.
    QStringList rows(kRowsPerStatement, QStringLiteral("(?)"));
    rows[0] = QStringLiteral("(cast(? as text))");
    // Parameters bind in text order: place, then date, then the 100 codes, 102 in all.
    const QString many = QStringLiteral("select cast(? as text),v.column1,0,0,cast(? as text),0,'0' from (values %1) as v")
                             .arg(rows.join(QLatin1Char(',')));
    for (const StockTarget &t : targets) {
        const QString into = QStringLiteral("insert into %1(货位,编码,数量,金额,日期,标记,组合库存) ").arg(t.table);
        qsizetype from = 0;
        // With 250 codes, two full statements cover codes 0 to 199 and the remaining 50 go in one
        // by one. Fewer than 100 codes never use the many-row statement.
        for (; from + kRowsPerStatement <= codes.size(); from += kRowsPerStatement) {
            QVariantList values = {t.place, today};
            for (qsizetype i = from; i < from + kRowsPerStatement; ++i)
                values << codes.at(i);
            session.runCached(into + many, values);
        }
        for (; from < codes.size(); ++from)
            session.runCached(into + QStringLiteral("values(?,?,0,0,?,0,'0')"), {t.place, codes.at(from), today});
    }
}

const QStringList &priceLevelColumns()
{
    static const QStringList c = {
        QStringLiteral("价格一"), QStringLiteral("价格二"), QStringLiteral("价格三"), QStringLiteral("价格四"),
        QStringLiteral("价格五"), QStringLiteral("价格六"), QStringLiteral("价格七"), QStringLiteral("价格八"),
        QStringLiteral("价格九"), QStringLiteral("价格十"), QStringLiteral("价格11"), QStringLiteral("价格12"),
        QStringLiteral("价格13"), QStringLiteral("价格14"), QStringLiteral("价格15"), QStringLiteral("价格16"),
        QStringLiteral("价格17"), QStringLiteral("价格18"), QStringLiteral("价格19"), QStringLiteral("价格20"),
    };
    return c;
}

const QStringList &goodsLineTables()
{
    // These are the bill line tables whose rows name a goods 编码. A code in any of them blocks both
    // a unit change and a delete.
    static const QStringList t = {
        QStringLiteral("销售子"),     QStringLiteral("采购订单子"), QStringLiteral("销售退货子"), QStringLiteral("退货子"),
        QStringLiteral("进货子"),     QStringLiteral("其它入库子"), QStringLiteral("其它出库子"), QStringLiteral("盘点子"),
        QStringLiteral("库存调拨子"), QStringLiteral("客户订单子"), QStringLiteral("归还子"),
    };
    return t;
}

QString categoryPrefix(const QString &categoryCode)
{
    // Only two-character codes are padded: 12 becomes 1200, while 1203 or 1 stay as they are.
    return categoryCode.size() == 2 ? categoryCode + QStringLiteral("00") : categoryCode;
}

QString goodsCode(const QString &prefix, const QString &itemNumber)
{
    // Prefix 1200 and item number ' 7 ' give B12007; only the item number is trimmed.
    return QStringLiteral("B") + prefix + itemNumber.trimmed();
}

bool goodsCodeTaken(Session &session, const QString &code)
{
    // Matches use the session's like operator with containsPattern and kLikeEscape rather than
    // equality.
    return session.exists(QStringLiteral("select 编码 from 商品 where 编码 %1 ?").arg(likeOperator(session)) + kLikeEscape,
                          {containsPattern(code)});
}

bool goodsUsedInBills(Session &session, const QString &code)
{
    for (const QString &t : goodsLineTables())
        if (session.exists(QStringLiteral("select 1 from %1 where 编码=?").arg(t), {code}))
            return true;
    return false;
}

QString unitSchemeLockReason(Session &session, const QString &code)
{
    // Returns empty when the scheme may still change. Bill lines are searched before stock.
    return goodsUsedInBills(session, code) || hasStock(session, code) ? kUnitSchemeLockedText : QString();
}

bool barcodeTaken(Session &session, const QString &barcode, const QString &exceptCode)
{
    // A blank barcode is never taken, and stored blank 备注 values never count as a match.
    if (barcode.trimmed().isEmpty())
        return false;
    // Without exceptCode every goods counts; with it, that goods' own row is left out.
    if (exceptCode.isEmpty())
        return session.exists(QStringLiteral("select 编码 from 商品 where 备注<>'' and 备注=?"), {barcode.trimmed()});
    return session.exists(QStringLiteral("select 编码 from 商品 where 备注<>'' and 备注=? and 编码<>?"),
                          {barcode.trimmed(), exceptCode});
}

void validateNewGoods(Session &session, const GoodsInput &in)
{
    requireGoodsRight(session);
    const QString item = in.itemNumber.trimmed();
    // The stock tables hold the code in a varchar(600).
    if (goodsCode(in.categoryPrefix, item).size() > 600)
        throw FieldError(QStringLiteral("商品编码太长,最多600个字符!"), kItemNumberField);
    if (!item.isEmpty() && goodsCodeTaken(session, goodsCode(in.categoryPrefix, item)))
        throw FieldError(kGoodsDuplicateText, kItemNumberField);
    // At least one warehouse must exist.
    if (warehouseNames(session).isEmpty())
        throw FieldError(kNoWarehouseText, kWarehouseField);
    const UnitFields units = unitFieldsOf(in);
    if (units.packing.isEmpty())
        throw FieldError(kGoodsRequiredText, kUnitsField);
    if (item.isEmpty())
        throw FieldError(kGoodsRequiredText, kItemNumberField);
    // The shorthand is stored in 条码 and the barcode in 备注, so the errors name those columns.
    if (in.shorthand.trimmed().isEmpty())
        throw FieldError(kGoodsRequiredText, QStringLiteral("条码"));
    if (in.name.trimmed().isEmpty())
        throw FieldError(kGoodsRequiredText, QStringLiteral("品名"));
    checkNumbers(numberBoxes(in));
    checkBarcode(session, in, QString());
}

QString addGoods(Session &session, const GoodsInput &in)
{
    // Validation runs before the command; only the writes run inside it.
    validateNewGoods(session, in);
    const UnitFields units = unitFieldsOf(in);
    // goodsCode trims the item number, so this is the same code validateNewGoods checked.
    const QString code = goodsCode(in.categoryPrefix, in.itemNumber);
    const QString name = in.name.trimmed();

    runCommand(session, [&] {
        TransactionGuard tx(session);
        logAction(session, kLogImportant, QStringLiteral("新增商品资料,新增的商品名为:") + name);
        QStringList columns = {QStringLiteral("编码"), QStringLiteral("条码"), QStringLiteral("品名"), QStringLiteral("单位"),
                               QStringLiteral("进价"), QStringLiteral("批价"), QStringLiteral("售价"), QStringLiteral("上限"),
                               QStringLiteral("下限"), QStringLiteral("供应商"), QStringLiteral("公司名"), QStringLiteral("淘汰否"),
                               QStringLiteral("柜组"), QStringLiteral("备注"), QStringLiteral("大包装"), QStringLiteral("换算数"),
                               QStringLiteral("小包装")};
        // Values follow the column list one for one. New goods are always stored as not retired
        // (否).
        QVariantList values = {code, in.shorthand.trimmed(), name, units.unit,
                               numberOf(in.cost), numberOf(in.wholesale), numberOf(in.retail), numberOf(in.upperLimit),
                               numberOf(in.lowerLimit), in.supplierCode.trimmed(), in.supplierName.trimmed(), QStringLiteral("否"),
                               units.packing, in.barcode.trimmed(), units.largestUnit, units.unitNames,
                               units.smallCount};
        // The 20 price columns and their values are appended together, which keeps both lists the
        // same length. One placeholder is then made per column.
        columns << priceLevelColumns();
        values << priceLevelValues(in);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        session.execute(QStringLiteral("insert into 商品(%1) values(%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                        values);
        // The new code gets one zero row in every stock target, in the same transaction as the 商品
        // row.
        insertZeroStockRows(session, stockTargets(session), {code});
        tx.commit();
    });
    return code;
}

void validateGoodsChange(Session &session, const GoodsInput &in)
{
    requireGoodsRight(session);
    // The stored row is needed both for the existence check and by changedUnits.
    const QVariantMap stored = loadGoods(session, in.code);
    if (stored.isEmpty())
        throw Error(QStringLiteral("当前无资料可修改!"));
    // This is called only for its refusals. changeGoods works the units out again inside its
    // command.
    changedUnits(session, in, stored);
    if (in.shorthand.trimmed().isEmpty())
        throw FieldError(kGoodsRequiredText, QStringLiteral("条码"));
    if (in.name.trimmed().isEmpty())
        throw FieldError(kGoodsRequiredText, QStringLiteral("品名"));
    checkNumbers(numberBoxes(in));
    checkBarcode(session, in, in.code);
}

void changeGoods(Session &session, const GoodsInput &in)
{
    validateGoodsChange(session, in);
    const QString name = in.name.trimmed();
    runCommand(session, [&] {
        TransactionGuard tx(session);
        // Read again inside the command: another workstation may have posted stock meanwhile.
        const UnitFields units = changedUnits(session, in, loadGoods(session, in.code));
        logAction(session, kLogImportant, QStringLiteral("修改商品资料,商品名修改为:") + name);
        QStringList sets = {QStringLiteral("条码=?"), QStringLiteral("品名=?"), QStringLiteral("单位=?"), QStringLiteral("柜组=?"),
                            QStringLiteral("进价=?"), QStringLiteral("批价=?"), QStringLiteral("售价=?"), QStringLiteral("上限=?"),
                            QStringLiteral("下限=?"), QStringLiteral("淘汰否=?"), QStringLiteral("供应商=?"), QStringLiteral("公司名=?"),
                            QStringLiteral("备注=?"), QStringLiteral("换算数=?"), QStringLiteral("小包装=?")};
        // Values are in the same order as sets, and the trailing in.code binds the where clause.
        // 编码 and 大包装 are never written here.
        QVariantList values = {in.shorthand.trimmed(), name, units.unit, units.packing,
                               numberOf(in.cost), numberOf(in.wholesale), numberOf(in.retail), numberOf(in.upperLimit),
                               numberOf(in.lowerLimit), in.retired ? QStringLiteral("是") : QStringLiteral("否"),
                               in.supplierCode.trimmed(), in.supplierName.trimmed(), in.barcode.trimmed(), units.unitNames,
                               units.smallCount};
        for (const QString &c : priceLevelColumns())
            sets << c + QStringLiteral("=?");
        values << priceLevelValues(in);
        values << in.code;
        session.execute(QStringLiteral("update 商品 set %1 where 编码=?").arg(sets.join(QLatin1Char(','))), values);
        const QStringList warehouses = warehouseNames(session);
        // When a warehouse exists, the 库存 row's 货位 is set to the first warehouse name; otherwise
        // it stays as it was.
        if (!warehouses.isEmpty())
            session.execute(QStringLiteral("update 库存 set 货位=? where 编码=?"), {warehouses.first(), in.code});
        tx.commit();
    });
}

QString goodsDeleteRefusal(Session &session, const QString &code)
{
    const QString suggestion = QStringLiteral("如果不再经营此商品,请在修改商品资料时勾选[淘汰]。");
    // Bill use is checked first, so goods that are both used and stocked get the bill message.
    // Both messages end with the suggestion to mark the goods 淘汰.
    if (goodsUsedInBills(session, code))
        return QStringLiteral("此商品已经在单据中使用,不能删除!") + suggestion;
    if (hasStock(session, code))
        return QStringLiteral("此商品还有库存,不能删除!") + suggestion;
    return QString();
}

void deleteGoods(Session &session, const QString &code)
{
    requireGoodsRight(session);
    // The row is read outside the command for the existence check and for the name written to the
    // log.
    const QVariantMap stored = loadGoods(session, code);
    if (stored.isEmpty())
        throw Error(QStringLiteral("当前无资料可删除!"));
    runCommand(session, [&] {
        TransactionGuard tx(session);
        // The refusal is checked again inside the command before anything is removed.
        const QString refusal = goodsDeleteRefusal(session, code);
        if (!refusal.isEmpty())
            throw Error(refusal);
        logAction(session, kLogImportant, QStringLiteral("删除商品资料,商品名为:") + stored.value(QStringLiteral("品名")).toString());
        session.execute(QStringLiteral("delete from 商品 where 编码=?"), {code});
        // After the 商品 row, the code is removed from every stock table and from 期初库存表.
        QStringList tables = stockTables(session);
        tables << QStringLiteral("期初库存表");
        for (const QString &t : tables)
            session.execute(QStringLiteral("delete from %1 where 编码=?").arg(t), {code});
        tx.commit();
    });
}

QVariantMap loadGoods(Session &session, const QString &code)
{
    QVariantMap out;
    QSqlQuery q = session.run(QStringLiteral("select * from 商品 where 编码=?"), {code});
    // An empty map means no goods has this code. Otherwise the keys are the record's field names.
    if (!q.next())
        return out;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        out.insert(rec.fieldName(i), q.value(i));
    return out;
}

const QStringList &goodsListColumns()
{
    static const QStringList c = [] {
        QStringList l = {QStringLiteral("编码"), QStringLiteral("条码"), QStringLiteral("品名"), QStringLiteral("单位"),
                         QStringLiteral("进价"), QStringLiteral("批价"), QStringLiteral("售价"), QStringLiteral("上限"),
                         QStringLiteral("下限"), QStringLiteral("供应商"), QStringLiteral("公司名"), QStringLiteral("淘汰否")};
        // Only the first ten price levels are listed.
        l << priceLevelColumns().mid(0, 10);
        l << QStringLiteral("柜组") << QStringLiteral("备注") << QStringLiteral("大包装") << QStringLiteral("换算数")
          << QStringLiteral("小包装");
        return l;
    }();
    return c;
}

QString GoodsListQuery::sql() const
{
    QStringList cols;
    for (const QString &c : goodsListColumns())
        cols << QStringLiteral("商品.") + c;
    QString s = QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from 商品");
    QStringList conditions;
    // The stock join is a second table in from plus an equality condition. Goods with no 库存 row
    // therefore drop out of the list.
    if (joinStock) {
        s += QStringLiteral(",库存");
        conditions << QStringLiteral("商品.编码=库存.编码");
    }
    if (!where.isEmpty())
        conditions << where;
    if (!conditions.isEmpty())
        s += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // orderColumn must be one of the list columns, so free text never reaches order by; anything
    // else sorts by 品名. 编码 is added as a second key so that equal values keep a fixed order.
    const QString column = goodsListColumns().contains(orderColumn) ? orderColumn : QStringLiteral("品名");
    s += QStringLiteral(" order by 商品.") + column + (descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    if (column != QStringLiteral("编码"))
        s += QStringLiteral(",商品.编码");
    return s;
}

QString GoodsListQuery::countSql() const
{
    // This uses the same from and where as sql(), so the count matches the rows listed.
    QString s = QStringLiteral("select count(*) from 商品");
    QStringList conditions;
    if (joinStock) {
        s += QStringLiteral(",库存");
        conditions << QStringLiteral("商品.编码=库存.编码");
    }
    if (!where.isEmpty())
        conditions << where;
    if (!conditions.isEmpty())
        s += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return s;
}

GoodsListQuery goodsAll()
{
    return GoodsListQuery();
}

GoodsListQuery goodsOfCategory(Session &session, const QString &nodeCode)
{
    GoodsListQuery q;
    // Empty or 0, the root, lists all goods.
    if (nodeCode.isEmpty() || nodeCode == QStringLiteral("0"))
        return q;
    const QString like = likeOperator(session);
    const QString pattern = startsWithPattern(QStringLiteral("B") + nodeCode);
    // The pattern is bound twice. Node 12 matches stored codes starting with B12 as well as codes
    // that start with 12, which match once a B is put in front.
    q.where = QStringLiteral("('B' || 商品.编码 %1 ?%2 or 商品.编码 %1 ?%2)").arg(like, kLikeEscape);
    q.values = {pattern, pattern};
    return q;
}

GoodsListQuery goodsSearch(Session &session, const GoodsSearch &search)
{
    GoodsListQuery q;
    // A search always joins 库存.
    q.joinStock = true;
    const QString like = likeOperator(session);
    const QList<QPair<QString, QString>> boxes = {
        {QStringLiteral("商品.编码"), search.code},     {QStringLiteral("商品.条码"), search.shorthand},
        {QStringLiteral("商品.品名"), search.name},     {QStringLiteral("商品.公司名"), search.supplierName},
        {QStringLiteral("商品.备注"), search.barcode},
    };
    QStringList conditions;
    for (const auto &b : boxes) {
        const QString t = b.second.trimmed();
        // Blank boxes are skipped and the rest are joined with and. An all-blank search therefore
        // lists every goods that has a 库存 row.
        if (t.isEmpty())
            continue;
        conditions << QStringLiteral("%1 %2 ?").arg(b.first, like) + kLikeEscape;
        q.values << containsPattern(t);
    }
    q.where = conditions.join(QStringLiteral(" and "));
    return q;
}

} // namespace tavomi
