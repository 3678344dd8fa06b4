// What an audited bill does to stock, and the rules of the inventory bills around it: the stock
// take's book figures and the stock it held before the count, the transfer's warehouses.

#include "documents/bill_store.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "documents/stock_ledger.h"

#include <QHash>

namespace tavomi::docs {

namespace {

const QString kNoSuchGoods = QStringLiteral("第%1行的商品[%2]已经被删除，不能过账!");

// The codes of the lines, each once, in line order.
QStringList distinctCodes(const QList<BillLine> &lines)
{
    QStringList codes;
    for (const BillLine &line : lines)
        if (!codes.contains(line.code))
            codes << line.code;
    return codes;
}

} // namespace

void BillStore::post(const Bill &b, int direction)
{
    if (m_d.posting == Posting::None)
        return;
    StockLedger ledger(m_s);
    // Read what the postings need in a few statements instead of one per line. The stock rows are
    // read (and locked) beforehand only where rows are locked: SQLite posts without reading them.
    const bool lockRows = !m_s.isSqlite();
    QStringList codes;
    codes.reserve(b.lines.size());
    QHash<QString, QStringList> byWarehouse;
    for (const BillLine &line : b.lines) {
        codes << line.code;
        if (!lockRows)
            continue;
        if (m_d.posting == Posting::Inbound || m_d.posting == Posting::Outbound) {
            byWarehouse[line.warehouse] << line.code;
        } else if (m_d.posting == Posting::Transfer) {
            byWarehouse[line.warehouse] << line.code;
            byWarehouse[line.warehouseIn] << line.code;
        }
    }
    ledger.preloadGoods(codes);
    // Warehouses in name order, then the totals: the same order on every workstation. Only names
    // that can be stock tables: a line may name any table ("商品") in its warehouse cell.
    QStringList warehouses = byWarehouse.keys();
    warehouses.sort();
    for (const QString &w : warehouses)
        if (checkWarehouseTableName(w).isEmpty() && m_s.hasTable(w))
            ledger.preloadStock(w, byWarehouse.value(w));
    if (m_d.totalsFollow && lockRows) {
        ledger.preloadStock(QStringLiteral("库存"), codes);
        ledger.preloadStock(QStringLiteral("库存2"), codes);
    }
    switch (m_d.posting) {
    case Posting::None:
        return;
    case Posting::Inbound:
    case Posting::Outbound: {
        const int sign = (m_d.posting == Posting::Inbound ? 1 : -1) * direction;
        for (const BillLine &line : b.lines) {
            const GoodsUnits &goods = ledger.goods(line.code);
            if (!goods.exists)
                throw Error(kNoSuchGoods.arg(line.row).arg(line.code));
            const double amount = m_d.amount == AmountKind::LineAmount
                ? line.amount
                : (line.baseQuantity == 0 ? 0 : line.baseQuantity * goods.cost);
            ledger.postLine(line.warehouse, line.code, line.baseQuantity, amount, sign, m_d.totalsFollow, m_d.warningWord);
        }
        return;
    }
    case Posting::StockTake: {
        const QString &w = b.header.place;
        if (!ledger.isWarehouse(w))
            throw Error(StockLedger::missingWarehouseText(m_d.warningWord, w));
        if (direction < 0 && restorePreCount(ledger, b))
            return;
        // The goods in code order: the warehouse's rows and then the totals are held in the same
        // order as every other posting holds them, so two workstations never wait crosswise.
        QStringList sorted = distinctCodes(b.lines);
        sorted.sort();
        if (lockRows) {
            ledger.preloadStock(w, sorted);
            ledger.preloadStock(QStringLiteral("库存"), sorted);
        }
        if (direction > 0) {
            keepPreCount(ledger, b);
            for (const BillLine &line : b.lines)
                ledger.zeroWarehouseRow(w, line.code);
        }
        for (const BillLine &line : b.lines) {
            const GoodsUnits &goods = ledger.goods(line.code);
            if (!goods.exists)
                throw Error(kNoSuchGoods.arg(line.row).arg(line.code));
            const double amount = line.baseQuantity == 0 ? 0 : line.baseQuantity * goods.cost;
            ledger.postLine(w, line.code, line.baseQuantity, amount, direction, false, QString());
        }
        for (const QString &code : std::as_const(sorted))
            ledger.rebuildTotal(code);
        return;
    }
    case Posting::Transfer: {
        // The source must still hold what leaves it: checked again with its rows held, once the
        // warehouses are known to be there.
        if (direction > 0) {
            QString shortage;
            if (stockShortage(b, -1, &shortage) >= 0)
                throw Error(shortage);
        } else {
            checkTransferWarehouses(b.lines);
        }
        for (const BillLine &line : b.lines) {
            const GoodsUnits &goods = ledger.goods(line.code);
            if (!goods.exists)
                throw Error(kNoSuchGoods.arg(line.row).arg(line.code));
            const double amount = line.baseQuantity == 0 ? 0 : line.baseQuantity * goods.cost;
            ledger.postLine(line.warehouse, line.code, line.baseQuantity, amount, -direction, false, m_d.warningWord);
            ledger.postLine(line.warehouseIn, line.code, line.baseQuantity, amount, direction, false, m_d.warningWord);
        }
        return;
    }
    }
}

void BillStore::checkTransferWarehouses(const QList<BillLine> &lines) const
{
    StockLedger ledger(m_s);
    for (const BillLine &line : lines) {
        const QString out = line.warehouse.trimmed();
        const QString in = line.warehouseIn.trimmed();
        if (out.isEmpty() || out == QLatin1String("0") || in.isEmpty() || in == QLatin1String("0"))
            throw Error(QStringLiteral("第%1行没有选择调出或调入仓库!").arg(line.row));
        if (out == in)
            throw Error(QStringLiteral("警告!调出仓库不能等于调入仓库!"));
        for (const QString &w : {out, in})
            if (!ledger.isWarehouse(w))
                throw Error(StockLedger::missingWarehouseText(m_d.warningWord, w));
    }
}

void BillStore::checkLineWarehouses(const QList<BillLine> &lines) const
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString w = lines.at(i).warehouse.trimmed();
        if (w.isEmpty() || w == QLatin1String("0"))
            throw Error(QStringLiteral("第%1行没有选择%2!").arg(lines.at(i).row > 0 ? lines.at(i).row : i + 1).arg(m_d.warningWord));
    }
}

