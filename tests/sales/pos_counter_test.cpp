/*
 * Drives PosCounter against a PosTest database and checks each effect with direct queries on the
 * tables. A sale is saved as held, then tendered in one step that books stock, receivable,
 * automatic collection and cash ledger. Both a repeated tender and any un-audit path are then
 * refused. Failed tenders must leave everything untouched, and two tills on separate sessions must
 * get distinct numbers and book each sale once. The last tests cover the discount panel's 折 input
 * and stored rows, member levels, barcode lookup and the rules for adding, changing and removing
 * sales sites under permissions.
 */
#include "pos_fixture.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "documents/bill_store.h"
#include "maintenance/consistency.h"
#include "masterdata/partner_service.h"
#include "sales/pos_counter.h"
#include "sales/sites.h"

#include <barrier>
#include <mutex>
#include <thread>

using namespace tavomi;
using namespace tavomi::sales;
using tavomi::test::PosTest;

namespace {

class PosCounterTest : public PosTest
{
protected:
    // Matches 操作内容 exactly, so each check passes the full message with its bill number.
    int logged(const QString &text) { return count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {text}); }
};

} // namespace

// A held sale is a 销售主 bill of the site's walk-in customer, numbered with the site, its lines
// taken from the POS warehouse; saving it again replaces it, voiding deletes it; every step logs.
TEST_F(PosCounterTest, HeldSalesBelongToTheWalkInCustomerOfTheirSite)
{
    PosCounter a(db(), QStringLiteral("A店"));
    // Called twice: the count below must still be 1, so the walk-in customer is created only once.
    a.ensureWalkInCustomer();
    a.ensureWalkInCustomer();
    EXPECT_EQ(count(QStringLiteral("客户"), QStringLiteral("编码=? and 公司名=? and 性质='售价'"),
                    {QStringLiteral("SCPOS01(A店)"), kWalkInName}),
              1);

    docs::Bill b = sale({{QStringLiteral("G01"), 2}, {QStringLiteral("G02"), 1}});
    b.header.orderNumber = QStringLiteral("VIP001");
    // The number is taken before saving; it is built from the fixture clock's current second and
    // the site in brackets.
    b.header.number = a.newNumber();
    EXPECT_EQ(b.header.number, QStringLiteral("POS20260315093000(A店)"));
    a.save(b, false, QStringLiteral("门店"));
    QSqlQuery m = db().run(QStringLiteral("select 客户编码,客户名称,发票号,摘要,金额合计,审核标志 from 销售主 where 单号=?"), {b.header.number});
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("SCPOS01(A店)")); // the walk-in row's own code
    EXPECT_EQ(m.value(1).toString(), kWalkInName);
    EXPECT_EQ(m.value(2).toString(), QStringLiteral("VIP001"));
    EXPECT_EQ(m.value(3).toString(), QStringLiteral("销售"));
    // Prices in this fixture are 3 for G01 and 5 for G02 (the other tests' totals show the same):
    // 2×3 + 1×5 = 11.
    EXPECT_DOUBLE_EQ(m.value(4).toDouble(), 11);
    EXPECT_EQ(m.value(5).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("销售子"), QStringLiteral("单号=? and 出货仓库='门店' and 客户编码=?"),
                    {b.header.number, QStringLiteral("SCPOS01(A店)")}),
              2);
    EXPECT_EQ(logged(QStringLiteral("新增销售单据,单据号为:") + b.header.number), 1);
    // The fixture starts each goods at 100, and a held bill leaves stock alone.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("门店"), QStringLiteral("G01")), 100); // held: no stock moves

    // The next sale of the same second gets the next free number; another site's numbers are its own.
    docs::Bill second = sale({{QStringLiteral("G02"), 1}});
    second.header.number = a.newNumber();
    a.save(second, false, QStringLiteral("门店"));
    // The same second's first number is taken, so the next one ends one higher.
    EXPECT_EQ(second.header.number, QStringLiteral("POS20260315093001(A店)"));
    PosCounter other(db(), QStringLiteral("B店"));
    docs::Bill elsewhere = sale({{QStringLiteral("G02"), 1}});
    elsewhere.header.number = other.newNumber();
    other.save(elsewhere, false, QStringLiteral("门店"));
    EXPECT_EQ(elsewhere.header.number, QStringLiteral("POS20260315093000(B店)"));
    // false lists only this site's held sales, in number order; true includes B店's as well, giving
    // 3.
    EXPECT_EQ(a.heldSales(false), QStringList({b.header.number, second.header.number}));
    EXPECT_EQ(a.heldSales(true).size(), 3);

    b.lines.removeLast();
    // Saving with true replaces the stored lines: the bill drops from 2 lines to 1.
    a.save(b, true, QStringLiteral("门店"));
    EXPECT_EQ(count(QStringLiteral("销售子"), QStringLiteral("单号=?"), {b.header.number}), 1);
    EXPECT_EQ(logged(QStringLiteral("修改销售单据,单据号为:") + b.header.number), 1);

    a.voidSale(b.header.number);
    EXPECT_FALSE(a.exists(b.header.number));
    EXPECT_EQ(count(QStringLiteral("销售子"), QStringLiteral("单号=?"), {b.header.number}), 0);
    EXPECT_EQ(logged(QStringLiteral("删除销售单据,单据号为:") + b.header.number), 1);
    // b held the lowest number, so a result above second shows voiding frees nothing for reuse.
    EXPECT_GT(a.newNumber(), second.header.number); // a voided sale's number is not issued again
}

