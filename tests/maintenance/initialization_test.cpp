/*
 * Tests initializeSystem against a company that has rows in every table it may clear or keep.
 * InitializationOptionTest runs one case per unticked option: each case lists the row counts its
 * option changes, kMasterRows supplies the rest, and an optional extra check runs last against the
 * fixture. Every case also checks the cleared documents, the single log row, the zeroed 库存2 and
 * the administrator. Two more tests show that a failing statement leaves every row as it was, and
 * that a user without the permission is refused and can log a cancel.
 */
#include "common/error.h"
#include "common/partner_names.h"
#include "common/permissions.h"
#include "maintenance/initialization.h"
#include "support/test_db.h"

#include <QSqlQuery>

#include <functional>

using namespace tavomi;
using namespace tavomi::maintenance;
using tavomi::test::DbTest;

namespace {

// A company with something in every table an initialization may clear or keep.
class InitializationTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringLiteral("insert into 类别(编码,类名) values('01','五金')"));
        addWarehouse(QStringLiteral("一号仓"));
        addWarehouse(QStringLiteral("二号仓"));
        addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
        // Each goods item has one row in 库存, 库存 2 and 一号仓, so setting quantity 5 everywhere makes
        // each quantity sum 10, the figure the Defaults case and the failure test expect.
        for (const QString &t : {QStringLiteral("库存"), QStringLiteral("库存2"), QStringLiteral("一号仓")})
            db().execute(QStringLiteral("update %1 set 数量=5,金额=50,组合库存='5个',日期='2026-01-01'").arg(t));
        db().execute(QStringLiteral("insert into 期初库存表(编码,货位,期初库存,期初金额) values('G1','一号仓',5,50)"));
        addCustomer(QStringLiteral("KH1"), QStringLiteral("客户甲"));
        db().execute(QStringLiteral("insert into 客户售价(商品编码,客户编码,最近售价) values('G1','KH1',9)"));
        addSupplier(QStringLiteral("GY1"), QStringLiteral("供应商乙"));
        db().execute(QStringLiteral("insert into 业务员(客服代号,业务员姓名) values('Y1','王五')"));
        db().execute(QStringLiteral("insert into 借货人表(编码,联系人) values('J1','赵六')"));
        db().execute(QStringLiteral("insert into 会员(快捷码,持卡人姓名) values('H1','钱七')"));
        addUser(QStringLiteral("0002"), QStringLiteral("张三"));
        // The counters are set away from 1, so the Defaults case can see them kept at 7 and
        // CountersFromOne can see them reset to 1.
        db().execute(QStringLiteral("update 参数 set 进货单号=7,销售单号=9"));
        // One row each goes into documents, cash, receivable and log, all of which every
        // initialization must clear.
        db().execute(QStringLiteral("insert into 进货主(单号,审核标志) values('J1',1)"));
        db().execute(QStringLiteral("insert into 销售子(单号,编码) values('X1','G1')"));
        db().execute(QStringLiteral("insert into 现金明细表(自动编码,编码) values('C1','现金')"));
        db().execute(QStringLiteral("insert into 销售应收款表(应收款编码,客户名称) values('YS1','客户甲')"));
        db().execute(QStringLiteral("insert into 日志(日期,操作内容,工号) values('2026-03-01','以前的操作','0001')"));
    }

public:
    using DbTest::count;
    using DbTest::db;
    // coalesce turns the sum over an empty table into 0. The table name is quoted here, but the
    // column name is not.
    double sum(const QString &table, const QString &column)
    {
        return db().scalar(QStringLiteral("select coalesce(sum(%1),0) from %2").arg(column, db().quoteName(table))).toDouble();
    }
};

struct OptionCase
{
    const char *name;
    std::function<void(InitializationOptions &)> untick;
    // table → rows expected afterwards; tables not named keep their rows (checked against the defaults)
    QList<QPair<QString, int>> rows;
    // Runs after the common checks and gets the fixture, for what row counts cannot show.
    std::function<void(InitializationTest &)> extra = {};
};

class InitializationOptionTest : public InitializationTest, public ::testing::WithParamInterface<OptionCase>
{};

