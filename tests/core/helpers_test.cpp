#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/partner_names.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "support/test_db.h"

using namespace tavomi;
using tavomi::test::DbTest;

using HelpersTest = DbTest;

namespace {

// The codes the goods search lists, in its order.
QStringList searchCodes(Session &session, const QString &text, int limit = 0)
{
    QStringList out;
    for (QSqlQuery q = SearchGoods(session, text, limit); q.next();)
        out << q.value(0).toString();
    return out;
}

} // namespace

TEST_F(HelpersTest, OperationLogRowCarriesDateTimeAndQuotes)
{
    AddOperationLog(db(), QStringLiteral("  本地计算机 "), QStringLiteral("O'Brien"), QStringLiteral("0002"), kLogImportant,
                    QStringLiteral("删除了客户 O'Brien"));
    QSqlQuery q = db().run(QStringLiteral("select 日期,时间,操作电脑名,操作员,操作内容,性质,工号 from 日志"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-03-15"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("09:30:00"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("本地计算机"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("删除了客户 O'Brien"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("重要"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("0002"));
}

TEST_F(HelpersTest, CheckRightReadsTheUsersColumn)
{
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("库存查询")});
    EXPECT_TRUE(CheckRight(db(), QStringLiteral("0002"), QStringLiteral("库存查询")));
    EXPECT_FALSE(CheckRight(db(), QStringLiteral("0002"), QStringLiteral("审核单据")));
    EXPECT_FALSE(CheckRight(db(), QStringLiteral("9999"), QStringLiteral("库存查询")));
    // Only catalogue columns can be checked; anything else is refused before any SQL is built.
    EXPECT_THROW(CheckRight(db(), QStringLiteral("0002"), QStringLiteral("1=1 or 工号")), Error);
    EXPECT_EQ(permissionColumns().size(), 72);
    EXPECT_EQ(templatePermissionColumns().size(), 68);
}

TEST_F(HelpersTest, BillNumbersMoveOnUntilFree)
{
    EXPECT_EQ(MakeBillNo(QStringLiteral("J")), QStringLiteral("J20260315093000"));
    EXPECT_EQ(MakeBillNo(QStringLiteral("J")), MakeBillNo(QStringLiteral("J"))); // same second, same text
    const QString first = MakeFreeBillNo(db(), QStringLiteral("J"), QStringLiteral("进货主"));
    EXPECT_EQ(first, QStringLiteral("J20260315093000"));
    db().execute(QStringLiteral("insert into 进货主(单号,审核标志) values(?,0)"), {first});
    db().execute(QStringLiteral("insert into 进货主(单号,审核标志) values(?,0)"), {QStringLiteral("J20260315093001")});
    EXPECT_EQ(MakeFreeBillNo(db(), QStringLiteral("J"), QStringLiteral("进货主")), QStringLiteral("J20260315093002"));
    // another table is not affected by the receipts
    EXPECT_EQ(MakeFreeBillNo(db(), QStringLiteral("X"), QStringLiteral("销售主")), QStringLiteral("X20260315093000"));
}

TEST_F(HelpersTest, StockTableCreateSeedDrop)
{
    addGoods(QStringLiteral("B0101"), QStringLiteral("瓜子"));
    addGoods(QStringLiteral("B0102"), QStringLiteral("花生"));
    const QString name = QStringLiteral("一号仓");
    MaintainStockTable(db(), StockTableAction::Create, name);
    MaintainStockTable(db(), StockTableAction::Seed, name);
    const QString t = db().quoteName(name);
    EXPECT_EQ(count(t), 2);
    EXPECT_EQ(count(t, QStringLiteral("货位=? and 数量=0 and 金额=0 and 日期=? and 组合库存='0'"), {name, QStringLiteral("2026-03-15")}), 2);
    EXPECT_TRUE(db().columns(name).contains(QStringLiteral("组合库存")));
    MaintainStockTable(db(), StockTableAction::Drop, name);
    EXPECT_FALSE(db().hasTable(name));
}