// The tender books the sale in one go: stock out of the POS warehouse at cost, the settled
// receivable, the automatic collection and the ledger row, all for the total less the write-off;
// the receivable names the member, or the walk-in customer. A second tender of it is refused.
TEST_F(PosCounterTest, TenderBooksStockReceivableCollectionAndLedgerOnce)
{
    // An empty site name; the receivable then names the walk-in customer, kWalkInName.
    PosCounter pos(db(), QString());
    struct Case
    {
        const char *name;
        double writeOff;
        QString member;
        QString customer;
        double amount;
    } cases[] = {
        {"walk-in customer", 0, QString(), kWalkInName, 11},
        {"member with a write-off", 1, QStringLiteral("张三"), QStringLiteral("张三"), 10},
    };
    // 现金柜 starts at 100, and each tender adds what it collects: 100 + 11, then + 10.
    double expectedBalance = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        docs::Bill b = sale({{QStringLiteral("G01"), 2}, {QStringLiteral("G02"), 1}});
        b.header.writeOff = c.writeOff;
        b.header.invoiceNumber = QStringLiteral("FP1");
        b.header.orderNumber = c.member.isEmpty() ? QString() : QStringLiteral("VIP001");
        pos.save(b, false, QStringLiteral("门店"));
        const TenderResult r = pos.tender(b.header.number, QStringLiteral("现金柜"), c.member);
        // The amount collected is the total less the write-off: 11 − 0 = 11 and 11 − 1 = 10.
        expectedBalance += c.amount;
        EXPECT_DOUBLE_EQ(r.amount, c.amount);
        EXPECT_DOUBLE_EQ(r.balance, expectedBalance);
        EXPECT_TRUE(r.collectionCode.startsWith(QStringLiteral("SK")));

        QSqlQuery ys = db().run(QStringLiteral("select 订单号,客户名称,应收款,去零头,已收款,欠款,付清状态,发票号 from 销售应收款表 where 处理单据=?"),
                                {b.header.number});
        ASSERT_TRUE(ys.next());
        EXPECT_EQ(ys.value(0).toString(), b.header.orderNumber);
        EXPECT_EQ(ys.value(1).toString(), c.customer);
        // 应收款 keeps the full 11; 已收款 plus 去零头 cover it, so 欠款 is 0 and the row reads settled.
        EXPECT_DOUBLE_EQ(ys.value(2).toDouble(), 11);
        EXPECT_DOUBLE_EQ(ys.value(3).toDouble(), c.writeOff);
        EXPECT_DOUBLE_EQ(ys.value(4).toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(ys.value(5).toDouble(), 0);
        EXPECT_EQ(ys.value(6).toString(), QStringLiteral("已付清"));
        EXPECT_EQ(ys.value(7).toString(), QStringLiteral("FP1"));
        QSqlQuery sk = db().run(QStringLiteral("select 客户名称,收款金额,收款方式,收款去向,审核标志,备注,经手人 from 销售收款表 where 收款单编码=? and 处理单号=?"),
                                {r.collectionCode, b.header.number});
        ASSERT_TRUE(sk.next());
        EXPECT_EQ(sk.value(0).toString(), c.customer);
        EXPECT_DOUBLE_EQ(sk.value(1).toDouble(), c.amount);
        EXPECT_EQ(sk.value(2).toString(), QStringLiteral("现金"));
        EXPECT_EQ(sk.value(3).toString(), QStringLiteral("现金柜"));
        EXPECT_EQ(sk.value(4).toInt(), 1);
        EXPECT_EQ(sk.value(5).toString(), QStringLiteral("自动审核生成收款单"));
        EXPECT_EQ(sk.value(6).toString(), QStringLiteral("系统管理员"));
        QSqlQuery ledger = db().run(QStringLiteral("select 业务类型,借方发生,贷方发生,余额,备注 from 现金明细表 where 编码=?"), {r.collectionCode});
        ASSERT_TRUE(ledger.next());
        EXPECT_EQ(ledger.value(0).toString(), QStringLiteral("销售收款出入"));
        EXPECT_DOUBLE_EQ(ledger.value(1).toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(ledger.value(2).toDouble(), 0);
        EXPECT_DOUBLE_EQ(ledger.value(3).toDouble(), expectedBalance);
        EXPECT_EQ(ledger.value(4).toString(), QStringLiteral("现金柜"));
        EXPECT_EQ(logged(QStringLiteral("审核销售单据,单据号为:") + b.header.number), 1);

        // A second confirm of the same sale (another till, or a retry) books nothing more.
        EXPECT_THROW(pos.tender(b.header.number, QStringLiteral("现金柜"), c.member), Error);
        EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("处理单号=?"), {b.header.number}), 1);
        EXPECT_DOUBLE_EQ(balance(), expectedBalance);
    }
    // Each case sells 2 G01 from 门店 (100 − 4 = 96) and 1 G02, leaving 98 in 库存.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("门店"), QStringLiteral("G01")), 96);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("G02")), 98);
    // 96 units at a cost of 1.5 give 144.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 金额 from 门店 where 编码='G01'")).toDouble(), 144); // at cost 1.5
    EXPECT_TRUE(maintenance::checkConsistency(db()).ok());

    // The automatic collection keeps the sale from being un-audited (the sales lookup's road).
    const QString booked = db().scalar(QStringLiteral("select min(单号) from 销售主")).toString();
    try {
        docs::BillStore(db(), docs::BillKind::SalesShipment).checkUnaudit(booked);
        FAIL() << "un-audit allowed";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("对不起,此单据已经有对应的收款业务发生")));
    }
    // Nor through the POS bill store itself: un-audited, the sale could be tendered a second time.
    docs::BillStore posStore(db(), docs::BillKind::PosSale);
    // Both sales are tried through the POS store; each must stay audited and refuse another
    // tender.
    for (const QString &number : {booked, db().scalar(QStringLiteral("select max(单号) from 销售主")).toString()}) {
        SCOPED_TRACE(number.toStdString());
        try {
            posStore.unaudit(number);
            FAIL() << "un-audit allowed";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("对不起,此单据已经有对应的收款业务发生"))) << e.message().toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("单号=? and 审核标志=1"), {number}), 1);
        EXPECT_THROW(pos.tender(number, QStringLiteral("现金柜"), QString()), Error);
    }
    EXPECT_DOUBLE_EQ(balance(), expectedBalance);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("门店"), QStringLiteral("G01")), 96);
    EXPECT_TRUE(maintenance::checkConsistency(db()).ok());
}

