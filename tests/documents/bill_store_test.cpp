/*
 * Tests the bill store against a test database: saving purchase receipts, returns, stock takes and
 * transfers, auditing them into the warehouse tables, the 库存 and 库存2 totals and the payables, and
 * undoing each step. The fixture adds two warehouses, one supplier and two goods with packing
 * ratios. Tests build bills with receipt() and line(), save them to get a number, then audit,
 * unaudit or remove by that number and check the tables with direct SQL. A BillStamp taken from a
 * loaded header can be passed back to save or unaudit, which refuse when the stored bill has
 * changed since.
 */
#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "documents/bill_store.h"
#include "documents/stock_ledger.h"
#include "support/test_db.h"

using namespace tavomi;
using namespace tavomi::docs;
using tavomi::test::DbTest;

namespace {

class BillStoreTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Each warehouse name is also a stock table, which stock() reads by the quoted name.
        addWarehouse(QStringLiteral("一号仓"));
        addWarehouse(QStringLiteral("二号仓"));
        addSupplier(QStringLiteral("GYS"), QStringLiteral("供应商甲"));
        addGoods(QStringLiteral("B01"), QStringLiteral("啤酒"), 1.5);
        // B01 is 24 bottles to a case (小包装=24), so 2 件 is stored as 48 bottles.
        db().execute(QStringLiteral("update 商品 set 单位='瓶*24',大包装='件',小包装=24,柜组='1件*24瓶',换算数='件瓶' where 编码='B01'"));
        addGoods(QStringLiteral("B02"), QStringLiteral("铅笔"), 0.5);
        // B02 is 1件*12盒*10支, 120 sticks to a case, so one 盒 is 10 sticks and 3 盒 at 5 each is 30
        // sticks at 0.5.
        db().execute(QStringLiteral("update 商品 set 单位='支*10',大包装='件',小包装=120,柜组='1件*12盒*10支',换算数='件盒支' where 编码='B02'"));
    }

    // The header number is left empty, so save issues one. writeOff fills the rounding-off amount,
    // which the payable deducts, as 111 - 0.5 = 110.5 in the audit test.
    Bill receipt(const QList<BillLine> &lines, double writeOff = 0)
    {
        Bill b;
        b.header.partnerCode = QStringLiteral("GYS");
        b.header.partnerName = QStringLiteral("供应商甲");
        b.header.writeOff = writeOff;
        b.lines = lines;
        return b;
    }
    // Lines default to 一号仓. Price is per unit given, so a 件 price is per case.
    static BillLine line(int row, const char *code, const char *unit, double qty, double price, const char *wh = "一号仓")
    {
        BillLine l;
        l.row = row;
        l.code = QString::fromUtf8(code);
        l.unit = QString::fromUtf8(unit);
        l.quantity = qty;
        l.price = price;
        l.warehouse = QString::fromUtf8(wh);
        return l;
    }
    double stock(const QString &table, const QString &code, const char *column = "数量")
    {
        // The table name goes through quoteName because warehouse tables have names made of
        // Chinese text.
        return db().scalar(QStringLiteral("select %1 from %2 where 编码=?").arg(QString::fromUtf8(column), db().quoteName(table)), {code}).toDouble();
    }
};

} // namespace

TEST_F(BillStoreTest, ReceiptSaveStoresBaseQuantitiesAndSetsCostPrice)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    // Row 3 is blank and is counted neither kept nor dropped. Row 4 names unknown goods and is the
    // one dropped.
    Bill b = receipt({line(1, "B01", "件", 2, 48), line(2, "B02", "盒", 3, 5), line(3, "", "", 0, 0), line(4, "NOPE", "个", 1, 1)});
    b.header.number = store.newNumber();
    const auto r = store.save(b, false);
    EXPECT_EQ(r.kept, 2);
    EXPECT_EQ(r.dropped, 1);
    EXPECT_FALSE(r.discarded);

    QSqlQuery q = db().run(QStringLiteral("select 数量,进价,件数量,件进价,金额,序号 from 进货子 where 编码='B01'"));
    ASSERT_TRUE(q.next());
    // 2 件 at 48 becomes 48 bottles at 48/24 = 2 each, with the case quantity and case price kept
    // beside them and an amount of 96.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 48);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 48);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 96);
    // 序号 comes back as text, which is why line order has its own test below.
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("1"));
    // A receipt sets the goods' cost price to the per-base-unit price: 2 for B01, 5/10 = 0.5 for
    // B02.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 进价 from 商品 where 编码='B01'")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 进价 from 商品 where 编码='B02'")).toDouble(), 0.5);
    // 96 + 3 × 5 = 111.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 金额合计 from 进货主")).toDouble(), 111);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("新增进货单据,单据号为:") + r.number}), 1);
}

