// The inventory bills in the store: other inbound and outbound, stock take, transfer, lending.

#include "common/clock.h"
#include "common/error.h"
#include "documents/bill_store.h"
#include "documents/lending.h"
#include "documents/stock_ledger.h"
#include "maintenance/consistency.h"
#include "support/test_db.h"

using namespace tavomi;
using namespace tavomi::docs;
using tavomi::test::DbTest;

namespace {

// Two warehouses A and B; C12 (件 of 12 个, cost 1.50, 售价 4) and P06 (件 of 6 瓶, cost 2.50).
class InventoryBillsTest : public DbTest
{
protected:
    // Makes two warehouses and two goods, then sets their packing columns directly in SQL. The
    // unit arithmetic of every test rests on these values: 2 件 of C12 move 24 个, and 1 件 + 2 瓶 of
    // P06 count as 8 瓶.
    void SetUp() override
    {
        DbTest::SetUp();
        addWarehouse(QStringLiteral("A仓"));
        addWarehouse(QStringLiteral("B仓"));
        addGoods(QStringLiteral("C12"), QStringLiteral("杯子"), 1.5, 4);
        db().execute(QStringLiteral("update 商品 set 单位='个*12',大包装='件',小包装=12,柜组='1件*12个',换算数='件个' where 编码='C12'"));
        addGoods(QStringLiteral("P06"), QStringLiteral("果汁"), 2.5, 5);
        db().execute(QStringLiteral("update 商品 set 单位='瓶*6',大包装='件',小包装=6,柜组='1件*6瓶',换算数='件瓶' where 编码='P06'"));
    }

    // Builds one BillLine. The source warehouse defaults to A仓 and the target (into) to empty,
    // which only transfer lines fill in.
    static BillLine line(int row, const char *code, const char *unit, double quantity, double price, const char *warehouse = "A仓",
                         const char *into = "")
    {
        BillLine l;
        l.row = row;
        l.code = QString::fromUtf8(code);
        l.unit = QString::fromUtf8(unit);
        l.quantity = quantity;
        l.price = price;
        l.warehouse = QString::fromUtf8(warehouse);
        l.warehouseIn = QString::fromUtf8(into);
        return l;
    }
    // Saves through a fresh BillStore and returns the new bill's number. The clock moves on five
    // seconds afterwards, so each later bill is saved at a later clock time.
    QString save(BillKind kind, const QList<BillLine> &lines, const QString &place = QString(), const QString &account = QString())
    {
        Bill b;
        b.header.place = place;
        b.header.account = account;
        b.lines = lines;
        const QString number = BillStore(db(), kind).save(b, false).number;
        Clock::advanceSeconds(5);
        return number;
    }
    // Quantity and amount of a goods in a stock table.
    QPair<double, double> stock(const QString &table, const char *code)
    {
        // The table name is put into the SQL text, so it is quoted. A goods with no row reads as
        // (0, 0), the same as one whose stock is at zero.
        QSqlQuery q = db().run(QStringLiteral("select 数量,金额 from %1 where 编码=?").arg(db().quoteName(table)), {QString::fromUtf8(code)});
        return q.next() ? QPair<double, double>{q.value(0).toDouble(), q.value(1).toDouble()} : QPair<double, double>{0, 0};
    }
    // Posts a quantity and amount straight to a warehouse without any bill, to give the tests a
    // book to work against. Negative values take stock out, as the transfer test does to empty B仓.
    void put(const char *warehouse, const char *code, double quantity, double amount)
    {
        StockLedger(db()).postLine(QString::fromUtf8(warehouse), QString::fromUtf8(code), quantity, amount, +1, true, QString());
    }
    // Returns the message of the Error the command throws, or an empty string when it throws none;
    // exceptions of other types are not caught.
    QString refusal(const std::function<void()> &command)
    {
        try {
            command();
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    }
    // True when checkConsistency over the whole database returns ok. The tests call it after each
    // posting, to see that the warehouse tables and the totals moved together.
    bool booksAgree() { return maintenance::checkConsistency(db()).ok(); }
};

} // namespace

// Other outbound posts at the goods' cost whatever the line price: 2 件 = 24 个 × 1.50 = −36.00, not
// 2 × 9.99. Other inbound posts the line amount: 1 件 at 20 adds 12 个 worth 20.
TEST_F(InventoryBillsTest, OtherInboundPostsTheLineAmountOutboundTheCost)
{
    const struct
    {
        BillKind kind;
        const char *unit;
        double quantity, price, movedQuantity, movedAmount;
    } cases[] = {
        {BillKind::OtherOutbound, "件", 2, 9.99, -24, -36.00}, // at cost whatever the price
        {BillKind::OtherInbound, "件", 1, 20, 12, 20},           // at the line amount
        {BillKind::OtherInbound, "个", 5, 0, 5, 0},              // a line priced 0 adds no value
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        // Changes are measured from this reading because the cases run one after another on the
        // same goods. The outbound case starts from no stock at all, so A仓 goes to −24 before its
        // unaudit.
        const QPair<double, double> before = stock(QStringLiteral("A仓"), "C12");
        BillStore store(db(), c.kind);
        const QString number = save(c.kind, {line(1, "C12", c.unit, c.quantity, c.price)});
        EXPECT_EQ(store.audit(number), QStringLiteral("审核成功!"));
        // The warehouse table, 库存 and 库存2 must all move by the same quantity and amount.
        for (const QString &table : {QStringLiteral("A仓"), QStringLiteral("库存"), QStringLiteral("库存2")}) {
            EXPECT_DOUBLE_EQ(stock(table, "C12").first - before.first, c.movedQuantity) << table.toStdString();
            EXPECT_DOUBLE_EQ(stock(table, "C12").second - before.second, c.movedAmount) << table.toStdString();
        }
        EXPECT_TRUE(booksAgree());
        store.unaudit(number);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "C12").first, before.first);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "C12").second, before.second);
    }
    // Other inbound leaves the cost price alone.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 进价 from 商品 where 编码='C12'")).toDouble(), 1.5);
}

