// Whatever a user types reaches the engine's commands intact or is refused with a message: no
// statement fails, nothing is half-written, searches take the text literally, and the database
// stays consistent.

#include "company_fixture.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/program_folder.h"
#include "common/text_utils.h"
#include "masterdata/category_service.h"
#include "masterdata/field_rules.h"
#include "masterdata/goods_service.h"
#include "masterdata/partner_service.h"
#include "masterdata/unit_scheme.h"
#include "masterdata/warehouse_service.h"
#include "platform/ini_file.h"
#include "ui/finance/finance_common.h"
#include "ui/masterdata/workstation_defaults.h"

#include <functional>

using namespace tavomi;
using namespace tavomi::test;

namespace {

// Each entry probes one way text can go wrong: quotes of both kinds, a statement-shaped string,
// the LIKE wildcards % and _, a 1,000-character run, tab, newline and control characters, emoji
// held as surrogate pairs, characters the existing comment places outside GB2312, backslashes, and
// the empty string.
const QStringList &hostileTexts()
{
    // Built once on the first call and shared by every test. Index 2 is the wildcard text and
    // index 3 the long one, which later checks pick out by position; index 8 is the empty string.
    static const QStringList texts = {
        QStringLiteral("O'Brien \"双引号\""),
        QStringLiteral("'; drop table 商品; --"),
        QStringLiteral("100% 折_扣"),
        QString(1000, QChar(0x957F)), // 1,000 × 长
        QStringLiteral("甲\t乙\n丙") + QChar(0x01) + QStringLiteral("丁") + QChar(0x7F) + QStringLiteral("戊"),
        QStringLiteral("啤酒🍺😀"),
        QStringLiteral("𠀀鿏"), // outside GB2312
        QStringLiteral("C:\\路径\\"),
        QString(),
    };
    return texts;
}

// As a pattern it matches "100% 折_扣"; as a text it does not contain it.
const QString kDecoy = QStringLiteral("100元 折后扣");

// These are malformed, overflowing, not-a-number, negative-zero, empty and 21-digit inputs. The
// number test lets only "-0" and the empty text through.
const QStringList kNumberTexts = {QStringLiteral("1.2.3"), QStringLiteral("1e400"), QStringLiteral("NaN"), QStringLiteral("-0"),
                                  QString(),             QStringLiteral("999999999999999999999")};

// Stored when the command returns, Refused when it throws an Error, and Failed when it throws a
// DbError. Any other exception leaves run() and fails the test.
enum class Outcome { Stored, Refused, Failed };

// Runs a command: it must either succeed or refuse with an Error meant for the user, never with a
// failed statement. On a refusal the given row counts must not have moved.
class Attempt
{
public:
    explicit Attempt(std::function<int()> rows)
        : m_rows(std::move(rows))
    {}
    // The row count is taken before the command so that a refusal can be compared with it. A
    // success is not compared, since it is meant to add rows.
    Outcome run(const std::function<void()> &command)
    {
        const int before = m_rows();
        try {
            command();
            return Outcome::Stored;
        } catch (const DbError &e) {
            ADD_FAILURE() << "statement failed: " << e.message().toStdString();
            return Outcome::Failed;
        } catch (const Error &e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_EQ(m_rows(), before) << "half-written after: " << e.message().toStdString();
            return Outcome::Refused;
        }
    }

private:
    std::function<int()> m_rows;
};

class HostileInputTest : public CompanyTest
{
protected:
    // Unless a fatal failure already stopped the test, every test ends by running checkConsistency
    // on the whole database. A command that stored or refused correctly can still fail here by
    // leaving the data inconsistent.
    void TearDown() override
    {
        if (!HasFatalFailure()) {
            const maintenance::ConsistencyReport r = maintenance::checkConsistency(db());
            EXPECT_TRUE(r.ok()) << describe(r);
        }
        CompanyTest::TearDown();
    }
    // The returned function captures the table list by value and sums the counts of all listed
    // tables at every call, so Attempt can read it both before and after a command.
    std::function<int()> rowsOf(const QStringList &tables)
    {
        return [this, tables] {
            int n = 0;
            for (const QString &t : tables)
                n += count(t);
            return n;
        };
    }
};

// Shortens long texts for SCOPED_TRACE: anything over 40 characters becomes its first 20 plus its
// length, so the 1,000-character text prints as 20 characters followed by "…(1000)".
QString trace(const QString &text)
{
    return text.size() > 40 ? text.left(20) + QStringLiteral("…(%1)").arg(text.size()) : text;
}

} // namespace