TEST_F(HelpersTest, StockTableNamesAreChecked)
{
    const char *bad[] = {"", "库存", "库存2", "商品", "日志", "a b", "x;drop table 商品", "仓\"库", "abcdefghijklmnopqrstuvwxyz"};
    for (const char *name : bad) {
        EXPECT_FALSE(checkWarehouseTableName(QString::fromUtf8(name)).isEmpty()) << name;
        EXPECT_THROW(MaintainStockTable(db(), StockTableAction::Create, QString::fromUtf8(name)), Error) << name;
    }
    for (const char *name : {"一号仓", "Store_2", "门店A"})
        EXPECT_TRUE(checkWarehouseTableName(QString::fromUtf8(name)).isEmpty()) << name;
}

TEST_F(HelpersTest, SearchGoodsNeverFindsRetiredGoods)
{
    addGoods(QStringLiteral("B01"), QStringLiteral("瓜子"), 1, 2, QStringLiteral("GZ"));
    addGoods(QStringLiteral("B02"), QStringLiteral("瓜子仁"), 1, 2, QStringLiteral("GZR"));
    db().execute(QStringLiteral("update 商品 set 淘汰否='是' where 编码='B02'"));
    db().execute(QStringLiteral("update 商品 set 备注='6901234' where 编码='B01'"));
    auto codes = [this](const QString &text) { return searchCodes(db(), text); };
    EXPECT_EQ(codes(QStringLiteral("瓜子")), QStringList{QStringLiteral("B01")});
    EXPECT_EQ(codes(QStringLiteral("gz")), QStringList{QStringLiteral("B01")}); // ASCII case ignored on every engine
    EXPECT_EQ(codes(QStringLiteral("B02")), QStringList{});
    EXPECT_EQ(codes(QStringLiteral("6901234")), QStringList{QStringLiteral("B01")});
    // The picker's search, with a limit, takes another path for one or two characters.
    EXPECT_EQ(searchCodes(db(), QStringLiteral("gz"), kGoodsPickerRows + 1), QStringList{QStringLiteral("B01")});
}