// The book of A仓 is 12 瓶 worth 30, so the count of 6 + 2 = 8 瓶 is 4 short. After the audit A仓
// holds 8 at the book unit cost of 2.50, which is 20, and 库存 falls to 8 + 3 = 11.
TEST_F(InventoryBillsTest, StockTakeCountsAgainstTheBookAndUnauditGivesItBack)
{
    put("A仓", "P06", 12, 30);
    put("B仓", "P06", 3, 7.5);
    // Read before the count, because the stock take must leave 库存2 as it was.
    const QPair<double, double> total2 = stock(QStringLiteral("库存2"), "P06");
    BillStore store(db(), BillKind::StockTake);
    Bill b;
    b.header.place = QStringLiteral("A仓");
    b.lines = {line(1, "P06", "件", 1, 15), line(2, "P06", "瓶", 2, 2.5)};
    const QString number = store.save(b, false).number;
    // Both lines: 6 + 2 counted against 12 on the book.
    const Bill saved = store.load(number);
    ASSERT_EQ(saved.lines.size(), 2);
    for (const BillLine &l : saved.lines) {
        EXPECT_EQ(l.note, QStringLiteral("-4瓶"));
        EXPECT_DOUBLE_EQ(l.bookQuantity, 12);
        EXPECT_DOUBLE_EQ(l.bookAmount, 30);
    }
    // The book quantity is also written to the stored line in 盘点子, not only returned by load.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 帐面数量 from 盘点子 where 单号=? and 序号='1'"), {number}).toDouble(), 12);

    EXPECT_EQ(store.audit(number), QStringLiteral("审核成功!库存已更新!"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "P06").first, 8);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "P06").second, 20);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), "P06").first, 11);
    EXPECT_EQ(stock(QStringLiteral("库存2"), "P06"), total2);
    EXPECT_TRUE(booksAgree());

    // A receipt after the count stays when the count is undone.
    put("A仓", "P06", 5, 12.5);
    // Only the count's own difference is given back: 8 + 5 + 4 = 17 and 20 + 12.5 + 10 = 42.5, so
    // 库存 is 17 + 3 = 20. The row the audit kept in 盘点前库存 is removed.
    store.unaudit(number);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "P06").first, 17);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "P06").second, 42.5);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), "P06").first, 20);
    EXPECT_EQ(count(QStringLiteral("盘点前库存")), 0);
    EXPECT_TRUE(booksAgree());
}