// Customers, suppliers, staff, members and borrowers: every column gets every text; the partner
// searches find a text literally (the decoy matches it only as a pattern).
TEST_F(HostileInputTest, PartnerTextsAreStoredIntactAndSearchedLiterally)
{
    // The five partner tables share MasterTableStore, so one loop covers all of them, and
    // SCOPED_TRACE names the table in any failure.
    const QList<const MasterTableDef *> defs = {&customerTable(), &supplierTable(), &staffTable(), &memberTable(),
                                                &borrowerTable()};
    for (const MasterTableDef *def : defs) {
        SCOPED_TRACE(def->table.toStdString());
        MasterTableStore store(db(), *def);
        // Every text column carries the text (the opening balances take numbers: see below).
        auto rowOf = [def](const QString &key, const QString &text) {
            MasterRow row;
            // Number-kind fields get "0". Key columns and 卡号 get the key prefixed to the text, so
            // every row stays unique across iterations. All other columns get the bare text.
            for (const MasterColumn &c : def->columns)
                row << (fieldRule(def->table, c.name).kind == FieldRule::Kind::Number ? QStringLiteral("0")
                        : def->keyColumns.contains(c.name) || c.name == QStringLiteral("卡号") ? key + text
                                                                                                  : text);
            return row;
        };
        // The decoy row is stored first, so every later search has a row that matches only as a
        // pattern and must be left out.
        store.insert(rowOf(QStringLiteral("DECOY"), kDecoy));
        Attempt attempt(rowsOf({def->table}));
        const int nameIndex = def->indexOf(def->nameColumn);
        for (int i = 0; i < hostileTexts().size(); ++i) {
            const QString text = hostileTexts().at(i);
            SCOPED_TRACE(trace(text).toStdString());
            // Keys run K0_, K1_ and so on, each followed by the text; for the empty text at index
            // 8 the key is just "K8_".
            const MasterRow row = rowOf(QStringLiteral("K%1_").arg(i), text);
            ASSERT_EQ(attempt.run([&] { store.insert(row); }), Outcome::Stored);
            MasterRow stored;
            ASSERT_TRUE(store.find(row, &stored));
            // The store is expected to trim every value, so the comparison row is the input with
            // each cell trimmed.
            MasterRow expected;
            for (const QString &v : row)
                expected << v.trimmed();
            EXPECT_EQ(stored, expected);

            // Searching is checked only for texts that are not blank after trimming, which here
            // skips just the empty string.
            if (text.trimmed().isEmpty())
                continue;
            // Only the name cell is filled in the search row; the other cells stay as
            // default-constructed empty strings.
            MasterRow texts(def->columns.size());
            texts[nameIndex] = text;
            const QList<MasterRow> found = store.search(texts);
            EXPECT_TRUE(found.contains(expected));
            // Every hit must contain the trimmed text, case-insensitively. For "100% 折_扣" this
            // rules out the decoy, which only a LIKE pattern would match.
            for (const MasterRow &r : found)
                EXPECT_TRUE(r.at(nameIndex).contains(text.trimmed(), Qt::CaseInsensitive)) << r.at(nameIndex).toStdString();
        }
    }
}

