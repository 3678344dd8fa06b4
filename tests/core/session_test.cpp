#include "common/command.h"
#include "common/error.h"
#include "common/statement.h"
#include "common/text_utils.h"
#include "common/transaction.h"
#include "support/test_db.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

using namespace tavomi;
using tavomi::test::DbTest;

using SessionTest = DbTest;

TEST_F(SessionTest, QuotesAreStoredAndFoundIntact)
{
    addCustomer(QStringLiteral("OB"), QStringLiteral("O'Brien; drop table 客户;--"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 编码 from 客户 where 公司名=?"), {QStringLiteral("O'Brien; drop table 客户;--")})
                  .toString(),
              QStringLiteral("OB"));
}

TEST_F(SessionTest, GuardRollsBackUnlessCommitted)
{
    try {
        TransactionGuard tx(db());
        addSupplier(QStringLiteral("A"), QStringLiteral("甲"));
        throw Error(QStringLiteral("失败"));
    } catch (const Error &) {
    }
    EXPECT_EQ(count(QStringLiteral("供应商")), 0);

    {
        TransactionGuard outer(db());
        addSupplier(QStringLiteral("B"), QStringLiteral("乙"));
        {
            TransactionGuard inner(db());
            addSupplier(QStringLiteral("C"), QStringLiteral("丙"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(QStringLiteral("供应商")), 2);

    // An inner failure spoils the outer command as a whole.
    {
        TransactionGuard outer(db());
        addSupplier(QStringLiteral("D"), QStringLiteral("丁"));
        {
            TransactionGuard inner(db());
        }
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_EQ(count(QStringLiteral("供应商")), 2);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(SessionTest, ErrorsCarryTheDriverText)
{
    try {
        db().run(QStringLiteral("select nothing from 不存在的表"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        // A sentence naming the table and the database's reason; never the statement itself.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("读取「不存在的表」没有完成"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("原因："))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("select"))) << e.message().toStdString();
    }
}

// What a user reads of a failed statement: the table it wrote or read in a sentence, the
// database's reason on the second line, and never the statement.
TEST(DbFailureTextTest, NamesTheTableAndGivesTheReason)
{
    const struct
    {
        const char *sql;
        const char *first;
    } cases[] = {
        {"insert into 现金明细表(帐户,金额) values(?,?)", "写入「现金明细表」没有完成，这次操作的修改都已撤销。"},
        {"update \"库存\" set 数量=数量+? where 编码=?", "修改「库存」没有完成，这次操作的修改都已撤销。"},
        {"delete from 销售子 where 单号=?", "删除「销售子」的记录没有完成，这次操作的修改都已撤销。"},
        {"select 单号,售价 from 库存调拨子 where 单号=?", "读取「库存调拨子」没有完成。"},
        {"vacuum", "数据库操作没有完成。"},
    };
    for (const auto &c : cases) {
        const QStringList lines = dbFailureText(QStringLiteral("no such column: 售价"), QString::fromUtf8(c.sql)).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << c.sql;
        EXPECT_EQ(lines.at(0), QString::fromUtf8(c.first));
        EXPECT_EQ(lines.at(1), QStringLiteral("原因：no such column: 售价"));
    }
}

TEST_F(SessionTest, NumbersKeepTheirFractionsOnEveryEngine)
{
    db().execute(QStringLiteral("insert into 库存(货位,编码,数量,金额) values('库存','A',?,?)"), {3.0, 10.0});
    db().execute(QStringLiteral("insert into 库存(货位,编码,数量,金额) values('库存','B',?,?)"), {1.0, 0.5});
    // sum/sum must not truncate to an integer division
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select sum(金额)/sum(数量) from 库存")).toDouble(), 10.5 / 4.0);
}

TEST_F(SessionTest, ReopenKeepsWorking)
{
    addSupplier(QStringLiteral("A"), QStringLiteral("甲"));
    db().reopen();
    EXPECT_EQ(count(QStringLiteral("供应商")), 1);
}

TEST(SessionOpen, UnreachableDatabaseGivesTheDriverText)
{
    Session s(QStringLiteral("bad"));
    ConnectionSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.sqliteFile = QStringLiteral("/proc/definitely/not/here/REZE.db");
    EXPECT_THROW(s.open(settings), DbError);
    EXPECT_FALSE(s.isOpen());
}

// A command turned away by a busy database or a lost race runs again; other errors, and commands
// inside an outer transaction, are not repeated.
TEST_F(SessionTest, CommandsRunAgainOnlyAfterTransientErrors)
{
    struct Case
    {
        DbError::Kind kind;
        bool outer;
        int failures;
        int expectedRuns;
        bool succeeds;
    };
    const Case cases[] = {
        {DbError::Kind::Transient, false, 2, 3, true},
        {DbError::Kind::Duplicate, false, 1, 2, true},
        {DbError::Kind::Transient, false, 100, 6, false},
        {DbError::Kind::Other, false, 1, 1, false},
        {DbError::Kind::Transient, true, 1, 1, false},
    };
    for (const Case &c : cases) {
        int runs = 0;
        std::optional<TransactionGuard> outer;
        if (c.outer)
            outer.emplace(db());
        bool ok = true;
        try {
            runCommand(db(), [&] {
                TransactionGuard tx(db());
                db().execute(QStringLiteral("insert into 单位(编号,单位名) values(?,?)"), {QString::number(runs), QStringLiteral("u")});
                if (++runs <= c.failures)
                    throw DbError(QStringLiteral("busy"), c.kind);
                tx.commit();
            });
        } catch (const DbError &) {
            ok = false;
        }
        outer.reset();
        EXPECT_EQ(runs, c.expectedRuns);
        EXPECT_EQ(ok, c.succeeds);
        // Only the run that committed left its row.
        EXPECT_EQ(count(QStringLiteral("单位"), QStringLiteral("单位名='u'")), c.succeeds ? 1 : 0);
        db().execute(QStringLiteral("delete from 单位 where 单位名='u'"));
    }
}

// A second workstation that cannot get the write lock is told so as a transient error.
TEST_F(SessionTest, LockedDatabaseIsATransientError)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "file locking is the embedded engine's";
    ConnectionSettings s = database().settings();
    s.options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=50");
    Session other(QStringLiteral("impatient"));
    other.open(s);
    TransactionGuard holding(db());
    try {
        other.begin();
        FAIL() << "the second writer got the lock";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.transient()) << e.message().toStdString();
    }
}

// Every company file is opened with the same settings, whatever the file was made with; a new
// file also takes the page size, an existing one keeps its own.
TEST(SqliteSettingsTest, OpenedFilesReportTheChosenSettings)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "settings of the embedded engine";
    QTemporaryDir dir;
    const QString older = QDir(dir.path()).filePath(QStringLiteral("older.db"));
    {
        // A file written elsewhere with other settings: 8 KB pages and a rollback journal.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(older);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_size=8192")));
        ASSERT_TRUE(q.exec(QStringLiteral("create table t(a)")));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    const struct
    {
        const char *file;
        QString pageSize;
    } files[] = {{"new.db", QStringLiteral("4096")}, {"older.db", QStringLiteral("8192")}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        ConnectionSettings cs;
        cs.sqliteFile = QDir(dir.path()).filePath(QString::fromLatin1(f.file));
        Session s(QStringLiteral("settings"));
        s.open(cs);
        s.execute(QStringLiteral("create table if not exists t(a)"));
        const QList<std::pair<QString, QString>> expected = {
            {QStringLiteral("page_size"), f.pageSize},         {QStringLiteral("journal_mode"), QStringLiteral("wal")},
            {QStringLiteral("synchronous"), QStringLiteral("1")}, {QStringLiteral("cache_size"), QStringLiteral("-65536")},
            {QStringLiteral("mmap_size"), QStringLiteral("2147418112")}, {QStringLiteral("temp_store"), QStringLiteral("2")},
            {QStringLiteral("wal_autocheckpoint"), QStringLiteral("10000")}};
        for (const auto &[pragma, value] : expected)
            EXPECT_EQ(s.scalar(QStringLiteral("PRAGMA ") + pragma).toString(), value) << pragma.toStdString();
        // A second workstation opening the same file gets them too.
        Session other(QStringLiteral("settings-other"));
        other.open(cs);
        EXPECT_EQ(other.scalar(QStringLiteral("PRAGMA mmap_size")).toString(), QStringLiteral("2147418112"));
        EXPECT_EQ(other.scalar(QStringLiteral("PRAGMA cache_size")).toString(), QStringLiteral("-65536"));
    }
}

// The statements of the busiest commands bind and read values exactly as the plain statements do:
// NULL for a null text, '' for an empty one, numbers as numbers.
TEST_F(SessionTest, CachedStatementsBindAndReadLikePlainOnes)
{
    db().execute(QStringLiteral("create table 试值(k integer primary key, t varchar(40), n double precision)"));
    const QVariant values[] = {QVariant(),           nullText(),          QVariant(QString()), QVariant(QStringLiteral("")),
                               QStringLiteral("中'文"), QVariant(7),         QVariant(2.5),
                               QVariant(qlonglong(1) << 40), QVariant(QStringLiteral("12.75"))};
    const QString insert = QStringLiteral("insert into 试值(k,t,n) values(?,?,?)");
    int key = 0;
    for (const QVariant &v : values) {
        SCOPED_TRACE(v.toString().toStdString() + " " + (v.isValid() ? v.typeName() : "invalid"));
        // A number column takes the numbers, a text column everything else.
        const bool numeric = v.typeId() != QMetaType::QString && !v.isNull();
        const QVariant t = numeric ? nullText() : v;
        const QVariant n = numeric ? v : QVariant(0.0);
        db().execute(insert, {++key, t, n});
        EXPECT_EQ(db().executeCached(insert, {++key, t, n}), 1);
        const QString probe = QStringLiteral("select t is null, t, n from 试值 where k=?");
        QSqlQuery plain = db().run(probe, {key - 1});
        ASSERT_TRUE(plain.next());
        Statement &cached = db().statement(probe);
        cached.exec({key});
        ASSERT_TRUE(cached.next());
        EXPECT_EQ(cached.number(0), plain.value(0).toDouble());
        EXPECT_EQ(cached.text(1), plain.value(1).toString());
        EXPECT_EQ(cached.value(1).isNull(), plain.value(1).isNull());
        EXPECT_EQ(cached.value(2).toDouble(), plain.value(2).toDouble());
        EXPECT_EQ(cached.number(2), plain.value(2).toDouble());
        EXPECT_FALSE(cached.next());
    }
}

// Rows are counted and read in order; a statement left on a row does not keep the transaction from
// committing; a refused row is told as the plain statement tells it, and the statement runs on.
TEST_F(SessionTest, CachedStatementsCountReadAndFail)
{
    db().execute(QStringLiteral("create table 试值(k integer primary key, t varchar(40))"));
    {
        TransactionGuard tx(db());
        for (int k = 1; k <= 3; ++k)
            db().executeCached(QStringLiteral("insert into 试值(k,t) values(?,?)"), {k, QStringLiteral("v%1").arg(k)});
        EXPECT_EQ(db().executeCached(QStringLiteral("update 试值 set t=t where k>=?"), {2}), 2);
        Statement &rows = db().statement(QStringLiteral("select k,t from 试值 where k>=? order by k"));
        rows.exec({1});
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toInt(), 1);
        EXPECT_EQ(rows.text(1), QStringLiteral("v1"));
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("试值")), 3);

    const QString insert = QStringLiteral("insert into 试值(k,t) values(?,?)");
    {
        TransactionGuard tx(db());
        try {
            db().executeCached(insert, {1, QStringLiteral("again")});
            FAIL() << "a duplicate key was taken";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Duplicate) << e.message().toStdString();
        }
    }
    // Rolled back with its transaction, like any other write.
    {
        TransactionGuard tx(db());
        db().executeCached(insert, {4, QStringLiteral("v4")});
    }
    EXPECT_EQ(count(QStringLiteral("试值")), 3);
    EXPECT_THROW(db().statement(QStringLiteral("select nothing from 不存在的表")), DbError);
}

// package_text writes the text packageTextOf makes, or NULL where it makes none: straight as
// UTF-8 for whole counts, through Qt's text for a single number, odd unit names or quantities.
TEST_F(SessionTest, PackageTextFunctionWritesWhatTheLedgerWould)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "a function of the embedded engine's connections";
    const struct
    {
        double quantity, perBig;
        const char *packing, *names;
    } cases[] = {
        {48, 24, "1件*24瓶", "件瓶"},      {7, 24, "1件*24瓶", "件瓶"},          {-31, 24, "1件*24瓶", "件瓶"},
        {0, 24, "1件*24瓶", "件瓶"},       {307, 120, "1件*12盒*10支", "件盒支"}, {7.2, 24, "1件*24瓶", "件瓶"},
        {2.5, 1, "1斤", "斤"},             {48, 0, "1件*24瓶", "件瓶"},          {48, 24, "1件*24瓶", nullptr},
        {48, 24, "1件*24瓶", "ab"},        {48, 24, "1件*24瓶", "件𠀀"},         {48, 24, "1件*2盒*3支*4粒", "件盒支粒"},
        {221795000002.5, 6, "1件*6瓶", "件瓶"}, {1e15, 1, "1件*24瓶", "件瓶"}, {48, 12, "1件*24瓶", "件瓶"},
        {300, 24, "1件*12盒*10支", "件盒支"},  {99999999999, 24, "1件*24瓶", "件瓶"}, {7.5, 24, "1件*24瓶", "件瓶"},
    };
    Statement &call = db().statement(QStringLiteral("select package_text(?,?,?,?,?,?)"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.quantity) + " " + (c.names ? c.names : "null"));
        const QString packing = QString::fromUtf8(c.packing);
        const QString names = c.names ? QString::fromUtf8(c.names) : QString();
        const PackingRatios r = packingRatios(packing);
        call.exec({c.quantity, c.perBig, r.first, r.second, r.third, c.names ? QVariant(names) : QVariant()});
        ASSERT_TRUE(call.next());
        const QString expected = c.perBig == 0 ? QString() : packageTextOf(c.quantity / c.perBig, r, names);
        EXPECT_EQ(call.text(0), expected);
        EXPECT_EQ(call.value(0).isNull(), expected.isNull());
        call.finish();
    }
}

// A text read with the previous row's gives that string itself when the column repeats it, and
// otherwise exactly what text() reads: other texts, '' and NULL included.
TEST_F(SessionTest, RepeatedTextsAreSharedNotReadAgain)
{
    db().execute(QStringLiteral("create table 试值(k integer primary key, t varchar(40))"));
    const QVariant texts[] = {QStringLiteral("件"), QStringLiteral("件"), QStringLiteral("瓶"), QStringLiteral(""),
                              QStringLiteral(""),   nullText(),         QStringLiteral("瓶"), QStringLiteral("瓶a")};
    int key = 0;
    for (const QVariant &t : texts)
        db().execute(QStringLiteral("insert into 试值(k,t) values(?,?)"), {++key, t});
    Statement &q = db().statement(QStringLiteral("select t from 试值 order by k"));
    q.exec({});
    QString previous;
    for (int row = 0; q.next(); ++row) {
        SCOPED_TRACE(row);
        const QString plain = q.text(0);
        const QString read = q.text(0, previous);
        EXPECT_EQ(read, plain);
        EXPECT_EQ(read.isNull(), plain.isNull());
        // Shared where the row repeats the one before (the test's engine permitting).
        if (db().isSqlite() && !previous.isEmpty() && plain == previous) {
            EXPECT_EQ(read.constData(), previous.constData());
        }
        previous = read;
    }
}
