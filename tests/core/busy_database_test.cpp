/*
 * Checks that commands wait for a write held by another connection and then succeed, rather than
 * failing on it. For each case, a BusyWorkstation opens its own session in a thread, takes a write
 * lock and signals the test. The test then runs the command on its own connection. The thread
 * holds the lock for a time, deletes its own change, stamps the release time and commits. Each
 * case expects the command to finish no earlier than that stamp and to leave exactly one row.
 */
#include "admin/password_hash.h"
#include "admin/users.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/transaction.h"
#include "finance/settlement.h"
#include "masterdata/master_table.h"
#include "masterdata/partner_service.h"
#include "support/test_db.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace tavomi;
using tavomi::test::DbTest;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Another workstation: its own connection, in a thread of its own, holding a write transaction
// (on PostgreSQL a lock on the log table every command writes to) for a while.
class BusyWorkstation
{
public:
    BusyWorkstation(const ConnectionSettings &settings, std::chrono::milliseconds hold)
    {
        // The promise is set once the lock is held, or on failure. The constructor blocks on its
        // future, so the test's command starts only after the lock is taken.
        std::promise<void> holding;
        std::future<void> started = holding.get_future();
        m_thread = std::thread([this, settings, hold, holding = std::move(holding)]() mutable {
            try {
                Session other(QStringLiteral("busy_workstation"));
                other.open(settings);
                // All of the thread's work runs in one transaction, so its lock lasts until the
                // commit at the end of the hold.
                TransactionGuard tx(other);
                // On PostgreSQL, an exclusive lock on 日志 blocks commands that write there;
                // otherwise, an uncommitted insert into 单位 holds the write.
                if (other.isPostgres())
                    other.execute(QStringLiteral("lock table 日志 in exclusive mode"));
                else
                    other.execute(QStringLiteral("insert into 单位(编号,单位名,进制) values('99','忙',1)"));
                holding.set_value();
                std::this_thread::sleep_for(hold);
                // The row is deleted inside the same transaction, so the committed state leaves 单位
                // unchanged for the next case.
                other.execute(QStringLiteral("delete from 单位 where 编号='99'"));
                // Taken before the commit: the waiting command can only finish after it, while
                // this thread may be scheduled late once the commit has returned.
                m_released = SteadyClock::now();
                tx.commit();
            } catch (const Error &e) {
                m_error = e.message();
                // Setting the promise on failure too keeps the constructor from waiting forever;
                // the test then reads the message through error().
                holding.set_value();
            }
        });
        started.wait();
    }
    // Joining in the destructor means each iteration's workstation has finished before the next
    // one starts.
    ~BusyWorkstation() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    SteadyClock::time_point released() const { return m_released; }
    QString error() const { return m_error; }

private:
    std::thread m_thread;
    SteadyClock::time_point m_released;
    QString m_error;
};

using BusyDatabaseTest = DbTest;

} // namespace

// While another workstation writes for 2 s, a login, a user save, a master-data save and a
// collection wait for it and then succeed.
TEST_F(BusyDatabaseTest, CommandsWaitForAnotherWorkstationAndSucceed)
{
    // Fast hashing keeps the login and user-save cases quick; it is switched off again after the
    // loop.
    passwords::useFastHashing(true);
    addCustomer(QStringLiteral("HL"), QStringLiteral("华联超市"));
    // A cash account and an unpaid receivable of 100 for bill X1 give the collection case
    // something to settle in full.
    db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values('01','现金',0,0)"));
    db().execute(QStringLiteral("insert into 销售应收款表(订单号,处理单据,客户名称,应收款编码,发生日期,收款日期,应收款,去零头,已收款,欠款,录入日期,付清状态) "
                                "values('','X1','华联超市','YS1','2026-03-15','2026-03-15',100,0,0,100,'2026-03-15','未付清')"));
    UserService users(db());

    const struct
    {
        const char *name;
        std::function<void()> command;
        QString table; // a row the command leaves
        QString where;
    } cases[] = {
        {"login", [&] { EXPECT_EQ(users.login(kAdminWorkNumber, QString(), QString()), LoginOutcome::Ok); }, QStringLiteral("日志"),
         QStringLiteral("操作内容 like '%成功登入%'")},
        {"user save",
         [&] {
             UserRecord u = UserService::newUser();
             u.workNumber = QStringLiteral("0007");
             u.name = QStringLiteral("王七");
             u.level = QStringLiteral("销售员");
             users.saveUser(u, kTemplateWorkNumber, true);
         },
         QStringLiteral("权限密码"), QStringLiteral("工号='0007'")},
        {"master-data save",
         [&] {
             MasterTableStore(db(), supplierTable())
                 .insert({QStringLiteral("GY"), QStringLiteral("永辉批发"), QString(), QString(), QString(), QString(), QString(),
                          QString(), QString(), QString(), QStringLiteral("100")});
         },
         QStringLiteral("供应商"), QStringLiteral("编码='GY'")},
        {"collection",
         [&] {
             finance::MoneyRequest r;
             r.partner = QStringLiteral("华联超市");
             r.bill = QStringLiteral("X1");
             r.code = QStringLiteral("YS1");
             r.amountText = QStringLiteral("100");
             r.date = QStringLiteral("2026-03-15");
             r.method = QStringLiteral("现金");
             r.account = QStringLiteral("现金");
             finance::Settlement(db(), finance::receivables()).post(r);
         },
         QStringLiteral("销售收款表"), QStringLiteral("处理单号='X1'")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The other workstation holds its write for 2000 ms, long enough that a command which did
        // not wait would finish before the release stamp.
        BusyWorkstation other(database().settings(), std::chrono::milliseconds(2000));
        // If the other workstation could not open or lock, the case stops here, because its timing
        // would prove nothing.
        ASSERT_TRUE(other.error().isEmpty()) << other.error().toStdString();
        try {
            c.command();
        } catch (const Error &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        const SteadyClock::time_point done = SteadyClock::now();
        // Joining before reading released() makes sure the thread has written its stamp.
        other.join();
        EXPECT_TRUE(other.error().isEmpty()) << other.error().toStdString();
        EXPECT_GE(done, other.released()); // it waited for the other workstation
        EXPECT_EQ(count(c.table, c.where), 1);
    }
    passwords::useFastHashing(false);
}