// A warehouse name becomes a table name: every hostile name is refused without a trace, a name
// outside GB2312 made of allowed characters works, and a bill line naming a table that is no
// warehouse is refused at the audit.
TEST_F(HostileInputTest, WarehouseNamesAreRefusedOrWorkAsStockTables)
{
    buildCompany();
    MasterTableStore store(db(), warehouseTable());
    // The table count is taken after the company is built, so a table created or dropped by any
    // refused name shows up at the check inside the loop.
    const int tables = int(db().tables().size());
    // Refusals are measured against the warehouse list 货位.
    Attempt attempt(rowsOf({QStringLiteral("货位")}));
    QStringList names = hostileTexts();
    // Besides the hostile texts, three names that already name tables in the company are tried,
    // and each of them must be refused too.
    names << QStringLiteral("商品") << QStringLiteral("一号仓") << QStringLiteral("库存");
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(trace(names.at(i)).toStdString());
        EXPECT_EQ(attempt.run([&] { store.insert({QStringLiteral("H%1").arg(i), names.at(i), {}, {}, {}}); }), Outcome::Refused);
        EXPECT_EQ(db().tables().size(), tables);
    }
    // 商品 still holds its two goods rows, so the attempt with the name 商品 neither recreated nor
    // emptied that table.
    EXPECT_EQ(count(QStringLiteral("商品")), 2);

    // This name uses characters from the outside-GB2312 text plus an underscore. It must be
    // accepted and must create a table of that name.
    store.insert({QStringLiteral("09"), QStringLiteral("鿏仓_1"), {}, {}, {}});
    ASSERT_TRUE(db().hasTable(QStringLiteral("鿏仓_1")));
    // The new table holds two rows, as many as 商品 holds.
    EXPECT_EQ(count(db().quoteName(QStringLiteral("鿏仓_1"))), 2);
    // Auditing a purchase receipt of 3 units of B02 into the new warehouse must put quantity 3 in
    // that table's B02 row.
    saveAndAudit(docs::BillKind::PurchaseReceipt, supplierBill({line(QStringLiteral("B02"), 3, 0.5, QStringLiteral("鿏仓_1"))}));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 数量 from %1 where 编码='B02'").arg(db().quoteName(QStringLiteral("鿏仓_1"))))
                         .toDouble(),
                     3);

    // These are sales lines that name each hostile text, or a table that is not a warehouse (商品,
    // 库存, 权限密码), as their warehouse. The audit attempt watches the receivable and the log.
    docs::BillStore sales(db(), docs::BillKind::SalesShipment);
    QStringList cells = hostileTexts();
    cells << QStringLiteral("商品") << QStringLiteral("库存") << QStringLiteral("权限密码");
    Attempt audit(rowsOf({QStringLiteral("销售应收款表"), QStringLiteral("日志")}));
    for (const QString &cell : cells) {
        SCOPED_TRACE(trace(cell).toStdString());
        docs::Bill b = customerBill({line(QStringLiteral("B01"), 1, 3, cell)});
        // Row numbers start at 1, which is why the save error below quotes 第1行.
        b.lines[0].row = 1;
        QString number;
        // Save may refuse only blank warehouse cells. Any other cell must save and then be refused
        // at audit.
        try {
            number = sales.save(b, false).number;
        } catch (const Error &e) {
            // A line without a warehouse is refused at save, naming the line.
            EXPECT_TRUE(cell.trimmed().isEmpty()) << e.message().toStdString();
            EXPECT_EQ(e.message(), QStringLiteral("第1行没有选择出货仓库!"));
            continue;
        }
        QString message;
        // The shortage check must return 0 for these lines, so the refusal has to come from the
        // audit itself.
        EXPECT_EQ(sales.stockShortage(sales.load(number), -1, &message), 0);
        EXPECT_EQ(audit.run([&] { sales.audit(number); }), Outcome::Refused);
        // 审核标志 must still read 0. The bill is then removed, so the next cell starts from the same
        // rows.
        EXPECT_EQ(db().scalar(QStringLiteral("select 审核标志 from 销售主 where 单号=?"), {number}).toInt(), 0);
        sales.remove(number);
    }
}