// These are the counts the fixture leaves when a table is kept: one row per goods item in each
// stock table, and two users in 权限密码, the administrator plus 0002.
const QList<QPair<QString, int>> kMasterRows = {
    {QStringLiteral("商品"), 2}, {QStringLiteral("类别"), 1}, {QStringLiteral("客户"), 1}, {QStringLiteral("客户售价"), 1},
    {QStringLiteral("供应商"), 1}, {QStringLiteral("业务员"), 1}, {QStringLiteral("借货人表"), 1}, {QStringLiteral("会员"), 1},
    {QStringLiteral("权限密码"), 2}, {QStringLiteral("货位"), 2}, {QStringLiteral("库存"), 2}, {QStringLiteral("库存2"), 2},
    {QStringLiteral("一号仓"), 2}, {QStringLiteral("期初库存表"), 1},
};

} // namespace

TEST_P(InitializationOptionTest, ClearsWhatTheOptionsSay)
{
    const OptionCase &c = GetParam();
    InitializationOptions options;
    c.untick(options);
    // Default-constructed options make the Defaults case; every other case unticks only its own
    // options.
    initializeSystem(db(), options);

    // Documents and history always go; the log keeps the one row of this initialization.
    for (const QString &t : {QStringLiteral("进货主"), QStringLiteral("销售子"), QStringLiteral("现金明细表"), QStringLiteral("销售应收款表"),
                             schema::kPartnerNamesTable})
        EXPECT_EQ(count(t), 0) << t.toStdString();
    // The fixture's old log row is gone, and exactly one new row is written, marked 重要.
    ASSERT_EQ(count(QStringLiteral("日志")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select 操作内容 from 日志")).toString(), QStringLiteral("成功操作初始化系统工作!"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 性质 from 日志")).toString(), QStringLiteral("重要"));
    // 库存2 is zeroed whatever the options.
    EXPECT_EQ(sum(QStringLiteral("库存2"), QStringLiteral("数量")), 0);
    // Every 库存2 row must also carry the date this test expects after the run.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 库存2 where 日期<>'2026-03-15'")).toInt(), 0);

    // A case's rows replace the defaults by key, so each case names only the tables its option
    // changes.
    QHash<QString, int> want;
    for (const auto &r : kMasterRows)
        want.insert(r.first, r.second);
    for (const auto &r : c.rows)
        want.insert(r.first, r.second);
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        // Tables the initialization dropped are skipped, as in NoWarehouses, which drops the 一号仓
        // table.
        if (db().hasTable(it.key())) {
            EXPECT_EQ(count(it.key()), it.value()) << it.key().toStdString();
        }
    }
    // The administrator must remain even when users are not kept, which is why NoPeople expects
    // one row in 权限密码.
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from 权限密码 where 工号=?"), {kAdminWorkNumber}));
    if (c.extra)
        c.extra(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Options, InitializationOptionTest,
    ::testing::Values(
        OptionCase{"Defaults", [](InitializationOptions &) {}, {},
                   [](InitializationTest &t) {
                       // stock quantities stay in 库存 and the warehouse tables; counters go on
                       EXPECT_EQ(t.sum(QStringLiteral("库存"), QStringLiteral("数量")), 10);
                       EXPECT_EQ(t.sum(QStringLiteral("一号仓"), QStringLiteral("数量")), 10);
                       EXPECT_EQ(t.sum(QStringLiteral("参数"), QStringLiteral("进货单号")), 7);
                   }},
        OptionCase{"NoCategories", [](InitializationOptions &o) { o.keepCategories = false; },
                   {{QStringLiteral("商品"), 0}, {QStringLiteral("类别"), 0}, {QStringLiteral("库存"), 0}, {QStringLiteral("库存2"), 0},
                    {QStringLiteral("一号仓"), 0}, {QStringLiteral("期初库存表"), 0}, {QStringLiteral("客户售价"), 0}},
                   [](InitializationTest &t) {
                       // the warehouses and their tables stay, empty
                       EXPECT_TRUE(t.db().hasTable(QStringLiteral("二号仓")));
                       EXPECT_EQ(t.count(QStringLiteral("二号仓")), 0);
                   }},
        OptionCase{"NoGoods", [](InitializationOptions &o) { o.keepGoods = false; },
                   {{QStringLiteral("商品"), 0}, {QStringLiteral("库存"), 0}, {QStringLiteral("库存2"), 0}, {QStringLiteral("一号仓"), 0},
                    {QStringLiteral("期初库存表"), 0}, {QStringLiteral("客户售价"), 0}}},
        OptionCase{"NoCustomers", [](InitializationOptions &o) { o.keepCustomers = false; },
                   {{QStringLiteral("客户"), 0}, {QStringLiteral("客户售价"), 0}}},
        OptionCase{"NoCustomerPrices", [](InitializationOptions &o) { o.keepCustomerPrices = false; }, {{QStringLiteral("客户售价"), 0}}},
        OptionCase{"NoPeople",
                   [](InitializationOptions &o) {
                       o.keepSalesmen = false;
                       o.keepSuppliers = false;
                       o.keepBorrowers = false;
                       o.keepMembers = false;
                       o.keepUsers = false;
                   },
                   {{QStringLiteral("业务员"), 0}, {QStringLiteral("供应商"), 0}, {QStringLiteral("借货人表"), 0}, {QStringLiteral("会员"), 0},
                    {QStringLiteral("权限密码"), 1}}},
        OptionCase{"StockToZero", [](InitializationOptions &o) { o.keepStock = false; }, {},
                   [](InitializationTest &t) {
                       EXPECT_EQ(t.sum(QStringLiteral("库存"), QStringLiteral("数量")), 0);
                       EXPECT_EQ(t.sum(QStringLiteral("一号仓"), QStringLiteral("金额")), 0);
                       EXPECT_EQ(t.sum(QStringLiteral("期初库存表"), QStringLiteral("期初库存")), 0);
                       EXPECT_EQ(t.db().scalar(QStringLiteral("select 组合库存 from 一号仓 where 编码='G1'")).toString(), QStringLiteral("0"));
                   }},
        OptionCase{"CountersFromOne", [](InitializationOptions &o) { o.keepBillCounters = false; }, {},
                   [](InitializationTest &t) {
                       EXPECT_EQ(t.sum(QStringLiteral("参数"), QStringLiteral("进货单号")), 1);
                       EXPECT_EQ(t.sum(QStringLiteral("参数"), QStringLiteral("库存调拨单号")), 1);
                   }},
        OptionCase{"NoWarehouses", [](InitializationOptions &o) { o.keepWarehouses = false; },
                   {{QStringLiteral("货位"), 0}},
                   [](InitializationTest &t) { EXPECT_FALSE(t.db().hasTable(QStringLiteral("一号仓"))); }}),
    [](const ::testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.name); });