TEST_F(BillStoreTest, SaveRefusalsWriteNothing)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    Bill noSupplier = receipt({line(1, "B01", "瓶", 1, 1)});
    noSupplier.header.partnerCode.clear();
    EXPECT_THROW(
        {
            try {
                // Catches only to check the message, then rethrows so EXPECT_THROW still sees an
                // Error.
                store.save(noSupplier, false);
            } catch (const Error &e) {
                EXPECT_EQ(e.message(), QStringLiteral("请正确输入供应商名称!"));
                throw;
            }
        },
        Error);
    // The bill totals 1 × 10 = 10, so a write-off of 10.01 exceeds it.
    Bill tooMuchWriteOff = receipt({line(1, "B01", "瓶", 1, 10)}, 10.01);
    EXPECT_THROW(store.save(tooMuchWriteOff, false), Error);
    Bill blank = receipt({line(1, "", "", 0, 0)});
    // A bill with only blank rows is discarded, not refused, and the counts below show it wrote no
    // header either.
    EXPECT_TRUE(store.save(blank, false).discarded);
    EXPECT_EQ(count(QStringLiteral("进货主")), 0);
    EXPECT_EQ(count(QStringLiteral("进货子")), 0);
}

TEST_F(BillStoreTest, ReceiptAuditPaymentGuardAndUnaudit)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    Bill b = receipt({line(1, "B01", "件", 2, 48), line(2, "B02", "盒", 3, 5, "二号仓")}, 0.5);
    const QString number = store.save(b, false).number;

    EXPECT_EQ(store.audit(number), QStringLiteral("应付款已生成!审核成功."));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 48);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("B01")), 48);
    // 库存2 carries value as well as quantity: 48 bottles worth 96.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存2"), QStringLiteral("B01"), "金额"), 96);
    // Stored in base units: 3 boxes × 10 sticks.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("二号仓"), QStringLiteral("B02")), 30);
    QSqlQuery p = db().run(QStringLiteral("select 供应商,应付金额,去零头,已付金额,还欠进货款,付清状态,应付款编码 from 采购应付款表 where 处理单据=?"), {number});
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toString(), QStringLiteral("供应商甲"));
    EXPECT_DOUBLE_EQ(p.value(1).toDouble(), 111);
    EXPECT_DOUBLE_EQ(p.value(2).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(p.value(3).toDouble(), 0);
    // Owing is the payable less write-off less paid: 111 - 0.5 - 0 = 110.5.
    EXPECT_DOUBLE_EQ(p.value(4).toDouble(), 110.5);
    EXPECT_EQ(p.value(5).toString(), QStringLiteral("未付清"));
    EXPECT_TRUE(p.value(6).toString().startsWith(QStringLiteral("YF")));
    EXPECT_EQ(db().scalar(QStringLiteral("select 审核标志 from 进货主")).toInt(), 1);

    // A second audit (another workstation) is refused and posts nothing.
    EXPECT_THROW(store.audit(number), Error);
    // The refused second audit left stock at 48, not 96.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("B01")), 48);
    // Audited bills cannot be changed or deleted.
    Bill again = store.load(number);
    EXPECT_THROW(store.save(again, true), Error);
    EXPECT_THROW(store.remove(number), Error);

    // A payment against the bill blocks the un-audit.
    db().execute(QStringLiteral("insert into 采购付款表(供应商,付款单编码,付款金额,审核标志,处理单据) values('供应商甲','FK1',10,0,?)"), {number});
    EXPECT_THROW(store.unaudit(number), Error);
    EXPECT_EQ(db().scalar(QStringLiteral("select 审核标志 from 进货主")).toInt(), 1);
    db().execute(QStringLiteral("delete from 采购付款表"));
    // So does a payable settled by an offset.
    db().execute(QStringLiteral("update 采购应付款表 set 已付金额=5"));
    EXPECT_THROW(store.unaudit(number), Error);
    db().execute(QStringLiteral("update 采购应付款表 set 已付金额=0"));

    // With both blocks cleared, un-audit deletes the payable and takes quantity and value back to
    // zero in each stock table.
    store.unaudit(number);
    EXPECT_EQ(count(QStringLiteral("采购应付款表")), 0);
    for (const QString &t : {QStringLiteral("一号仓"), QStringLiteral("库存"), QStringLiteral("库存2")}) {
        EXPECT_DOUBLE_EQ(stock(t, QStringLiteral("B01")), 0);
        EXPECT_DOUBLE_EQ(stock(t, QStringLiteral("B01"), "金额"), 0);
    }
    // An un-audited bill cannot be un-audited again.
    EXPECT_THROW(store.unaudit(number), Error);
}