// Goods texts and codes, the goods searches (as a user types, and the goods list's boxes) and
// categories.
TEST_F(HostileInputTest, GoodsTextsAreStoredIntactAndSearchedLiterally)
{
    // The warehouse is added before any goods, so each new goods item should get a row in 一号仓,
    // which the check below counts.
    addWarehouse(QStringLiteral("一号仓"));
    // The decoy goods carries the decoy text both as its name and in the last field, so the name
    // searches have a pattern-only match to leave out.
    addGoods(QStringLiteral("B01DECOY"), kDecoy, 1, 2, kDecoy);
    // A refusal must leave the goods, both stock tables, the warehouse table and the categories
    // unchanged.
    Attempt attempt(rowsOf({QStringLiteral("商品"), QStringLiteral("库存"), QStringLiteral("库存2"), QStringLiteral("一号仓"),
                                  QStringLiteral("类别")}));
    for (int i = 0; i < hostileTexts().size(); ++i) {
        const QString text = hostileTexts().at(i);
        SCOPED_TRACE(trace(text).toStdString());
        GoodsInput in;
        in.categoryPrefix = QStringLiteral("01");
        // The item number and the barcode both carry the index, so each iteration yields a
        // distinct code even when the text is empty.
        in.itemNumber = QString::number(i) + text;
        in.shorthand = text;
        in.name = text;
        in.barcode = QStringLiteral("条") + QString::number(i) + text;
        in.supplierName = text;
        in.units.largest = QStringLiteral("个");
        QString code;
        const Outcome outcome = attempt.run([&] { code = tavomi::addGoods(db(), in); });
        // A refusal is allowed, for example for the 1,000-character text, which the last check
        // shows was never stored.
        ASSERT_NE(outcome, Outcome::Failed);
        if (outcome == Outcome::Refused)
            continue;
        // The returned code must be what goodsCode builds from the prefix and item number,
        // trimmed. The goods-cost field below shows prefix 01 with item N1 giving B01N1.
        EXPECT_EQ(code, goodsCode(in.categoryPrefix, in.itemNumber).trimmed());
        const QVariantMap stored = loadGoods(db(), code);
        EXPECT_EQ(stored.value(QStringLiteral("条码")).toString(), text.trimmed());
        EXPECT_EQ(stored.value(QStringLiteral("品名")).toString(), text.trimmed());
        EXPECT_EQ(stored.value(QStringLiteral("公司名")).toString(), text.trimmed());
        EXPECT_EQ(stored.value(QStringLiteral("备注")).toString(), in.barcode.trimmed());
        // There must be exactly one stock row for the new code in the warehouse added at the top.
        EXPECT_EQ(count(QStringLiteral("一号仓"), QStringLiteral("编码=?"), {code}), 1);

        QStringList found;
        // SearchGoods takes text as a user types it. Each hit must contain the text in column 2 or
        // in column 0, the code, which the found list also collects.
        QSqlQuery q = SearchGoods(db(), text);
        while (q.next()) {
            found << q.value(0).toString();
            EXPECT_TRUE(q.value(2).toString().contains(text.trimmed(), Qt::CaseInsensitive)
                        || q.value(0).toString().contains(text.trimmed(), Qt::CaseInsensitive));
        }
        EXPECT_TRUE(found.contains(code));
        GoodsSearch boxes;
        boxes.name = text;
        const GoodsListQuery list = goodsSearch(db(), boxes);
        // The goods list's name box must count exactly one match: the new item, and neither the
        // decoy nor any item added in an earlier iteration.
        EXPECT_EQ(db().scalar(list.countSql(), list.values).toInt(), 1);

        // Categories may store or refuse the text but must never fail a statement; the C-and-index
        // prefix keeps the codes distinct.
        EXPECT_NE(attempt.run([&] { addCategory(db(), QStringLiteral("0"), QStringLiteral("C%1").arg(i) + text, text); }),
                  Outcome::Failed);
    }
    // A category code with a wildcard lists only its own goods.
    addCategory(db(), QStringLiteral("0"), QStringLiteral("9_"), QStringLiteral("杂项"));
    // B9X001 matches "9_" only if the underscore is read as a wildcard, so a count of 1 shows the
    // category code is taken literally.
    addGoods(QStringLiteral("B9X001"), QStringLiteral("别类"), 1, 2);
    addGoods(QStringLiteral("B9_00001"), QStringLiteral("本类"), 1, 2);
    const GoodsListQuery ofCategory = goodsOfCategory(db(), QStringLiteral("9_"));
    EXPECT_EQ(db().scalar(ofCategory.countSql(), ofCategory.values).toInt(), 1);
    // A 1,000-character item number is refused, whatever the database's column width.
    EXPECT_EQ(count(QStringLiteral("商品"), QStringLiteral("品名=?"), {hostileTexts().at(3)}), 0);
}