// A tender that cannot finish leaves the sale held, untouched, ready to be tendered again.
TEST_F(PosCounterTest, AFailedTenderLeavesNothingBehind)
{
    PosCounter pos(db(), QString());
    docs::Bill b = sale({{QStringLiteral("G01"), 2}});
    pos.save(b, false, QStringLiteral("门店"));
    struct Case
    {
        const char *name;
        QString account;
        QString message;
    } cases[] = {
        {"no account", QStringLiteral("  "), kEmptyAccountText},
        {"account gone", QStringLiteral("旧钱箱"), QStringLiteral("收款去向账户不存在!")},
    };
    // Each refusal must leave the sale held and write no receivable, collection, ledger row, stock
    // move or audit log.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            pos.tender(b.header.number, c.account, QString());
            FAIL();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(pos.heldSales(false), QStringList{b.header.number});
        EXPECT_EQ(count(QStringLiteral("销售应收款表")), 0);
        EXPECT_EQ(count(QStringLiteral("销售收款表")), 0);
        EXPECT_EQ(count(QStringLiteral("现金明细表")), 0);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("门店"), QStringLiteral("G01")), 100);
        EXPECT_EQ(logged(QStringLiteral("审核销售单据,单据号为:") + b.header.number), 0);
    }
    // After both failures the same sale still tenders: 100 + 2×3 = 106.
    pos.tender(b.header.number, QStringLiteral("现金柜"), QString());
    EXPECT_DOUBLE_EQ(balance(), 106);
}