TEST_F(BillStoreTest, AuditClosesTheOrderAndRefusesWithoutRight)
{
    db().execute(QStringLiteral("insert into 采购订单主(单号,审核标志,完成标志) values('G1',0,'未完成')"));
    BillStore store(db(), BillKind::PurchaseReceipt);
    Bill b = receipt({line(1, "B01", "瓶", 1, 0)});
    b.header.orderNumber = QStringLiteral("G1");
    const QString number = store.save(b, false).number;
    // Price 0 makes a zero amount, so audit succeeds without writing a payable.
    EXPECT_EQ(store.audit(number), QStringLiteral("金额为零,无付收款生成!审核成功."));
    EXPECT_EQ(count(QStringLiteral("采购应付款表")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select 完成标志 from 采购订单主")).toString(), QStringLiteral("已完成"));
    // Un-audit reopens the order it closed.
    store.unaudit(number);
    EXPECT_EQ(db().scalar(QStringLiteral("select 完成标志 from 采购订单主")).toString(), QStringLiteral("未完成"));

    // This user holds only the 采购进货开票 right, which is not enough to audit.
    addUser(QStringLiteral("0002"), QStringLiteral("李四"), {QStringLiteral("采购进货开票")});
    loginAs(QStringLiteral("0002"));
    EXPECT_THROW(store.audit(number), Error);
    EXPECT_EQ(db().scalar(QStringLiteral("select 审核标志 from 进货主")).toInt(), 0);
}

TEST_F(BillStoreTest, MissingWarehouseRefusesTheWholeAudit)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    Bill b = receipt({line(1, "B01", "瓶", 5, 1), line(2, "B02", "支", 5, 1, "二号仓")});
    const QString number = store.save(b, false).number;
    // The warehouse table is dropped after the save, so the failure appears only at audit, on the
    // second line.
    MaintainStockTable(db(), StockTableAction::Drop, QStringLiteral("二号仓"));
    try {
        store.audit(number);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("警告：下面的存放仓库--[二号仓]已经被删除!"));
    }
    // nothing of the command stays: not the flag, not the first line, not the payable
    EXPECT_EQ(db().scalar(QStringLiteral("select 审核标志 from 进货主")).toInt(), 0);
    // The first line, for a warehouse that still exists, was undone too: the audit applies all
    // lines or none.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("B01")), 0);
    EXPECT_EQ(count(QStringLiteral("采购应付款表")), 0);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容 like '审核%'")), 0);
}

TEST_F(BillStoreTest, ReturnWritesANegativePayable)
{
    BillStore in(db(), BillKind::PurchaseReceipt);
    Bill r = receipt({line(1, "B01", "瓶", 10, 2)});
    // Stock of 10 bottles at 2 each, worth 20, is in place before the return.
    in.audit(in.save(r, false).number);
    BillStore out(db(), BillKind::PurchaseReturn);
    Bill b = receipt({line(1, "B01", "瓶", 3, 2)});
    const QString number = out.save(b, false).number;
    EXPECT_TRUE(number.startsWith(QStringLiteral("CH")));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 进价 from 商品 where 编码='B01'")).toDouble(), 2); // return leaves cost alone
    out.audit(number);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 7);
    // 20 - 3 × 2 = 14.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存2"), QStringLiteral("B01"), "金额"), 14);
    QSqlQuery p = db().run(QStringLiteral("select 应付金额,去零头,还欠进货款 from 采购应付款表 where 处理单据=?"), {number});
    ASSERT_TRUE(p.next());
    // A return owes the supplier less: 3 × 2 = 6 as a negative payable, with nothing written off
    // and -6 still owing.
    EXPECT_DOUBLE_EQ(p.value(0).toDouble(), -6);
    EXPECT_DOUBLE_EQ(p.value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(p.value(2).toDouble(), -6);
    // Un-audit puts the 3 returned bottles back.
    out.unaudit(number);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 10);
}