// The first count takes C12 from 10 to 7 and the second from 7 to 4. While the second stands, the
// first cannot be undone by checkUnaudit or by unaudit, and stock stays at 4. Undone in reverse
// order, the stock goes back to 7 and then to the original 10 worth 15.
TEST_F(InventoryBillsTest, AnOlderCountIsUndoneOnlyAfterTheLaterOne)
{
    put("A仓", "C12", 10, 15);
    BillStore store(db(), BillKind::StockTake);
    const QString first = save(BillKind::StockTake, {line(1, "C12", "个", 7, 1.5)}, QStringLiteral("A仓"));
    store.audit(first);
    const QString second = save(BillKind::StockTake, {line(1, "C12", "个", 4, 1.5)}, QStringLiteral("A仓"));
    store.audit(second);
    // A count of other goods or another warehouse does not stand in the way.
    const QString other = save(BillKind::StockTake, {line(1, "P06", "瓶", 1, 2.5)}, QStringLiteral("A仓"));
    store.audit(other);

    // Both bill numbers appear in the message; the later count is named twice through %2.
    const QString expected = QStringLiteral("单据[%1]审核后盘点单[%2]又盘点了商品[C12],请先反审核盘点单[%2]!").arg(first, second);
    EXPECT_EQ(refusal([&] { store.checkUnaudit(first); }), expected);
    EXPECT_EQ(refusal([&] { store.unaudit(first); }), expected);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "C12").first, 4);

    store.unaudit(second);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "C12").first, 7);
    store.unaudit(first);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "C12").first, 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A仓"), "C12").second, 15);
    EXPECT_TRUE(booksAgree());
}

// A stock take is refused without a place, and refused when the place has no stock table to read
// the book from. A count whose only goods is marked 淘汰否='是' is still saved, but cannot be audited.
TEST_F(InventoryBillsTest, StockTakeSaveRefusalsAndTheEmptyCount)
{
    BillStore store(db(), BillKind::StockTake);
    Bill noWarehouse;
    noWarehouse.lines = {line(1, "C12", "个", 1, 1.5)};
    EXPECT_EQ(refusal([&] { store.save(noWarehouse, false); }), QStringLiteral("请选择货位"));
    // The book of a warehouse that lost its table cannot be read: nothing is saved.
    db().execute(QStringLiteral("insert into 货位(货位编码,货位名称) values('09','C仓')"));
    Bill lost;
    lost.header.place = QStringLiteral("C仓");
    lost.lines = {line(1, "C12", "个", 1, 1.5)};
    EXPECT_EQ(refusal([&] { store.save(lost, false); }), QStringLiteral("警告：下面的盘点仓库--[C仓]已经被删除!"));
    // No master row exists, so the refusal comes before anything is written.
    EXPECT_EQ(count(QStringLiteral("盘点主")), 0);

    // A count without a valid line stays, with zero totals and one empty line.
    db().execute(QStringLiteral("update 商品 set 淘汰否='是' where 编码='P06'"));
    const QString empty = save(BillKind::StockTake, {line(1, "P06", "瓶", 3, 2.5)}, QStringLiteral("A仓"));
    EXPECT_EQ(count(QStringLiteral("盘点主"), QStringLiteral("单号=? and 盘点金额=0"), {empty}), 1);
    EXPECT_EQ(count(QStringLiteral("盘点子"), QStringLiteral("单号=? and 编码 is null"), {empty}), 1);
    EXPECT_EQ(refusal([&] { store.audit(empty); }), QStringLiteral("没有记录可审核!"));
}