// Bill header texts, line notes and partner names go through save, load and audit into the
// receivable or payable; the settlement filters find them literally.
TEST_F(HostileInputTest, BillTextsSurviveSaveAuditAndTheMoneyRows)
{
    buildCompany();
    docs::BillStore sales(db(), docs::BillKind::SalesShipment);
    docs::BillStore receipts(db(), docs::BillKind::PurchaseReceipt);
    // Refusals are measured over the sales header and line tables and the purchase header table.
    Attempt attempt(rowsOf({QStringLiteral("销售主"), QStringLiteral("销售子"), QStringLiteral("进货主")}));
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(trace(text).toStdString());
        docs::Bill b = customerBill({line(QStringLiteral("B01"), 1, 3, QStringLiteral("一号仓"))});
        b.header.partnerName = text;
        b.header.remark = text;
        b.header.summary = text;
        b.header.invoiceNumber = text;
        b.header.salesperson = text;
        b.header.account = text;
        b.header.orderNumber = text;
        b.lines[0].row = 1;
        b.lines[0].note = text;
        QString number;
        // Only the sales save goes through Attempt. The purchase save below is called directly and
        // must not throw.
        const Outcome outcome = attempt.run([&] { number = sales.save(b, false).number; });
        // The empty text leaves the bill without a customer, and that is the only text save may
        // refuse.
        if (text.trimmed().isEmpty()) {
            EXPECT_EQ(outcome, Outcome::Refused); // no customer
            continue;
        }
        ASSERT_EQ(outcome, Outcome::Stored);
        const docs::Bill loaded = sales.load(number);
        // Header texts come back trimmed. The line note below is compared with the text exactly as
        // typed, including its tab, newline and control characters.
        for (const QString &field : {loaded.header.partnerName, loaded.header.remark, loaded.header.summary,
                                     loaded.header.invoiceNumber, loaded.header.salesperson, loaded.header.account,
                                     loaded.header.orderNumber})
            EXPECT_EQ(field, text.trimmed());
        ASSERT_EQ(loaded.lines.size(), 1);
        EXPECT_EQ(loaded.lines.first().note, text);
        sales.audit(number);
        // Auditing writes the receivable, whose customer name must be the trimmed text.
        EXPECT_EQ(db().scalar(QStringLiteral("select 客户名称 from 销售应收款表 where 处理单据=?"), {number}).toString(), text.trimmed());

        // The same text, used as supplier, extra field and remark, goes through a purchase receipt
        // into the payable.
        docs::Bill p = supplierBill({line(QStringLiteral("B02"), 2, 0.5, QStringLiteral("二号仓"))});
        p.header.partnerName = text;
        p.header.extra = text;
        p.header.remark = text;
        p.lines[0].row = 1;
        const QString receipt = receipts.save(p, false).number;
        EXPECT_EQ(receipts.load(receipt).header.extra, text.trimmed());
        receipts.audit(receipt);
        EXPECT_EQ(db().scalar(QStringLiteral("select 供应商 from 采购应付款表 where 处理单据=?"), {receipt}).toString(), text.trimmed());
    }

    // The settlement forms' filters take the text literally.
    for (const QString &name : {kDecoy, hostileTexts().at(2)}) {
        // Two more audited bills act as traps for the filter: the decoy and the wildcard text,
        // each with X appended. The wildcard text then finds its own bill literally, while the
        // decoy bill matches it only as a pattern.
        docs::Bill b = customerBill({line(QStringLiteral("B01"), 1, 3, QStringLiteral("一号仓"))});
        b.header.partnerName = name + QStringLiteral("X");
        b.lines[0].row = 1;
        sales.audit(sales.save(b, false).number);
    }
    for (const QString &text : hostileTexts()) {
        if (text.trimmed().isEmpty())
            continue;
        SCOPED_TRACE(trace(text).toStdString());
        QString sql = QStringLiteral("select 客户名称 from 销售应收款表 where 1=1");
        QVariantList values;
        // addContains appends a contains test on 客户名称 to sql and adds its value to values. Every
        // row found must contain the trimmed text.
        addContains(sql, values, QStringLiteral("客户名称"), text);
        QSqlQuery q = db().run(sql, values);
        int n = 0;
        while (q.next()) {
            ++n;
            EXPECT_TRUE(q.value(0).toString().contains(text.trimmed(), Qt::CaseInsensitive)) << q.value(0).toString().toStdString();
        }
        // At least the bill saved for this text in the first loop must be found.
        EXPECT_GE(n, 1);
    }
}

