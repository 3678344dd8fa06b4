/*
 * Generates and opens benchmark companies. Index-to-value functions give the codes, names and
 * prices of goods, partners, warehouses and accounts, so the generator and the benchmarks get the
 * same values without reading them back. openCompany prepares a session: schema, current session
 * and administrator login. The create and bulk functions then write master data, each inside a
 * TransactionGuard that joins any outer transaction. ScratchCompany chains these into a throw-away
 * SQLite file. openGrid and the memory helpers do the measuring: the first page and footer a list
 * grid reads, and the peak resident memory from /proc.
 */
#include "bench_company.h"

#include "common/clock.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "common/session.h"
#include "common/transaction.h"
#include "masterdata/basic_lists.h"
#include "masterdata/category_service.h"
#include "masterdata/partner_service.h"
#include "masterdata/shorthand.h"
#include "masterdata/warehouse_service.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace tavomi::bench {

// Each count is its default times the factor, rounded, but never below a floor; categories and
// days are also capped. At factor 0.01 this gives 1,000 goods, 2 warehouses (0.2 rounds to 0,
// floor 2), 50 customers, 10 suppliers, 2 by 2 categories, 7 days, 10,000 sales lines and 2,000
// purchase lines. Lines per bill and the percentages keep their defaults.
Sizes Sizes::scaled(double f)
{
    Sizes s;
    auto at = [f](qint64 v, qint64 least) { return std::max<qint64>(least, qint64(std::llround(double(v) * f))); };
    s.goods = int(at(s.goods, 50));
    s.warehouses = int(at(s.warehouses, 2));
    s.customers = int(at(s.customers, 10));
    s.suppliers = int(at(s.suppliers, 5));
    s.rootCategories = int(std::clamp<qint64>(at(s.rootCategories, 2), 2, 10));
    s.subCategories = int(std::clamp<qint64>(at(s.subCategories, 2), 2, 10));
    s.days = int(std::clamp<qint64>(at(s.days, 5), 5, 730));
    s.salesLines = at(s.salesLines, 200);
    s.purchaseLines = at(s.purchaseLines, 80);
    return s;
}

// The codes stay two digits while r is at most 88; the cap of ten roots in scaled keeps them
// between 11 and 20.
QString rootCategoryCode(int r)
{
    return QString::number(11 + r);
}

// The root code followed by the leaf number from 1, padded to two digits: root 0, leaf 2 gives
// "1103".
QString leafCategoryCode(int r, int s)
{
    return rootCategoryCode(r) + QStringLiteral("%1").arg(s + 1, 2, 10, QLatin1Char('0'));
}

// Goods are cut into equal runs, one per leaf, and the last run may be shorter. With the default
// sizes each of the 100 leaves takes 1,000 goods. Goods 12345 falls in leaf 12, which is root 1,
// sub 2, and it is number 345 there, giving "B120300345". Because perLeaf is rounded up, leaf
// always stays below the leaf count.
QString goodsCode(const Sizes &sizes, int i)
{
    const int leaves = sizes.rootCategories * sizes.subCategories;
    const int perLeaf = (sizes.goods + leaves - 1) / leaves;
    const int leaf = i / perLeaf;
    return QStringLiteral("B") + leafCategoryCode(leaf / sizes.subCategories, leaf % sizes.subCategories)
        + QStringLiteral("%1").arg(i % perLeaf, 5, 10, QLatin1Char('0'));
}