// A statement that fails half way leaves everything as it was, and the error reaches the caller.
TEST_F(InitializationTest, AFailureClearsNothing)
{
    db().execute(QStringLiteral("create view 产品名 as select 1 as x")); // a listed name that cannot be emptied
    InitializationOptions options;
    options.keepGoods = false;
    // Nothing is left changed after the throw: the fixture's purchase bill, both goods, the one
    // old log row and the 库存2 sum of 10 are all still there.
    EXPECT_THROW(initializeSystem(db(), options), Error);
    EXPECT_EQ(count(QStringLiteral("进货主")), 1);
    EXPECT_EQ(count(QStringLiteral("商品")), 2);
    EXPECT_EQ(count(QStringLiteral("日志")), 1);
    EXPECT_EQ(sum(QStringLiteral("库存2"), QStringLiteral("数量")), 10);
}

TEST_F(InitializationTest, NeedsItsPermissionAndLogsACancel)
{
    // User 0003 is added with an empty permission list, so the login below lacks the
    // initialization right.
    addUser(QStringLiteral("0003"), QStringLiteral("李四"), {});
    loginAs(QStringLiteral("0003"));
    EXPECT_THROW(initializeSystem(db(), {}), Error);
    EXPECT_EQ(count(QStringLiteral("进货主")), 1);
    // The cancel entry is logged as important under the logged-in user's work number, 0003.
    logInitializationCancelled(db());
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from 日志 where 操作内容=? and 工号='0003' and 性质='重要'"),
                            {QStringLiteral("取消初始化系统工作!")}));
}
