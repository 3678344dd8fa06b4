/*
 * Sets one goods' quantity in one warehouse outside any bill. adjust checks the right 库存调整 and
 * hands adjustOnce to runCommand. In a single transaction, adjustOnce checks the warehouse tables,
 * locks the total on PostgreSQL, and writes the warehouse row. It then rebuilds the company total
 * through StockLedger before committing.
 */
#include "stock/stock_adjust.h"

#include "common/command.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "common/transaction.h"
#include "documents/stock_ledger.h"
#include "stock/stock_query.h"

namespace tavomi::stock {

StockAdjuster::StockAdjuster(Session &session)
    : m_s(session)
{}

// On failure *quantity is left untouched, and *problem is set only when it is non-null.
bool StockAdjuster::parseQuantity(const QString &text, double *quantity, QString *problem)
{
    double value = 0;
    QString why;
    switch (readQuantity(text, &value)) {
    case QuantityText::Ok:
        *quantity = value;
        return true;
    case QuantityText::NotANumber:
        why = QStringLiteral("调整数量必须是数字!");
        break;
    case QuantityText::Negative:
        why = QStringLiteral("调整数量不能小于零!");
        break;
    case QuantityText::TooLarge:
        why = QStringLiteral("调整数量不能大于%1!").arg(numberText(kMaxAmount));
        break;
    }
    if (problem)
        *problem = why;
    return false;
}

void StockAdjuster::adjust(const QString &warehouse, const QString &code, double quantity)
{
    if (!hasRight(m_s, QStringLiteral("库存调整")))
        throw Error(kNoRightText);
    runCommand(m_s, [&] { adjustOnce(warehouse, code, quantity); });
}

void StockAdjuster::adjustOnce(const QString &warehouse, const QString &code, double quantity)
{
    TransactionGuard tx(m_s);
    const QString table = stockTableName(m_s, warehouse);
    // Every other warehouse must be readable before anything is written: the total is their sum.
    for (const QString &w : warehousesByName(m_s))
        if (w != warehouse)
            stockTableName(m_s, w);
    // The total's row first: a second workstation adjusting the same goods waits here.
    if (m_s.isPostgres())
        m_s.run(QStringLiteral("select 数量 from 库存 where 编码=? for update"), {code});

    docs::StockLedger ledger(m_s);
    const docs::GoodsUnits goods = ledger.units(code);
    if (!goods.exists)
        throw Error(QStringLiteral("商品[%1]已经不存在!").arg(code));
    QString package;
    // A zero big-unit size leaves 组合库存 empty instead of dividing by zero. A quantity of 30 with 12
    // per big unit passes 2.5.
    if (goods.perBig != 0)
        package = packageTextOf(quantity / goods.perBig, goods.packing, goods.names);
    // 金额 is the quantity times the cost price: 10 at 3.456 gives roundMoney(34.56). Zero rows
    // updated means the warehouse holds no row for the goods.
    if (m_s.execute(QStringLiteral("update %1 set 数量=?,金额=?,组合库存=? where 编码=?").arg(table),
                    {quantity, roundMoney(quantity * goods.cost), package, code})
        == 0)
        throw Error(QStringLiteral("仓库[%1]中没有商品[%2]的库存记录!").arg(warehouse, code));
    // The total is rebuilt after the warehouse row is written, so its sum includes the new
    // quantity.
    ledger.rebuildTotal(code);
    tx.commit();
}

} // namespace tavomi::stock
