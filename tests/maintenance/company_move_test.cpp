// Moving a company to another database: every row arrives, the books agree, the target works, and
// a move that is refused or stopped leaves nothing that could be used half-copied.

#include "common/clock.h"
#include "common/helpers.h"
#include "common/partner_names.h"
#include "common/permissions.h"
#include "common/program_folder.h"
#include "common/schema.h"
#include "common/session.h"
#include "demo_company.h"
#include "documents/bill_store.h"
#include "maintenance/company_move.h"
#include "maintenance/consistency.h"
#include "support/test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace tavomi::test {
namespace {

using maintenance::MoveOptions;
using maintenance::TargetState;

int g_names = 0;
QString uniqueName(const QString &prefix)
{
    return prefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') + QString::number(++g_names);
}

ConnectionSettings sqliteFile(const QString &file)
{
    ConnectionSettings s;
    s.driver = QStringLiteral("QSQLITE");
    s.sqliteFile = file;
    return s;
}

// An empty schema on the test server as a move's target, dropped with everything in it.
class PgTarget
{
public:
    PgTarget()
        : m_schema(uniqueName(QStringLiteral("mv_")))
    {
        admin([this](Session &s) { s.execute(QStringLiteral("create schema %1").arg(m_schema)); });
    }
    ~PgTarget()
    {
        try {
            admin([this](Session &s) { s.execute(QStringLiteral("drop schema if exists %1 cascade").arg(m_schema)); });
        } catch (...) {
        }
    }
    ConnectionSettings settings(const QString &user = QString()) const
    {
        ConnectionSettings s = ConnectionSettings::postgres(qEnvironmentVariable("TAVOMI_TEST_PG"));
        if (!user.isEmpty())
            s.user = user;
        s.options = QStringLiteral("options=-csearch_path=") + m_schema;
        return s;
    }
    QString schema() const { return m_schema; }
    static void admin(const std::function<void(Session &)> &work)
    {
        Session s(uniqueName(QStringLiteral("mvadmin_")));
        s.open(ConnectionSettings::postgres(qEnvironmentVariable("TAVOMI_TEST_PG")));
        work(s);
    }

private:
    QString m_schema;
};

std::unique_ptr<Session> openOn(const ConnectionSettings &settings)
{
    auto s = std::make_unique<Session>(uniqueName(QStringLiteral("mvopen_")));
    s->open(settings);
    return s;
}

QStringList warehouses(Session &s)
{
    QStringList out;
    QSqlQuery q = s.run(QStringLiteral("select 货位名称 from 货位 order by 货位名称"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Every row of a table as text, sorted; numbers to 4 decimals (what the server's amount columns
// keep), NULL apart from empty text.
QStringList rowsOf(Session &s, const QString &table, const QList<schema::Column> &columns)
{
    QStringList names;
    for (const schema::Column &c : columns)
        names << c.name;
    QStringList out;
    QSqlQuery q = s.run(QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), s.quoteName(table)));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(i);
            const schema::Kind k = columns.at(i).kind;
            const bool number = k == schema::Kind::Number || k == schema::Kind::Quantity || k == schema::Kind::Amount;
            row << (v.isNull() ? QStringLiteral("∅") : number ? QString::number(v.toDouble(), 'f', 4) : v.toString());
        }
        out << row.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Compares every table of the company, the warehouse stock tables included, row by row.
void expectSameCompany(Session &a, Session &b)
{
    const QStringList stores = warehouses(a);
    ASSERT_FALSE(stores.isEmpty());
    EXPECT_EQ(stores, warehouses(b));
    int compared = 0;
    for (const schema::Table &t : schema::tables()) {
        if (t.name == QLatin1String("tavomi_schema"))
            continue;
        EXPECT_EQ(rowsOf(a, t.name, t.columns), rowsOf(b, t.name, t.columns)) << t.name.toStdString();
        ++compared;
    }
    for (const QString &w : stores)
        EXPECT_EQ(rowsOf(a, w, schema::stockColumns()), rowsOf(b, w, schema::stockColumns())) << w.toStdString();
    EXPECT_GT(compared, 40);
    EXPECT_GT(rowsOf(b, QStringLiteral("销售子"), schema::findTable(QStringLiteral("销售子"))->columns).size(), 0);
}

// The partner names the customer box reads are those of the receivables and payables.
void expectPartnerNamesKept(Session &s)
{
    QStringList kept;
    QStringList items;
    for (QSqlQuery q = s.run(QStringLiteral("select 表名,名称 from %1").arg(schema::kPartnerNamesTable)); q.next();)
        kept << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    for (const schema::PartnerNameColumn &c : schema::partnerNameColumns())
        for (QSqlQuery q = s.run(QStringLiteral("select distinct %1 from %2 where %1 is not null").arg(c.column, c.table)); q.next();)
            items << c.table + QLatin1Char('|') + q.value(0).toString();
    kept.sort();
    items.sort();
    EXPECT_FALSE(items.isEmpty());
    EXPECT_EQ(kept, items);
}

class CompanyMoveTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_demo = buildDemoCompany(db());
    }
    QString file(const QString &name) const { return QDir(folder()).filePath(name); }

    // Where a move can go in this run: a new SQLite file always, a server schema when the tests
    // have a server.
    struct Kind
    {
        const char *name;
        bool postgres;
    };
    static QList<Kind> targetKinds()
    {
        QList<Kind> kinds = {{"SQLite", false}};
        if (usingPostgres())
            kinds.append({"PostgreSQL", true});
        return kinds;
    }

    DemoCompany m_demo;
};

// The company with every bill kind goes to the other engine and back: every row equal, the books
// consistent on each side, and new bills work where it arrived.
TEST_F(CompanyMoveTest, RoundTripKeepsEveryRowAndTheBooks)
{
    // Floating-point sums just under a half of the server's last decimal (…2499999): the server
    // rounds them once, and the checks must round them the same way.
    db().execute(QStringLiteral("update 库存2 set 金额=?,数量=? where 编码=(select min(编码) from 库存2)"), {4001.166249999999, 0.3333334999999});
    // First hop to a SQLite file; the second to the server when there is one, else to another file.
    const ConnectionSettings first = sqliteFile(file(QStringLiteral("moved.db")));
    const maintenance::MoveReport there = maintenance::moveCompany(db(), first, MoveOptions{});
    ASSERT_TRUE(there.ok()) << there.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(there.books.ok());
    EXPECT_GT(there.rows, 100);
    auto moved = openOn(first);
    expectSameCompany(db(), *moved);
    EXPECT_NO_THROW(schema::ensure(*moved));
    expectPartnerNamesKept(*moved);

    std::unique_ptr<PgTarget> server;
    ConnectionSettings second = sqliteFile(file(QStringLiteral("back.db")));
    if (usingPostgres()) {
        server = std::make_unique<PgTarget>();
        second = server->settings();
    }
    const maintenance::MoveReport back = maintenance::moveCompany(*moved, second, MoveOptions{});
    ASSERT_TRUE(back.ok()) << back.lines().join(QLatin1Char('\n')).toStdString();
    auto arrived = openOn(second);
    expectSameCompany(db(), *arrived);
    EXPECT_TRUE(maintenance::checkConsistency(*arrived).ok());
    EXPECT_FALSE(arrived->hasTable(maintenance::kIncompleteMarker));

    // A new sale on the target: its number, its lines, its stock and its receivable.
    Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0, 0)));
    docs::BillStore store(*arrived, docs::BillKind::SalesShipment);
    docs::Bill bill;
    QSqlQuery partner = arrived->run(QStringLiteral("select 编码,公司名 from 客户 order by 编码"));
    ASSERT_TRUE(partner.next());
    bill.header.partnerCode = partner.value(0).toString();
    bill.header.partnerName = partner.value(1).toString();
    partner.finish();
    docs::BillLine line;
    line.row = 1;
    line.code = arrived->scalar(QStringLiteral("select min(编码) from 商品")).toString();
    line.unit = arrived->scalar(QStringLiteral("select 单位 from 商品 where 编码=?"), {line.code}).toString();
    line.quantity = 1;
    line.price = 9.5;
    line.warehouse = warehouses(*arrived).value(0);
    bill.lines = {line};
    const int salesBefore = arrived->scalar(QStringLiteral("select count(*) from 销售主")).toInt();
    const QString number = store.save(bill, false).number;
    store.audit(number);
    EXPECT_EQ(arrived->scalar(QStringLiteral("select count(*) from 销售主")).toInt(), salesBefore + 1);
    EXPECT_TRUE(arrived->exists(QStringLiteral("select 1 from 销售应收款表 where 处理单据=?"), {number}));
    EXPECT_TRUE(maintenance::checkConsistency(*arrived).ok());
    // The receivable list's customer box finds the new sale by its customer's first characters.
    expectPartnerNamesKept(*arrived);
    QString sql = QStringLiteral("select 处理单据 from 销售应收款表 where 处理单据=?");
    QVariantList values = {number};
    addNameContains(*arrived, sql, values, QStringLiteral("销售应收款表"), QStringLiteral("客户名称"), bill.header.partnerName.left(2));
    EXPECT_TRUE(arrived->exists(sql, values)) << sql.toStdString();
}