// From three characters on the search is answered by an index on SQLite: it must find what a
// pass over the goods finds, also after goods are added, renamed and deleted.
TEST_F(HelpersTest, SearchGoodsFindsTheSameAsAScanAfterChanges)
{
    addGoods(QStringLiteral("A100"), QStringLiteral("五香瓜子 250g"), 1, 2, QStringLiteral("WXGZ250"));
    addGoods(QStringLiteral("A101"), QStringLiteral("原味瓜子"), 1, 2, QStringLiteral("YWGZ"));
    addGoods(QStringLiteral("A102"), QStringLiteral("Cola \"Zero\" 330ml"), 1, 2, QStringLiteral("KL330"));
    db().execute(QStringLiteral("update 商品 set 品名='奶油瓜子' where 编码='A101'"));
    db().execute(QStringLiteral("update 商品 set 进价=3 where 编码='A100'")); // prices do not touch the index
    db().execute(QStringLiteral("delete from 商品 where 编码='A102'"));
    addGoods(QStringLiteral("A103"), QStringLiteral("zero 糖可乐"), 1, 2, QStringLiteral("TKL"));
    auto codes = [this](const QString &text) {
        QStringList out = searchCodes(db(), text);
        out.sort();
        return out;
    };
    const struct
    {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"瓜子", {QStringLiteral("A100"), QStringLiteral("A101")}},
        {"奶油瓜", {QStringLiteral("A101")}},
        {"原味瓜", {}},
        {"wxgz", {QStringLiteral("A100")}},
        {"250", {QStringLiteral("A100")}},
        {"ZERO", {QStringLiteral("A103")}},
        {"\"Zero\"", {}},
        {"A10", {QStringLiteral("A100"), QStringLiteral("A101"), QStringLiteral("A103")}},
        {"0g", {QStringLiteral("A100")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codes(QString::fromUtf8(c.text)), c.expected) << c.text;

    // With a limit: the first goods in shorthand-code order, on either path.
    auto firstCodes = [this](const QString &text, int limit) { return searchCodes(db(), text, limit); };
    EXPECT_EQ(firstCodes(QStringLiteral("A10"), 2), (QStringList{QStringLiteral("A103"), QStringLiteral("A100")}));
    EXPECT_EQ(firstCodes(QStringLiteral("瓜子"), 1), QStringList{QStringLiteral("A100")});
}

// The picker's search of one or two characters (with a limit) takes its own paths: the first
// goods in code order, or on PostgreSQL the index of pairs of characters when those hold too few.
// Each must list the first goods a pass over all of them lists.
TEST_F(HelpersTest, ShortSearchesListTheFirstGoodsOfAFullPass)
{
    addGoods(QStringLiteral("G1"), QStringLiteral("五香瓜子"), 1, 2, QStringLiteral("WXGZ"));
    addGoods(QStringLiteral("G2"), QStringLiteral("原味瓜子"), 1, 2, QStringLiteral("YWGZ"));
    addGoods(QStringLiteral("G3"), QStringLiteral("奶油瓜子 5%糖"), 1, 2, QStringLiteral("NYGZ5"));
    addGoods(QStringLiteral("G4"), QStringLiteral("可乐 330ml"), 1, 2, QStringLiteral("KL330"));
    addGoods(QStringLiteral("G5"), QStringLiteral("瓜子王"), 1, 2, QStringLiteral("GZW"));
    addGoods(QStringLiteral("G6"), QStringLiteral("雪碧"), 1, 2, QStringLiteral("XB"));
    addGoods(QStringLiteral("G7"), QStringLiteral("Gz 礼盒"), 1, 2, QStringLiteral("AGZLH"));
    db().execute(QStringLiteral("update 商品 set 淘汰否='是' where 编码='G5'"));
    db().execute(QStringLiteral("update 商品 set 备注='GZ' where 编码='G6'"));
    db().execute(QStringLiteral("update 商品 set 品名=null where 编码='G2'"));
    auto codes = [this](const QString &text, int limit) { return searchCodes(db(), text, limit); };
    for (const char *text : {"gz", "GZ", "瓜子", "5%", "ml", "zz", "g", "子", ""}) { // nothing typed: the first goods
        const QStringList all = codes(QString::fromUtf8(text), 0);
        for (int limit : {1, 2, 3, 10})
            EXPECT_EQ(codes(QString::fromUtf8(text), limit), all.mid(0, limit)) << text << " " << limit;
    }
    // Nothing typed: every goods still kept, in code order.
    EXPECT_EQ(codes(QString(), 0), (QStringList{QStringLiteral("G7"), QStringLiteral("G4"), QStringLiteral("G3"), QStringLiteral("G1"),
                                                QStringLiteral("G6"), QStringLiteral("G2")}));
    EXPECT_EQ(codes(QStringLiteral("GZ"), 0),
              (QStringList{QStringLiteral("G7"), QStringLiteral("G3"), QStringLiteral("G1"), QStringLiteral("G6"), QStringLiteral("G2")}));
}

// Two characters: on SQLite the goods that hold them are named by the trigram index when they are
// few, and the walk of the code order lists them otherwise; either way the goods listed are the
// first in code order of those holding the text (ASCII case ignored) or with 备注 equal to it.
TEST_F(HelpersTest, ShortSearchesListWhatAPassOverTheGoodsLists)
{
    addGoods(QStringLiteral("P01"), QStringLiteral("五香瓜子"), 1, 2, QStringLiteral("ABCD"));
    addGoods(QStringLiteral("P02"), QStringLiteral("Cola 可乐"), 1, 2, QStringLiteral("QQ"));
    addGoods(QStringLiteral("YZ9"), QStringLiteral("zz 礼盒"), 1, 2, QStringLiteral("ZZ1"));
    addGoods(QStringLiteral("P04"), QStringLiteral("旧货"), 1, 2, QStringLiteral("XAB"));
    db().execute(QStringLiteral("update 商品 set 淘汰否='是' where 编码='P04'"));
    addGoods(QStringLiteral("P05"), QStringLiteral("雪碧"), 1, 2, QStringLiteral("K1"));
    db().execute(QStringLiteral("update 商品 set 备注='AB' where 编码='P05'"));
    addGoods(QStringLiteral("P06"), QStringLiteral("5%糖 a_b \"q\""), 1, 2, QStringLiteral("T5"));
    addGoods(QStringLiteral("P07"), QStringLiteral("B货"), 1, 2, QStringLiteral("TIE"));
    addGoods(QStringLiteral("P08"), QStringLiteral("A货"), 1, 2, QStringLiteral("TIE"));
    addGoods(QStringLiteral("P09"), QStringLiteral("Éclair"), 1, 2, QStringLiteral("EC"));
    addGoods(QStringLiteral("P10"), QStringLiteral("瓜子王"), 1, 2, QStringLiteral("GZW"));
    db().execute(QStringLiteral("update 商品 set 品名=null where 编码='P10'"));
    // More goods holding "M0" and "货品" than the index path takes.
    db().execute(QStringLiteral("insert into 商品(编码,条码,品名,淘汰否) with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
                                "select 'Q'||i,'M0'||(case when i<10 then '00' when i<100 then '0' else '' end)||i,'批量货品'||i,'否' from n"));
    if (db().isSqlite()) { // the value's last two characters, and its last one, begin a term of the index
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where term='qq '").arg(schema::kGoodsSearchTermsTable)).toInt(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where term='d  '").arg(schema::kGoodsSearchTermsTable)).toInt(), 1);
    }

    const struct
    {
        const char *text;
        QStringList expected; // in code order, then by name
    } cases[] = {
        {"AB", {QStringLiteral("P01"), QStringLiteral("P05")}}, // start of 条码; 备注 equal (P04 is retired)
        {"ab", {QStringLiteral("P01")}},                        // 备注 must be equal, case and all
        {"BC", {QStringLiteral("P01")}},                        // middle
        {"cd", {QStringLiteral("P01")}},                        // end
        {"QQ", {QStringLiteral("P02")}},                        // a value of just two characters
        {"qQ", {QStringLiteral("P02")}},
        {"LA", {QStringLiteral("P09"), QStringLiteral("P02")}}, // 品名, other case
        {"zz", {QStringLiteral("YZ9")}},     // in 条码 and 品名, listed once
        {"YZ", {QStringLiteral("YZ9")}},     // start of 编码
        {"z9", {QStringLiteral("YZ9")}},     // end of 编码
        {"五香", {QStringLiteral("P01")}},   // start of 品名
        {"瓜子", {QStringLiteral("P01")}},   // end of 品名; P10 has none
        {"5%", {QStringLiteral("P06")}},     // no wildcards
        {"%糖", {QStringLiteral("P06")}},
        {"_b", {QStringLiteral("P06")}},
        {"a%", {}},
        {"\"q", {QStringLiteral("P06")}},
        {"TI", {QStringLiteral("P08"), QStringLiteral("P07")}}, // one code: by name
        {"Éc", {QStringLiteral("P09")}},
        {"éc", {}}, // SQLite's "like" tells case apart beyond ASCII (PostgreSQL's ilike does not)
        {"d", {QStringLiteral("P01")}},  // one character: the last of a value
        {"糖", {QStringLiteral("P06")}},
        {"瓜", {QStringLiteral("P01")}},
        {"%", {QStringLiteral("P06")}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (db().isPostgres() && text == QStringLiteral("éc"))
            continue;
        if (db().isPostgres() && text == QStringLiteral("TI")) { // there the goods of one code come in no set order
            QStringList found = searchCodes(db(), text, kGoodsPickerRows + 1), expected = c.expected;
            found.sort();
            expected.sort();
            EXPECT_EQ(found, expected);
            continue;
        }
        for (int limit : {0, 1, kGoodsPickerRows + 1})
            EXPECT_EQ(searchCodes(db(), text, limit), c.expected.mid(0, limit > 0 ? limit : c.expected.size())) << c.text << " " << limit;
    }
    // Many goods: the first ones in code order.
    for (const char *text : {"M0", "m0", "货品", "品"}) {
        const QString typed = QString::fromUtf8(text);
        EXPECT_EQ(searchCodes(db(), typed, 0).size(), 300) << text;
        EXPECT_EQ(searchCodes(db(), typed, kGoodsPickerRows + 1).size(), 300) << text;
        EXPECT_EQ(searchCodes(db(), typed, 3), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")})) << text;
    }
}

// A text that thousands of goods hold: PostgreSQL's estimate from the index's statistics sends it
// to the walk of the code order, which must list the same first goods as the index path.
TEST_F(HelpersTest, ShortSearchesHeldByThousandsOfGoodsListTheFirstInCodeOrder)
{
    db().execute(QStringLiteral("insert into 商品(编码,条码,品名,淘汰否) with recursive n(i) as (select 1 union all select i+1 from n where i<9000) "
                                "select 'W'||i,'X'||(10000+i),'批量'||(case when i%2=0 then '银' else '' end)||i,'否' from n"));
    addGoods(QStringLiteral("W0"), QStringLiteral("银河"), 1, 2, QStringLiteral("A1"));
    if (db().isPostgres()) {
        db().execute(QStringLiteral("analyze 商品"));
        EXPECT_GT(db().scalar(QStringLiteral("select goods_grams_estimate('x')")).toDouble(), 8000);
        EXPECT_LT(db().scalar(QStringLiteral("select goods_grams_estimate('银')")).toDouble(), 8000);
    }
    const struct
    {
        const char *text;
        QStringList first;
    } cases[] = {
        {"x", {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}},
        {"X1", {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}},
        {"批", {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}},
        {"银", {QStringLiteral("W0"), QStringLiteral("W2"), QStringLiteral("W4")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(searchCodes(db(), QString::fromUtf8(c.text), 3), c.first) << c.text;
    EXPECT_EQ(searchCodes(db(), QStringLiteral("银"), kGoodsPickerRows + 1).size(), kGoodsPickerRows + 1);
}

// A current index is left as it is at start-up: making it again costs a second or more for a
// large company, at every start.
TEST_F(HelpersTest, GoodsSearchIndexThatIsCurrentIsKept)
{
    if (!db().isSqlite())
        GTEST_SKIP() << "SQLite's index";
    // An entry no goods has: a remade index would not hold it.
    db().execute(QStringLiteral("insert into 商品检索(rowid,条码,品名,编码) values(987654,'标记符号  ','标记符号  ','标记符号  ')"));
    const QString marked = QStringLiteral("select count(*) from 商品检索 where 商品检索 match '标记符'");
    ASSERT_EQ(db().scalar(marked).toInt(), 1);
    schema::ensure(db());
    EXPECT_EQ(db().scalar(marked).toInt(), 1);
}

// A company made before the index took a space after each value: its index is made again at
// start-up, and finds what it found before, and two characters too.
TEST_F(HelpersTest, GoodsSearchIndexOfAnOlderCompanyIsMadeAgain)
{
    if (!db().isSqlite())
        GTEST_SKIP() << "SQLite's index";
    addGoods(QStringLiteral("A100"), QStringLiteral("五香瓜子 250g"), 1, 2, QStringLiteral("WXGZ250"));
    addGoods(QStringLiteral("A101"), QStringLiteral("原味瓜子"), 1, 2, QStringLiteral("YWGZ"));
    for (const char *trigger : {"商品检索_新增", "商品检索_删除", "商品检索_修改"})
        db().execute(QStringLiteral("drop trigger %1").arg(QString::fromUtf8(trigger)));
    db().execute(QStringLiteral("drop table %1").arg(schema::kGoodsSearchTermsTable));
    db().execute(QStringLiteral("drop table %1").arg(schema::kGoodsSearchTable));
    db().execute(QStringLiteral("create virtual table 商品检索 using fts5(条码,品名,编码,content='商品',content_rowid='rowid',tokenize='trigram')"));
    db().execute(QStringLiteral("create trigger 商品检索_新增 after insert on 商品 begin "
                                "insert into 商品检索(rowid,条码,品名,编码) values(new.rowid,new.条码,new.品名,new.编码); end"));
    db().execute(QStringLiteral("insert into 商品检索(商品检索) values('rebuild')"));
    db().clearCache();

    schema::ensure(db());
    EXPECT_TRUE(db().scalar(QStringLiteral("select sql from sqlite_master where name=?"), {schema::kGoodsSearchTable})
                    .toString()
                    .contains(QStringLiteral("content=''")));
    addGoods(QStringLiteral("A102"), QStringLiteral("奶油瓜子"), 1, 2, QStringLiteral("NYGZ"));
    db().execute(QStringLiteral("update 商品 set 品名='香瓜子' where 编码='A101'"));
    auto codes = [this](const QString &text) { return searchCodes(db(), text, kGoodsPickerRows + 1); };
    EXPECT_EQ(codes(QStringLiteral("瓜子 2")), QStringList{QStringLiteral("A100")});
    EXPECT_EQ(codes(QStringLiteral("香瓜子")), (QStringList{QStringLiteral("A100"), QStringLiteral("A101")}));
    EXPECT_EQ(codes(QStringLiteral("原味瓜")), QStringList{});
    EXPECT_EQ(codes(QStringLiteral("gz")), (QStringList{QStringLiteral("A102"), QStringLiteral("A100"), QStringLiteral("A101")}));
    EXPECT_EQ(codes(QStringLiteral("0g")), QStringList{QStringLiteral("A100")});
}

// The receivable list's customer box finds its names first: the rows must be those a plain
// "contains" filter finds, with a few names, none, and more names than are bound one by one; as
// the names change (rows added, a customer renamed, a customer's rows deleted); from the names the
// schema keeps and, without them, from the walk of the index.
TEST_F(HelpersTest, NameBoxFindsTheRowsOfAContainsFilter)
{
    db().begin();
    auto add = [this](int i, const QVariant &name) {
        db().execute(QStringLiteral("insert into 销售应收款表(处理单据,客户名称,应收款编码,发生日期,应收款) values(?,?,?,'2026-03-01',1)"),
                     {QStringLiteral("XS%1").arg(i), name, QStringLiteral("YS%1").arg(i)});
    };
    const QStringList names = {QStringLiteral("南湖超市"), QStringLiteral("南湖超市"), QStringLiteral("城西50%批发"),
                               QStringLiteral("ABC商行"), QStringLiteral("abc_便利店"), QStringLiteral("北山1号"),
                               // what a list of names bound as one value must quote
                               QStringLiteral("\"引号\"商行"), QStringLiteral("反斜\\杠"), QStringLiteral("{逗号,括号}"), QStringLiteral("NULL")};
    for (int i = 0; i < names.size(); ++i)
        add(i, names.at(i));
    add(100, QVariant(QMetaType(QMetaType::QString)));
    for (int i = 0; i < 1200; ++i)
        add(1000 + i, QStringLiteral("新华门市%1").arg(i));
    db().commit();
    auto rows = [this](bool byNames, const QString &text) {
        QString sql = QStringLiteral("select 处理单据 from 销售应收款表 where 发生日期>=?");
        QVariantList values = {QStringLiteral("2026-01-01")};
        if (byNames) {
            addNameContains(db(), sql, values, QStringLiteral("销售应收款表"), QStringLiteral("客户名称"), text);
        } else {
            sql += QStringLiteral(" and 客户名称 %1 ?%2").arg(likeOperator(db()), likeEscapeFor(text));
            values << containsPattern(text);
        }
        QStringList out;
        for (QSqlQuery q = db().run(sql, values); q.next();)
            out << q.value(0).toString();
        out.sort();
        return out;
    };
    auto expectSameRows = [&rows](const char *when) {
        for (const char *text : {"南湖", "50%", "abc", "_", "1号", "无此客户", "新华门市", "新华门市11", "\"", "\\", "{", ",", "nul",
                                 "后来", "改名_%", "北山"}) {
            const QStringList expected = rows(false, QString::fromUtf8(text));
            EXPECT_EQ(rows(true, QString::fromUtf8(text)), expected) << when << ": " << text;
        }
    };
    ASSERT_TRUE(schema::keepsPartnerNames(db(), QStringLiteral("销售应收款表"), QStringLiteral("客户名称")));
    expectSameRows("as made");
    EXPECT_EQ(rows(true, QStringLiteral("新华")).size(), 1200); // past the names bound one by one
    EXPECT_EQ(rows(true, QStringLiteral("  ")).size(), 1211);   // a blank box filters nothing

    add(3000, QStringLiteral("后来的客户"));
    add(3001, QStringLiteral("南湖超市"));
    db().execute(QStringLiteral("update 销售应收款表 set 客户名称=? where 客户名称=?"), {QStringLiteral("改名_%商行"), QStringLiteral("ABC商行")});
    db().execute(QStringLiteral("update 销售应收款表 set 客户名称=? where 处理单据='XS100'"), {QStringLiteral("北山2号")}); // was NULL
    db().execute(QStringLiteral("delete from 销售应收款表 where 客户名称=?"), {QStringLiteral("北山1号")});
    expectSameRows("changed");
    EXPECT_EQ(rows(true, QStringLiteral("后来")), QStringList{QStringLiteral("XS3000")});
    EXPECT_EQ(rows(true, QStringLiteral("北山")), QStringList{QStringLiteral("XS100")});

    schema::dropPartnerNames(db());
    ASSERT_FALSE(schema::keepsPartnerNames(db(), QStringLiteral("销售应收款表"), QStringLiteral("客户名称")));
    expectSameRows("walked");
}
