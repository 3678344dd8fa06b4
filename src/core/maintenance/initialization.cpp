/*
 * Empties the database for a fresh start. initializeSystem checks the right, runs an Initializer
 * inside runCommand and one transaction, then clears the session's statement cache. run first
 * empties the fixed list of document and history tables, carries account balances and zeroes 库存2,
 * then applies each keep option in turn. Several options reach the same tables: clearing
 * customers, goods or categories also empties customer prices. Every helper skips a table this
 * database lacks.
 */
#include "maintenance/initialization.h"

#include "common/clock.h"
#include "common/command.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/partner_names.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "common/session.h"
#include "common/transaction.h"

#include <QSqlQuery>

namespace tavomi::maintenance {

namespace {

class Initializer
{
public:
    Initializer(Session &session, const InitializationOptions &options)
        : m_s(session)
        , m_o(options)
    {}

    void run()
    {
        for (const QString &table : initializationTables())
            clear(table);
        // Runs after the history tables are emptied. The balance comes from 期未额, and NULL counts
        // as 0.
        carryAccountBalances();
        // 库存2 is zeroed on every run, whatever keepStock says.
        zeroStock(QStringLiteral("库存2"));
        if (!m_o.keepCustomers) {
            clear(QStringLiteral("客户"));
            clear(QStringLiteral("客户售价"));
        }
        if (!m_o.keepMembers)
            clear(QStringLiteral("会员"));
        if (!m_o.keepCustomerPrices)
            clear(QStringLiteral("客户售价"));
        if (!m_o.keepSalesmen)
            clear(QStringLiteral("业务员"));
        if (!m_o.keepSuppliers)
            clear(QStringLiteral("供应商"));
        if (!m_o.keepBillCounters)
            resetBillCounters();
        if (!m_o.keepBorrowers)
            clear(QStringLiteral("借货人表"));
        if (!m_o.keepUsers)
            m_s.execute(QStringLiteral("delete from 权限密码 where 工号<>?"), {kAdminWorkNumber});
        if (!m_o.keepWarehouses) {
            // The stock tables are dropped before 货位 is cleared, because warehouseTables reads
            // their names from 货位. In the other order nothing would be found to drop.
            for (const QString &w : warehouseTables())
                MaintainStockTable(m_s, StockTableAction::Drop, w);
            clear(QStringLiteral("货位"));
        }
        // Clearing either goods or categories removes the goods with their stock rows. Categories
        // themselves go only when keepCategories is false.
        if (!m_o.keepCategories || !m_o.keepGoods) {
            clear(QStringLiteral("商品"));
            for (const QString &w : warehouseTables())
                clear(w);
            if (!m_o.keepCategories)
                clear(QStringLiteral("类别"));
            for (const QString &t : {QStringLiteral("库存"), QStringLiteral("库存2"), QStringLiteral("期初库存表"), QStringLiteral("客户售价")})
                clear(t);
        }
        // If the warehouses were dropped above, 货位 is empty now and no warehouse table is zeroed
        // here.
        if (!m_o.keepStock) {
            for (const QString &w : warehouseTables())
                zeroStock(w);
            zeroStock(QStringLiteral("库存"));
            if (m_s.hasTable(QStringLiteral("期初库存表")))
                m_s.execute(QStringLiteral("update 期初库存表 set 期初金额=0,期初库存=0"));
        }
        // The receivables and payables were emptied: the partner names kept of them go too.
        schema::refillPartnerNames(m_s);
        logAction(m_s, kLogImportant, QStringLiteral("成功操作初始化系统工作!"));
    }

private:
    // Tables missing from this database are skipped.
    void clear(const QString &table)
    {
        if (m_s.hasTable(table))
            m_s.execute(QStringLiteral("delete from %1").arg(m_s.quoteName(table)));
    }

    // The ledger is emptied but the accounts keep what they hold: each balance becomes the
    // opening amount that the next movement starts from.
    void carryAccountBalances()
    {
        if (m_s.hasTable(QStringLiteral("银行帐户表")))
            m_s.execute(QStringLiteral("update 银行帐户表 set 期初额=coalesce(期未额,0)"));
    }