// Refused with the target as it was: a company there the user did not agree to replace, what an
// unfinished move left, a server that cannot be reached.
TEST_F(CompanyMoveTest, RefusesWhatTheUserDidNotAgreeTo)
{
    for (const Kind &kind : targetKinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<PgTarget> server;
        ConnectionSettings target = sqliteFile(file(QStringLiteral("company_%1.db").arg(QLatin1String(kind.name))));
        if (kind.postgres) {
            server = std::make_unique<PgTarget>();
            target = server->settings();
        }
        EXPECT_EQ(maintenance::inspectTarget(db(), target), TargetState::Empty);
        ASSERT_TRUE(maintenance::moveCompany(db(), target, MoveOptions{}).ok());
        EXPECT_EQ(maintenance::inspectTarget(db(), target), TargetState::Company);

        // Someone works there: the move without agreement changes nothing.
        {
            auto there = openOn(target);
            const QString code = there->scalar(QStringLiteral("select min(编码) from 商品")).toString();
            there->execute(QStringLiteral("update 商品 set 品名=? where 编码=?"), {QStringLiteral("改过的名字"), code});
        }
        try {
            maintenance::moveCompany(db(), target, MoveOptions{});
            ADD_FAILURE() << "a company was replaced without agreement";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("已经有一套账"))) << e.message().toStdString();
        }
        {
            auto there = openOn(target);
            EXPECT_TRUE(there->exists(QStringLiteral("select 1 from 商品 where 品名=?"), {QStringLiteral("改过的名字")}));
            // What an unfinished move leaves is never used: neither by the program nor by a move
            // without agreement.
            there->execute(QStringLiteral("create table %1(来源 text)").arg(maintenance::kIncompleteMarker));
            try {
                schema::ensure(*there);
                ADD_FAILURE() << "an unfinished move was opened";
            } catch (const Error &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("没有完成的数据迁移"))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(maintenance::inspectTarget(db(), target), TargetState::Incomplete);
        EXPECT_THROW(maintenance::moveCompany(db(), target, MoveOptions{}), Error);

        MoveOptions replace;
        replace.replace = true;
        const maintenance::MoveReport report = maintenance::moveCompany(db(), target, replace);
        EXPECT_TRUE(report.ok()) << report.lines().join(QLatin1Char('\n')).toStdString();
        auto there = openOn(target);
        EXPECT_FALSE(there->exists(QStringLiteral("select 1 from 商品 where 品名=?"), {QStringLiteral("改过的名字")}));
        EXPECT_FALSE(there->hasTable(maintenance::kIncompleteMarker));
    }

    // The database itself, and a server nobody answers on.
    EXPECT_THROW(maintenance::moveCompany(db(), database().settings(), MoveOptions{}), Error);
    ConnectionSettings nowhere = ConnectionSettings::postgres(QStringLiteral("host=127.0.0.1;port=1;user=tavomi;dbname=tavomi"));
    try {
        maintenance::inspectTarget(db(), nowhere);
        ADD_FAILURE() << "an unreachable server was accepted";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("无法连接数据库服务器 127.0.0.1:1"))) << e.message().toStdString();
    }
    // A server user who may not create tables there.
    if (usingPostgres()) {
        PgTarget server;
        const QString role = uniqueName(QStringLiteral("mvrole_"));
        PgTarget::admin([&](Session &s) {
            s.execute(QStringLiteral("create role %1 login").arg(role));
            s.execute(QStringLiteral("grant usage on schema %1 to %2").arg(server.schema(), role));
        });
        try {
            maintenance::moveCompany(db(), server.settings(role), MoveOptions{});
            ADD_FAILURE() << "moved without the right to create tables";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("没有在数据库"))) << e.message().toStdString();
        }
        EXPECT_EQ(openOn(server.settings())->tables(), QStringList());
        PgTarget::admin([&](Session &s) {
            s.execute(QStringLiteral("revoke usage on schema %1 from %2").arg(server.schema(), role));
            s.execute(QStringLiteral("drop role %1").arg(role));
        });
    }
    // A user without the right.
    addUser(QStringLiteral("0100"), QStringLiteral("收银员"), {QStringLiteral("数据备份")});
    loginAs(QStringLiteral("0100"));
    try {
        maintenance::moveCompany(db(), sqliteFile(file(QStringLiteral("noright.db"))), MoveOptions{});
        ADD_FAILURE() << "moved without the right";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), kNoRightText);
    }
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("noright.db"))));
}

