/*
 * Gives each test its own empty database and a fixture around it. With TAVOMI_TEST_PG set,
 * TestDatabase creates a fresh schema on that PostgreSQL server and points every session at it
 * through search_path; otherwise it uses an SQLite file in its own temporary folder. DbTest::SetUp
 * installs the overrides and the recorder, builds the schema, makes the test session current and
 * logs in as the administrator; TearDown reports unnoticed boxes and undoes the setup in reverse
 * order. The add helpers insert minimal rows straight through SQL.
 */
#include "support/test_db.h"

#include "support/strict_messages.h"

#include "common/clock.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/program_folder.h"
#include "common/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

#include <latch>
#include <mutex>
#include <thread>

namespace tavomi::test {

namespace {
int g_counter = 0;

QString uniqueName(const QString &prefix)
{
    // Process id plus a running counter keeps schema and connection names distinct across parallel
    // test processes and within one; prefix t_ in process 4242 gives t_4242_1, then t_4242_2.
    return prefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("_") + QString::number(++g_counter);
}

ConnectionSettings pgSettings(const QString &extraOptions)
{
    ConnectionSettings s = ConnectionSettings::postgres(qEnvironmentVariable("TAVOMI_TEST_PG"));
    s.options = extraOptions;
    return s;
}
} // namespace

bool usingPostgres()
{
    return !qEnvironmentVariableIsEmpty("TAVOMI_TEST_PG");
}

TestDatabase::TestDatabase()
{
    if (usingPostgres()) {
        // The admin session lives only in this block and closes before the test session opens;
        // dropping first clears a schema left over from an earlier run with the same name.
        m_pgSchema = uniqueName(QStringLiteral("t_"));
        {
            Session admin(uniqueName(QStringLiteral("admin_")));
            admin.open(pgSettings(QString()));
            admin.execute(QStringLiteral("drop schema if exists %1 cascade").arg(m_pgSchema));
            admin.execute(QStringLiteral("create schema %1").arg(m_pgSchema));
        }
        // search_path makes every unqualified table name resolve inside the test schema.
        m_settings = pgSettings(QStringLiteral("options=-csearch_path=") + m_pgSchema);
    } else {
        m_settings.driver = QStringLiteral("QSQLITE");
        m_settings.sqliteFile = QDir(m_dir.path()).filePath(QStringLiteral("REZE.db"));
    }
    m_session = std::make_unique<Session>(uniqueName(QStringLiteral("test_")));
    m_session->open(m_settings);
}

TestDatabase::~TestDatabase()
{
    // The test's own session is closed before the schema is dropped.
    m_session.reset();
    if (!m_pgSchema.isEmpty()) {
        // Any failure is swallowed because an exception leaving a destructor would terminate the
        // program; the schema is then left behind.
        try {
            Session admin(uniqueName(QStringLiteral("admin_")));
            admin.open(pgSettings(QString()));
            admin.execute(QStringLiteral("drop schema if exists %1 cascade").arg(m_pgSchema));
        } catch (...) {
        }
    }
}

std::unique_ptr<Session> TestDatabase::openSecond() const
{
    auto s = std::make_unique<Session>(uniqueName(QStringLiteral("second_")));
    s->open(m_settings);
    return s;
}

QStringList atTheSameMoment(const TestDatabase &database, const std::function<QString(Session &)> &step)
{
    std::mutex opening;
    std::latch ready(2);
    QString outcome[2];
    auto workstation = [&](int i) {
        std::unique_ptr<Session> s;
        {
            // openSecond increments the shared name counter, so opening is serialized; only the
            // steps themselves run in parallel.
            std::lock_guard<std::mutex> lock(opening);
            s = database.openSecond();
        }
        // The latch holds each thread until both sessions are open, so the two steps start as
        // close together as possible.
        ready.arrive_and_wait();
        try {
            outcome[i] = step(*s);
        } catch (const Error &e) {
            outcome[i] = e.message();
        }
    };
    std::thread a(workstation, 0);
    std::thread b(workstation, 1);
    a.join();
    b.join();
    QStringList outcomes = {outcome[0], outcome[1]};
    // Sorting makes the result independent of which thread finished first.
    outcomes.sort();
    return outcomes;
}

void DbTest::SetUp()
{
    // The recorder is installed before the database is built, so any box shown while the schema is
    // created is recorded too.
    ProgramFolder::setOverride(m_folder.path());
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0)));
    Messages::install(&m_messages);
    m_db = std::make_unique<TestDatabase>();
    schema::ensure(db());
    Session::setCurrent(&db());
    // loginAs reads the user's name from the database, so it needs the schema and the current
    // session in place.
    loginAs(kAdminWorkNumber);
}