TEST_F(BillStoreTest, LinesComeBackInNumericOrderAndModifyReplacesThem)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    QList<BillLine> lines;
    for (int i = 1; i <= 15; ++i)
        lines << line(i, i % 2 ? "B01" : "B02", i % 2 ? "瓶" : "支", i, 1);
    Bill b = receipt(lines);
    const QString number = store.save(b, false).number;
    Bill loaded = store.load(number);
    ASSERT_EQ(loaded.lines.size(), 15);
    // Fifteen rows check numeric order, where text order would put 10 to 15 before 2.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(loaded.lines.at(i).row, i + 1);
    EXPECT_EQ(store.unauditedNumbers(), QStringList{number});

    loaded.lines.removeLast();
    loaded.lines[0].quantity = 100;
    // Saving with modify set replaces the stored lines: the dropped last row is gone rather than
    // kept.
    store.save(loaded, true);
    Bill again = store.load(number);
    EXPECT_EQ(again.lines.size(), 14);
    EXPECT_DOUBLE_EQ(again.lines.first().quantity, 100);
    EXPECT_EQ(count(QStringLiteral("进货主")), 1);

    // Removing deletes the header and every line.
    store.remove(number);
    EXPECT_EQ(count(QStringLiteral("进货主")), 0);
    EXPECT_EQ(count(QStringLiteral("进货子")), 0);
}

TEST_F(BillStoreTest, NewNumbersNeverCollide)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    Bill a = receipt({line(1, "B01", "瓶", 1, 1)});
    Bill b = receipt({line(1, "B01", "瓶", 1, 1)});
    // Both bills carry the same number; the second save finds it taken and issues a new one.
    a.header.number = b.header.number = MakeBillNo(QStringLiteral("J")); // both started in the same second
    const auto ra = store.save(a, false);
    const auto rb = store.save(b, false);
    EXPECT_NE(ra.number, rb.number);
    EXPECT_TRUE(rb.renumbered);
    EXPECT_EQ(count(QStringLiteral("进货主")), 2);
}

TEST_F(BillStoreTest, ANumberIsIssuedOnlyOnce)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    const QString abandoned = store.newNumber(); // a bill started and never saved
    Bill a = receipt({line(1, "B01", "瓶", 1, 1)});
    const QString deleted = store.save(a, false).number;
    store.remove(deleted);
    Bill b = receipt({line(1, "B01", "瓶", 1, 1)});
    const QString next = store.save(b, false).number;
    // Three numbers issued in turn rise, so neither an abandoned nor a deleted number comes back.
    EXPECT_LT(abandoned, deleted);
    EXPECT_LT(deleted, next);
    // The third number issued is the one MakeBillNo gives two seconds past Clock::now().
    EXPECT_EQ(next, MakeBillNo(QStringLiteral("J"), Clock::now().addSecs(2)));
}

// Un-audit names the audited version it was shown: un-audited, changed and audited again
// elsewhere in between, the bill is refused.
TEST_F(BillStoreTest, UnauditNamesTheVersionItWasShown)
{
    BillStore store(db(), BillKind::PurchaseReceipt);
    Bill b = receipt({line(1, "B01", "瓶", 5, 1)});
    const QString number = store.save(b, false).number;
    store.audit(number);
    // The stamp of the audited version as first shown.
    const BillStamp shown = BillStamp::of(store.load(number).header);

    store.unaudit(number);
    Bill changed = store.load(number);
    changed.header.time = QStringLiteral("10:00:00");
    store.save(changed, true);
    // Un-audited, changed and re-audited, the bill is audited again but is a different version
    // from the one shown.
    store.audit(number);
    const QString refusal = QStringLiteral("单据[%1]在你打开后已经被修改过了,请重新打开此单据!").arg(number);
    // Both members take a number and a stamp, so one loop tries the check and the command alike.
    for (auto command : {&BillStore::checkUnaudit, &BillStore::unaudit}) {
        try {
            (store.*command)(number, shown);
            ADD_FAILURE() << "not refused";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), refusal);
        }
    }
    // The refused un-audit moved no stock.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 5);
    // A stamp from a fresh load names the current version and is accepted.
    store.unaudit(number, BillStamp::of(store.load(number).header));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 0);
}

