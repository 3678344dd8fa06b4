/*
 * Defines the 货位 (warehouse) master table for the shared form, together with the rules for each
 * warehouse's own stock table, which carries the warehouse's name. Inserting a row checks the
 * name, then creates and seeds that table. A delete is refused while the table holds a nonzero
 * quantity or an unaudited bill names the warehouse. After a delete, the table is dropped unless
 * another 货位 row still carries the name. warehouseNameProblem and warehouseDeleteRefusal can also
 * be called directly to check before acting.
 */
#include "masterdata/warehouse_service.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/permissions.h"
#include "common/session.h"
#include "masterdata/field_error.h"

namespace tavomi {

namespace {

// Bill tables whose unaudited rows name a warehouse: the master, its line table, and the
// columns of the line (or master) that hold a warehouse name.
struct WarehouseUse
{
    const char *master;
    const char *line;       // nullptr: the master names the warehouse itself
    const char *columns;    // comma separated
};

// Each entry becomes one query. 库存调拨 is tested on both of its columns, and 盘点主 has no line table,
// so its own 货位 column is tested.
constexpr WarehouseUse kUses[] = {
    {"进货主", "进货子", "入库仓库"},
    {"采购订单主", "采购订单子", "入库仓库"},
    {"退货主", "退货子", "退货仓库"},
    {"其它入库主", "其它入库子", "入库仓库"},
    {"销售主", "销售子", "出货仓库"},
    {"客户订单主", "客户订单子", "出货仓库"},
    {"销售退货主", "销售退货子", "出货仓库"},
    {"其它出库主", "其它出库子", "出货仓库"},
    {"库存调拨主", "库存调拨子", "出货仓库,入库仓库"},
    {"归还主", "归还子", "出货仓库"},
    {"盘点主", nullptr, "货位"},
};

// Returns true at the first entry with a match, so later tables are not queried. For example, the
// 库存调拨 entry builds "l.出货仓库=? or l.入库仓库=?" and binds the name twice.
bool usedByUnauditedBill(Session &session, const QString &name)
{
    for (const WarehouseUse &u : kUses) {
        const QString master = QString::fromUtf8(u.master);
        const QStringList columns = QString::fromUtf8(u.columns).split(QLatin1Char(','));
        QStringList named;
        QVariantList values;
        // Columns belong to the line table when there is one, else to the master.
        const QString alias = u.line ? QStringLiteral("l.") : QStringLiteral("m.");
        for (const QString &c : columns) {
            named << alias + c + QStringLiteral("=?");
            values << name;
        }
        QString sql;
        if (u.line)
            sql = QStringLiteral("select 1 from %1 l inner join %2 m on m.单号=l.单号 where ")
                      .arg(QString::fromUtf8(u.line), master);
        else
            sql = QStringLiteral("select 1 from %1 m where ").arg(master);
        // A null 审核标志 counts as unaudited. The brackets keep the or-ed column tests inside the
        // audit condition.
        sql += QStringLiteral("(m.审核标志 is null or m.审核标志=0) and (") + named.join(QStringLiteral(" or ")) + QLatin1Char(')');
        if (session.exists(sql, values))
            return true;
    }
    return false;
}

QString nameOf(const MasterRow &row)
{
    return warehouseTable().value(row, QStringLiteral("货位名称")).trimmed();
}

// A new warehouse gets its stock table, one zero row for every goods of 库存.
void createStockTable(Session &session, const MasterRow &row)
{
    const QString name = nameOf(row);
    // The name becomes a table name, so it is checked here as well. FieldError points the form at
    // 货位名称.
    if (!warehouseNameProblem(session, name).isEmpty())
        throw FieldError(kWarehouseNameRefused, QStringLiteral("货位名称"));
    // Create must come before Seed, because seeding fills the table just created.
    MaintainStockTable(session, StockTableAction::Create, name);
    MaintainStockTable(session, StockTableAction::Seed, name);
}

void refuseDelete(Session &session, const MasterRow &row)
{
    const QString refusal = warehouseDeleteRefusal(session, nameOf(row));
    if (!refusal.isEmpty())
        throw Error(refusal);
}

void dropStockTable(Session &session, const MasterRow &row)
{
    const QString name = nameOf(row);
    // Another warehouse row may still carry the same name (two codes, one name): keep its table then.
    if (session.exists(QStringLiteral("select 1 from 货位 where 货位名称=?"), {name}))
        return;
    // A name that fails checkWarehouseTableName is never used as a table name, and a missing table
    // is skipped.
    if (checkWarehouseTableName(name).isEmpty() && session.hasTable(name))
        MaintainStockTable(session, StockTableAction::Drop, name);
}

MasterTableDef buildDef()
{
    MasterTableDef d;
    d.table = QStringLiteral("货位");
    d.columns = {{QStringLiteral("货位编码"), true, {}},
                 {QStringLiteral("货位名称"), true, {}},
                 {QStringLiteral("货位性质"), false, {}},
                 {QStringLiteral("管理人员"), false, {}},
                 {QStringLiteral("备注"), false, {}}};
    d.keyColumns = {QStringLiteral("货位编码"), QStringLiteral("货位名称")};
    d.listOrder = QStringLiteral("货位编码 asc");
    d.writeRight = QStringLiteral("仓库货位增加");
    d.nameColumn = QStringLiteral("货位名称");
    d.beforeInsert = createStockTable;
    d.beforeDelete = refuseDelete;
    d.afterDelete = dropStockTable;
    return d;
}

} // namespace

const MasterTableDef &warehouseTable()
{
    // Built once, on the first call.
    static const MasterTableDef def = buildDef();
    return def;
}

QString warehouseNameProblem(Session &session, const QString &name)
{
    const QString problem = checkWarehouseTableName(name);
    if (!problem.isEmpty())
        return problem;
    // SQLite compares table names without regard to ASCII case; refuse such near-twins everywhere.
    for (const QString &t : session.tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("已经有一个名为“%1”的数据表").arg(name);
    // Warehouse names are also refused case-insensitively, even when no table of that name exists.
    for (const QString &w : warehouseNames(session))
        if (w.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("已经有一个名为“%1”的仓库").arg(name);
    return QString();
}

QString warehouseDeleteRefusal(Session &session, const QString &name)
{
    // The stock is looked at only for a valid name whose table exists. quoteName guards the name
    // inside the SQL.
    if (checkWarehouseTableName(name).isEmpty() && session.hasTable(name)
        && session.exists(QStringLiteral("select 1 from %1 where 数量<>0").arg(session.quoteName(name))))
        return QStringLiteral("仓库[%1]中还有库存数量不为零的商品,不能删除此仓库!").arg(name);
    // Stock is checked first, so a warehouse that has both stock and unaudited bills reports the
    // stock.
    if (usedByUnauditedBill(session, name))
        return QStringLiteral("还有未审核的单据使用仓库[%1],请先审核或删除这些单据,再删除此仓库!").arg(name);
    return QString();
}

QStringList warehouseNames(Session &session)
{
    QStringList out;
    // Sorted by code, the same order as the form's list.
    QSqlQuery q = session.run(QStringLiteral("select 货位名称 from 货位 order by 货位编码"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace tavomi
