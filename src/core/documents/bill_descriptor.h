#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tavomi::docs {

// Every bill type of the program. One store and one form serve them all through a descriptor.
enum class BillKind {
    PurchaseReceipt,
    PurchaseOrder,
    PurchaseReturn,
    OtherInbound,
    OtherOutbound,
    StockTake,
    StockTransfer,
    Lending,
    SalesShipment,
    CustomerOrder,
    SalesReturn,
    PosSale,
};

// Which column layout the master and line tables have.
enum class Shape { Purchase, Sales, StockTake };
enum class PartnerKind { None, Supplier, Customer, Borrower, WalkIn };
// What the audit does to stock.
enum class Posting { None, Inbound, Outbound, StockTake, Transfer };
// Which amount a posted line carries: the bill's own line amount, or base quantity × cost price.
enum class AmountKind { LineAmount, CostAmount };
// What the audit writes besides stock.
enum class MoneyStep { None, Payable, NegativePayable, Receivable, NegativeReceivable, SettledReceivable };

struct BillDescriptor
{
    BillKind kind;
    QString formName;          // Tfrm_input_modi
    QString caption;           // 商品进货管理
    QString heading;           // 商品进货入库
    QString prefix;            // J
    QString masterTable;       // 进货主
    QString lineTable;         // 进货子
    Shape shape;
    PartnerKind partner;
    bool partnerRequired;
    QString partnerMissingText;  // 请正确输入供应商名称!
    QString lineWarehouseColumn; // 入库仓库 / 退货仓库 / 出货仓库 (empty: the header's)
    QString defaultWarehouseKey; // bdchange.ini key, empty when none
    Posting posting;
    AmountKind amount;
    bool totalsFollow;          // 库存 and 库存2 follow the warehouse row
    QString warningWord;        // 存放仓库 / 出货仓库, in the missing-warehouse warning
    MoneyStep money;
    QString orderMasterTable;   // the order an audited bill closes (采购订单主 / 客户订单主)
    bool updatesCostPrice;      // saving sets 商品.进价 to the line's base price
    QString billNoun;           // 进货单: the key help's "开始输入进货单."
    QString logNoun;            // 进货单据: "新增进货单据,单据号为:" …
    QString auditConfirmText;
    QString unauditConfirmText; // empty: the question that names the receivable or payable it removes
    QString auditDoneText = QStringLiteral("审核成功!"); // closes an audit without a money step
    // A bill whose 帐户 holds this value is refused from audit with auditBlockedText (a lending
    // bill is audited once its goods are back).
    QString auditBlockedAccount;
    QString auditBlockedText;
    // The warning of a line short of stock: {仓库}, {编码} and {库存} (with the base unit) are filled in.
    QString shortageText = QStringLiteral("警告:[{仓库}]的{编码}商品库存已经不够你现在要出货的数量了,现在库存为：{库存}");
    bool keepsEmptyBill = false; // a save that keeps no line leaves the bill with an empty line instead of deleting it
    // Lines carry 完成数量 and 完成金额 as -1: nothing fills them in, the receipt naming the order
    // completes it as a whole (purchase orders).
    bool linesCarryCompletion = false;
    QString lineTargetWarehouseColumn; // the line's second warehouse (入库仓库 of a transfer); empty: none
    bool settlesOnSave = false;  // saving writes 结算标志: 已付清 when the write-off covers the total
    bool remembersCustomerPrice = false; // saving keeps each priced line as the customer's last price
    bool stampedWhenSaved = false; // every save stamps the bill with the time of day (returns)
    // A 摘要 other than summaryKept is stored as summaryForced (a return is 良品入库 unless 废品处理).
    QString summaryKept;
    QString summaryForced;
    bool deliveryDated = false; // the master carries 交货日期 and 完成标志 (orders)
    QString auditDoneFlag;      // written to 完成标志 with the audit flag (a customer order closed by hand)
    QString closeQuestion;      // asked when closing while editing
    QString summaryDefault;     // 摘要 list
    QStringList summaryItems;
    // Titles of the grid's columns 1..8; a ninth title adds the note column (备注). A column with
    // an empty title is not shown.
    QStringList gridTitles;
    QString unitHintPrefix;     // 单位转换:按1为  / 输入显示:按1为
    QString printTemplate;      // zcfrf/…frf
    QString designCommand = QStringLiteral("设计打印报表"); // the "▲" menu entry that designs the template
    QString printTitle;
    QString saveProgressText;   // shown while a save runs; empty: none
    QString totalCaption = QStringLiteral("总额");
    // Report functions answering a column of the printed bill's master row (getghrq → 备注).
    QList<QPair<QString, QString>> printMasterValues;
    QStringList printColumns;   // the printed data set: bill, partner and line columns, one row per line
    QString orderFieldCaption;  // caption of the header's order-number field; empty: the field is hidden
    QString orderImport;        // the dialog that turns an open order into this bill (Tfrm_khddexcel); empty: none
    QString orderImportHint;
    QString summaryCaption;     // caption of the 摘要 field
    QString lookupForm;         // Tfrm_locate_modi_input
    QString lookupHint;         // TBO7B hint
    QString permission;         // main-window permission column
};

const QList<BillDescriptor> &allBills();
const BillDescriptor &bill(BillKind kind);
const BillDescriptor *billByForm(const QString &formName);

// Log texts built from the descriptor's noun.
QString logText(const BillDescriptor &d, const QString &verb, const QString &number);

} // namespace tavomi::docs
