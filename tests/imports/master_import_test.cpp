// The import engine: rows matched by position, codes from the shorthand rule, rows already
// stored skipped, bad rows refused with their reason while the others go in, batches that the
// database refuses taken row by row, and a stop that keeps what was written.

#include "common/error.h"
#include "common/permissions.h"
#include "imports/master_import.h"
#include "imports/member_imports.h"
#include "support/test_db.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace tavomi;
using namespace tavomi::imports;
using tavomi::test::DbTest;
using S = QString;

namespace {

// The data rows of a sheet whose title row is row 1.
RowSource rowsOf(const QList<QStringList> &rows)
{
    auto at = std::make_shared<int>(0);
    return [rows, at](SourceRow &r) {
        if (*at >= rows.size())
            return false;
        r.number = *at + 2;
        r.cells = rows.at((*at)++);
        return true;
    };
}

QStringList reasons(const ImportResult &r)
{
    QStringList out;
    for (const RefusedRow &x : r.refused)
        out << QStringLiteral("%1:%2").arg(x.number).arg(x.reason);
    return out;
}

} // namespace

class ImportEngineTest : public DbTest
{
protected:
    ImportResult import(const QString &form, const QStringList &chosen, const QList<QStringList> &rows,
                        const QString &category = QString(), const ImportProgress &progress = {}, int batch = kImportBatchRows)
    {
        std::unique_ptr<ImportRule> rule = makeImportRule(form);
        if (auto *goods = dynamic_cast<GoodsImportRule *>(rule.get()))
            goods->setCategoryCode(category);
        return runImport(db(), *rule, chosen, rowsOf(rows), progress, batch);
    }
    QString value(const QString &sql, const QVariantList &values = {})
    {
        return db().scalar(sql, values).toString();
    }
};

