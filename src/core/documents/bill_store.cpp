/*
 * Stores bills in a master table and a line table chosen by the descriptor m_d, and takes them
 * through load, save, remove, audit and unaudit. A stock take uses its own fixed tables and
 * columns, and every other bill is written in either the purchase or the sales column layout
 * chosen by isPurchase. Each changing action passes runCommand a lambda that opens a
 * TransactionGuard and reaches tx.commit() only when every step has succeeded, so a thrown Error
 * leaves the commit unreached. A version number read with the bill (Loaded) is added to the where
 * clause of each change, and a statement that touches no row is handed to refuse(), which throws.
 * Auditing sets the flag, reloads the bill, closes its order, posts stock with direction 1 and
 * then makes the payable or receivable, and unauditing undoes these in reverse with direction -1.
 */
#include "documents/bill_store.h"

#include "common/command.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/statement.h"
#include "common/text_utils.h"
#include "common/transaction.h"
#include "documents/stock_ledger.h"

#include <QHash>
#include <QMap>

#include <cmath>

namespace tavomi::docs {

namespace {

// Used by load() for stock-take lines and by savedLines() for the other shapes; the cast puts row
// 10 after row 9 rather than after row 1.
QString lineOrder()
{
    // 序号 is text; lines come back in numeric order.
    return QStringLiteral(" order by cast(序号 as integer)");
}

// Only Shape::Purchase counts here: every non-stock-take bill that is not a purchase is read and
// written with the sales columns (customer, 件售价, 业务员).
bool isPurchase(const BillDescriptor &d)
{
    return d.shape == Shape::Purchase;
}

// Each amount becomes a whole number of cents, so saveOnce sums the bill's total as integers and
// compares it with the write-off without floating-point drift.
qint64 cents(double v)
{
    return qint64(std::llround(roundMoney(v) * 100));
}

} // namespace

BillStore::BillStore(Session &session, const BillDescriptor &descriptor)
    : m_s(session)
    , m_d(descriptor)
{}

// Looks up the descriptor for the kind through bill() and delegates to the other constructor.
BillStore::BillStore(Session &session, BillKind kind)
    : BillStore(session, bill(kind))
{}

// Stock takes name their date and time columns differently; unauditedNumbers() uses these two to
// order bills of either shape.
QString BillStore::masterDateColumn() const
{
    return m_d.shape == Shape::StockTake ? QStringLiteral("盘点日期") : QStringLiteral("日期");
}

QString BillStore::masterTimeColumn() const
{
    return m_d.shape == Shape::StockTake ? QStringLiteral("盘点时间") : QStringLiteral("时间");
}

// The discount is a multiplier on price times quantity, then rounded to money: price 2.5, quantity
// 4 and discount 0.9 give 9. saveOnce calls this for every kept line, replacing any amount the
// caller had set.
double BillStore::lineAmount(const BillLine &line)
{
    return roundMoney(line.discount * (line.price * line.quantity));
}

// MakeFreeBillNo draws a number with the descriptor's prefix for the master table; saveOnce calls
// this when a new bill's number is empty or already taken.
QString BillStore::newNumber() const
{
    return MakeFreeBillNo(m_s, m_d.prefix, m_d.masterTable);
}

// Oldest first: by date, then time, then number, using the shape's own date and time columns.
QStringList BillStore::unauditedNumbers() const
{
    QStringList out;
    QSqlQuery q = m_s.run(QStringLiteral("select 单号 from %1 where 审核标志=0 order by %2,%3,单号")
                              .arg(m_d.masterTable, masterDateColumn(), masterTimeColumn()));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool BillStore::exists(const QString &number) const
{
    return m_s.exists(QStringLiteral("select 1 from %1 where 单号=?").arg(m_d.masterTable), {number});
}

Bill BillStore::load(const QString &number) const
{
    Bill b;
    BillHeader &h = b.header;
    // Stock takes read the header from 盘点主 and the lines from 盘点子. Lines with a null or empty code
    // are skipped, and base quantities are not read from storage but recomputed from each goods'
    // units.
    if (m_d.shape == Shape::StockTake) {
        QSqlQuery q = m_s.run(QStringLiteral("select 单号,货位,备注,附加说明,操作员,审核标志,盘点时间,盘点日期,盘点金额,coalesce(版本号,0) from 盘点主 where 单号=?"),
                              {number});
        if (!q.next())
            throw Error(QStringLiteral("单据[%1]不存在!").arg(number));
        h.number = q.value(0).toString();
        h.place = q.value(1).toString();
        h.remark = q.value(2).toString();
        h.extra = q.value(3).toString();
        h.operatorName = q.value(4).toString();
        h.audited = q.value(5).toInt();
        h.time = q.value(6).toString();
        h.date = q.value(7).toString();
        h.total = q.value(8).toDouble();
        h.version = q.value(9).toInt();
        // The header read is closed before the line read begins.
        q.finish();
        QSqlQuery l = m_s.run(QStringLiteral("select 序号,编码,单位,盘存数量,进价,金额,品名,帐面数量,帐面金额,备注 from 盘点子 "
                                             "where 单号=? and 编码 is not null and 编码<>''")
                                  + lineOrder(),
                              {number});
        while (l.next()) {
            BillLine line;
            line.row = l.value(0).toInt();
            line.code = l.value(1).toString();
            line.unit = l.value(2).toString();
            line.quantity = l.value(3).toDouble();
            line.price = l.value(4).toDouble();
            line.amount = l.value(5).toDouble();
            line.name = l.value(6).toString();
            line.bookQuantity = l.value(7).toDouble();
            line.bookAmount = l.value(8).toDouble();
            line.note = l.value(9).toString();
            // A stock-take line has no warehouse of its own: the counted place is copied onto each
            // line so that posting and the checks find it there.
            line.warehouse = h.place;
            b.lines.append(line);
        }
        // The goods are read once the lines are: no other statement runs while a read is open.
        l.finish();
        StockLedger ledger(m_s);
        for (BillLine &line : b.lines)
            line.baseQuantity = StockLedger::baseQuantity(ledger.units(line.code), line.unit, line.quantity);
        return b;
    }

    // Purchase bills carry supplier, 账户 and 本次付款; sales bills carry customer, 帐户 and 本次收款. The
    // fixed columns occupy indices 0 to 14, 附加说明 or 业务员 is index 15, and 发票号码 is index 16.
    const bool purchase = isPurchase(m_d);
    const QString partnerCols = purchase ? QStringLiteral("供应商,公司名,账户,本次付款") : QStringLiteral("客户编码,客户名称,帐户,本次收款");
    QString extraCols = purchase ? QStringLiteral(",附加说明") : QStringLiteral(",业务员");
    // 归还主 is the one master table without 发票号码, so index 16 is selected and read only for the
    // other tables.
    if (m_d.masterTable != QStringLiteral("归还主"))
        extraCols += QStringLiteral(",发票号码");
    QSqlQuery q = m_s.run(QStringLiteral("select 单号,发票号,货位,备注,%1,摘要,金额合计,审核标志,日期,时间,操作员,coalesce(版本号,0)%2 "
                                         "from %3 where 单号=?")
                              .arg(partnerCols, extraCols, m_d.masterTable),
                          {number});
    if (!q.next())
        throw Error(QStringLiteral("单据[%1]不存在!").arg(number));
    h.number = q.value(0).toString();
    h.orderNumber = q.value(1).toString();
    h.place = q.value(2).toString();
    h.remark = q.value(3).toString();
    h.partnerCode = q.value(4).toString();
    h.partnerName = q.value(5).toString();
    h.account = q.value(6).toString();
    // Index 7 is the fourth partner column (本次付款 or 本次收款). It is held as writeOff, the amount that
    // saveOnce checks against the total and moneyStep subtracts from it.
    h.writeOff = q.value(7).toDouble();
    h.summary = q.value(8).toString();
    h.total = q.value(9).toDouble();
    h.audited = q.value(10).toInt();
    h.date = q.value(11).toString();
    h.time = q.value(12).toString();
    h.operatorName = q.value(13).toString();
    h.version = q.value(14).toInt();
    if (purchase)
        h.extra = q.value(15).toString();
    else
        h.salesperson = q.value(15).toString();
    if (m_d.masterTable != QStringLiteral("归还主"))
        h.invoiceNumber = q.value(16).toString();
    q.finish();
    // Only delivery-dated descriptors read the delivery date and done flag, in a second statement
    // run after the first one has finished; a missing row leaves both fields empty.
    if (m_d.deliveryDated) {
        QSqlQuery o = m_s.run(QStringLiteral("select 交货日期,完成标志 from %1 where 单号=?").arg(m_d.masterTable), {number});
        if (o.next()) {
            h.deliveryDate = o.value(0).toString();
            h.doneFlag = o.value(1).toString();
        }
    }
    // Non-stock-take lines come from savedLines, which takes the stored base quantity (数量) as it
    // is instead of recomputing it.
    b.lines = savedLines(number);
    return b;
}

QList<BillLine> BillStore::savedLines(const QString &number) const
{
    QList<BillLine> out;
    // Stock-take lines are read by load() itself, so this returns an empty list for that shape.
    if (m_d.shape == Shape::StockTake)
        return out;
    const bool purchase = isPurchase(m_d);
    const QString price = purchase ? QStringLiteral("件进价") : QStringLiteral("件售价");
    // Purchase line tables have no 备注 or 成本价 column, so constant placeholders keep indices 10 and
    // 11 in the same place for both layouts.
    const QString extra = purchase ? QStringLiteral(",'' as 备注,0 as 成本价") : QStringLiteral(",备注,成本价");
    // Without a second warehouse column, an empty 入库仓库 keeps index 12 present, and warehouseIn
    // reads back empty.
    const QString in = m_d.lineTargetWarehouseColumn.isEmpty() ? QStringLiteral(",'' as 入库仓库")
                                                               : QLatin1Char(',') + m_d.lineTargetWarehouseColumn;
    Statement &q = m_s.statement(QStringLiteral("select 序号,编码,大单位,件数量,%1,进率,%2,金额,品名,数量%3%4 from %5 where 单号=?")
                                     .arg(m_d.lineWarehouseColumn, price, extra, in, m_d.lineTable)
                                 + lineOrder());
    q.exec({number});
    // A default line serves as the "previous" line for the first row, giving it empty fallbacks.
    const BillLine none;
    while (q.next()) {
        // Units and warehouses repeat from line to line: shared with the line before.
        const BillLine &previous = out.isEmpty() ? none : out.constLast();
        BillLine line;
        line.row = q.value(0).toInt();
        line.code = q.text(1);
        line.unit = q.text(2, previous.unit);
        line.quantity = q.number(3);
        line.warehouse = q.text(4, previous.warehouse);
        line.discount = q.number(5);
        line.price = q.number(6);
        line.amount = q.number(7);
        line.name = q.text(8);
        line.baseQuantity = q.number(9);
        line.note = q.text(10);
        line.costPrice = q.number(11);
        line.warehouseIn = q.text(12);
        out.append(line);
    }
    return out;
}

void BillStore::insertMaster(const Bill &b)
{
    const BillHeader &h = b.header;
    // A new stock take starts unaudited, with 盘点数量 0 and empty audit date and time; 审核标志 is
    // written as a literal 0 in the statement.
    if (m_d.shape == Shape::StockTake) {
        m_s.execute(QStringLiteral("insert into 盘点主(单号,货位,备注,附加说明,操作员,审核标志,盘点时间,盘点日期,盘点数量,盘点金额,审核日期,审核时间,"
                                   "版本号) values(?,?,?,?,?,0,?,?,0,?,'','',?)"),
                    {h.number, h.place.trimmed(), h.remark.trimmed(), h.extra.trimmed(), h.operatorName, h.time, h.date, h.total,
                     h.version});
        return;
    }
    // 数量合计 is written as 0 and 审核标志 as 0. The delivery columns are appended only for
    // delivery-dated descriptors, and an empty done flag is stored as 未完成.
    if (isPurchase(m_d)) {
        QString cols = QStringLiteral("单号,发票号,货位,备注,供应商,公司名,摘要,账户,本次付款,发票号码,附加说明,数量合计,金额合计,审核标志,日期,时间,操作员,"
                                      "版本号");
        QVariantList v = {h.number, h.orderNumber.trimmed(), h.place.trimmed(), h.remark.trimmed(), h.partnerCode.trimmed(),
                          h.partnerName.trimmed(), h.summary.trimmed(), h.account.trimmed(), h.writeOff,
                          h.invoiceNumber.trimmed(), h.extra.trimmed(), 0.0, h.total, 0, h.date, h.time, h.operatorName, h.version};
        if (m_d.deliveryDated) {
            cols += QStringLiteral(",交货日期,完成标志");
            v << h.deliveryDate << (h.doneFlag.isEmpty() ? QStringLiteral("未完成") : h.doneFlag);
        }
        // One placeholder per value: any column added to cols needs its value appended to v in the
        // same position.
        QStringList marks;
        for (int i = 0; i < v.size(); ++i)
            marks << QStringLiteral("?");
        m_s.execute(QStringLiteral("insert into %1(%2) values(%3)").arg(m_d.masterTable, cols, marks.join(QLatin1Char(','))), v);
        return;
    }
    // In the sales layout, 数量合计 and 预发生款 start at 0; the optional columns below are chosen by
    // master table name.
    QString cols = QStringLiteral("单号,发票号,货位,客户编码,客户名称,数量合计,金额合计,审核标志,日期,时间,操作员,业务员,帐户,本次收款,摘要,备注,预发生款,"
                                  "版本号");
    QVariantList v = {h.number, h.orderNumber.trimmed(), h.place.trimmed(), h.partnerCode.trimmed(), h.partnerName.trimmed(),
                      0.0, h.total, 0, h.date, h.time, h.operatorName, h.salesperson.trimmed(), h.account.trimmed(),
                      h.writeOff, h.summary.trimmed(), h.remark.trimmed(), 0.0, h.version};
    if (m_d.masterTable != QStringLiteral("归还主")) {
        cols += QStringLiteral(",发票号码");
        v << h.invoiceNumber.trimmed();
    }
    // Only 销售主 and 客户订单主 carry 结算标志; an empty flag is stored as 未付清, and settlesOnSave descriptors
    // have already set it in saveOnce.
    if (m_d.masterTable == QStringLiteral("销售主") || m_d.masterTable == QStringLiteral("客户订单主")) {
        cols += QStringLiteral(",结算标志");
        v << (h.settleFlag.isEmpty() ? QStringLiteral("未付清") : h.settleFlag);
    }
    if (m_d.deliveryDated) {
        cols += QStringLiteral(",交货日期,完成标志");
        v << h.deliveryDate << (h.doneFlag.isEmpty() ? QStringLiteral("未完成") : h.doneFlag);
    }
    // 其它出库主 and 库存调拨主 also store 附加说明 in the sales layout.
    if (m_d.masterTable == QStringLiteral("其它出库主") || m_d.masterTable == QStringLiteral("库存调拨主")) {
        cols += QStringLiteral(",附加说明");
        v << h.extra.trimmed();
    }
    QStringList marks;
    for (int i = 0; i < v.size(); ++i)
        marks << QStringLiteral("?");
    m_s.execute(QStringLiteral("insert into %1(%2) values(%3)").arg(m_d.masterTable, cols, marks.join(QLatin1Char(','))), v);
}

QString BillStore::lineInsertSql() const
{
    // 售价 and 个数 are written as 0 and 规格 as '0'. The eleven placeholders take, in order, row,
    // number, code, name, unit, 金额, counted quantity, book quantity, book amount, 进价 and note,
    // matching insertLine.
    if (m_d.shape == Shape::StockTake)
        return QStringLiteral("insert into 盘点子(序号,单号,编码,品名,单位,售价,个数,金额,盘存数量,帐面数量,帐面金额,规格,进价,备注) "
                              "values(?,?,?,?,?,0,0,?,?,?,?,'0',?,?)");
    if (isPurchase(m_d)) {
        // An order line has received nothing yet: no cost of its own (原进价 0), and -1 for what
        // it has received, which nothing fills in.
        const bool completion = m_d.linesCarryCompletion;
        // 条码 is written as a blank and 单位 as empty. 数量 gets the base quantity, 大单位 and 件数量 the
        // typed unit and quantity, and 进价 the base price. Without completion columns there are
        // thirteen placeholders, the last one 原进价 filled from costPrice; with them there are
        // twelve.
        return QStringLiteral("insert into %1(序号,单号,编码,条码,品名,单位,进价,%2,数量,金额,新进,大单位,件数量,进率,件进价,原进价%3) "
                              "values(?,?,?,' ',?,'',?,?,?,?,0,?,?,?,?,%4)")
            .arg(m_d.lineTable, m_d.lineWarehouseColumn, completion ? QStringLiteral(",完成数量,完成金额") : QString(),
                 completion ? QStringLiteral("0,-1,-1") : QStringLiteral("?"));
    }
    // The sixth column is 售价 (kept 0), or the line's second warehouse where the bill has one.
    const bool target = !m_d.lineTargetWarehouseColumn.isEmpty();
    // 单位 takes the converted unit name and 大单位 the typed one; 原售价 is always 0. There are sixteen
    // placeholders, the last of them the header's customer code.
    return QStringLiteral("insert into %1(序号,单号,编码,品名,单位,%2,数量,金额,大单位,件数量,进率,件售价,原售价,出货仓库,备注,成本价,客户编码) "
                          "values(?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?)")
        .arg(m_d.lineTable, target ? m_d.lineTargetWarehouseColumn : QStringLiteral("售价"));
}

// All values are positional: their order must match the placeholders that lineInsertSql() builds
// for the same shape and flags, or values land in the wrong columns.
void BillStore::insertLine(Statement &insert, const Bill &b, const BillLine &line, int row)
{
    const QString seq = QString::number(row);
    if (m_d.shape == Shape::StockTake) {
        // The counted quantity in the line's unit, the book figures in base units, the gain or loss as text.
        insert.execute({seq, b.header.number, line.code, line.name, line.unit, line.amount, line.quantity, line.bookQuantity,
                        line.bookAmount, line.price, line.note});
        return;
    }
    if (isPurchase(m_d)) {
        QVariantList values = {seq,       b.header.number, line.code,     line.name,     line.basePrice, line.warehouse,
                               line.baseQuantity, line.amount, line.unit, line.quantity, line.discount, line.price};
        if (!m_d.linesCarryCompletion)
            values << line.costPrice;
        insert.execute(values);
        return;
    }
    // Sales shape: the unit as typed, except that 件 is stored as 个.
    const QString unit = line.unit == QStringLiteral("件") ? QStringLiteral("个") : line.unit;
    const bool target = !m_d.lineTargetWarehouseColumn.isEmpty();
    // Without a second warehouse column, the sixth value fills 售价 with 0.
    insert.execute({seq, b.header.number, line.code, line.name, unit, target ? QVariant(line.warehouseIn) : QVariant(0),
                    line.baseQuantity, line.amount, line.unit, line.quantity, line.discount, line.price, line.warehouse, line.note,
                    line.costPrice, b.header.partnerCode});
}

// With no Loaded version the action is unconditional. Otherwise the version is appended to values
// and a condition is returned for the caller to append to its where clause, so the statement
// touches nothing once another workstation has saved the bill since it was read.
QString BillStore::versionCondition(const Loaded &loaded, QVariantList *values) const
{
    if (!loaded)
        return QString();
    // A bill saved before it had a version reads as version 0.
    *values << loaded->version;
    return QStringLiteral(" and coalesce(版本号,0)=?");
}

// Always throws. It is called after a guarded statement touched no row and tells apart a bill that
// is gone, one whose audit flag is no longer expectedFlag, and, failing both, a version that moved
// on. Both texts take the number as %1.
void BillStore::refuse(const QString &number, int expectedFlag, const QString &gone, const QString &flagged) const
{
    if (!exists(number))
        throw Error(gone.arg(number));
    if (!m_s.exists(QStringLiteral("select 1 from %1 where 单号=? and 审核标志=?").arg(m_d.masterTable), {number, expectedFlag}))
        throw Error(flagged.arg(number));
    throw Error(QStringLiteral("单据[%1]在你打开后已经被修改过了,请重新打开此单据!").arg(number));
}

// The lambda resets b from this copy before each run, so a run that renumbered the bill, trimmed
// codes or dropped lines leaves nothing behind for the next run.
BillStore::SaveResult BillStore::save(Bill &b, bool modify, const Loaded &loaded)
{
    // Run again after a lost race (the bill's number moves on): from the bill as it was given.
    const Bill original = b;
    return runCommand(m_s, [&] {
        b = original;
        return saveOnce(b, modify, loaded);
    });
}

BillStore::SaveResult BillStore::saveOnce(Bill &b, bool modify, const Loaded &loaded)
{
    BillHeader &h = b.header;
    // These checks need no database access and run before the transaction opens; they throw on the
    // first failure.
    if (m_d.partnerRequired && (h.partnerName.trimmed().isEmpty() || h.partnerCode.trimmed().isEmpty()))
        throw Error(m_d.partnerMissingText);
    if (m_d.shape == Shape::StockTake && h.place.trimmed().isEmpty())
        throw Error(QStringLiteral("请选择货位"));
    // The write-off must be finite and not negative; NaN fails the isfinite test.
    if (!std::isfinite(h.writeOff) || h.writeOff < 0)
        throw Error(QStringLiteral("去零头金额不能小于0!"));

    SaveResult result;
    TransactionGuard tx(m_s);
    StockLedger ledger(m_s);

    // Which lines stay: those with the code of an active goods.
    QStringList codes;
    codes.reserve(b.lines.size());
    for (const BillLine &line : std::as_const(b.lines))
        codes << line.code.trimmed();
    // Every code is preloaded, blank ones included, before the per-line isActive checks below.
    ledger.preloadGoods(codes);
    QList<BillLine> kept;
    kept.reserve(b.lines.size());
    qint64 totalCents = 0;
    for (BillLine &line : b.lines) {
        // Blank and "0" codes are skipped silently. Codes of goods that are not active are dropped
        // and counted in result.dropped, so the caller can report them.
        if (line.code.trimmed().isEmpty() || line.code.trimmed() == QLatin1String("0"))
            continue;
        line.code = line.code.trimmed();
        if (!ledger.isActive(line.code)) {
            ++result.dropped;
            continue;
        }
        // A NaN or infinite number in any kept line refuses the whole save and reports that line's
        // row.
        if (!std::isfinite(line.quantity) || !std::isfinite(line.price) || !std::isfinite(line.discount))
            throw Error(QStringLiteral("第%1行的数字不正确!").arg(line.row));
        if (m_d.shape == Shape::StockTake) {
            line.warehouse = h.place;
        }
        line.amount = lineAmount(line);
        // Summed in cents: lines of 0.10, 0.20 and 0.30 make 60 cents, and h.total becomes 60
        // divided by 100.
        totalCents += cents(line.amount);
        kept.append(line);
    }
    h.total = double(totalCents) / 100.0;
    // With no kept lines the write-off check is skipped, since such a bill is kept empty or
    // discarded below.
    if (cents(h.writeOff) > totalCents && !kept.isEmpty())
        throw Error(QStringLiteral("去零头金额不能大于单据总额!"));
    if (m_d.posting == Posting::Transfer)
        checkTransferWarehouses(kept);
    if (m_d.posting == Posting::Inbound || m_d.posting == Posting::Outbound)
        checkLineWarehouses(kept);
    // Warehouse checks and the stock take's book figures run only on kept lines. countBook fills
    // in base quantities, book quantity and amount, and the gain or loss note.
    if (m_d.shape == Shape::StockTake)
        countBook(h.place.trimmed(), kept);

    if (h.date.isEmpty())
        h.date = Clock::today();
    // Descriptors with stampedWhenSaved take the save time even when the bill already has one.
    if (h.time.isEmpty() || m_d.stampedWhenSaved)
        h.time = Clock::timeText();
    // Any summary other than summaryKept is replaced by summaryForced.
    if (!m_d.summaryForced.isEmpty() && h.summary.trimmed() != m_d.summaryKept)
        h.summary = m_d.summaryForced;
    // The bill counts as settled only when the write-off covers the whole total in cents, for
    // example a total of 100.00 with a write-off of 100.00.
    if (m_d.settlesOnSave)
        h.settleFlag = totalCents == cents(h.writeOff) ? QStringLiteral("已付清") : QStringLiteral("未付清");
    if (h.operatorName.isEmpty())
        h.operatorName = LoginIdentity::current().userName;

    if (modify) {
        logAction(m_s, kLogImportant, logText(m_d, QStringLiteral("修改"), h.number));
        // The version replaced, read with its row held (the delete below names it too, so a save
        // that came in between is seen either way).
        const QString lock = m_s.isPostgres() ? QStringLiteral(" for update") : QString();
        // On PostgreSQL the row is locked with "for update"; on other databases the delete below
        // still re-checks the version it names.
        const QVariant stored = m_s.scalar(QStringLiteral("select coalesce(版本号,0) from %1 where 单号=?%2").arg(m_d.masterTable, lock),
                                           {h.number});
        // A missing row makes stored invalid. Without a Loaded version, any stored version is
        // accepted.
        const bool asLoaded = stored.isValid() && (!loaded || loaded->version == stored.toInt());
        // The old master row is deleted only while it is unaudited and still at the version just
        // read. Deleting nothing sends the save to refuse(), which throws.
        if (!asLoaded
            || m_s.execute(QStringLiteral("delete from %1 where 单号=? and 审核标志=0 and coalesce(版本号,0)=?").arg(m_d.masterTable),
                           {h.number, stored.toInt()})
                == 0)
            refuse(h.number, 0, QStringLiteral("单据[%1]已经被删除，不能再修改!"), QStringLiteral("单据[%1]已经被审核，不能再修改!"));
        // Each save raises the version by one: a bill read at version 3 is written back as 4.
        h.version = stored.toInt() + 1;
        // All stored lines are removed and replaced below by the kept lines.
        m_s.execute(QStringLiteral("delete from %1 where 单号=?").arg(m_d.lineTable), {h.number});
    } else {
        // A new bill with no number, or with a number already in use, gets a fresh number and
        // reports renumbered.
        if (h.number.isEmpty() || exists(h.number)) {
            h.number = newNumber();
            result.renumbered = true;
        }
        h.version = 1;
        logAction(m_s, kLogImportant, logText(m_d, QStringLiteral("新增"), h.number));
    }

    // The master is inserted even when no line is kept; it is deleted again below unless the
    // descriptor keeps empty bills.
    insertMaster(b);
    // The kept lines' goods were read above.
    Statement &insert = m_s.statement(lineInsertSql());
    // The goods' purchase prices and the customer's prices are written after the lines, in code
    // order (the last line of a goods wins): rows are held in the same order on every workstation.
    QMap<QString, const BillLine *> priced;
    for (BillLine &line : kept) {
        const GoodsUnits &goods = ledger.goods(line.code);
        // The base quantity is the typed quantity times the unit's factor, and the base price is
        // the typed price divided by it. Two cases with factor 12 at 24 each give 24 base units at
        // 2; a zero factor leaves the price as typed.
        const double factor = goods.factor(line.unit);
        line.baseQuantity = line.quantity * factor; // StockLedger::baseQuantity
        line.basePrice = factor != 0 ? line.price / factor : line.price;
        line.costPrice = goods.cost;
        if (line.name.isEmpty())
            line.name = goods.name;
        // A line without a row number of its own is numbered by its place among the kept lines,
        // counting from 1.
        insertLine(insert, b, line, line.row > 0 ? line.row : result.kept + 1);
        // Only positive prices are remembered. The pointers stay valid because kept is not altered
        // until the prices have been written.
        if (line.price > 0)
            priced.insert(line.code, &line);
        ++result.kept;
    }
    for (const BillLine *line : std::as_const(priced)) {
        if (m_d.updatesCostPrice)
            m_s.executeCached(QStringLiteral("update 商品 set 进价=? where 编码=?"), {line->basePrice, line->code});
        if (m_d.remembersCustomerPrice)
            rememberPrice(h.partnerCode.trimmed(), *line);
    }
    if (kept.isEmpty() && m_d.keepsEmptyBill) {
        // The bill stays, with zero totals and one empty line.
        m_s.execute(QStringLiteral("insert into %1(单号) values(?)").arg(m_d.lineTable), {h.number});
    } else if (kept.isEmpty()) {
        // With no kept line and no keepsEmptyBill, the master just inserted is removed again in
        // the same transaction and the result is marked discarded.
        m_s.execute(QStringLiteral("delete from %1 where 单号=?").arg(m_d.masterTable), {h.number});
        result.discarded = true;
    }
    tx.commit();
    // The caller receives the kept lines with their computed base quantities, prices, names and
    // amounts.
    b.lines = kept;
    result.number = h.number;
    result.stamp = BillStamp::of(h);
    return result;
}

// It tries an update first; when no row matched, the customer has no price for this goods yet and
// one is inserted. A case of 12 sold at 24 stores 2.
void BillStore::rememberPrice(const QString &customerCode, const BillLine &line)
{
    // The customer's last price for the goods, per base unit and before the discount.
    const double basePrice = line.basePrice;
    if (m_s.executeCached(QStringLiteral("update 客户售价 set 最近售价=? where 客户编码=? and 商品编码=?"), {basePrice, customerCode, line.code})
        > 0)
        return;
    m_s.executeCached(QStringLiteral("insert into 客户售价(商品编码,客户编码,最近售价) values(?,?,?)"), {line.code, customerCode, basePrice});
}

// With index 0 or more, only that line is checked: its index is returned when it is short, and -1
// when it is not short or lies out of range. With a negative index every line is checked and the
// first short one is returned. message, when given, receives the shortage text.
int BillStore::stockShortage(const Bill &b, int index, QString *message)
{
    const QList<BillLine> &lines = b.lines;
    // A transfer's stock is checked only once each line names two warehouses that are there.
    if (m_d.posting == Posting::Transfer) {
        QList<BillLine> named;
        for (const BillLine &line : lines)
            if (!line.code.trimmed().isEmpty() && line.code.trimmed() != QLatin1String("0"))
                named << line;
        // checkTransferWarehouses throws for any named line whose warehouses are missing, equal or
        // unknown, so the stock check below never runs for such a bill.
        checkTransferWarehouses(named);
    }
    StockLedger ledger(m_s);
    auto check = [&](int i) {
        const BillLine &line = lines.at(i);
        const QString code = line.code.trimmed();
        const QString warehouse = line.warehouse.trimmed();
        // Blank codes and unknown goods pass this check; posting refuses unknown goods itself.
        if (code.isEmpty() || code == QLatin1String("0"))
            return true;
        const GoodsUnits goods = ledger.units(code);
        if (!goods.exists)
            return true;
        // What the bill takes of this goods from this warehouse, over all its lines.
        double wanted = 0;
        // Every line of the same goods and warehouse is added in, not just the checked one: two
        // lines of 3 against a stock of 5 make the first of them short.
        for (const BillLine &other : lines)
            if (other.code.trimmed() == code && other.warehouse.trimmed() == warehouse)
                wanted += StockLedger::baseQuantity(goods, other.unit, other.quantity);
        // A missing stock table or row holds nothing.
        double stock = 0;
        // The warehouse name reaches the SQL only after it passes checkWarehouseTableName and
        // exists as a table, and it is quoted.
        if (checkWarehouseTableName(warehouse).isEmpty() && m_s.hasTable(warehouse)) {
            QSqlQuery &q = m_s.runCached(QStringLiteral("select 数量 from %1 where 编码=?").arg(m_s.quoteName(warehouse)), {code});
            if (q.next())
                stock = q.value(0).toDouble();
            q.finish();
        }
        // The 1e-9 allowance lets floating-point rounding through: wanted 5 against a stock of
        // 4.9999999999 still passes.
        if (wanted <= stock + 1e-9)
            return true;
        // The descriptor's text has {仓库}, {编码} and {库存} replaced by the warehouse, the code, and
        // the stock with its base unit.
        if (message)
            *message = QString(m_d.shortageText)
                           .replace(QStringLiteral("{仓库}"), warehouse)
                           .replace(QStringLiteral("{编码}"), code)
                           .replace(QStringLiteral("{库存}"), numberText(stock) + goods.baseUnit());
        return false;
    };
    if (index >= 0)
        return index < lines.size() && !check(index) ? index : -1;
    for (int i = 0; i < lines.size(); ++i)
        if (!check(i))
            return i;
    return -1;
}

void BillStore::remove(const QString &number, const Loaded &loaded)
{
    runCommand(m_s, [&] { removeOnce(number, loaded); });
}

void BillStore::removeOnce(const QString &number, const Loaded &loaded)
{
    TransactionGuard tx(m_s);
    logAction(m_s, kLogImportant, logText(m_d, QStringLiteral("删除"), number));
    QVariantList values = {number};
    const QString version = versionCondition(loaded, &values);
    // Only an unaudited bill at the loaded version is deleted; its lines are deleted after the
    // master row.
    if (m_s.execute(QStringLiteral("delete from %1 where 单号=? and 审核标志=0").arg(m_d.masterTable) + version, values) == 0)
        refuse(number, 0, QStringLiteral("单据[%1]不存在!"), QStringLiteral("单据[%1]已经被审核，不能删除!"));
    m_s.execute(QStringLiteral("delete from %1 where 单号=?").arg(m_d.lineTable), {number});
    tx.commit();
}

// Does nothing unless the descriptor names an order table and the bill names an order. Auditing
// marks the order audited and 已完成 with today's date; unauditing reopens it as 未完成 and leaves the
// date as it is.
void BillStore::closeOrder(const Bill &b, bool audit)
{
    if (m_d.orderMasterTable.isEmpty() || b.header.orderNumber.trimmed().isEmpty())
        return;
    if (audit)
        m_s.execute(QStringLiteral("update %1 set 审核标志=1,完成标志='已完成',日期=? where 单号=?").arg(m_d.orderMasterTable),
                    {Clock::today(), b.header.orderNumber.trimmed()});
    else
        m_s.execute(QStringLiteral("update %1 set 审核标志=0,完成标志='未完成' where 单号=?").arg(m_d.orderMasterTable),
                    {b.header.orderNumber.trimmed()});
}

QString BillStore::moneyStep(const Bill &b)
{
    const QString done = QStringLiteral("应付款已生成!审核成功.");
    const QString zero = QStringLiteral("金额为零,无付收款生成!审核成功.");
    switch (m_d.money) {
    case MoneyStep::None:
        return m_d.auditDoneText;
    case MoneyStep::Payable:
    case MoneyStep::NegativePayable: {
        const double total = b.header.total;
        // Payables test the total itself, while receivables below test its cents, so nothing is
        // created for a zero or negative total.
        if (total <= 0)
            return zero;
        // A payable already made for this bill is left untouched, so no second row is created for
        // it.
        if (m_s.exists(QStringLiteral("select 1 from 采购应付款表 where 处理单据=?"), {b.header.number}))
            return done;
        // Negative variants store negated money: a total of 50 with a write-off of 2 is stored as
        // -50 owed, -2 written off and -48 outstanding.
        const double sign = m_d.money == MoneyStep::Payable ? 1 : -1;
        const QString today = Clock::today();
        m_s.execute(QStringLiteral("insert into 采购应付款表(订单号,处理单据,供应商,应付款编码,发生日期,付款日期,应付金额,去零头,已付金额,还欠进货款,录入日期,付清状态,发票号) "
                                   "values(?,?,?,?,?,?,?,?,0,?,?,'未付清',?)"),
                    {b.header.orderNumber.trimmed(), b.header.number, b.header.partnerName.trimmed(),
                     MakeFreeBillNo(m_s, QStringLiteral("YF"), QStringLiteral("采购应付款表"), QStringLiteral("应付款编码")), today,
                     today, sign * total, sign * b.header.writeOff, sign * roundMoney(total - b.header.writeOff), today,
                     b.header.invoiceNumber.trimmed()});
        return done;
    }
    case MoneyStep::Receivable:
    case MoneyStep::NegativeReceivable: {
        const double total = b.header.total;
        if (cents(total) <= 0)
            return QStringLiteral("金额为零,无应收款生成!审核成功.");
        const QString made = QStringLiteral("应收款已生成!审核成功.");
        if (m_s.exists(QStringLiteral("select 1 from 销售应收款表 where 处理单据=?"), {b.header.number}))
            return made;
        // A return leaves a negative row: it lowers what the customer owes.
        const double sign = m_d.money == MoneyStep::Receivable ? 1 : -1;
        const QString today = Clock::today();
        m_s.execute(QStringLiteral("insert into 销售应收款表(订单号,处理单据,客户名称,应收款编码,发生日期,收款日期,应收款,去零头,已收款,欠款,录入日期,付清状态,发票号) "
                                   "values(?,?,?,?,?,?,?,?,0,?,?,'未付清',?)"),
                    {b.header.orderNumber.trimmed(), b.header.number, b.header.partnerName.trimmed(),
                     MakeFreeBillNo(m_s, QStringLiteral("YS"), QStringLiteral("销售应收款表"), QStringLiteral("应收款编码")), today,
                     today, sign * total, sign * b.header.writeOff, sign * roundMoney(total - b.header.writeOff), today,
                     b.header.invoiceNumber.trimmed()});
        return made;
    }
    // Any other money step throws. auditOnce commits only after moneyStep returns, so the audit
    // flag and the postings are not committed.
    default:
        throw Error(QStringLiteral("此类单据的审核尚未开放"));
    }
}

void BillStore::moneyGuard(const Bill &b)
{
    // A front-counter sale is settled when it is tendered: its collection stands in the way as a
    // shipment's does, so that the cash is never taken twice for one sale.
    if (m_d.money == MoneyStep::Receivable || m_d.money == MoneyStep::NegativeReceivable || m_d.money == MoneyStep::SettledReceivable) {
        // Any collection row for the bill refuses the unaudit, and so does a receivable that is no
        // longer open. 未付清 is the only open state; a null state counts as closed.
        const QString refusal = QStringLiteral("对不起,此单据已经有对应的收款业务发生,不能反审单据,如果你一定要反审,\n请您先将此单据对应的收款单据删除后再反审!");
        if (m_s.exists(QStringLiteral("select 1 from 销售收款表 where 处理单号=?"), {b.header.number}))
            throw Error(refusal);
        // A receivable settled by an offset or a credit has no collection row but is no longer open.
        if (m_s.exists(QStringLiteral("select 1 from 销售应收款表 where 处理单据=? and (已收款<>0 or 付清状态 is null or 付清状态<>'未付清')"),
                       {b.header.number}))
            throw Error(refusal);
        return;
    }
    // Only payable steps are checked below; every other step needs no money check.
    if (m_d.money != MoneyStep::Payable && m_d.money != MoneyStep::NegativePayable)
        return;
    const QString refusal = QStringLiteral("对不起,此单据已经有对应的付款业务发生,不能反审单据,如果你一定要反审,\n 请您先将此单据对应的付款单据删除后再反审!");
    if (m_s.exists(QStringLiteral("select 1 from 采购付款表 where 处理单据=?"), {b.header.number}))
        throw Error(refusal);
    // A payable settled by an offset or a credit has no payment row but is no longer open.
    if (m_s.exists(QStringLiteral("select 1 from 采购应付款表 where 处理单据=? and (已付金额<>0 or 付清状态 is null or 付清状态<>'未付清')"),
                   {b.header.number}))
        throw Error(refusal);
}

// Stock takes also refuse when a later count covered the same goods in the same warehouse
// (preCountGuard).
void BillStore::unauditGuard(const Bill &b)
{
    moneyGuard(b);
    if (m_d.posting == Posting::StockTake)
        preCountGuard(b);
}

// Only these four steps create a row at audit, so only they delete one; moneyGuard has already
// refused if any money was settled against it.
void BillStore::moneyReverse(const Bill &b)
{
    if (m_d.money == MoneyStep::Payable || m_d.money == MoneyStep::NegativePayable)
        m_s.execute(QStringLiteral("delete from 采购应付款表 where 处理单据=?"), {b.header.number});
    if (m_d.money == MoneyStep::Receivable || m_d.money == MoneyStep::NegativeReceivable)
        m_s.execute(QStringLiteral("delete from 销售应收款表 where 处理单据=?"), {b.header.number});
}

// The right is checked once, before runCommand, outside the transaction.
QString BillStore::audit(const QString &number, const Loaded &loaded)
{
    if (!hasRight(m_s, QStringLiteral("审核单据")))
        throw Error(kNoRightText);
    return runCommand(m_s, [&] { return auditOnce(number, loaded); });
}

QString BillStore::auditOnce(const QString &number, const Loaded &loaded)
{
    TransactionGuard tx(m_s);
    const Bill b = auditSteps(number, loaded);
    const QString message = moneyStep(b);
    tx.commit();
    return message;
}

Bill BillStore::auditSteps(const QString &number, const Loaded &loaded)
{
    // There are three flag statements: stock takes set the audit date and time, descriptors with
    // auditDoneFlag also set 完成标志, and the rest set only the date. Each changes only a row that is
    // still unaudited.
    QString flagSql = m_d.shape == Shape::StockTake
        ? QStringLiteral("update 盘点主 set 审核标志=1,审核日期=?,审核时间=? where 单号=? and 审核标志=0")
        : m_d.auditDoneFlag.isEmpty()
        ? QStringLiteral("update %1 set 审核标志=1,日期=? where 单号=? and 审核标志=0").arg(m_d.masterTable)
        : QStringLiteral("update %1 set 审核标志=1,完成标志=?,日期=? where 单号=? and 审核标志=0").arg(m_d.masterTable);
    // The values follow the placeholder order of the matching statement; the version, if any, is
    // appended after them.
    QVariantList flagValues = m_d.shape == Shape::StockTake ? QVariantList{Clock::today(), Clock::timeText(), number}
        : m_d.auditDoneFlag.isEmpty()                        ? QVariantList{Clock::today(), number}
                                                             : QVariantList{m_d.auditDoneFlag, Clock::today(), number};
    flagSql += versionCondition(loaded, &flagValues);
    // The flag first: it locks the bill, so what is read next is what gets posted (a second
    // workstation cannot change or audit it in between).
    if (m_s.execute(flagSql, flagValues) == 0)
        refuse(number, 0, QStringLiteral("单据[%1]不存在!"), QStringLiteral("单据[%1]已经审核过了，不能重复审核!"));
    // Stock-take lines come back through load(); the counted warehouse is the header's.
    const Bill b = load(number);
    // This throw, like the one below, comes after the flag was set; it skips tx.commit() in
    // auditOnce, so the flag is not committed.
    if (b.lines.isEmpty())
        throw Error(QStringLiteral("没有记录可审核!"));
    // Bills on the descriptor's blocked account cannot be audited.
    if (!m_d.auditBlockedAccount.isEmpty() && b.header.account.trimmed() == m_d.auditBlockedAccount)
        throw Error(m_d.auditBlockedText);
    logAction(m_s, kLogImportant, logText(m_d, QStringLiteral("审核"), number));
    // The order is closed before stock is posted with direction 1, and post works from the bill as
    // reloaded after the flag change.
    closeOrder(b, true);
    post(b, 1);
    return b;
}

// Runs the unaudit checks without changing anything: the right, the audited flag, the version and
// the guards. unauditOnce repeats them inside its own transaction.
void BillStore::checkUnaudit(const QString &number, const Loaded &loaded)
{
    if (!hasRight(m_s, QStringLiteral("反审单据")))
        throw Error(kNoRightText);
    const Bill b = load(number);
    if (b.header.audited != 1)
        throw Error(QStringLiteral("单据[%1]还没有审核，不能反审核!").arg(number));
    QVariantList values = {number};
    const QString version = versionCondition(loaded, &values);
    if (!m_s.exists(QStringLiteral("select 1 from %1 where 单号=?").arg(m_d.masterTable) + version, values))
        refuse(number, 1, QStringLiteral("单据[%1]不存在!"), QStringLiteral("单据[%1]还没有审核，不能反审核!"));
    unauditGuard(b);
}

void BillStore::unaudit(const QString &number, const Loaded &loaded)
{
    if (!hasRight(m_s, QStringLiteral("反审单据")))
        throw Error(kNoRightText);
    runCommand(m_s, [&] { unauditOnce(number, loaded); });
}

void BillStore::unauditOnce(const QString &number, const Loaded &loaded)
{
    TransactionGuard tx(m_s);
    QVariantList values = {number};
    const QString version = versionCondition(loaded, &values);
    // The flag is cleared first, under the version condition, so a concurrent change touches
    // nothing here and refuse() says why.
    if (m_s.execute(QStringLiteral("update %1 set 审核标志=0 where 单号=? and 审核标志=1").arg(m_d.masterTable) + version, values) == 0)
        refuse(number, 1, QStringLiteral("单据[%1]不存在!"), QStringLiteral("单据[%1]还没有审核，不能反审核!"));
    const Bill b = load(number);
    // The guards run after the flag update and before any reversal; if one throws, tx.commit() is
    // never reached.
    unauditGuard(b);
    logAction(m_s, kLogImportant, logText(m_d, QStringLiteral("反审核"), number));
    // Money rows go first, then the order reopens, then stock is posted with direction -1, which
    // for a stock take restores the stock it held before the count where that stock was kept.
    moneyReverse(b);
    closeOrder(b, false);
    post(b, -1);
    tx.commit();
}

} // namespace tavomi::docs