    void zeroStock(const QString &table)
    {
        if (m_s.hasTable(table))
            m_s.execute(QStringLiteral("update %1 set 数量=0,金额=0,组合库存='0',日期=?").arg(m_s.quoteName(table)), {Clock::today()});
    }

    // The stock tables of the warehouses in 货位 that exist (a name that cannot be a table has none).
    QStringList warehouseTables() const
    {
        QStringList out;
        if (!m_s.hasTable(QStringLiteral("货位")))
            return out;
        QStringList names;
        QSqlQuery q = m_s.run(QStringLiteral("select 货位名称 from 货位"));
        while (q.next())
            names << q.value(0).toString();
        // A name that checkWarehouseTableName refuses (a non-empty message) is skipped, as are
        // names without a table and repeated names.
        for (const QString &name : std::as_const(names))
            if (checkWarehouseTableName(name).isEmpty() && m_s.hasTable(name) && !out.contains(name))
                out << name;
        return out;
    }

    void resetBillCounters()
    {
        const schema::Table *counters = schema::findTable(QStringLiteral("参数"));
        QStringList sets;
        // Every column that the schema lists for 参数 is set to 1.
        for (const schema::Column &c : counters->columns)
            sets << c.name + QStringLiteral("=1");
        m_s.execute(QStringLiteral("update 参数 set ") + sets.join(QLatin1Char(',')));
    }

    Session &m_s;
    const InitializationOptions &m_o;
};

} // namespace

const QStringList &initializationTables()
{
    // Built once on first use by splitting one comma-separated list; the order is the order in
    // which run empties the tables.
    static const QStringList tables = QStringLiteral(
        "报价新品通知,采购订单主,采购订单子,采购收货主,采购收货子,采购主,采购子,产品名,产品销售报表,出库主,出库子,促销主,促销子,"
        "费用类型,付货款记录,付款单主,付款单子,付款记录,供应商付款表,固定资产,归还主,归还子,会员活动,进货表,进货主,进货子,客户备注,"
        "客户订单主,客户订单子,客户库存,客户销售汇总表,客户销售主,客户销售子,客户应收款表,客户走访记录,库存变动表,库存处理表,"
        "库存汇总表,库存帐目表,临时表二,临时一,盘点主,盘点子,其它费用主,其它费用子,其它付款单主,其它付款单子,其它收款单主,"
        "其它收款单子,日志,商品出库主,商品出库子,收款记录,收款主,收款子,收入类型,退货表,退货主,退货子,销售表,销售情况表,销售日报,"
        "销售退货主,销售退货子,销售主,销售子,销售子1,新产品表,优惠主,优惠子,资产变卖主,资产变卖子,资产购置主,资产购置子,资产折旧主,"
        "资产折旧子,总体合计表,采购应付款表,采购付款表,销售应收款表,销售收款表,其它入库主,其它入库子,其它出库主,其它出库子,"
        "库存转结表,上月结存表,存取款表,现金明细表,其它费用收入表,其它费用支出表,库存调拨主,库存调拨子,"
        "盘点前库存")
                                         .split(QLatin1Char(','));
    return tables;
}

void initializeSystem(Session &session, const InitializationOptions &options)
{
    if (!hasRight(session, QStringLiteral("系统初始化")))
        throw Error(kNoRightText);
    // An exception leaves commit() unreached, so none of the changes are committed.
    runCommand(session, [&] {
        TransactionGuard tx(session);
        Initializer(session, options).run();
        tx.commit();
    });
    // Dropped tables must not stay in the statement cache.
    session.clearCache();
}

void logInitializationCancelled(Session &session)
{
    // The cancellation is logged in a transaction of its own.
    TransactionGuard tx(session);
    logAction(session, kLogImportant, QStringLiteral("取消初始化系统工作!"));
    tx.commit();
}

} // namespace tavomi::maintenance