// Customers, suppliers and staff: the i-th chosen column takes the i-th cell, the code is the
// shorthand code of the name, and a second import of the same sheet adds nothing.
TEST_F(ImportEngineTest, PartnersAreMappedByPositionAndImportedOnce)
{
    struct Case
    {
        const char *form;
        QStringList chosen;
        QList<QStringList> rows;
        QString check;        // select of the stored columns of the first row, by code and name
        QString expected;
    } cases[] = {
        {"Tfrm_khpump", {S("公司名"), S("地址"), S("电话"), S("手机"), S("期初应收")},
         {{S("华联超市"), S("北京路1号"), S("8123"), S("139"), S("1200.5")}, {S("周氏商行"), S("东街")}, {S("张三商行")}},
         S("select 编码||'|'||性质||'|'||电话一||'|'||负责人||'|'||传真||'|'||所处街区||'|'||联系人 from 客户 where 公司名='华联超市'"),
         S("HLCS|售价|北京路1号|8123|139|1200.5|")},
        // 鑫 is no common hanzi: its initial is M.
        {"Tfrm_gyspum", {S("公司名"), S("传真"), S("地址")}, {{S("华鑫食品"), S("0571"), S("西湖路")}},
         S("select 编码||'|'||电话二||'|'||电话一||'|'||期初应付 from 供应商 where 公司名='华鑫食品'"), S("HMSP|0571|西湖路|")},
        {"Tfrm_ywypup", {S("业务员姓名"), S("手机"), S("学历")}, {{S("李四"), S("138"), S("大专")}},
         S("select 客服代号||'|'||手机||'|'||学历||'|'||备注 from 业务员 where 业务员姓名='李四'"), S("LS|138|大专|")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        const QString table = makeImportRule(S(c.form))->descriptor().table;
        ImportResult first = import(S(c.form), c.chosen, c.rows);
        EXPECT_EQ(first.imported, c.rows.size());
        EXPECT_TRUE(first.refused.isEmpty()) << reasons(first).join(S("; ")).toStdString();
        EXPECT_EQ(value(c.check), c.expected);
        ImportResult second = import(S(c.form), c.chosen, c.rows);
        EXPECT_EQ(second.imported, 0);
        EXPECT_EQ(second.skipped, c.rows.size());
        EXPECT_EQ(count(table), c.rows.size());
        EXPECT_EQ(count(S("日志"), S("操作内容 like ?"), {S("从Excel文件导入%")}), 1 + (&c - cases));
    }
    // Two names with the same initials share a code; both are stored.
    EXPECT_EQ(count(S("客户"), S("编码='ZSSX'")), 2);
}

// Quotes, SQL, pattern characters, emoji and characters outside GB2312 arrive intact, and are
// recognised as stored on the second import.
TEST_F(ImportEngineTest, HostileTextsArriveIntact)
{
    const QStringList names = {S("O'Brien \"双引号\""), S("'; drop table 客户; --"), S("100% 折_扣"), S("啤酒🍺😀"), S("𠀀鿏")};
    QList<QStringList> rows;
    for (const QString &n : names)
        rows.append({n, n});
    EXPECT_EQ(import(S("Tfrm_khpump"), {S("公司名"), S("地址")}, rows).imported, names.size());
    for (const QString &n : names)
        EXPECT_EQ(count(S("客户"), S("公司名=? and 电话一=?"), {n, n}), 1) << n.toStdString();
    EXPECT_EQ(import(S("Tfrm_khpump"), {S("公司名"), S("地址")}, rows).skipped, names.size());
}

// A bad row is refused with its row number and reason; the good rows around it go in.
TEST_F(ImportEngineTest, BadRowsAreRefusedAndTheOthersGoIn)
{
    const QStringList chosen = {S("公司名"), S("地址"), S("期初应收")};
    const QList<QStringList> rows = {
        {S("甲商行"), S("东街"), S("10")},
        {S(""), S("无名"), S("5")},
        {S("乙商行"), S("西街"), S("十元")},
        {S("丙商行"), S("南街\n二号"), S("")},
        {S(201, QChar(0x957F)), S(""), S("")},
        {S("丁商行"), S(""), S("-3.5")},
    };
    const ImportResult r = import(S("Tfrm_khpump"), chosen, rows);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(reasons(r), QStringList({S("3:[公司名]不能为空!"), S("4:[期初应收]不是正确的数字,请重新输入!"),
                                       S("5:[地址]不能含有换行、制表符等控制字符!"), S("6:[公司名]太长,最多200个字符!")}));
    EXPECT_EQ(r.refused.at(1).cells, rows.at(2));
    EXPECT_EQ(value(S("select 所处街区 from 客户 where 公司名='丁商行'")), S("-3.5"));
}

// After an import no customer is left with NULL in a listed column: the master form's searches
// (column like '%…%') find them all.
TEST_F(ImportEngineTest, NullsOfStoredRowsBecomeEmpty)
{
    addCustomer(S("LK"), S("老客户"));
    EXPECT_EQ(count(S("客户"), S("联系人 is null")), 1);
    import(S("Tfrm_khpump"), {S("公司名")}, {{S("新客户")}});
    EXPECT_EQ(count(S("客户"), S("联系人 is null or 电话一 is null or 银行账号 is null")), 0);
    EXPECT_EQ(count(S("客户"), S("联系人=''")), 2);
    EXPECT_EQ(value(S("select 性质 from 客户 where 编码='LK'")), S("售价"));
}

// Every lookup of a partner by code, by code and name, or by name is answered from an index on
// both engines (without one, importing 200,000 customers grew quadratically). The planner is told
// to avoid a full scan where it can: it still takes one when no index fits.
TEST_F(ImportEngineTest, PartnerLookupsUseAnIndex)
{
    const QStringList lookups = {
        S("select 1 from 客户 where 编码='KH' and 公司名='客户'"),
        S("select 1 from 客户 where 编码='KH'"),
        S("select 编码 from 客户 where 公司名='客户'"),
        S("select 1 from 供应商 where 编码='GYS' and 公司名='供应商'"),
        S("select 编码 from 供应商 where 公司名='供应商'"),
        S("select 1 from 业务员 where 客服代号='YWY' and 业务员姓名='业务员'"),
        S("select 客服代号 from 业务员 where 业务员姓名='业务员'"),
    };
    if (test::usingPostgres())
        db().execute(S("set enable_seqscan=off"));
    for (const QString &sql : lookups) {
        SCOPED_TRACE(sql.toStdString());
        QSqlQuery plan = db().run((test::usingPostgres() ? S("explain ") : S("explain query plan ")) + sql);
        QString text;
        while (plan.next())
            text += plan.value(plan.record().count() - 1).toString() + QLatin1Char('\n');
        EXPECT_TRUE(text.contains(S("index"), Qt::CaseInsensitive)) << text.toStdString();
    }
    if (test::usingPostgres())
        db().execute(S("reset enable_seqscan"));
}

class GoodsImportTest : public ImportEngineTest
{
protected:
    void SetUp() override
    {
        ImportEngineTest::SetUp();
        addWarehouse(S("一号仓"));
        addWarehouse(S("Store_B"));
        addSupplier(S("HX01"), S("华鑫食品"));
    }
    int stockRows(const QString &code)
    {
        int n = 0;
        for (const QString &t : {S("库存"), S("库存2"), S("一号仓"), S("Store_B")})
            n += db().scalar(S("select count(*) from %1 where 编码=?").arg(db().quoteName(t)), {code}).toInt();
        return n;
    }
    const QStringList chosen = {S("品名"), S("规格"), S("单位"), S("售价"), S("供应商"), S("条形码")};
};

// 瓜子 500g in category 01: code 0100GZ500g, shorthand GZ500g, name 瓜子500g, one unit of
// ratio 1, the supplier's stored code, zero stock rows everywhere. 果汁 500g has the same
// initials: its code gets a 2 and the summary says so. A second import adds nothing.
TEST_F(GoodsImportTest, GoodsGetCodesUnitsAndStockRowsOnce)
{
    const QList<QStringList> rows = {
        {S("瓜子"), S("500g"), S("袋"), S("3.5"), S("华鑫食品"), S("6901")},
        {S("果汁"), S("500g"), S("瓶子"), S("6"), S("新供应商"), S("")},
    };
    ImportResult r = import(S("Tfrm_spzlpump"), chosen, rows, S("01"));
    ASSERT_EQ(r.imported, 2) << reasons(r).join(S("; ")).toStdString();
    EXPECT_EQ(value(S("select 条码||'|'||品名||'|'||单位||'|'||柜组||'|'||大包装||'|'||换算数||'|'||供应商||'|'||公司名||'|'||备注||'|'||淘汰否 "
                      "from 商品 where 编码='0100GZ500g'")),
              S("GZ500g|瓜子500g|袋*1|1袋|袋|袋|HX01|华鑫食品|6901|否"));
    EXPECT_EQ(db().scalar(S("select 售价+小包装+上限+价格20 from 商品 where 编码='0100GZ500g'")).toDouble(), 4.5);
    EXPECT_EQ(value(S("select 品名||'|'||单位||'|'||供应商 from 商品 where 编码='0100GZ500g2'")), S("果汁500g|瓶*1|XGYS"));
    EXPECT_EQ(r.notes, QStringList({S("第3行：商品编码0100GZ500g已被其它商品使用,[果汁500g]的编码改为0100GZ500g2")}));
    EXPECT_EQ(stockRows(S("0100GZ500g")), 4);
    EXPECT_EQ(stockRows(S("0100GZ500g2")), 4);
    EXPECT_EQ(value(S("select 货位||'|'||组合库存 from %1 where 编码='0100GZ500g' and 数量=0 and 金额=0")
                        .arg(db().quoteName(S("Store_B")))),
              S("Store_B|0"));

    r = import(S("Tfrm_spzlpump"), chosen, rows, S("01"));
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(count(S("商品")), 2);
    EXPECT_EQ(count(S("库存")), 2);
}

// What the goods editor refuses, the import refuses too: a taken barcode, a price that is no
// number; and it needs the goods permission and a category.
TEST_F(GoodsImportTest, GoodsRowsAreCheckedLikeTheEditorDoes)
{
    addGoods(S("B0100001"), S("旧商品"));
    db().execute(S("update 商品 set 备注='6901' where 编码='B0100001'"));
    const ImportResult r = import(S("Tfrm_spzlpump"), chosen,
                                  {{S("瓜子"), S(""), S("袋"), S("3"), S(""), S("6901")},
                                   {S("花生"), S(""), S("袋"), S("-1"), S(""), S("")},
                                   {S("花生"), S(""), S(""), S("1"), S(""), S("")},
                                   {S("花生"), S(""), S("袋"), S("1"), S(""), S("6901 ")}},
                                  S("01"));
    EXPECT_EQ(reasons(r), QStringList({S("2:对不起条码有重复，请你重新输入！"), S("3:[售价]不是正确的数字,请重新输入!"),
                                       S("4:[单位]不能为空!"), S("5:对不起条码有重复，请你重新输入！")}));
    EXPECT_EQ(r.imported, 0);

    EXPECT_THROW(import(S("Tfrm_spzlpump"), chosen, {{S("花生"), S(""), S("袋")}}, S("")), Error);
    addUser(S("0002"), S("店员"), {});
    loginAs(S("0002"));
    try {
        import(S("Tfrm_spzlpump"), chosen, {{S("花生"), S(""), S("袋")}}, S("01"));
        ADD_FAILURE() << "imported without the goods permission";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), kNoRightText);
    }
    EXPECT_EQ(count(S("商品")), 1);
}