// A count of a warehouse deleted since its audit is refused either way, naming the counted warehouse.
TEST_F(InventoryBillsTest, ACountOfADeletedWarehouseNamesItBothWays)
{
    put("A仓", "C12", 10, 15);
    BillStore store(db(), BillKind::StockTake);
    const QString audited = save(BillKind::StockTake, {line(1, "C12", "个", 7, 1.5)}, QStringLiteral("A仓"));
    store.audit(audited);
    const QString saved = save(BillKind::StockTake, {line(1, "C12", "个", 5, 1.5)}, QStringLiteral("A仓"));
    // The 货位 row is deleted after the first count was audited and the second only saved.
    db().execute(QStringLiteral("delete from 货位 where 货位名称='A仓'"));
    const QString gone = QStringLiteral("警告：下面的盘点仓库--[A仓]已经被删除!");
    EXPECT_EQ(refusal([&] { store.audit(saved); }), gone);
    EXPECT_EQ(refusal([&] { store.unaudit(audited); }), gone);
    // The refused unaudit leaves the bill audited and keeps its row in 盘点前库存.
    EXPECT_EQ(store.load(audited).header.audited, 1);
    EXPECT_EQ(count(QStringLiteral("盘点前库存"), QStringLiteral("单号=?"), {audited}), 1);
}

// The 4 瓶 move at A仓's unit cost of 15 / 6 = 2.50, so 10 moves, not the line's 4 × 9 = 36. 库存 does
// not change.
TEST_F(InventoryBillsTest, TransferMovesAtCostBetweenTwoExistingWarehouses)
{
    put("A仓", "P06", 6, 15);
    BillStore store(db(), BillKind::StockTransfer);
    const QString number = save(BillKind::StockTransfer, {line(1, "P06", "瓶", 4, 9, "A仓", "B仓")});
    store.audit(number);
    EXPECT_EQ(stock(QStringLiteral("A仓"), "P06"), (QPair<double, double>{2, 5}));
    EXPECT_EQ(stock(QStringLiteral("B仓"), "P06"), (QPair<double, double>{4, 10}));
    EXPECT_EQ(stock(QStringLiteral("库存"), "P06"), (QPair<double, double>{6, 15}));
    EXPECT_TRUE(booksAgree());
    // Back again even when the target no longer holds the goods.
    put("B仓", "P06", -4, -10);
    // The unaudit takes B仓 down to −4 / −10 instead of refusing.
    store.unaudit(number);
    EXPECT_EQ(stock(QStringLiteral("A仓"), "P06"), (QPair<double, double>{6, 15}));
    EXPECT_EQ(stock(QStringLiteral("B仓"), "P06"), (QPair<double, double>{-4, -10}));

    // Lines that name no warehouse, the same one twice, or one that is gone are refused.
    db().execute(QStringLiteral("insert into 货位(货位编码,货位名称) values('09','C仓')"));
    // "0" is refused like an empty target. 商品 is the goods table, not a row of 货位, so it is
    // reported as a deleted warehouse.
    const struct
    {
        const char *out, *in, *message;
    } refused[] = {
        {"A仓", "", "第1行没有选择调出或调入仓库!"},
        {"A仓", "0", "第1行没有选择调出或调入仓库!"},
        {"A仓", "A仓", "警告!调出仓库不能等于调入仓库!"},
        {"A仓", "C仓", "警告：下面的出货仓库--[C仓]已经被删除!"},
        {"商品", "B仓", "警告：下面的出货仓库--[商品]已经被删除!"},
    };
    for (const auto &r : refused) {
        Bill b;
        b.lines = {line(1, "P06", "瓶", 1, 2.5, r.out, r.in)};
        // The header has no place; the transfer's warehouses come from each line.
        EXPECT_EQ(refusal([&] { store.save(b, false); }), QString::fromUtf8(r.message)) << r.in;
    }
}