// Brand cycles fastest, then product, then pack, for 3,840 combinations; the trailing i + 1 keeps
// names apart beyond that. Goods 17 is brand 1, product 1, pack 0: "金禾绿茶 250ml 18号".
QString goodsName(int i)
{
    static const QStringList brands = {QStringLiteral("康乐"), QStringLiteral("金禾"), QStringLiteral("华丰"), QStringLiteral("青山"),
                                       QStringLiteral("百顺"), QStringLiteral("银河"), QStringLiteral("鑫源"), QStringLiteral("东方"),
                                       QStringLiteral("泰和"), QStringLiteral("永盛"), QStringLiteral("长城"), QStringLiteral("海天"),
                                       QStringLiteral("明珠"), QStringLiteral("红星"), QStringLiteral("绿野"), QStringLiteral("春晖")};
    static const QStringList products = {
        QStringLiteral("矿泉水"), QStringLiteral("绿茶"), QStringLiteral("方便面"), QStringLiteral("饼干"), QStringLiteral("酱油"),
        QStringLiteral("食醋"), QStringLiteral("大米"), QStringLiteral("面粉"), QStringLiteral("花生油"), QStringLiteral("洗衣粉"),
        QStringLiteral("牙膏"), QStringLiteral("香皂"), QStringLiteral("毛巾"), QStringLiteral("纸巾"), QStringLiteral("啤酒"),
        QStringLiteral("白酒"), QStringLiteral("果汁"), QStringLiteral("牛奶"), QStringLiteral("咖啡"), QStringLiteral("巧克力"),
        QStringLiteral("瓜子"), QStringLiteral("火腿肠"), QStringLiteral("电池"), QStringLiteral("灯泡")};
    static const QStringList packs = {QStringLiteral("250ml"), QStringLiteral("500ml"), QStringLiteral("1L"),  QStringLiteral("100g"),
                                      QStringLiteral("200g"),  QStringLiteral("1kg"),   QStringLiteral("5kg"), QStringLiteral("小包"),
                                      QStringLiteral("大包"),  QStringLiteral("家庭装")};
    const int b = i % brands.size();
    const int p = (i / brands.size()) % products.size();
    const int s = (i / (brands.size() * products.size())) % packs.size();
    return brands.at(b) + products.at(p) + QLatin1Char(' ') + packs.at(s) + QStringLiteral(" %1号").arg(i + 1);
}

// A cost from 1.00 to 59.99 in whole cents, spread by the index: goods 1 gives 7919 % 5900 = 2019,
// so 1 + 20.19 = 21.19, and goods 0 costs 1.00. The qint64 keeps the product from overflowing.
double goodsCost(int i)
{
    return std::round((1.0 + double((qint64(i) * 7919) % 5900) / 100.0) * 100.0) / 100.0;
}