// Two tills of one site start a sale in the same second and tender at the same moment: each sale
// keeps a number of its own and is booked once.
TEST_F(PosCounterTest, TwoTillsTenderingAtOnceBookEachSaleOnce)
{
    // Created once up front, so both tills find the walk-in customer already in place.
    PosCounter(db(), QString()).ensureWalkInCustomer();
    std::mutex opening;
    std::barrier ready(2);
    QString numbers[2];
    QString failures[2];
    auto till = [&](int i) {
        std::unique_ptr<Session> s;
        {
            // Second sessions are opened one at a time under the mutex; only saving and tendering
            // overlap.
            std::lock_guard<std::mutex> lock(opening);
            s = database().openSecond();
        }
        PosCounter pos(*s, QString());
        docs::Bill b = sale({{QStringLiteral("G01"), double(i + 1)}});
        // Both tills compute their number before either saves, so save has to move one of them to
        // another number; numbers[i] therefore records the number after saving.
        b.header.number = pos.newNumber(); // both see the same free number
        // The barrier releases both threads only when each holds its number, so the saves start
        // together.
        ready.arrive_and_wait();
        try {
            pos.save(b, false, QStringLiteral("门店"));
            numbers[i] = b.header.number;
            pos.tender(b.header.number, QStringLiteral("现金柜"), QString());
        } catch (const Error &e) {
            failures[i] = e.message();
        }
    };
    std::thread a(till, 0);
    std::thread b(till, 1);
    a.join();
    b.join();
    EXPECT_TRUE(failures[0].isEmpty()) << failures[0].toStdString();
    EXPECT_TRUE(failures[1].isEmpty()) << failures[1].toStdString();
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("审核标志=1")), 2);
    EXPECT_EQ(count(QStringLiteral("销售应收款表")), 2);
    EXPECT_EQ(count(QStringLiteral("销售收款表")), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct 收款单编码) from 销售收款表")).toInt(), 2);
    // Till 0 sells 1 G01 for 3 and till 1 sells 2 for 6; stock drops 100 − 1 − 2 = 97.
    EXPECT_DOUBLE_EQ(balance(), 100 + 3 + 6);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("门店"), QStringLiteral("G01")), 97);
    EXPECT_TRUE(maintenance::checkConsistency(db()).ok());
}