// The check is per goods and per source warehouse. In fits, A仓 and B仓 each send out their 3, which
// is enough, even though each also receives 3. In tooMuch, two lines take 2 + 2 = 4 from A仓
// against 3 in stock; stockShortage gives 0 there and −1 when the bill fits.
TEST_F(InventoryBillsTest, TransferStockIsCheckedPerGoodsAndSource)
{
    put("A仓", "P06", 3, 7.5);
    put("B仓", "P06", 3, 7.5);
    BillStore store(db(), BillKind::StockTransfer);
    Bill fits;
    fits.lines = {line(1, "P06", "瓶", 3, 2.5, "A仓", "B仓"), line(2, "P06", "瓶", 3, 2.5, "B仓", "A仓")};
    QString message;
    EXPECT_EQ(store.stockShortage(fits, -1, &message), -1);
    Bill tooMuch;
    tooMuch.lines = {line(1, "P06", "瓶", 2, 2.5, "A仓", "B仓"), line(2, "P06", "瓶", 2, 2.5, "A仓", "B仓")};
    EXPECT_EQ(store.stockShortage(tooMuch, -1, &message), 0);
    EXPECT_EQ(message, QStringLiteral("警告:[A仓]的商品库存已经不够你现在要调出的数量了,现在库存为：3瓶"));
    // A line without a source (or a target) is no stock question: it is refused as it stands.
    for (const auto &[out, in] : {std::pair{"", "B仓"}, std::pair{"A仓", ""}}) {
        Bill blank;
        blank.lines = {line(1, "P06", "瓶", 1, 2.5, "A仓", "B仓"), line(2, "P06", "瓶", 9, 2.5, out, in)};
        message.clear();
        // The blank line throws an Error; message stays empty.
        EXPECT_EQ(refusal([&] { store.stockShortage(blank, -1, &message); }), QStringLiteral("第2行没有选择调出或调入仓库!")) << in;
        EXPECT_TRUE(message.isEmpty());
    }

    // The audit checks again with the stock as it is then, and changes nothing when short.
    const QString number = save(BillKind::StockTransfer, {line(1, "P06", "瓶", 3, 2.5, "A仓", "B仓")});
    // A仓 drops to 2 after the save, so the audit must read the stock again rather than rely on
    // what held at save time.
    put("A仓", "P06", -1, -2.5);
    EXPECT_EQ(refusal([&] { store.audit(number); }), QStringLiteral("警告:[A仓]的商品库存已经不够你现在要调出的数量了,现在库存为：2瓶"));
    // After the refusal the bill is not audited and B仓 still holds only the 3 put in at the start.
    EXPECT_EQ(store.load(number).header.audited, 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("B仓"), "P06").first, 3);
}

// A lending saved as 借出 is listed as open and cannot be audited. Saved again as 归还, on the
// existing bill, it is no longer listed and audits. Audit and unaudit leave C12 at 10 worth 15 in
// all three tables.
TEST_F(InventoryBillsTest, LendingIsAuditedOnceTheGoodsAreBackAndMovesNoStock)
{
    db().execute(QStringLiteral("insert into 借货人表(编码,联系人,电话) values('J1','王五','123')"));
    put("A仓", "C12", 10, 15);
    BillStore store(db(), BillKind::Lending);
    Bill b;
    b.header.partnerCode = QStringLiteral("J1");
    b.header.partnerName = QStringLiteral("王五");
    b.header.account = QStringLiteral("借出");
    b.lines = {line(1, "C12", "个", 2, 4)};
    const QString number = store.save(b, false).number;
    EXPECT_EQ(openLendings(db(), QStringLiteral("J1")), QStringList{number});
    EXPECT_EQ(refusal([&] { store.audit(number); }), QStringLiteral("如果你要审核单据请你先将管理性质设为：归还!"));

    Bill back = store.load(number);
    back.header.account = QStringLiteral("归还");
    store.save(back, true);
    EXPECT_TRUE(openLendings(db(), QStringLiteral("J1")).isEmpty());
    store.audit(number);
    store.unaudit(number);
    for (const QString &table : {QStringLiteral("A仓"), QStringLiteral("库存"), QStringLiteral("库存2")})
        EXPECT_EQ(stock(table, "C12"), (QPair<double, double>{10, 15})) << table.toStdString();
}
