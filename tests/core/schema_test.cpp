#include "common/partner_names.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "support/test_db.h"

#include <QSqlQuery>

using namespace tavomi;
using tavomi::test::DbTest;

using SchemaTest = DbTest;

TEST_F(SchemaTest, CreatesEveryTableWithItsColumns)
{
    for (const schema::Table &t : schema::tables()) {
        ASSERT_TRUE(db().hasTable(t.name)) << t.name.toStdString();
        const QStringList present = db().columns(t.name);
        for (const schema::Column &c : t.columns)
            EXPECT_TRUE(present.contains(c.name, Qt::CaseInsensitive)) << t.name.toStdString() << "." << c.name.toStdString();
    }
    EXPECT_EQ(schema::storedVersion(db()), schema::kVersion);
}

TEST_F(SchemaTest, SeedsTheAdministratorCountersAndDefaults)
{
    EXPECT_EQ(db().scalar(QStringLiteral("select 姓名 from 权限密码 where 工号=?"), {kAdminWorkNumber}).toString(),
              QStringLiteral("系统管理员"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 密码 from 权限密码 where 工号=?"), {kAdminWorkNumber}).toString(), QString());
    EXPECT_FALSE(db().scalar(QStringLiteral("select 密码 from 权限密码 where 工号=?"), {kAdminWorkNumber}).isNull());
    for (const QString &c : permissionColumns())
        EXPECT_TRUE(CheckRight(db(), kAdminWorkNumber, c)) << c.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select 进货单号 from 参数")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("参数")), 1);
    EXPECT_EQ(count(QStringLiteral("默认资料表")), 3);
    for (const QString &key : {QStringLiteral("销售管理"), QStringLiteral("进货管理"), QStringLiteral("商场POS")})
        EXPECT_EQ(count(QStringLiteral("默认资料表"), QStringLiteral("指针=?"), {key}), 1);
}

TEST_F(SchemaTest, RunningAgainChangesNothingAndRestoresMissingColumns)
{
    EXPECT_FALSE(schema::ensure(db()));
    EXPECT_EQ(count(QStringLiteral("权限密码")), 1);
    EXPECT_EQ(count(QStringLiteral("单位")), 9);

    // An older database without a column gets it added.
    db().execute(QStringLiteral("drop table 报表参数"));
    db().execute(QStringLiteral("create table 报表参数(公司名 text)"));
    schema::ensure(db());
    EXPECT_TRUE(db().columns(QStringLiteral("报表参数")).contains(QStringLiteral("地址")));
}

TEST_F(SchemaTest, BillNumbersAreUniquePerMasterTable)
{
    db().execute(QStringLiteral("insert into 进货主(单号,审核标志) values(?,0)"), {QStringLiteral("J20260315093000")});
    EXPECT_ANY_THROW(db().execute(QStringLiteral("insert into 进货主(单号,审核标志) values(?,0)"), {QStringLiteral("J20260315093000")}));
}

TEST_F(SchemaTest, RefusesADatabaseFromANewerProgram)
{
    db().execute(QStringLiteral("update tavomi_schema set version=?"), {schema::kVersion + 1});
    EXPECT_ANY_THROW(schema::ensure(db()));
}

// The goods search has its trigram index on either engine; a PostgreSQL server without pg_trgm
// leaves the plain search and a note in the log instead.
TEST_F(SchemaTest, GoodsSearchHasItsTrigramIndexOrSaysWhyNot)
{
    schema::ensure(db()); // a second start changes nothing
    const QString note = QStringLiteral("数据库服务器没有可用的pg_trgm扩展,商品查询不使用三元组索引");
    if (!db().isPostgres()) {
        EXPECT_TRUE(db().hasTable(schema::kGoodsSearchTable));
        return;
    }
    EXPECT_TRUE(db().hasIndex(schema::kGoodsGramIndex)); // needs no extension
    // A company of the version before: its index of pairs alone gives way to the new one.
    db().execute(QStringLiteral("drop index %1").arg(schema::kGoodsGramIndex));
    db().execute(QStringLiteral("create function goods_pairs(a text,b text,c text) returns text[] language sql immutable "
                                "as $$ select array[a,b,c] $$"));
    db().execute(QStringLiteral("create index ix_商品_二字 on 商品 using gin (goods_pairs(条码,品名,编码))"));
    db().clearCache();
    schema::ensure(db());
    EXPECT_TRUE(db().hasIndex(schema::kGoodsGramIndex));
    EXPECT_FALSE(db().hasIndex(QStringLiteral("ix_商品_二字")));
    EXPECT_FALSE(db().hasFunction(QStringLiteral("goods_pairs")));
    const bool available = db().exists(QStringLiteral("select 1 from pg_available_extensions where name='pg_trgm'"));
    for (const QString &index : {schema::kGoodsTrigramIndex, schema::nameTrigramIndex(QStringLiteral("销售应收款表"), QStringLiteral("客户名称")),
                                 schema::nameTrigramIndex(QStringLiteral("采购应付款表"), QStringLiteral("供应商"))})
        EXPECT_EQ(db().exists(QStringLiteral("select 1 from pg_indexes where schemaname=current_schema() and indexname=?"), {index}),
                  available)
            << index.toStdString();
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {note}), available ? 0 : 2);
}

