/*
 * Runs the POS front counter over the session's database. Free functions read and write the 商场POS
 * row of 默认资料表 and the company name. PosCounter ties one site to its walk-in customer and to a
 * PosBillStore whose numbers end in the site. save, voidSale and tender each check the POS right
 * first. Held sales are saved unaudited. tender runs tenderOnce through runCommand, in one
 * transaction that audits the bill, inserts the settled receivable and the collection, posts the
 * account movement, and commits last.
 */
#include "sales/pos_counter.h"

#include "common/clock.h"
#include "common/command.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "common/transaction.h"
#include "finance/cash_ledger.h"
#include "finance/settlement.h"
#include "masterdata/member_discount.h"

#include <cmath>

namespace tavomi::sales {

namespace {

// The right that setReceiptPrinting, save, voidSale and tender require before changing anything.
const QString kPosRight = QStringLiteral("POS前台销售");

// Whole cents as integers, so amounts are compared and subtracted without floating-point residue.
// For example, 58.37 gives 5837.
qint64 cents(double v)
{
    return qint64(std::llround(roundMoney(v) * 100));
}

} // namespace

// A missing row leaves the defaults: empty warehouse and account, and no receipt printing. A flag
// of "1" or any other non-empty text except "0" turns printing on.
PosSetup readPosSetup(Session &session)
{
    PosSetup setup;
    QSqlQuery q = session.run(QStringLiteral("select 收款去向,POS仓库,POS打印小票 from 默认资料表 where 指针=?"), {QStringLiteral("商场POS")});
    if (q.next()) {
        setup.account = q.value(0).toString().trimmed();
        setup.warehouse = q.value(1).toString().trimmed();
        const QString flag = q.value(2).toString().trimmed();
        setup.printReceipt = !flag.isEmpty() && flag != QLatin1String("0");
    }
    return setup;
}

// Both rows must exist. The account query runs only when the warehouse was found.
bool posSetupReady(Session &session, const PosSetup &setup)
{
    return session.exists(QStringLiteral("select 货位名称 from 货位 where 货位名称=?"), {setup.warehouse})
        && session.exists(QStringLiteral("select 账户名称 from 银行帐户表 where 账户名称=?"), {setup.account});
}

// Tries an update first. When the update changes no row, it inserts the 商场POS row with an empty
// warehouse and account. The transaction commits only after both steps.
void setReceiptPrinting(Session &session, bool on)
{
    if (!hasRight(session, kPosRight))
        throw Error(kNoRightText);
    runCommand(session, [&] {
        TransactionGuard tx(session);
        const QString flag = on ? QStringLiteral("1") : QStringLiteral("0");
        if (session.execute(QStringLiteral("update 默认资料表 set POS打印小票=? where 指针=?"), {flag, QStringLiteral("商场POS")}) == 0) {
            const QString empty = QString(QLatin1String(""));
            session.execute(QStringLiteral("insert into 默认资料表(指针,POS仓库,收款去向,POS打印小票) values(?,?,?,?)"),
                            {QStringLiteral("商场POS"), empty, empty, flag});
        }
        tx.commit();
    });
}

// A null or blank name gives the placeholder text; otherwise it returns the trimmed name.
QString companyName(Session &session)
{
    const QVariant name = session.scalar(QStringLiteral("select 公司名 from 报表参数"));
    return name.isNull() || name.toString().trimmed().isEmpty() ? QStringLiteral("还未填写公司信息") : name.toString().trimmed();
}

// Site "A" gives the suffix "(A)". An empty site gives no suffix.
PosBillStore::PosBillStore(Session &session, const QString &site)
    : BillStore(session, docs::BillKind::PosSale)
    , m_suffix(site.isEmpty() ? QString() : QLatin1Char('(') + site + QLatin1Char(')'))
{}

QString PosBillStore::newNumber() const
{
    return MakeFreeBillNo(session(), descriptor().prefix, descriptor().masterTable, QStringLiteral("单号"), m_suffix);
}

PosCounter::PosCounter(Session &session, const QString &site)
    : m_s(session)
    , m_site(site)
    , m_store(session, site)
{}

// Site "A" gives "SCPOS01(A)"; an empty site gives "SCPOS01()".
QString PosCounter::walkInCode(const QString &site)
{
    return QStringLiteral("SCPOS01(") + site + QLatin1Char(')');
}

// The existence check and the insert share one transaction. When the customer exists, the lambda
// returns before commit.
void PosCounter::ensureWalkInCustomer()
{
    const QString code = walkInCode();
    runCommand(m_s, [&] {
        TransactionGuard tx(m_s);
        if (m_s.exists(QStringLiteral("select 1 from 客户 where 编码=?"), {code}))
            return;
        const QString empty = QString(QLatin1String(""));
        QStringList textColumns = {QStringLiteral("电话二"), QStringLiteral("联系人"), QStringLiteral("负责人"), QStringLiteral("地址"),
                                   QStringLiteral("传真"), QStringLiteral("邮件地址"), QStringLiteral("所处街区"), QStringLiteral("所处片区"),
                                   QStringLiteral("行业类别"), QStringLiteral("规模"), QStringLiteral("信用等级"), QStringLiteral("信用额度"),
                                   QStringLiteral("结账方式"), QStringLiteral("结账日"), QStringLiteral("银行账号"), QStringLiteral("税号"),
                                   QStringLiteral("业务员"), QStringLiteral("进场费"), QStringLiteral("进场起始"), QStringLiteral("进场天数"),
                                   QStringLiteral("营业面积"), QStringLiteral("桌数"), QStringLiteral("包间"), QStringLiteral("客户等级")};
        // Five fixed values (code, name, 电话一, 性质, a zero 应收款). The loop then adds one empty text
        // and one "?" for each of the 24 text columns, so the 29 markers match the 29 values.
        QVariantList values = {code, kWalkInName, QStringLiteral("其它地址"), QStringLiteral("售价"), 0.0};
        QStringList marks = {QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
        for (int i = 0; i < textColumns.size(); ++i) {
            values << empty;
            marks << QStringLiteral("?");
        }
        m_s.execute(QStringLiteral("insert into 客户(编码,公司名,电话一,性质,应收款,%1) values(%2)")
                        .arg(textColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
        tx.commit();
    });
}

QStringList PosCounter::heldSales(bool allSites) const
{
    QStringList out;
    const QString suffix = QLatin1Char('(') + m_site + QLatin1Char(')');
    // A till without a site sells the sales of no site (numbered before sites came: "()").
    auto ownSite = [&](const QString &number) {
        // Site "A" keeps only numbers ending "(A)". With no site, the suffix is "()": numbers with
        // no closing parenthesis or ending "()" are kept, and those ending "(B)" are not.
        return m_site.isEmpty() ? !number.endsWith(QLatin1Char(')')) || number.endsWith(suffix) : number.endsWith(suffix);
    };
    // The like on the store's prefix limits the query to POS numbers; 审核标志=0 selects the
    // unaudited, held ones.
    QSqlQuery q = m_s.run(QStringLiteral("select 单号 from 销售主 where 审核标志=0 and 单号 like ? order by 单号"),
                          {m_store.descriptor().prefix + QLatin1Char('%')});
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (allSites || ownSite(number))
            out << number;
    }
    return out;
}

std::optional<Member> PosCounter::findMember(const QString &card) const
{
    const QString c = card.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q = m_s.run(QStringLiteral("select 卡号,持卡人姓名,会员售价 from 会员 where 卡号=?"), {c});
    if (!q.next())
        return std::nullopt;
    Member m;
    m.card = q.value(0).toString();
    m.name = q.value(1).toString();
    // The level is cut to its first 8 GBK bytes. The discount row is looked up under that level,
    // trimmed, plus "折扣".
    m.level = gbkLeft(q.value(2).toString(), 8);
    q.finish();
    const QVariant discount = m_s.scalar(QStringLiteral("select 折扣 from 会员活动 where 会员类型=?"),
                                         {m.level.trimmed() + QStringLiteral("折扣")});
    // No 会员活动 row means full price, 1.0. Otherwise memberPriceShare turns the stored discount into
    // the share paid.
    m.discount = discount.isNull() ? 1.0 : memberPriceShare(discount.toDouble());
    return m;
}

std::optional<ScannedGoods> PosCounter::goodsByBarcode(const QString &barcode) const
{
    const QString text = barcode.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // limit 2 is enough to tell one match from several. Retired goods (淘汰否 = 是) are skipped.
    QSqlQuery &q = m_s.runCached(QStringLiteral("select 编码,品名,单位 from 商品 where 备注=? and (淘汰否 is null or 淘汰否<>'是') limit 2"),
                                 {text});
    std::optional<ScannedGoods> found;
    int n = 0;
    while (q.next()) {
        // A second row stops the loop with n = 2, so the result is empty. The unit is cut to 2 GBK
        // bytes.
        if (++n > 1)
            break;
        found = ScannedGoods{q.value(0).toString(), q.value(1).toString(), gbkLeft(q.value(2).toString().trimmed(), 2)};
    }
    q.finish();
    return n == 1 ? found : std::nullopt;
}

docs::BillStore::SaveResult PosCounter::save(docs::Bill &bill, bool modify, const QString &warehouse,
                                             const docs::BillStore::Loaded &loaded)
{
    if (!hasRight(m_s, kPosRight))
        throw Error(kNoRightText);
    // The till's own partner, summary and warehouse values are overwritten before the store saves.
    // An empty summary gets the descriptor's default.
    docs::BillHeader &h = bill.header;
    h.partnerCode = walkInCode();
    h.partnerName = kWalkInName;
    if (h.summary.trimmed().isEmpty())
        h.summary = m_store.descriptor().summaryDefault;
    for (docs::BillLine &line : bill.lines)
        line.warehouse = warehouse;
    return m_store.save(bill, modify, loaded);
}

void PosCounter::voidSale(const QString &number, const docs::BillStore::Loaded &loaded)
{
    if (!hasRight(m_s, kPosRight))
        throw Error(kNoRightText);
    m_store.remove(number, loaded);
}

TenderResult PosCounter::tender(const QString &number, const QString &account, const QString &memberName,
                                const docs::BillStore::Loaded &loaded)
{
    if (!hasRight(m_s, kPosRight))
        throw Error(kNoRightText);
    // The account is checked and trimmed before any transaction starts; the member name is trimmed
    // too.
    if (account.trimmed().isEmpty())
        throw Error(kEmptyAccountText);
    return runCommand(m_s, [&] { return tenderOnce(number, account.trimmed(), memberName.trimmed(), loaded); });
}

TenderResult PosCounter::tenderOnce(const QString &number, const QString &account, const QString &memberName,
                                    const docs::BillStore::Loaded &loaded)
{
    TransactionGuard tx(m_s);
    // The audit comes first, inside the transaction. The inserts and the movement that follow run
    // only once the audit has passed.
    const docs::Bill b = m_store.auditSteps(number, loaded);
    const docs::BillHeader &h = b.header;
    // One amount for the receivable's settled part, the collection and the account.
    const double amount = double(cents(h.total) - cents(h.writeOff)) / 100.0;
    // A total no greater than its write-off leaves nothing to collect, and the sale is refused.
    if (cents(amount) <= 0)
        throw Error(QStringLiteral("本单金额为零,不能收银!"));
    // An empty member name books the receivable and the collection to the walk-in name.
    const QString customer = memberName.isEmpty() ? kWalkInName : memberName;
    const QString today = Clock::today();
    const finance::SettlementDescriptor &d = finance::receivables();

    // The receivable is settled at once: 已收款 is the amount, 欠款 is 0, and the state is
    // finance::kStateSettled. The total and the write-off are stored as they stand.
    m_s.execute(QStringLiteral("insert into 销售应收款表(订单号,处理单据,客户名称,应收款编码,发生日期,收款日期,应收款,去零头,已收款,欠款,录入日期,付清状态,发票号) "
                               "values(?,?,?,?,?,?,?,?,?,0,?,?,?)"),
                {h.orderNumber.trimmed(), number, customer, MakeFreeBillNo(m_s, d.itemCodePrefix, d.itemTable, d.itemCode), today, today,
                 h.total, h.writeOff, amount, today, finance::kStateSettled, h.invoiceNumber.trimmed()});
    TenderResult r;
    r.amount = amount;
    r.collectionCode = MakeFreeBillNo(m_s, d.moneyPrefix, d.moneyTable, d.moneyCode);
    // The collection is written already audited (审核标志 1), in cash, into the given account, and
    // points back to the sale through 处理单号.
    m_s.execute(QStringLiteral("insert into 销售收款表(客户名称,收款单编码,收款日期,收款金额,发票号,经手人,收款方式,收款去向,审核标志,备注,处理单号) "
                               "values(?,?,?,?,?,?,?,?,1,?,?)"),
                {customer, r.collectionCode, today, amount, h.invoiceNumber.trimmed(), LoginIdentity::current().userName,
                 QStringLiteral("现金"), account, QStringLiteral("自动审核生成收款单"), number});
    // The account movement uses the same amount and collection code. Its returned balance is what
    // the till shows.
    r.balance = finance::postMovement(m_s, finance::MoneyType::SalesCollection, account, amount, r.collectionCode, today, QString(),
                                      d.missingAccountText);
    tx.commit();
    return r;
}

} // namespace tavomi::sales