// ---------------------------------------------------------------- stock take

void BillStore::countBook(const QString &warehouse, QList<BillLine> &lines)
{
    StockLedger ledger(m_s);
    QHash<QString, double> counted;
    for (BillLine &line : lines) {
        line.baseQuantity = StockLedger::baseQuantity(ledger.units(line.code), line.unit, line.quantity);
        counted[line.code] += line.baseQuantity;
    }
    // The book as it stands; a warehouse that cannot be read refuses the save.
    for (BillLine &line : lines) {
        const QPair<double, double> book = ledger.onHand(warehouse, line.code);
        line.bookQuantity = book.first;
        line.bookAmount = roundMoney(book.second);
        line.note = numberText(counted.value(line.code) - line.bookQuantity) + ledger.units(line.code).baseUnit();
    }
}

void BillStore::keepPreCount(StockLedger &ledger, const Bill &b)
{
    const QString &w = b.header.place;
    QHash<QString, double> quantity;
    QHash<QString, double> amount;
    for (const BillLine &line : b.lines) {
        const GoodsUnits goods = ledger.units(line.code);
        quantity[line.code] += line.baseQuantity;
        amount[line.code] += line.baseQuantity == 0 ? 0 : line.baseQuantity * goods.cost;
    }
    QStringList codes = distinctCodes(b.lines);
    // The rows first (held to the end of the audit), then the order of this count among the others.
    QStringList sorted = codes;
    sorted.sort();
    QHash<QString, QPair<double, double>> held;
    for (const QString &code : sorted)
        held.insert(code, ledger.held(w, code));
    const int order = m_s.scalar(QStringLiteral("select coalesce(max(顺序),0)+1 from 盘点前库存")).toInt();
    for (const QString &code : codes)
        m_s.runCached(QStringLiteral("insert into 盘点前库存(单号,货位,编码,盘前数量,盘前金额,盘点数量,盘点金额,顺序) values(?,?,?,?,?,?,?,?)"),
                      {b.header.number, w, code, held.value(code).first, held.value(code).second, quantity.value(code),
                       amount.value(code), order});
}

void BillStore::preCountGuard(const Bill &b)
{
    // A later audited count of the same goods in the same warehouse made its own figures from this
    // one's: it must be un-audited first.
    QSqlQuery q = m_s.run(QStringLiteral("select l.单号,l.编码 from 盘点前库存 l join 盘点前库存 m on m.货位=l.货位 and m.编码=l.编码 "
                                         "where m.单号=? and l.单号<>? and l.顺序>m.顺序 order by l.顺序,l.编码"),
                          {b.header.number, b.header.number});
    if (q.next())
        throw Error(QStringLiteral("单据[%1]审核后盘点单[%2]又盘点了商品[%3],请先反审核盘点单[%2]!")
                        .arg(b.header.number, q.value(0).toString(), q.value(1).toString()));
}

bool BillStore::restorePreCount(StockLedger &ledger, const Bill &b)
{
    struct Kept
    {
        QString code;
        double quantity, amount;
    };
    QList<Kept> kept;
    {
        QSqlQuery q = m_s.run(QStringLiteral("select 编码,盘前数量-盘点数量,盘前金额-盘点金额 from 盘点前库存 where 单号=? order by 编码"),
                              {b.header.number});
        while (q.next())
            kept.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
    }
    // A count audited before its figures were kept can only take its lines out again.
    if (kept.isEmpty())
        return false;
    preCountGuard(b);
    // What the count changed is undone; postings made since the count stay.
    for (const Kept &k : kept)
        ledger.postLine(b.header.place, k.code, k.quantity, k.amount, +1, false, QString());
    for (const Kept &k : kept)
        ledger.rebuildTotal(k.code);
    m_s.execute(QStringLiteral("delete from 盘点前库存 where 单号=?"), {b.header.number});
    return true;
}

} // namespace tavomi::docs