// The discount panel takes 折 as the shop types them (8.5 折 = 85 % of the price; 0 and 10: none)
// and the counter charges that share. Rows kept before hold either a share (0.85) or the typed
// 折 (8.5); both mean 85 %. Nothing ever raises the price.
TEST_F(PosCounterTest, MemberDiscountsMeanWhatTheShopTyped)
{
    // Member G's level has a 黄金会员折扣 row and P's a 普通会员折扣 row, both set through setMemberDiscounts
    // below.
    db().execute(QStringLiteral("insert into 会员(卡号,持卡人姓名,会员售价) values('G','金','黄金会员折扣'),('P','普','普通会员折扣')"));
    PosCounter pos(db(), QString());
    struct Typed
    {
        QString zhe;
        bool accepted;
        double share;   // what the member pays, the counter's line discount
        double shown;   // what the panel shows again
    } typed[] = {
        {QStringLiteral("8.5"), true, 0.85, 8.5},   {QStringLiteral(" 9 "), true, 0.9, 9},
        {QStringLiteral("1"), true, 0.1, 1},        {QStringLiteral("8.75"), true, 0.875, 8.75},
        {QStringLiteral("10"), true, 1, 0},         {QStringLiteral("0"), true, 1, 0},
        {QStringLiteral("10.5"), false, 0, 0},      {QStringLiteral("85"), false, 0, 0},
        {QStringLiteral("-1"), false, 0, 0},        {QString(), false, 0, 0},
        {QStringLiteral("八五"), false, 0, 0},
    };
    // Gold starts at 9.5 折, a share of 0.95, so each refused input is checked against the share
    // last accepted.
    setMemberDiscounts(db(), QStringLiteral("9.5"), QStringLiteral("9.5"));
    double before = 0.95;
    // An accepted 折 becomes the share it names divided by ten (8.75 → 0.875), while 10 and 0 mean
    // no discount: share 1, shown 0. Refused inputs (above 10, 85, negative, empty, non-numeric)
    // leave the previous value.
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.zhe.toStdString());
        if (!t.accepted) {
            EXPECT_THROW(setMemberDiscounts(db(), t.zhe, QStringLiteral("9.5")), Error);
            EXPECT_DOUBLE_EQ(pos.findMember(QStringLiteral("G"))->discount, before); // the rows stay as they were
            continue;
        }
        setMemberDiscounts(db(), t.zhe, QStringLiteral("9.5"));
        before = t.share;
        EXPECT_DOUBLE_EQ(pos.findMember(QStringLiteral("G"))->discount, t.share);
        EXPECT_DOUBLE_EQ(pos.findMember(QStringLiteral("P"))->discount, 0.95);
        EXPECT_DOUBLE_EQ(readMemberDiscounts(db()).gold, t.shown);
    }

    const struct Stored
    {
        double value;
        double share;
    } stored[] = {{0.85, 0.85}, {8.5, 0.85}, {1, 1}, {10, 1}, {0, 1}, {12, 1}, {-3, 1}};
    for (const Stored &r : stored) {
        SCOPED_TRACE(r.value);
        db().execute(QStringLiteral("update 会员活动 set 折扣=? where 会员类型='黄金会员折扣'"), {r.value});
        EXPECT_DOUBLE_EQ(pos.findMember(QStringLiteral("G"))->discount, r.share);
    }
}