// A database of an older version: the indexes the item lists read (their order, the partner
// names' trigrams) are made again at start, and the bill's own index is dropped.
TEST_F(SchemaTest, ItemListIndexesOfAnOlderVersionAreMadeAgain)
{
    const QString trigrams = schema::nameTrigramIndex(QStringLiteral("销售应收款表"), QStringLiteral("客户名称"));
    const bool withTrigrams = db().isPostgres() && db().hasIndex(trigrams);
    if (withTrigrams) {
        const QString ns = db().scalar(QStringLiteral("select n.nspname from pg_extension e join pg_namespace n on n.oid=e.extnamespace "
                                                      "where e.extname='pg_trgm'"))
                               .toString();
        db().execute(QStringLiteral("drop index %1").arg(trigrams));
        db().execute(QStringLiteral("create index %1 on 销售应收款表 using gin (客户名称 %2.gin_trgm_ops)").arg(trigrams, db().quoteName(ns)));
    }
    db().execute(QStringLiteral("create index ix_销售应收款表_处理单据 on 销售应收款表(处理单据)"));
    schema::ensure(db());
    EXPECT_FALSE(db().hasIndex(QStringLiteral("ix_销售应收款表_处理单据")));
    if (withTrigrams) {
        EXPECT_TRUE(db().scalar(QStringLiteral("select indexdef from pg_indexes where schemaname=current_schema() and indexname=?"), {trigrams})
                        .toString()
                        .contains(QStringLiteral("lower(")));
    }
}

// A company made before the partner names were kept apart gets them at its next start, filled
// from the receivables and payables; the triggers keep them from then on.
TEST_F(SchemaTest, PartnerNamesOfAnOlderCompanyAreMadeAtTheNextStart)
{
    auto names = [this] {
        QStringList out;
        for (QSqlQuery q = db().run(QStringLiteral("select 表名,名称 from %1").arg(schema::kPartnerNamesTable)); q.next();)
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        out.sort();
        return out;
    };
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    schema::dropPartnerNames(db());
    int code = 0;
    for (const char *name : {"南湖超市", "南湖超市", "城西批发"})
        db().execute(QStringLiteral("insert into 销售应收款表(应收款编码,客户名称) values(?,?)"),
                     {QStringLiteral("YS%1").arg(++code), QString::fromUtf8(name)});
    db().execute(QStringLiteral("insert into 销售应收款表(应收款编码) values('YS0')"));
    db().execute(QStringLiteral("insert into 采购应付款表(应付款编码,供应商) values('YF1','城西批发')"));
    ASSERT_FALSE(db().hasTable(schema::kPartnerNamesTable));

    schema::ensure(db());
    EXPECT_EQ(names(), sorted({QStringLiteral("采购应付款表|城西批发"), QStringLiteral("销售应收款表|南湖超市"),
                               QStringLiteral("销售应收款表|城西批发")}));
    db().execute(QStringLiteral("insert into 采购应付款表(应付款编码,供应商) values('YF2','北山五金')"));
    db().execute(QStringLiteral("update 采购应付款表 set 供应商='东门' where 应付款编码='YF1'"));
    schema::ensure(db()); // a second start changes nothing
    EXPECT_EQ(names(), sorted({QStringLiteral("采购应付款表|东门"), QStringLiteral("采购应付款表|北山五金"),
                               QStringLiteral("采购应付款表|城西批发"), QStringLiteral("销售应收款表|南湖超市"),
                               QStringLiteral("销售应收款表|城西批发")}));
}

// Two workstations start on a new company at the same moment: one makes it, the other waits and
// finds it made; neither fails and it is seeded once.
TEST(SchemaStart, TwoWorkstationsStartingTogetherMakeTheCompanyOnce)
{
    test::TestDatabase database;
    const QStringList outcomes = test::atTheSameMoment(database, [](Session &s) {
        return schema::ensure(s) ? QStringLiteral("made") : QStringLiteral("found");
    });
    EXPECT_EQ(outcomes, QStringList({QStringLiteral("found"), QStringLiteral("made")}));
    EXPECT_EQ(database.session().scalar(QStringLiteral("select count(*) from 权限密码")).toInt(), 1);
    EXPECT_EQ(database.session().scalar(QStringLiteral("select count(*) from 参数")).toInt(), 1);
}