// A row the database refuses (here a trigger stands for any such refusal) stays out with the
// database's reason, and gets no stock rows; the other rows of its batch go in with theirs.
TEST_F(GoodsImportTest, ARowTheDatabaseRefusesGetsNoStockRows)
{
    if (test::usingPostgres()) {
        db().execute(S("create function refuse_bad() returns trigger as $$ begin if new.品名 = '坏商品' then "
                       "raise exception 'refused by the database'; end if; return new; end $$ language plpgsql"));
        db().execute(S("create trigger refuse_bad before insert on 商品 for each row execute function refuse_bad()"));
    } else {
        db().execute(S("create trigger refuse_bad before insert on 商品 when new.品名='坏商品' "
                       "begin select raise(abort, 'refused by the database'); end"));
    }
    const ImportResult r = import(S("Tfrm_spzlpump"), chosen,
                                  {{S("瓜子"), S(""), S("袋")}, {S("坏"), S("商品"), S("个")}, {S("花生"), S(""), S("袋")}}, S("01"));
    EXPECT_EQ(r.imported, 2);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_EQ(r.refused.at(0).number, 3);
    EXPECT_TRUE(r.refused.at(0).reason.contains(S("refused by the database"))) << r.refused.at(0).reason.toStdString();
    EXPECT_EQ(stockRows(S("0100GZ")), 4);
    EXPECT_EQ(stockRows(S("0100HS")), 4);
    EXPECT_EQ(stockRows(S("0100HSP")), 0);
    EXPECT_EQ(count(S("库存")), 2);
}