// Two workstations open one bill and save it within the same second, as the same operator: the
// first save stands, the second is refused, and a third save from a fresh load goes through.
TEST_F(BillStoreTest, TwoSavesInOneSecondFromTwoWorkstations)
{
    // Run for a receipt and for a stock take, which needs a place.
    for (const BillKind kind : {BillKind::PurchaseReceipt, BillKind::StockTake}) {
        SCOPED_TRACE(int(kind));
        BillStore here(db(), kind);
        Bill b = receipt({line(1, "B01", "瓶", 1, 1)});
        b.header.place = QStringLiteral("一号仓");
        const QString number = here.save(b, false).number;

        // A second session on the same database plays the other workstation.
        std::unique_ptr<Session> second = database().openSecond();
        BillStore there(*second, kind);
        Bill mine = here.load(number);
        Bill theirs = there.load(number);
        const BillStamp mineShown = BillStamp::of(mine.header);
        const BillStamp theirsShown = BillStamp::of(theirs.header);
        // Both loads see one version.
        ASSERT_EQ(mineShown, theirsShown);

        mine.lines.first().quantity = 7;
        // Save returns the new version's stamp, which differs from the one it was given even
        // within one second.
        const BillStamp saved = here.save(mine, true, mineShown).stamp;
        EXPECT_NE(saved, mineShown);
        theirs.lines.first().quantity = 9;
        QString refusal;
        try {
            // The other workstation still holds the old stamp, so its save is refused.
            there.save(theirs, true, theirsShown);
        } catch (const Error &e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, QStringLiteral("单据[%1]在你打开后已经被修改过了,请重新打开此单据!").arg(number));
        const Bill stored = here.load(number);
        ASSERT_EQ(stored.lines.size(), 1);
        EXPECT_DOUBLE_EQ(stored.lines.first().quantity, 7);
        // The stored bill is the first save, stamp included.
        EXPECT_EQ(BillStamp::of(stored.header), saved);

        // Loaded again, the other workstation saves, and the version moves on once more.
        Bill again = there.load(number);
        again.lines.first().quantity = 9;
        // With a stamp from a fresh load the save goes through and the version moves again.
        EXPECT_NE(there.save(again, true, BillStamp::of(again.header)).stamp, saved);
        EXPECT_DOUBLE_EQ(here.load(number).lines.first().quantity, 9);
    }
}

TEST_F(BillStoreTest, StockTakeAndTransferPostings)
{
    StockLedger ledger(db());
    // Posts 12 bottles worth 18 to 一号仓 and, next, 3 worth 4.5 to 二号仓, both into the totals, giving
    // 15 bottles overall.
    ledger.postLine(QStringLiteral("一号仓"), QStringLiteral("B01"), 12, 18, +1, true, QString());
    ledger.postLine(QStringLiteral("二号仓"), QStringLiteral("B01"), 3, 4.5, +1, true, QString());

    BillStore take(db(), BillKind::StockTake);
    Bill t;
    t.header.place = QStringLiteral("一号仓");
    t.lines = {line(1, "B01", "瓶", 5, 0)};
    const QString pd = take.save(t, false).number;
    // A stock take sets the warehouse to the counted 5, not adding to it; 库存 follows the
    // warehouses, 5 + 3 = 8.
    take.audit(pd);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 5);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("B01")), 8);  // 5 + 3
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存2"), QStringLiteral("B01")), 15); // untouched by a stock take

    BillStore transfer(db(), BillKind::StockTransfer);
    Bill m;
    BillLine l = line(1, "B01", "瓶", 4, 0, "一号仓");
    l.warehouseIn = QStringLiteral("二号仓");
    m.lines = {l};
    // A transfer line moves stock from warehouse to warehouseIn.
    const QString db_ = transfer.save(m, false).number;
    transfer.audit(db_);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 1);
    // 5 - 4 = 1 and 3 + 4 = 7; the 库存 total stays 8.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("二号仓"), QStringLiteral("B01")), 7);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("B01")), 8);
    // Value moves with the quantity at 1.5 a bottle: 4.5 + 6.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("二号仓"), QStringLiteral("B01"), "金额"), 4.5 + 4 * 1.5);
    // Un-audit moves the 4 bottles back.
    transfer.unaudit(db_);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 5);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("二号仓"), QStringLiteral("B01")), 3);
}