void DbTest::TearDown()
{
    // Runs first, while the recorder is still installed and the test is still running, so its
    // failures land on this test.
    failOnUnnoticedMessages(m_messages);
    Session::setCurrent(nullptr);
    m_db.reset();
    Messages::install(nullptr);
    Clock::reset();
    ProgramFolder::setOverride(QString());
    LoginIdentity::current() = LoginIdentity();
}

void DbTest::addWarehouse(const QString &name)
{
    // The new code is "0" followed by the row count plus one: with two warehouses it is "03", with
    // nine "010".
    const int n = count(QStringLiteral("货位")) + 1;
    db().execute(QStringLiteral("insert into 货位(货位编码,货位名称,货位性质,管理人员,备注) values(?,?,?,?,?)"),
                 {QStringLiteral("0%1").arg(n), name, QString(), QString(), QString()});
    MaintainStockTable(db(), StockTableAction::Create, name);
    MaintainStockTable(db(), StockTableAction::Seed, name);
}

void DbTest::addGoods(const QString &code, const QString &name, double cost, double price, const QString &shorthand)
{
    db().execute(QStringLiteral("insert into 商品(编码,条码,品名,单位,进价,批价,售价,上限,下限,淘汰否,柜组,大包装,换算数,小包装) "
                                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {code, shorthand.isEmpty() ? code : shorthand, name, QStringLiteral("个"), cost, price, price, 0.0, 0.0,
                  QStringLiteral("否"), QStringLiteral("1个"), QStringLiteral("个"), QStringLiteral("个"), 1.0});
    // Both 库存 and 库存2 get a zero-stock row whose 货位 is the table's own name, dated by the fixed
    // clock.
    const QString today = Clock::today();
    for (const QString &table : {QStringLiteral("库存"), QStringLiteral("库存2")})
        db().execute(QStringLiteral("insert into %1(货位,编码,数量,金额,日期,标记,组合库存) values(?,?,0,0,?,0,'0')").arg(table),
                     {table, code, today});
    // All warehouse names are read into a list first, so no insert runs while this query is still
    // being read.
    QSqlQuery q = db().run(QStringLiteral("select 货位名称 from 货位"));
    QStringList warehouses;
    while (q.next())
        warehouses << q.value(0).toString();
    // Each warehouse has a table named after it, so the name is quoted as an identifier and also
    // bound as the row's 货位.
    for (const QString &w : warehouses)
        db().execute(QStringLiteral("insert into %1(货位,编码,数量,金额,日期,标记,组合库存) values(?,?,0,0,?,0,'0')")
                         .arg(db().quoteName(w)),
                     {w, code, today});
}

void DbTest::addSupplier(const QString &code, const QString &name)
{
    db().execute(QStringLiteral("insert into 供应商(编码,公司名) values(?,?)"), {code, name});
}

void DbTest::addCustomer(const QString &code, const QString &name, const QString &priceLevel)
{
    db().execute(QStringLiteral("insert into 客户(编码,公司名,性质) values(?,?,?)"), {code, name, priceLevel});
}

void DbTest::addUser(const QString &workNumber, const QString &name, const QStringList &rights)
{
    QStringList cols = {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("密码"), QStringLiteral("级别"),
                        QStringLiteral("登陆站点")};
    QVariantList values = {workNumber, name, QString(QLatin1String("")), QStringLiteral("其它"), QStringLiteral("未设站点")};
    // Each permission column gets "1" when named in rights and "0" otherwise; rights that are not
    // permission columns are ignored.
    for (const QString &c : permissionColumns()) {
        cols << c;
        values << (rights.contains(c) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QStringList marks;
    // One placeholder per column, so values bind in the same order as cols.
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    db().execute(QStringLiteral("insert into 权限密码(%1) values(%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 values);
}

void DbTest::loginAs(const QString &workNumber)
{
    LoginIdentity &who = LoginIdentity::current();
    who = LoginIdentity();
    who.loggedIn = true;
    who.workNumber = workNumber;
    // The name comes from the user's 权限密码 row, so that user is added before logging in; date and
    // time come from the fixed clock.
    who.userName = db().scalar(QStringLiteral("select 姓名 from 权限密码 where 工号=?"), {workNumber}).toString();
    who.loginDate = Clock::today();
    who.loginTime = Clock::timeText();
}

int DbTest::count(const QString &table, const QString &where, const QVariantList &values)
{
    // Table and where clause are spliced into the SQL text while values are bound as parameters.
    QString sql = QStringLiteral("select count(*) from %1").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    return db().scalar(sql, values, 0).toInt();
}

} // namespace tavomi::test