// Hundreds of goods: their stock rows go in by statements of many rows, on both engines.
TEST_F(GoodsImportTest, ManyGoodsGetTheirStockRows)
{
    QList<QStringList> rows;
    for (int i = 0; i < 250; ++i)
        rows.append({S("商品%1").arg(i), S(""), S("个")});
    const ImportResult r = import(S("Tfrm_spzlpump"), chosen, rows, S("01"), {}, 220);
    EXPECT_EQ(r.imported, 250);
    for (const QString &t : {S("库存"), S("库存2"), S("一号仓"), S("Store_B")}) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(db().scalar(S("select count(*) from %1 where 货位=? and 日期='2026-03-15' and 数量=0 and 组合库存='0'")
                                  .arg(db().quoteName(t)),
                              {t})
                      .toInt(),
                  250);
    }
    EXPECT_EQ(stockRows(S("0100SP249")), 4);
}

// Stopping keeps the rows written before the stop (and their stock rows), in whatever batch.
TEST_F(GoodsImportTest, AStopKeepsWhatWasImported)
{
    QList<QStringList> rows;
    for (int i = 0; i < 7; ++i)
        rows.append({S("商品%1").arg(i), S(""), S("个")});
    QList<int> seen;
    const ImportResult r = import(S("Tfrm_spzlpump"), chosen, rows, S("01"),
                                  [&seen](int processed) {
                                      seen << processed;
                                      return processed < 5;
                                  },
                                  2);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.imported, 5);
    EXPECT_EQ(seen, QList<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(count(S("商品")), 5);
    EXPECT_EQ(count(S("库存2")), 5);
    EXPECT_EQ(stockRows(S("0100SP4")), 4);
}