// Stopped part way (the user's 取消, a lost connection): the target is left empty again.
TEST_F(CompanyMoveTest, StoppedMoveLeavesNothingBehind)
{
    for (const Kind &kind : targetKinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<PgTarget> server;
        const QString dir = file(QStringLiteral("stopped_%1").arg(QLatin1String(kind.name)));
        QDir().mkpath(dir);
        ConnectionSettings target = sqliteFile(QDir(dir).filePath(QStringLiteral("REZE.db")));
        if (kind.postgres) {
            server = std::make_unique<PgTarget>();
            target = server->settings();
        }
        // Stopped in the middle of the bills, after the master data went in.
        int tables = 0;
        try {
            maintenance::moveCompany(db(), target, MoveOptions{}, [&](const QString &step, qint64, qint64) {
                if (step.startsWith(QStringLiteral("正在复制")) && ++tables == 30)
                    throw Error(QStringLiteral("已取消"));
            });
            ADD_FAILURE() << "the move was not stopped";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("已取消"));
        }
        EXPECT_EQ(tables, 30);
        EXPECT_EQ(maintenance::inspectTarget(db(), target), TargetState::Empty);
        if (kind.postgres) {
            auto there = openOn(target);
            EXPECT_EQ(there->tables(), QStringList());
        } else {
            EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // The source is free for the next command.
        EXPECT_FALSE(db().inTransaction());
        EXPECT_TRUE(maintenance::moveCompany(db(), target, MoveOptions{}).ok());
    }
}

