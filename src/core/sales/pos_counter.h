#pragma once

#include "documents/bill.h"
#include "documents/bill_store.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavomi {
class Session;
}

namespace tavomi::sales {

// Every POS sale belongs to the walk-in customer of its site.
inline const QString kWalkInName = QStringLiteral("商场POS直接客户");
inline const QString kEmptyAccountText = QStringLiteral("收款去向不能为空!请先设置->商场POS资料!");
inline const QString kShortTenderText = QStringLiteral("所收款不能小于应收金额!");

// The front counter's defaults: the 默认资料表 row 商场POS.
struct PosSetup
{
    QString warehouse;        // POS仓库
    QString account;          // 收款去向
    bool printReceipt = false; // POS打印小票 is neither empty nor 0
};
PosSetup readPosSetup(Session &session);
// Whether the warehouse and the account name rows that exist.
bool posSetupReady(Session &session, const PosSetup &setup);
// Switches receipt printing of tendered sales on or off (POS打印小票): the one switch the counter's
// tick, the printer settings and the defaults form all show.
void setReceiptPrinting(Session &session, bool on);
// The company name as it is saved now (报表参数.公司名), or "还未填写公司信息".
QString companyName(Session &session);

struct Member
{
    QString card;
    QString name;
    QString level;       // the first 8 bytes of 会员售价
    double discount = 1; // the share of the price the level pays (会员活动, 0.85 for 8.5 折); 1 without a row
};

// A goods found by its barcode (商品.备注).
struct ScannedGoods
{
    QString code;
    QString name;
    QString baseUnit;
};

struct TenderResult
{
    QString collectionCode; // the SK number of the automatic collection
    double amount = 0;      // what reached the account: total less the write-off
    double balance = 0;     // the account's balance after it
};

// The bill store of POS sales: numbers end in the site, "POS" + date + time + "(" + site + ")";
// a till without a site numbers "POS" + date + time.
class PosBillStore : public docs::BillStore
{
public:
    PosBillStore(Session &session, const QString &site);
    QString newNumber() const override;

private:
    QString m_suffix;
};

// The front counter of one sales site: its walk-in customer, held sales, members, barcodes and
// the tender that books a sale in one transaction.
class PosCounter
{
public:
    PosCounter(Session &session, const QString &site);

    const QString &site() const { return m_site; }
    static QString walkInCode(const QString &site);
    QString walkInCode() const { return walkInCode(m_site); }
    // Creates the site's walk-in customer when it is missing.
    void ensureWalkInCustomer();

    QString newNumber() const { return m_store.newNumber(); }
    // Unaudited POS sales in number order: every site's, or only this site's.
    QStringList heldSales(bool allSites) const;
    docs::Bill load(const QString &number) const { return m_store.load(number); }
    bool exists(const QString &number) const { return m_store.exists(number); }

    std::optional<Member> findMember(const QString &card) const;
    // The active goods whose barcode is the text; none when no goods or several carry it.
    std::optional<ScannedGoods> goodsByBarcode(const QString &barcode) const;

    // Saves the sale unaudited (held): the walk-in customer, every line from the POS warehouse,
    // the card number in 发票号. New (modify = false) or replacing a held sale.
    // Given `loaded` (the version the till shows), saving again, voiding and tendering act only
    // while the stored sale is still that version.
    docs::BillStore::SaveResult save(docs::Bill &bill, bool modify, const QString &warehouse,
                                     const docs::BillStore::Loaded &loaded = {});
    void voidSale(const QString &number, const docs::BillStore::Loaded &loaded = {});
    // Books a held sale in one transaction: audit (stock out of the POS warehouse), the settled
    // receivable, the automatic collection and the account's ledger row, all for the total less
    // the write-off. The receivable and the collection name the member, or the walk-in customer.
    // A sale booked already (by another till, or a first try) is refused and stays booked once.
    TenderResult tender(const QString &number, const QString &account, const QString &memberName,
                        const docs::BillStore::Loaded &loaded = {});

private:
    TenderResult tenderOnce(const QString &number, const QString &account, const QString &memberName,
                            const docs::BillStore::Loaded &loaded);

    Session &m_s;
    QString m_site;
    PosBillStore m_store;
};

} // namespace tavomi::sales
