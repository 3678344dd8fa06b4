#include "documents/stock_ledger.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/session.h"
#include "common/statement.h"
#include "common/text_utils.h"

namespace tavomi::docs {

QString GoodsUnits::baseUnit() const
{
    return gbkLeft(baseUnitText.trimmed(), 2);
}

double GoodsUnits::middleRatio() const
{
    const QString s = baseUnitText.trimmed();
    const QString head = gbkLeft(s, 3);
    bool ok = false;
    const double n = s.mid(head.size()).trimmed().toDouble(&ok);
    return ok ? n : 0;
}

double GoodsUnits::factor(const QString &unit) const
{
    const QString u = unit.trimmed();
    if (!bigUnit.trimmed().isEmpty() && u == bigUnit.trimmed())
        return perBig;
    if (u == baseUnit())
        return 1;
    return middleRatio();
}

StockLedger::StockLedger(Session &session)
    : m_session(session)
{}

namespace {

// The goods' columns from `first` on; texts equal to the previous goods' are shared with it (goods
// mostly share their units and packing).
GoodsUnits readUnits(const Statement &q, int first, const GoodsUnits &previous = GoodsUnits())
{
    GoodsUnits g;
    g.exists = true;
    g.baseUnitText = q.text(first, previous.baseUnitText);
    g.bigUnit = q.text(first + 1, previous.bigUnit);
    g.perBig = q.number(first + 2);
    g.packing = q.text(first + 3, previous.packing);
    g.names = q.text(first + 4, previous.names);
    g.cost = q.number(first + 5);
    g.name = q.text(first + 6);
    g.retired = q.text(first + 7) == QStringLiteral("是");
    return g;
}

// Codes are read at most kChunk at a time, through statements of a few fixed sizes (so each is
// prepared once); a chunk repeats its last code to fill its statement's marks (a code twice in an
// "in" list finds its row once).
constexpr int kChunk = 200;
constexpr int kChunkSizes[] = {10, 50, kChunk};

int chunkSize(int codes)
{
    for (const int size : kChunkSizes)
        if (codes <= size)
            return size;
    return kChunk;
}

QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// The codes from `from` on, filled up to the size of the statement that reads them.
QVariantList chunk(const QStringList &codes, int from, int *size)
{
    *size = chunkSize(int(codes.size()) - from);
    QVariantList values;
    values.reserve(*size);
    const int end = std::min(from + *size, int(codes.size()));
    for (int i = from; i < end; ++i)
        values << codes.at(i);
    while (values.size() < *size)
        values << codes.at(end - 1);
    return values;
}

// Reads the codes chunk by chunk: sql(marks) is the statement for that many marks; row gets each row.
template <class Sql, class Row>
void readChunks(Session &session, Sql &&sql, const QStringList &codes, Row &&row)
{
    for (int i = 0; i < codes.size(); i += kChunk) {
        int size = 0;
        const QVariantList values = chunk(codes, i, &size);
        Statement &q = session.statement(sql(marks(size)));
        q.exec(values);
        while (q.next())
            row(q);
    }
}

} // namespace

GoodsUnits StockLedger::units(const QString &code)
{
    const auto it = m_goods.constFind(code);
    if (it != m_goods.constEnd())
        return *it;
    GoodsUnits g;
    Statement &q = m_session.statement(QStringLiteral("select 单位,大包装,小包装,柜组,换算数,进价,品名,淘汰否 from 商品 where 编码=?"));
    q.exec({code});
    if (q.next())
        g = readUnits(q, 0);
    q.finish();
    return g;
}

void StockLedger::preloadGoods(const QStringList &codes)
{
    // A code twice (a bill with the goods on two lines) is read once or twice, as its chunks fall.
    QStringList missing;
    missing.reserve(codes.size());
    for (const QString &c : codes)
        if (!m_goods.contains(c))
            missing << c;
    if (missing.isEmpty())
        return;
    m_goods.reserve(m_goods.size() + missing.size());
    readChunks(
        m_session, [](const QString &in) { return QStringLiteral("select 编码,单位,大包装,小包装,柜组,换算数,进价,品名,淘汰否 from 商品 where 编码 in (%1)").arg(in); },
        missing, [this, last = GoodsUnits()](const Statement &q) mutable {
            last = readUnits(q, 1, last);
            m_goods.emplace(q.text(0), last);
        });
}

void StockLedger::preloadStock(const QString &name, const QStringList &codes)
{
    // SQLite: postings write without reading the rows first (postTable); the whole file is held
    // by the command, so there are no rows to lock either.
    if (m_session.isSqlite())
        return;
    // Rows are locked in code order, so two workstations posting the same goods never wait on
    // each other crosswise.
    QStringList distinct = QStringList(codes);
    distinct.removeDuplicates();
    distinct.sort();
    if (distinct.isEmpty())
        return;
    Table &t = table(name);
    for (const QString &c : std::as_const(distinct))
        t.known.insert(c, qQNaN());
    const QString lock = forUpdate();
    readChunks(
        m_session,
        [&](const QString &in) { return QStringLiteral("select 编码,数量 from ") + t.quoted + QStringLiteral(" where 编码 in (") + in + QStringLiteral(") order by 编码") + lock; },
        distinct, [&t](const Statement &q) { t.known.insert(q.text(0), q.number(1)); });
}

const GoodsUnits &StockLedger::goods(const QString &code)
{
    auto it = m_goods.find(code);
    if (it == m_goods.end())
        it = m_goods.emplace(code, units(code));
    return *it;
}

bool StockLedger::isActive(const QString &code) const
{
    const auto it = m_goods.constFind(code);
    return it != m_goods.constEnd() && it->exists && !it->retired;
}

StockLedger::Table &StockLedger::table(const QString &name)
{
    auto it = m_tables.find(name);
    if (it == m_tables.end()) {
        it = m_tables.emplace(name, Table()).first;
        it->second.quoted = quoted(name);
    }
    return it->second;
}

QString StockLedger::forUpdate() const
{
    return m_session.isPostgres() ? QStringLiteral(" for update") : QString();
}

QString StockLedger::quoted(const QString &table) const
{
    if (table == QStringLiteral("库存") || table == QStringLiteral("库存2"))
        return table;
    return m_session.quoteName(table);
}

double StockLedger::baseQuantity(const GoodsUnits &goods, const QString &unit, double quantity)
{
    return quantity * goods.factor(unit);
}

double StockLedger::baseQuantity(const QString &code, const QString &unit, double quantity)
{
    return baseQuantity(units(code), unit, quantity);
}

QString StockLedger::missingWarehouseText(const QString &warningWord, const QString &warehouse)
{
    return QStringLiteral("警告：下面的") + warningWord + QStringLiteral("--[") + warehouse + QStringLiteral("]已经被删除!");
}

bool StockLedger::isWarehouse(const QString &name) const
{
    return !name.trimmed().isEmpty() && checkWarehouseTableName(name).isEmpty()
        && m_session.exists(QStringLiteral("select 1 from 货位 where 货位名称=?"), {name}) && m_session.hasTable(name);
}

QPair<double, double> StockLedger::held(const QString &table, const QString &code)
{
    // On PostgreSQL the row stays locked to the end of the command.
    const QString lock = m_session.isPostgres() ? QStringLiteral(" for update") : QString();
    QSqlQuery &q = m_session.runCached(QStringLiteral("select 数量,金额 from %1 where 编码=?%2").arg(quoted(table), lock), {code});
    QPair<double, double> out{0, 0};
    if (q.next())
        out = {q.value(0).toDouble(), q.value(1).toDouble()};
    q.finish();
    return out;
}

QPair<double, double> StockLedger::onHand(const QString &warehouse, const QString &code) const
{
    if (!isWarehouse(warehouse))
        throw Error(missingWarehouseText(QStringLiteral("盘点仓库"), warehouse));
    QSqlQuery &q = m_session.runCached(QStringLiteral("select 数量,金额 from %1 where 编码=?").arg(m_session.quoteName(warehouse)), {code});
    QPair<double, double> out{0, 0};
    if (q.next())
        out = {q.value(0).toDouble(), q.value(1).toDouble()};
    q.finish();
    return out;
}

void StockLedger::checkWarehouse(Table &t, const QString &warehouse, const QString &warningWord)
{
    if (t.checked)
        return;
    const QString word = warningWord.isEmpty() ? QStringLiteral("存放仓库") : warningWord;
    if (!isWarehouse(warehouse))
        throw Error(missingWarehouseText(word, warehouse));
    t.checked = true;
}

void StockLedger::postTable(Table &t, const QString &name, const GoodsUnits &goods, const PackingRatios &ratios, const QString &code,
                            double quantity, double amount, const QVariantList &values)
{
    if (m_session.isSqlite()) {
        // The package text of the new quantity is made in the update itself (package_text); a
        // missing row is created at zero and updated then.
        if (!t.add)
            t.add = &m_session.statement(
                QStringLiteral("update %1 set 数量=数量+?1,金额=金额+?2,组合库存=package_text(coalesce(数量,0)+?1,?3,?4,?5,?6,?7) "
                               "where 编码=?8")
                    .arg(t.quoted));
        if (t.add->execute(values) == 0) {
            createRow(t, name, code);
            t.add->execute(values);
        }
        return;
    }
    auto it = t.known.find(code);
    if (it == t.known.end()) {
        if (!t.read)
            t.read = &m_session.statement(QStringLiteral("select 数量 from %1 where 编码=?%2").arg(t.quoted, forUpdate()));
        t.read->exec({code});
        it = t.known.insert(code, t.read->next() ? t.read->number(0) : qQNaN());
        t.read->finish();
    }
    if (qIsNaN(*it)) {
        createRow(t, name, code);
        *it = 0;
    }
    const double updated = *it + quantity;
    QString package;
    if (goods.perBig != 0)
        package = packageTextOf(updated / goods.perBig, ratios, goods.names);
    if (!t.add)
        t.add = &m_session.statement(QStringLiteral("update %1 set 数量=数量+?,金额=金额+?,组合库存=? where 编码=?").arg(t.quoted));
    t.add->execute({quantity, amount, package, code});
    *it = updated;
}

void StockLedger::createRow(Table &t, const QString &name, const QString &code)
{
    // A goods created before the warehouse, or a row lost: start it at zero.
    if (!t.create)
        t.create = &m_session.statement(
            QStringLiteral("insert into %1(货位,编码,数量,金额,日期,标记,组合库存) values(?,?,0,0,?,0,'')").arg(t.quoted));
    t.create->execute({name, code, Clock::today()});
}

void StockLedger::postLine(const QString &warehouse, const QString &code, double baseQuantity, double amount,
                           int direction, bool totalsFollow, const QString &warningWord)
{
    Table &stock = table(warehouse);
    checkWarehouse(stock, warehouse, warningWord);
    const GoodsUnits &goods = this->goods(code);
    if (!goods.exists)
        throw Error(QStringLiteral("商品[%1]已经不存在，不能过账").arg(code));
    const double q = direction * baseQuantity;
    const double a = direction * amount;
    const PackingRatios ratios = packingRatios(goods.packing);
    // On SQLite the three updates take the same values.
    QVariantList values;
    if (m_session.isSqlite())
        values = {q, a, goods.perBig, ratios.first, ratios.second, ratios.third, goods.names, code};
    postTable(stock, warehouse, goods, ratios, code, q, a, values);
    if (totalsFollow) {
        if (!m_totals[0]) {
            m_totals[0] = &table(QStringLiteral("库存"));
            m_totals[1] = &table(QStringLiteral("库存2"));
        }
        postTable(*m_totals[0], QStringLiteral("库存"), goods, ratios, code, q, a, values);
        postTable(*m_totals[1], QStringLiteral("库存2"), goods, ratios, code, q, a, values);
    }
}

void StockLedger::zeroWarehouseRow(const QString &warehouse, const QString &code)
{
    checkWarehouse(table(warehouse), warehouse, QString());
    m_session.runCached(QStringLiteral("update %1 set 数量=0,金额=0,组合库存='0' where 编码=?").arg(m_session.quoteName(warehouse)),
                        {code});
    table(warehouse).known.remove(code);
}

void StockLedger::rebuildTotal(const QString &code)
{
    // Hold the total's row first, so a second workstation posting the same goods waits here and
    // then reads the warehouse rows as they are after it.
    if (m_session.isPostgres())
        m_session.run(QStringLiteral("select 数量 from 库存 where 编码=? for update"), {code});
    QStringList warehouses;
    {
        QSqlQuery q = m_session.run(QStringLiteral("select 货位名称 from 货位"));
        while (q.next())
            warehouses << q.value(0).toString();
    }
    double quantity = 0, amount = 0;
    for (const QString &w : warehouses) {
        if (!m_session.hasTable(w))
            continue;
        QSqlQuery &q = m_session.runCached(QStringLiteral("select 数量,金额 from %1 where 编码=?").arg(m_session.quoteName(w)), {code});
        if (q.next()) {
            quantity += q.value(0).toDouble();
            amount += q.value(1).toDouble();
        }
        q.finish();
    }
    const GoodsUnits goods = units(code);
    QString package;
    if (goods.perBig != 0)
        package = packageTextOf(quantity / goods.perBig, goods.packing, goods.names);
    table(QStringLiteral("库存")).known.remove(code);
    const int changed = m_session.execute(QStringLiteral("update 库存 set 数量=?,金额=?,组合库存=? where 编码=?"),
                                          {quantity, amount, package, code});
    if (changed == 0)
        m_session.execute(QStringLiteral("insert into 库存(货位,编码,数量,金额,日期,标记,组合库存) values('库存',?,?,?,?,0,?)"),
                          {code, quantity, amount, Clock::today(), package});
}

} // namespace tavomi::docs