// Every number the engine takes as text: each is refused with a message or stored as a finite
// number equal to what was typed; nothing is half-written.
TEST_F(HostileInputTest, NumberTextsAreRefusedOrStoredAsFiniteNumbers)
{
    // The company built here supplies the open receivable and payable used by the first two
    // fields, and the sale counted at the end.
    const SmallCompany c = buildCompany();
    finance::Settlement receivable(db(), finance::receivables());
    finance::Settlement payable(db(), finance::payables());
    finance::Transfers transfers(db());
    // Every request targets the same open item with the same date, method and account; only the
    // amount text varies.
    auto request = [](const QString &partner, const finance::OpenItem &item, const QString &amount) {
        finance::MoneyRequest r;
        r.partner = partner;
        r.bill = item.bill;
        r.code = item.code;
        r.amountText = amount;
        r.date = QStringLiteral("2026-03-15");
        r.method = QStringLiteral("现金");
        r.account = QStringLiteral("现金");
        return r;
    };
    const finance::OpenItem owed = receivable.openItems(QStringLiteral("客户甲")).first();
    const finance::OpenItem due = payable.openItems(QStringLiteral("供应商甲")).first();
    // The default sales discount is set to 0.9 before any field runs, so each refusal can be
    // checked against a known INI value.
    IniFile::write(kBdchangeIni, QStringLiteral("销售出货默认折扣"), QStringLiteral("0.9"));

    struct Field
    {
        const char *what;
        QStringList tables;                             // rows that a refusal must leave alone
        std::function<void(const QString &)> command;   // throws Error on a refusal
        std::function<QVariant(const QString &)> stored; // the stored number after a success (invalid: none)
    };
    // n is shared by the commands that create numbered rows and by their stored readers. Each
    // command increments n, and its reader, called right after, reads row n, so the two must run
    // as a pair.
    int n = 0;
    const QList<Field> fields = {
        {"collection amount", {QStringLiteral("销售收款表"), QStringLiteral("销售应收款表")},
         [&](const QString &t) { receivable.post(request(QStringLiteral("客户甲"), owed, t)); }, {}},
        {"payment amount", {QStringLiteral("采购付款表"), QStringLiteral("采购应付款表")},
         [&](const QString &t) { payable.post(request(QStringLiteral("供应商甲"), due, t)); }, {}},
        {"transfer amount", {QStringLiteral("存取款表"), QStringLiteral("现金明细表")},
         [&](const QString &t) {
             finance::Transfer tr;
             tr.amountText = t;
             tr.from = QStringLiteral("银行");
             tr.to = QStringLiteral("现金");
             tr.handler = QStringLiteral("张三");
             transfers.save(tr);
         },
         {}},
        {"account opening amount", {QStringLiteral("银行帐户表")},
         [&](const QString &t) {
             const int k = ++n;
             // Account codes are 9 followed by the counter, and names are 账户 followed by the
             // counter. The text under test is the opening amount.
             addBasicRow(db(), basicList(BasicList::Accounts), QStringLiteral("9%1").arg(k), QStringLiteral("账户%1").arg(k), t);
         },
         [&](const QString &) {
             return db().scalar(QStringLiteral("select 期初额 from 银行帐户表 where 账户名称=?"), {QStringLiteral("账户%1").arg(n)});
         }},
        {"payment method amount", {QStringLiteral("银行账户")},
         [&](const QString &t) {
             const int k = ++n;
             addBasicRow(db(), basicList(BasicList::PaymentMethods), QStringLiteral("9%1").arg(k), QStringLiteral("方式%1").arg(k), t);
         },
         [&](const QString &) {
             return db().scalar(QStringLiteral("select 期初额 from 银行账户 where 科目名称=?"), {QStringLiteral("方式%1").arg(n)});
         }},
        {"customer opening receivable", {QStringLiteral("客户")},
         [&](const QString &t) {
             // The amount is the fifteenth value, after the code, the name and twelve other cells;
             // the reader fetches it back from 所处街区.
             MasterTableStore(db(), customerTable())
                 .insert({QStringLiteral("KH%1").arg(++n), QStringLiteral("客户%1").arg(n), QString(), QStringLiteral("售价"), QString(),
                          QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), t});
         },
         [&](const QString &) {
             return db().scalar(QStringLiteral("select 所处街区 from 客户 where 编码=?"), {QStringLiteral("KH%1").arg(n)});
         }},
        {"supplier opening payable", {QStringLiteral("供应商")},
         [&](const QString &t) {
             // Here the amount is the eleventh value, and the reader fetches it back from 期初应付.
             MasterTableStore(db(), supplierTable())
                 .insert({QStringLiteral("GY%1").arg(++n), QStringLiteral("供应商%1").arg(n), QString(), QString(), QString(), QString(),
                          QString(), QString(), QString(), QString(), t});
         },
         [&](const QString &) {
             return db().scalar(QStringLiteral("select 期初应付 from 供应商 where 编码=?"), {QStringLiteral("GY%1").arg(n)});
         }},
        {"member discount", {QStringLiteral("会员活动")}, [&](const QString &t) { setMemberDiscounts(db(), t, QStringLiteral("9")); },
         [&](const QString &) { return QVariant(readMemberDiscounts(db()).gold); }},
        {"goods cost price", {QStringLiteral("商品"), QStringLiteral("库存")},
         [&](const QString &t) {
             GoodsInput in;
             in.categoryPrefix = QStringLiteral("01");
             in.itemNumber = QStringLiteral("N%1").arg(++n);
             in.shorthand = in.name = in.itemNumber;
             in.units.largest = QStringLiteral("个");
             in.cost = t;
             in.priceLevels = {t};
             tavomi::addGoods(db(), in);
         },
         [&](const QString &) {
             return loadGoods(db(), QStringLiteral("B01N%1").arg(n)).value(QStringLiteral("进价"));
         }},
        {"unit ratio", {},
         [&](const QString &t) {
             UnitChoice u;
             u.largest = QStringLiteral("件");
             u.second = QStringLiteral("个");
             u.ratio1 = t;
             // computeUnitFields must throw on a ratio it refuses. With no tables named and no
             // reader, only refusal or success is checked.
             computeUnitFields(u);
         },
         {}},
        {"default sales discount", {},
         [&](const QString &t) {
             // The defaults are read, changed and written back, so the discount text is the only
             // default this command alters. The reader parses what was written.
             WorkstationDefaults d = readWorkstationDefaults();
             d.discountText = t;
             writeWorkstationDefaults(d);
         },
         [&](const QString &) { return QVariant(readWorkstationDefaults().discountText.toDouble()); }},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.what);
        for (const QString &text : kNumberTexts) {
            SCOPED_TRACE(text.toStdString());
            // The INI value is read before each attempt, so a refusal can be checked as leaving
            // the default discount as it was.
            const QString iniBefore = IniFile::read(kBdchangeIni, QStringLiteral("销售出货默认折扣"));
            Attempt attempt(rowsOf(f.tables));
            const Outcome outcome = attempt.run([&] { f.command(text); });
            ASSERT_NE(outcome, Outcome::Failed);
            if (outcome == Outcome::Refused) {
                EXPECT_EQ(IniFile::read(kBdchangeIni, QStringLiteral("销售出货默认折扣")), iniBefore);
                continue;
            }
            // Only the texts that are numbers (or empty, meaning 0) may pass.
            EXPECT_TRUE(text == QStringLiteral("-0") || text.isEmpty());
            // Fields without a reader have nothing stored to check. For the others the value must
            // be finite and exactly zero, which is the value of both "-0" and the empty text.
            if (f.stored) {
                const QVariant v = f.stored(text);
                EXPECT_TRUE(std::isfinite(v.toDouble()));
                EXPECT_EQ(v.toDouble(), 0) << v.toString().toStdString();
            }
        }
    }
    for (const QString &text : kNumberTexts) {
        double v = 1;
        // IsNumberText and amountFromText accept only "-0" among these texts; unlike the commands
        // above, they do not read the empty text as 0.
        EXPECT_EQ(IsNumberText(text), text == QStringLiteral("-0")) << text.toStdString();
        EXPECT_EQ(amountFromText(text, &v), text == QStringLiteral("-0")) << text.toStdString();
    }
    // There is still exactly one collection row for the company's sale after every collection
    // attempt.
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("处理单号=?"), {c.sale}), 1);
}