QString customerCode(int i)
{
    return QStringLiteral("KH%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

// Town cycles fastest, then the kind of shop; customer 9 is town 1, kind 1: "城西便利店10号".
QString customerName(int i)
{
    static const QStringList towns = {QStringLiteral("城东"), QStringLiteral("城西"), QStringLiteral("南湖"), QStringLiteral("北山"),
                                      QStringLiteral("新华"), QStringLiteral("人民"), QStringLiteral("解放"), QStringLiteral("中山")};
    static const QStringList kinds = {QStringLiteral("超市"), QStringLiteral("便利店"), QStringLiteral("商行"), QStringLiteral("批发部")};
    return towns.at(i % towns.size()) + kinds.at((i / towns.size()) % kinds.size()) + QStringLiteral("%1号").arg(i + 1);
}

QString customerArea(int i)
{
    return QStringLiteral("片区%1").arg(i % 8 + 1);
}

QString salespersonName(int i)
{
    static const QStringList surnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                                         QStringLiteral("陈")};
    return surnames.at(i % surnames.size()) + QStringLiteral("业务%1").arg(i + 1);
}

QString supplierCode(int i)
{
    return QStringLiteral("GYS%1").arg(i + 1, 4, 10, QLatin1Char('0'));
}

QString supplierName(int i)
{
    static const QStringList kinds = {QStringLiteral("食品有限公司"), QStringLiteral("贸易公司"), QStringLiteral("日化厂"),
                                      QStringLiteral("饮料有限公司")};
    return QStringLiteral("供货商%1").arg(i + 1) + kinds.at(i % kinds.size());
}

QString warehouseName(int w)
{
    return QStringLiteral("仓库%1").arg(w + 1);
}

QString accountName(int a)
{
    static const QStringList names = {QStringLiteral("现金"), QStringLiteral("工商银行"), QStringLiteral("建设银行")};
    return names.at(a % names.size());
}

// Stores the absolute path, so the setting names the same file whatever the working directory is
// later.
ConnectionSettings sqliteSettings(const QString &file)
{
    ConnectionSettings s;
    s.driver = QStringLiteral("QSQLITE");
    s.sqliteFile = QFileInfo(file).absoluteFilePath();
    return s;
}

// Assigning a fresh LoginIdentity first drops every field of an earlier login.
void loginAsAdmin()
{
    LoginIdentity &who = LoginIdentity::current();
    who = LoginIdentity();
    who.loggedIn = true;
    who.workNumber = kAdminWorkNumber;
    who.userName = QStringLiteral("系统管理员");
}

// Asks for one row more than the picker shows and reads every row, so a count of kGoodsPickerRows
// + 1 tells the caller that there are more.
qint64 pickerSearch(Session &session, const QString &typed)
{
    QSqlQuery q = SearchGoods(session, typed, kGoodsPickerRows + 1);
    qint64 rows = 0;
    QString code;
    while (q.next()) {
        code = q.value(0).toString();
        ++rows;
    }
    return rows;
}

void openCompany(Session &session, const ConnectionSettings &settings)
{
    session.open(settings);
    // TAVOMI_BENCH_SYNC=NORMAL measures the same commands without the sync of each commit.
    if (session.isSqlite() && !qEnvironmentVariableIsEmpty("TAVOMI_BENCH_SYNC"))
        session.run(QStringLiteral("PRAGMA synchronous=%1").arg(qEnvironmentVariable("TAVOMI_BENCH_SYNC")));
    schema::ensure(session);
    Session::setCurrent(&session);
    loginAsAdmin();
}

// The stock tables are 库存, 库存2 and each warehouse table that exists and whose name
// checkWarehouseTableName returns empty for. Warehouses created after this call get no rows here,
// so the callers in this document write goods before warehouses.
void bulkGoods(Session &session, const Sizes &sizes, int from, int to)
{
    TransactionGuard tx(session);
    QStringList stockTables = {QStringLiteral("库存"), QStringLiteral("库存2")};
    for (const QString &w : warehouseNames(session))
        if (checkWarehouseTableName(w).isEmpty() && session.hasTable(w))
            stockTables << w;
    const QString today = Clock::today();
    for (int i = from; i < to; ++i) {
        const QString code = goodsCode(sizes, i);
        const QString name = goodsName(i);
        // The price columns a customer's class names follow the cost.
        const double cost = goodsCost(i);
        // Each price is the cost times a factor, rounded to cents. At cost 21.19: 批价 24.37
        // (×1.15), 售价 27.55 (×1.3), 价格六 25.43 (×1.2) and 价格12 26.49 (×1.25).
        auto price = [cost](double f) { return std::round(cost * f * 100.0) / 100.0; };
        // The max(1, …) avoids a modulo by zero; with no suppliers sized, every goods names
        // supplier 0, which ScratchCompany always creates.
        const int supplier = i % std::max(1, sizes.suppliers);
        // The barcode is "69" followed by i * 7 + 1000003 padded to eleven digits, so goods 0 gets
        // "6900001000003". Values bind in the order of the question marks.
        session.runCached(QStringLiteral("insert into 商品(编码,条码,品名,单位,进价,批价,售价,上限,下限,供应商,公司名,淘汰否,柜组,备注,"
                                         "大包装,换算数,小包装,价格六,价格12) "
                                         "values(?,?,?,'瓶*24',?,?,?,0,0,?,?,'否','1件*24瓶',?,'件','件瓶',24,?,?)"),
                          {code, ShorthandCode(name), name, cost, price(1.15), price(1.3), supplierCode(supplier),
                           supplierName(supplier), QStringLiteral("69%1").arg(qint64(i) * 7 + 1000003, 11, 10, QLatin1Char('0')),
                           price(1.2), price(1.25)});
        // One zero row per stock table, with 货位 holding the table's own name.
        for (const QString &t : stockTables)
            session.runCached(QStringLiteral("insert into %1(货位,编码,数量,金额,日期,标记,组合库存) values(?,?,0,0,?,0,'0')")
                                  .arg(session.quoteName(t)),
                              {t, code, today});
        logAction(session, kLogImportant, QStringLiteral("新增商品资料,新增的商品名为:") + name);
    }
    tx.commit();
}

// Roots hang under kCategoryRootCode and leaves under their root; a leaf name adds "N类" to its
// root's name.
void createCategories(Session &session, const Sizes &sizes)
{
    static const QStringList roots = {QStringLiteral("饮料"), QStringLiteral("粮油"), QStringLiteral("调味品"), QStringLiteral("休闲食品"),
                                      QStringLiteral("日化"), QStringLiteral("烟酒"), QStringLiteral("乳品"), QStringLiteral("冲调"),
                                      QStringLiteral("百货"), QStringLiteral("五金电器")};
    for (int r = 0; r < sizes.rootCategories; ++r) {
        addCategory(session, kCategoryRootCode, rootCategoryCode(r), roots.at(r % roots.size()));
        for (int s = 0; s < sizes.subCategories; ++s)
            addCategory(session, rootCategoryCode(r), leafCategoryCode(r, s),
                        roots.at(r % roots.size()) + QStringLiteral("%1类").arg(s + 1));
    }
}

// Warehouse w gets code w + 1. This function opens no TransactionGuard of its own, and it clears
// the session cache once all rows are in.
void createWarehouses(Session &session, int count)
{
    MasterTableStore store(session, warehouseTable());
    for (int w = 0; w < count; ++w)
        store.insert({QString::number(w + 1), warehouseName(w), QStringLiteral("仓库"), QStringLiteral("管理员%1").arg(w + 1), QString()});
    session.clearCache();
}

// Each row starts with one empty value per column and fills only the named columns. The price
// class follows customer % 4, in the order that the generator's kCustomerClasses repeats, and the
// payment account follows customer % 3. Customer 5 gets the phone "0571-80000005".
void createCustomers(Session &session, int count)
{
    static const QStringList classes = {QStringLiteral("批价"), QStringLiteral("售价"), QStringLiteral("价格6"), QStringLiteral("价格12")};
    const MasterTableDef &def = customerTable();
    MasterTableStore store(session, def);
    TransactionGuard tx(session);
    for (int c = 0; c < count; ++c) {
        MasterRow row(def.columns.size());
        row[def.indexOf(QStringLiteral("编码"))] = customerCode(c);
        row[def.indexOf(QStringLiteral("公司名"))] = customerName(c);
        row[def.indexOf(QStringLiteral("性质"))] = classes.at(c % classes.size());
        row[def.indexOf(QStringLiteral("电话一"))] = QStringLiteral("0571-8%1").arg(c, 7, 10, QLatin1Char('0'));
        row[def.indexOf(QStringLiteral("结账方式"))] = accountName(c % kAccounts);
        row[def.indexOf(QStringLiteral("所处片区"))] = customerArea(c);
        store.insert(row);
    }
    tx.commit();
}

// Codes run from Y01 to Y20; salesperson i covers area i % 8 + 1, the same areas customerArea
// hands out.
void createSalespeople(Session &session)
{
    const MasterTableDef &def = staffTable();
    MasterTableStore store(session, def);
    TransactionGuard tx(session);
    for (int i = 0; i < kSalespeople; ++i) {
        MasterRow row(def.columns.size());
        row[def.indexOf(QStringLiteral("客服代号"))] = QStringLiteral("Y%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        row[def.indexOf(QStringLiteral("业务员姓名"))] = salespersonName(i);
        row[def.indexOf(QStringLiteral("所属片区"))] = customerArea(i);
        store.insert(row);
    }
    tx.commit();
}

void createSuppliers(Session &session, int count)
{
    const MasterTableDef &def = supplierTable();
    MasterTableStore store(session, def);
    TransactionGuard tx(session);
    for (int c = 0; c < count; ++c) {
        MasterRow row(def.columns.size());
        row[def.indexOf(QStringLiteral("编码"))] = supplierCode(c);
        row[def.indexOf(QStringLiteral("公司名"))] = supplierName(c);
        row[def.indexOf(QStringLiteral("联系人"))] = QStringLiteral("联系人%1").arg(c + 1);
        store.insert(row);
    }
    tx.commit();
}

// Codes 01 to 03, with opening amounts of 10,000, 20,000 and 30,000.
void createAccounts(Session &session)
{
    const BasicListDef &def = basicList(BasicList::Accounts);
    for (int a = 0; a < kAccounts; ++a)
        addBasicRow(session, def, QStringLiteral("0%1").arg(a + 1), accountName(a), QString::number(10000 * (a + 1)));
}

// From a line such as "VmHWM:   12345 kB" it returns 12345. Without the file or the line it
// returns 0.
long peakMemoryKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Writing "5" to clear_refs restarts the peak that VmHWM reports; if the file will not open,
// nothing happens.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// m_dir is declared before m_session, so the folder exists when the file is opened and is removed
// only after the session is destroyed. All writes join one outer transaction, and goods are
// written before warehouses.
ScratchCompany::ScratchCompany(const QString &connectionName, const Sizes &sizes, bool withCustomers)
    : m_sizes(sizes)
{
    m_session = std::make_unique<Session>(connectionName);
    openCompany(*m_session, sqliteSettings(QDir(m_dir.path()).filePath(QStringLiteral("REZE.db"))));
    TransactionGuard tx(*m_session);
    createSuppliers(*m_session, std::max(1, sizes.suppliers));
    if (withCustomers)
        createCustomers(*m_session, sizes.customers);
    bulkGoods(*m_session, sizes, 0, sizes.goods);
    createWarehouses(*m_session, sizes.warehouses);
    tx.commit();
}

// openCompany made this session current. Clearing it here keeps Session::current from pointing at
// the session that m_session is about to destroy; a different current session is left as it is.
ScratchCompany::~ScratchCompany()
{
    if (Session::hasCurrent() && &Session::current() == m_session.get())
        Session::setCurrent(nullptr);
}

// Without a key, the whole ordered result is requested and only the first kGridFirstPage rows are
// stepped over. With a key, the limit and offset come after the caller's values so the positional
// parameters line up, and sorting by the key after the order gives ties a fixed order. The footer
// runs the same sql with the same values.
int openGrid(Session &session, const QString &fields, const QString &sql, const QVariantList &values, const QString &order,
             const QString &sums, const QString &key)
{
    int rows = 0;
    if (key.isEmpty()) {
        QSqlQuery q = session.run(QStringLiteral("select %1 from (%2) g order by %3").arg(fields, sql, order), values);
        while (rows < kGridFirstPage && q.next())
            ++rows;
    } else {
        QVariantList page = values;
        page << kGridFirstPage << 0;
        QSqlQuery q = session.run(QStringLiteral("select %1 from (%2) g order by %3,%4 limit ? offset ?").arg(fields, sql, order, key), page);
        while (q.next())
            ++rows;
    }
    QSqlQuery t = session.run(QStringLiteral("select count(*)%1 from (%2) g").arg(sums, sql), values);
    t.next(); // the totals are computed as the row is read
    return rows;
}

} // namespace tavomi::bench