#ifdef TAVOMI_CHECK_EXE
// The administrators' way: tavomi-check --copy-to, with the same checks and exit status, and
// --switch pointing the program folder's connection.ini at the target.
TEST_F(CompanyMoveTest, CommandLineMovesAndSwitches)
{
    const QString home = file(QStringLiteral("home"));
    QDir().mkpath(home);
    const QString ini = QDir(home).filePath(QStringLiteral("connection.ini"));
    database().settings().saveTo(ini);
    const QByteArray before = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The tool needs the company to itself, as another workstation would.
    db().close();
    auto run = [&](const QStringList &args, QString *output) {
        QProcess p;
        p.start(QStringLiteral(TAVOMI_CHECK_EXE), QStringList{QStringLiteral("--home"), home} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const QString target = file(QStringLiteral("cli.db"));
    QString out;
    EXPECT_EQ(run({QStringLiteral("--copy-to"), target}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("结果: 迁移完成, 两边一致"))) << out.toStdString();
    EXPECT_EQ(run({QStringLiteral("--copy-to"), target}, &out), 2) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("已经有一套账"))) << out.toStdString();
    EXPECT_EQ(run({QStringLiteral("--copy-to"), target, QStringLiteral("--replace"), QStringLiteral("--switch")}, &out), 0)
        << out.toStdString();

    // The program now opens the copy; the old settings are kept beside, the old database as it was.
    ProgramFolder::setOverride(home);
    EXPECT_EQ(ConnectionSettings::load().sqliteFile, target);
    QFile kept(ini + QStringLiteral(".before-move"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    ProgramFolder::setOverride(folder());
    db().open(database().settings());
    auto copy = openOn(sqliteFile(target));
    expectSameCompany(db(), *copy);
}

// The process killed part way (the power cut, the window closed by force): no cleanup runs, and
// what it left is never taken for a company. A server keeps the tables copied so far with the
// marker, and is refused; a new file was never written under its own name, and the next start
// removes the temporary one.
TEST_F(CompanyMoveTest, KilledMoveLeavesNothingUsable)
{
    // Enough log rows that the kill lands while they are copied, well before the end.
    db().execute(QStringLiteral("insert into 日志(日期,时间,操作电脑名,操作员,操作内容,性质,工号) "
                                "with recursive n(i) as (select 1 union all select i+1 from n where i<400000) "
                                "select '2026-03-01','08:00:00','前台','系统管理员','登录'||i,'登录','0001' from n"));
    const QString home = file(QStringLiteral("home"));
    QDir().mkpath(home);
    database().settings().saveTo(QDir(home).filePath(QStringLiteral("connection.ini")));
    for (const Kind &kind : targetKinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<PgTarget> server;
        const QString dir = file(QStringLiteral("killed_%1").arg(QLatin1String(kind.name)));
        QDir().mkpath(dir);
        ConnectionSettings target = sqliteFile(QDir(dir).filePath(QStringLiteral("REZE.db")));
        QString targetText = target.sqliteFile;
        if (kind.postgres) {
            server = std::make_unique<PgTarget>();
            target = server->settings();
            targetText = qEnvironmentVariable("TAVOMI_TEST_PG") + QStringLiteral(";options=-csearch_path=") + server->schema();
        }
        // The tool needs the company to itself, as another workstation would.
        db().close();
        QProcess p;
        p.setReadChannel(QProcess::StandardError); // where the steps are told
        p.start(QStringLiteral(TAVOMI_CHECK_EXE), {QStringLiteral("--home"), home, QStringLiteral("--copy-to"), targetText});
        QByteArray said;
        while (!said.contains("正在复制 日志") && p.waitForReadyRead(60000))
            said += p.readAllStandardError();
        ASSERT_TRUE(said.contains("正在复制 日志")) << said.toStdString();
        p.kill();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "the move ended before it was killed";
        db().open(database().settings());

        if (kind.postgres) {
            EXPECT_EQ(maintenance::inspectTarget(db(), target), TargetState::Incomplete);
            auto there = openOn(target);
            EXPECT_TRUE(there->hasTable(QStringLiteral("商品")));
            EXPECT_THROW(maintenance::refuseIncompleteMove(*there), Error);
            EXPECT_THROW(schema::ensure(*there), Error);
        } else {
            EXPECT_FALSE(QFile::exists(target.sqliteFile));
            EXPECT_EQ(maintenance::inspectTarget(db(), target), TargetState::Empty);
            EXPECT_FALSE(QDir(dir).entryList({QStringLiteral("*.moving.tmp")}, QDir::Files).isEmpty());
            EXPECT_GT(maintenance::removeStaleCopyFiles(dir), 0);
            EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }
}
#endif

} // namespace
} // namespace tavomi::test