// INI values: stored intact (as trimmed) or refused; a line break can never cut a value or forge
// another entry.
TEST_F(HostileInputTest, IniValuesAreStoredIntactOrRefused)
{
    // Two keys are written first, so the section must hold exactly two keys after each attempt; a
    // third key would mean a line break forged one.
    const QString key = QStringLiteral("测试项");
    IniFile::write(kBdchangeIni, key, QStringLiteral("原值"));
    IniFile::write(kBdchangeIni, QStringLiteral("小数点位数"), QStringLiteral("0.00"));
    QStringList values = hostileTexts();
    // Two extra values are added: one whose line breaks spell out a [database] section with a
    // driver entry, and one full of INI separators and comment marks.
    values << QStringLiteral("x\n[database]\ndriver=QPSQL") << QStringLiteral("a=b;c#d[e]");
    for (const QString &value : values) {
        SCOPED_TRACE(trace(value).toStdString());
        const QString before = IniFile::read(kBdchangeIni, key);
        // A write either stores the trimmed value or throws. Only values containing a newline may
        // be refused, and a refusal keeps the old value.
        try {
            IniFile::write(kBdchangeIni, key, value);
            EXPECT_EQ(IniFile::read(kBdchangeIni, key), value.trimmed());
        } catch (const Error &e) {
            EXPECT_TRUE(value.contains(QLatin1Char('\n')));
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_EQ(IniFile::read(kBdchangeIni, key), before);
        }
        // The file is reopened from disk to check what was actually written: still two keys in
        // kIniSection, no [database] driver entry, and 小数点位数 unchanged.
        IniFile ini(ProgramFolder::filePath(kBdchangeIni));
        EXPECT_EQ(ini.keys(kIniSection).size(), 2);
        EXPECT_FALSE(ini.contains(QStringLiteral("database"), QStringLiteral("driver")));
        EXPECT_EQ(ini.value(kIniSection, QStringLiteral("小数点位数")), QStringLiteral("0.00"));
    }
}