TEST_F(PosCounterTest, MembersAndBarcodes)
{
    db().execute(QStringLiteral("insert into 会员(卡号,持卡人姓名,会员售价) values('C1','张三','金卡'),('C2','李四','普通'),"
                                "('C3','王五','钻石会员卡尊享')"));
    db().execute(QStringLiteral("insert into 会员活动(会员类型,折扣) values('金卡折扣',0.9),('钻石会员折扣',0.8)"));
    PosCounter pos(db(), QString());
    struct MemberCase
    {
        QString card;
        bool found;
        QString level;
        double discount;
    } members[] = {
        {QStringLiteral("C1"), true, QStringLiteral("金卡"), 0.9},
        {QStringLiteral("C2"), true, QStringLiteral("普通"), 1.0},           // a level without a row
        {QStringLiteral("C3"), true, QStringLiteral("钻石会员"), 0.8},       // the level is its first 8 bytes
        {QStringLiteral("C9"), false, QString(), 0},
        {QString(), false, QString(), 0},
    };
    for (const MemberCase &c : members) {
        SCOPED_TRACE(c.card.toStdString());
        const auto m = pos.findMember(c.card);
        ASSERT_EQ(m.has_value(), c.found);
        if (m) {
            EXPECT_EQ(m->level, c.level);
            EXPECT_DOUBLE_EQ(m->discount, c.discount);
        }
    }

    addGoods(QStringLiteral("G03"), QStringLiteral("旧货"), 1, 1);
    // Barcodes are kept in 备注; G03 is retired, so its code must not match.
    db().execute(QStringLiteral("update 商品 set 备注='6903',淘汰否='是' where 编码='G03'"));
    addGoods(QStringLiteral("G04"), QStringLiteral("重码甲"), 1, 1);
    addGoods(QStringLiteral("G05"), QStringLiteral("重码乙"), 1, 1);
    db().execute(QStringLiteral("update 商品 set 备注='6904' where 编码 in ('G04','G05')"));
    const QList<QPair<QString, QString>> barcodes = {
        {QStringLiteral("6901"), QStringLiteral("G01")}, {QStringLiteral(" 6902 "), QStringLiteral("G02")},
        {QStringLiteral("6903"), QString()},  // retired goods
        {QStringLiteral("6904"), QString()},  // two goods share it
        {QStringLiteral("9999"), QString()},
        {QString(), QString()},               // an empty scan matches nothing, not every goods without a barcode
    };
    for (const auto &c : barcodes) {
        const auto g = pos.goodsByBarcode(c.first);
        // A miss counts as an empty code; surrounding spaces are trimmed, so " 6902 " still finds
        // G02.
        EXPECT_EQ(g ? g->code : QString(), c.second) << c.first.toStdString();
    }
    EXPECT_EQ(pos.goodsByBarcode(QStringLiteral("6901"))->baseUnit, QStringLiteral("瓶"));
}

TEST_F(PosCounterTest, SalesSites)
{
    using sales::Site;
    addSite(db(), {QStringLiteral("一号店"), QStringLiteral("直营"), QStringLiteral("门店"), QString()});
    struct Case
    {
        QString name;
        QString refusal;
    } refused[] = {
        {QStringLiteral(" "), QStringLiteral("站点名称不能为空!")},
        {QStringLiteral("一号店"), QStringLiteral("已经有此站点了，请用其它的站点名!")},
        {QStringLiteral("五个汉字店"), QStringLiteral("站点名称最多可设置4个汉字(8个字母或数字),且不能含有括号!")},
        {QStringLiteral("A(1)"), QStringLiteral("站点名称最多可设置4个汉字(8个字母或数字),且不能含有括号!")},
    };
    for (const Case &c : refused) {
        try {
            // Each refused name must throw with the exact message shown: blank, already used, five
            // characters, or containing brackets.
            addSite(db(), {c.name, QString(), QString(), QString()});
            ADD_FAILURE() << c.name.toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
    // The site is found by name; kind and warehouse change, and the list below must still hold one
    // site.
    changeSite(db(), {QStringLiteral("一号店"), QStringLiteral("加盟"), QStringLiteral("总仓"), QStringLiteral("东门")});
    const QList<Site> sites = listSites(db());
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites.first().kind, QStringLiteral("加盟"));
    EXPECT_EQ(sites.first().warehouse, QStringLiteral("总仓"));
    removeSite(db(), QStringLiteral("一号店"));
    // Removing a site that no longer exists throws.
    EXPECT_THROW(removeSite(db(), QStringLiteral("一号店")), Error);
    // A user holding only POS前台销售 is refused when adding a site.
    addUser(QStringLiteral("0002"), QStringLiteral("收银员"), {QStringLiteral("POS前台销售")});
    loginAs(QStringLiteral("0002"));
    EXPECT_THROW(addSite(db(), {QStringLiteral("二号店"), QString(), QString(), QString()}), Error);
}
