/*
 * Describes each bill lookup dialog as a LookupDescriptor and runs it. buildLookups fills the
 * table once, lookupByForm finds an entry by form name, and BillLookupForm builds its filters,
 * buttons and two lists from that entry. runQuery composes a select on the bill kind's master
 * table from whereClause and the sort, fills the upper list and marks audited bills;
 * currentChanged then loads the current bill's lines and sets the buttons. Modify and audit
 * re-read the stored audit flag in handOver, which emits handedOver with the bill number and mode
 * and closes the dialog, and two print actions hand report data to ShowReportFile.
 */
#include "ui/documents/lookup_form.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ui/common/report_view.h"
#include "ui/documents/bill_print.h"
#include "ui/documents/document_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavomi {

namespace {

// Sort choices for every lookup copied from receipt; each must be a master-table column, since
// sortColumn writes it straight into the order by clause.
const QStringList kPurchaseSort = {QStringLiteral("单号"), QStringLiteral("备注"), QStringLiteral("供应商"), QStringLiteral("公司名"),
                                   QStringLiteral("金额合计"), QStringLiteral("审核标志"), QStringLiteral("日期"), QStringLiteral("时间"),
                                   QStringLiteral("操作员")};
// The master columns in select order: fillBillList reads query values by position, so these names
// are both the select list and the list's columns.
const QStringList kPurchaseMasterColumns = {
    QStringLiteral("单号"),     QStringLiteral("发票号"),   QStringLiteral("备注"),     QStringLiteral("货位"),
    QStringLiteral("供应商"),   QStringLiteral("公司名"),   QStringLiteral("数量合计"), QStringLiteral("金额合计"),
    QStringLiteral("审核标志"), QStringLiteral("日期"),     QStringLiteral("时间"),     QStringLiteral("操作员"),
    QStringLiteral("账户"),     QStringLiteral("本次付款"), QStringLiteral("预发生款"), QStringLiteral("发票号码"),
    QStringLiteral("附加说明"), QStringLiteral("摘要")};

// The purchase-side line columns; only the warehouse column's name differs between receipts,
// orders and returns (入库仓库 or 退货仓库).
QStringList purchaseLineColumns(const QString &warehouseColumn)
{
    return {QStringLiteral("序号"), QStringLiteral("单号"), QStringLiteral("编码"),   QStringLiteral("条码"), QStringLiteral("品名"),
            QStringLiteral("单位"), QStringLiteral("进价"), warehouseColumn,          QStringLiteral("数量"), QStringLiteral("金额"),
            QStringLiteral("新进"), QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("进率"), QStringLiteral("件进价"),
            QStringLiteral("原进价"), QStringLiteral("颜色")};
}

// Later entries copy an earlier one and change only what differs, so anything set on receipt or
// sell before a copy is made carries into that copy.
QList<LookupDescriptor> buildLookups()
{
    QList<LookupDescriptor> out;
    // Each filter gives the edit's object name, its caption and the master column it matches with
    // like.
    const QList<LookupDescriptor::Filter> supplierFilters = {
        {QStringLiteral("Edit3"), QStringLiteral("供商编码"), QStringLiteral("供应商")},
        {QStringLiteral("Edit4"), QStringLiteral("供商名称"), QStringLiteral("公司名")},
    };
    const QStringList statement = {QStringLiteral("单号"), QStringLiteral("备注"), QStringLiteral("公司名"), QStringLiteral("数量合计"),
                                   QStringLiteral("金额合计")};

    LookupDescriptor receipt;
    receipt.formName = QStringLiteral("Tfrm_locate_modi_input");
    receipt.caption = QStringLiteral("进货单据查询");
    receipt.kind = docs::BillKind::PurchaseReceipt;
    receipt.dateCaption = QStringLiteral("进货日期");
    receipt.dateColumn = QStringLiteral("日期");
    receipt.partnerFilters = supplierFilters;
    receipt.sortColumns = kPurchaseSort;
    receipt.defaultSort = QStringLiteral("日期");
    receipt.masterColumns = kPurchaseMasterColumns;
    receipt.lineColumns = purchaseLineColumns(QStringLiteral("入库仓库"));
    receipt.statementTemplate = QStringLiteral("zcfrf/printreport_sub_input.frf");
    receipt.statementColumns = statement;
    out.append(receipt);

    // Copying receipt brings along its sort, filters and statement columns; the order adds 交货日期
    // and 完成标志, and with no statement template its statement button is hidden.
    LookupDescriptor purchaseOrder = receipt;
    purchaseOrder.formName = QStringLiteral("Tfrm_cggl_locate_modi");
    purchaseOrder.caption = QStringLiteral("采购订单单据查询");
    purchaseOrder.kind = docs::BillKind::PurchaseOrder;
    purchaseOrder.dateCaption = QStringLiteral("订货日期");
    purchaseOrder.masterColumns << QStringLiteral("交货日期") << QStringLiteral("完成标志");
    purchaseOrder.lineColumns = purchaseLineColumns(QStringLiteral("入库仓库"));
    purchaseOrder.statementTemplate.clear();
    out.append(purchaseOrder);

    // Returns keep the receipt's columns but name the line warehouse 退货仓库 and print their own
    // statement template.
    LookupDescriptor ret = receipt;
    ret.formName = QStringLiteral("Tfrm_locate_retrn_modi");
    ret.caption = QStringLiteral("采购退货单查询");
    ret.kind = docs::BillKind::PurchaseReturn;
    ret.dateCaption = QStringLiteral("退货日期");
    ret.lineColumns = purchaseLineColumns(QStringLiteral("退货仓库"));
    ret.statementTemplate = QStringLiteral("zcfrf/printreport_sub_input2.frf");
    out.append(ret);

    // Sales side.
    LookupDescriptor sell;
    sell.formName = QStringLiteral("Tfrm_locate_sell");
    sell.caption = QStringLiteral("销售单据查询");
    sell.kind = docs::BillKind::SalesShipment;
    sell.dateCaption = QStringLiteral("日期范围");
    sell.dateColumn = QStringLiteral("日期");
    sell.partnerFilters = {{QStringLiteral("Edit3"), QStringLiteral("客户编码"), QStringLiteral("客户编码")},
                           {QStringLiteral("Edit4"), QStringLiteral("客户名称"), QStringLiteral("客户名称")}};
    sell.sortColumns = {QStringLiteral("单号"),     QStringLiteral("客户编码"), QStringLiteral("客户名称"),
                        QStringLiteral("金额合计"), QStringLiteral("审核标志"), QStringLiteral("日期"),
                        QStringLiteral("时间"),     QStringLiteral("操作员"),   QStringLiteral("业务员")};
    // Unlike the purchase side, the sales lists sort by customer name unless another column is
    // chosen.
    sell.defaultSort = QStringLiteral("客户名称");
    sell.masterColumns = {QStringLiteral("单号"),     QStringLiteral("发票号"),   QStringLiteral("客户编码"), QStringLiteral("客户名称"),
                          QStringLiteral("金额合计"), QStringLiteral("审核标志"), QStringLiteral("日期"),     QStringLiteral("时间"),
                          QStringLiteral("操作员"),   QStringLiteral("业务员"),   QStringLiteral("帐户"),     QStringLiteral("本次收款"),
                          QStringLiteral("摘要"),     QStringLiteral("备注"),     QStringLiteral("发票号码"), QStringLiteral("货位"),
                          QStringLiteral("数量合计"), QStringLiteral("预发生款"), QStringLiteral("附加说明")};
    sell.lineColumns = {QStringLiteral("序号"),   QStringLiteral("单号"),   QStringLiteral("品名"),   QStringLiteral("编码"),
                        QStringLiteral("单位"),   QStringLiteral("金额"),   QStringLiteral("大单位"), QStringLiteral("件数量"),
                        QStringLiteral("进率"),   QStringLiteral("件售价"), QStringLiteral("出货仓库"), QStringLiteral("备注"),
                        QStringLiteral("售价"),   QStringLiteral("数量"),   QStringLiteral("原售价"), QStringLiteral("成本价"),
                        QStringLiteral("客户编码"), QStringLiteral("颜色")};
    sell.statementTemplate = QStringLiteral("zcfrf/printreport_main.frf");
    sell.statementColumns = {QStringLiteral("单号"), QStringLiteral("发票号"), QStringLiteral("客户名称"), QStringLiteral("数量合计"),
                             QStringLiteral("金额合计")};
    // titles rename columns only in the headers; the query still uses the stored names, so 发票号 is
    // selected but shown as 订单号.
    sell.titles = {{QStringLiteral("发票号"), QStringLiteral("订单号")},
                   {QStringLiteral("本次收款"), QStringLiteral("去零头")},
                   {QStringLiteral("摘要"), QStringLiteral("销售类型")},
                   {QStringLiteral("进率"), QStringLiteral("折扣")}};
    // Hidden columns are still selected and filled, only not shown.
    sell.hiddenBillColumns = {QStringLiteral("货位"), QStringLiteral("数量合计"), QStringLiteral("预发生款"), QStringLiteral("附加说明")};
    sell.hiddenLineColumns = {QStringLiteral("售价"),   QStringLiteral("数量"),     QStringLiteral("原售价"),
                              QStringLiteral("成本价"), QStringLiteral("客户编码"), QStringLiteral("颜色")};
    out.append(sell);

    // Sales returns differ from shipments by the warehouse column's title and their statement
    // template; titles.insert replaces any title already set for that key.
    LookupDescriptor sret = sell;
    sret.formName = QStringLiteral("Tfrm_xsthgl_modi_loc");
    sret.caption = QStringLiteral("退货单据查询");
    sret.kind = docs::BillKind::SalesReturn;
    sret.statementTemplate = QStringLiteral("zcfrf/printreport_th_main.frf");
    sret.titles.insert(QStringLiteral("出货仓库"), QStringLiteral("存放仓库"));
    out.append(sret);

    LookupDescriptor customerOrder = sell;
    customerOrder.formName = QStringLiteral("Tfrm_xsdjgl_sublocate_modi");
    customerOrder.caption = QStringLiteral("客户订单查询");
    customerOrder.kind = docs::BillKind::CustomerOrder;
    // Customer orders add the same delivery and completion columns as purchase orders and have no
    // statement print.
    customerOrder.masterColumns << QStringLiteral("交货日期") << QStringLiteral("完成标志");
    customerOrder.statementTemplate.clear();
    out.append(customerOrder);

    // Inventory bills.
    LookupDescriptor otherIn = receipt;
    otherIn.formName = QStringLiteral("Tfrm_other_input_loca");
    otherIn.caption = QStringLiteral("其它入库查询");
    otherIn.kind = docs::BillKind::OtherInbound;
    otherIn.dateCaption = QStringLiteral("入库日期");
    // Other inbound bills use the receipt layout without partner filters, so only number, remark
    // and date range filter them.
    otherIn.partnerFilters.clear();
    otherIn.statementTemplate.clear();
    out.append(otherIn);

    LookupDescriptor otherOut = sell;
    otherOut.formName = QStringLiteral("Tfrm_khth_loc");
    otherOut.caption = QStringLiteral("其它出库单据查询");
    otherOut.kind = docs::BillKind::OtherOutbound;
    otherOut.dateCaption = QStringLiteral("出库日期");
    // 结算标志 is added to the select but kept hidden; 摘要's title becomes 出库类型 in place of 销售类型.
    otherOut.masterColumns << QStringLiteral("结算标志");
    otherOut.titles.insert(QStringLiteral("摘要"), QStringLiteral("出库类型"));
    otherOut.hiddenBillColumns << QStringLiteral("结算标志");
    otherOut.statementTemplate.clear();
    out.append(otherOut);

    // Built from scratch: its date column is 盘点日期 rather than 日期, and its one text filter matches
    // the 附加说明 field.
    LookupDescriptor take;
    take.formName = QStringLiteral("Tfrm_kcpd_modi_loc");
    take.caption = QStringLiteral("库存盘点单据查询");
    take.kind = docs::BillKind::StockTake;
    take.dateCaption = QStringLiteral("盘点日期");
    take.dateColumn = QStringLiteral("盘点日期");
    take.partnerFilters = {{QStringLiteral("Edit3"), QStringLiteral("附加说明"), QStringLiteral("附加说明")}};
    take.sortColumns = {QStringLiteral("单号"),     QStringLiteral("货位"),     QStringLiteral("盘点金额"), QStringLiteral("审核标志"),
                        QStringLiteral("盘点日期"), QStringLiteral("盘点时间"), QStringLiteral("操作员")};
    take.defaultSort = QStringLiteral("盘点日期");
    take.masterColumns = {QStringLiteral("单号"),     QStringLiteral("货位"),     QStringLiteral("盘点日期"), QStringLiteral("盘点时间"),
                          QStringLiteral("盘点金额"), QStringLiteral("审核标志"), QStringLiteral("操作员"),   QStringLiteral("备注"),
                          QStringLiteral("附加说明"), QStringLiteral("审核日期"), QStringLiteral("盘点数量"), QStringLiteral("审核时间")};
    take.lineColumns = {QStringLiteral("序号"),     QStringLiteral("编码"),     QStringLiteral("品名"),     QStringLiteral("单位"),
                        QStringLiteral("盘存数量"), QStringLiteral("进价"),     QStringLiteral("金额"),     QStringLiteral("帐面数量"),
                        QStringLiteral("帐面金额"), QStringLiteral("备注"),     QStringLiteral("单号"),     QStringLiteral("售价"),
                        QStringLiteral("个数"),     QStringLiteral("规格")};
    // In the stock take lists 货位 shows as 盘点仓库, 金额 as 盘存金额 and 备注 as 盘点赢亏.
    take.titles = {{QStringLiteral("货位"), QStringLiteral("盘点仓库")},
                   {QStringLiteral("金额"), QStringLiteral("盘存金额")},
                   {QStringLiteral("备注"), QStringLiteral("盘点赢亏")}};
    take.hiddenBillColumns = {QStringLiteral("盘点数量"), QStringLiteral("审核时间")};
    take.hiddenLineColumns = {QStringLiteral("单号"), QStringLiteral("售价"), QStringLiteral("个数"), QStringLiteral("规格")};
    out.append(take);

    // Copies sell for the master layout, then replaces the lines with a set that carries both
    // warehouses.
    LookupDescriptor transfer = sell;
    transfer.formName = QStringLiteral("Tfrm_kcdb_loc");
    transfer.caption = QStringLiteral("调拨单据查询");
    transfer.kind = docs::BillKind::StockTransfer;
    transfer.dateCaption = QStringLiteral("调拨日期");
    // Transfers have no partner, so only number, remark and date range filter them.
    transfer.partnerFilters.clear();
    // A transfer line has no sales price or discount: it moves goods at cost between two warehouses.
    transfer.lineColumns = {QStringLiteral("序号"),     QStringLiteral("单号"),     QStringLiteral("品名"),   QStringLiteral("编码"),
                            QStringLiteral("单位"),     QStringLiteral("金额"),     QStringLiteral("大单位"), QStringLiteral("件数量"),
                            QStringLiteral("件售价"),   QStringLiteral("出货仓库"), QStringLiteral("入库仓库"), QStringLiteral("备注"),
                            QStringLiteral("数量"),     QStringLiteral("原售价"),   QStringLiteral("成本价"), QStringLiteral("客户编码"),
                            QStringLiteral("颜色")};
    // The last five line columns are hidden, which leaves 件售价 visible under the title 调拨价 set
    // below.
    transfer.hiddenLineColumns = {QStringLiteral("数量"), QStringLiteral("原售价"), QStringLiteral("成本价"), QStringLiteral("客户编码"),
                                  QStringLiteral("颜色")};
    transfer.titles.insert(QStringLiteral("出货仓库"), QStringLiteral("调出仓库"));
    transfer.titles.insert(QStringLiteral("入库仓库"), QStringLiteral("调入仓库"));
    transfer.titles.insert(QStringLiteral("件售价"), QStringLiteral("调拨价"));
    transfer.statementTemplate.clear();
    out.append(transfer);

    LookupDescriptor lending = sell;
    lending.formName = QStringLiteral("Tfrm_spjcgh_new_locate");
    lending.caption = QStringLiteral("商品借出归还查询");
    lending.kind = docs::BillKind::Lending;
    lending.dateCaption = QStringLiteral("借出日期");
    lending.partnerFilters = {{QStringLiteral("Edit3"), QStringLiteral("借货人编码"), QStringLiteral("客户编码")},
                              {QStringLiteral("Edit4"), QStringLiteral("借货人"), QStringLiteral("客户名称")}};
    // sortTitles renames the sort choices and titles the list headers, so both carry the borrower
    // names.
    lending.defaultSort = QStringLiteral("日期");
    lending.sortTitles = {{QStringLiteral("客户名称"), QStringLiteral("借货人名")}, {QStringLiteral("客户编码"), QStringLiteral("借货人编码")}};
    lending.masterColumns = {QStringLiteral("单号"),     QStringLiteral("客户名称"), QStringLiteral("客户编码"), QStringLiteral("操作员"),
                             QStringLiteral("业务员"),   QStringLiteral("审核标志"), QStringLiteral("日期"),     QStringLiteral("时间"),
                             QStringLiteral("帐户"),     QStringLiteral("本次收款"), QStringLiteral("摘要"),     QStringLiteral("发票号"),
                             QStringLiteral("货位"),     QStringLiteral("备注"),     QStringLiteral("金额合计")};
    lending.titles = {{QStringLiteral("客户名称"), QStringLiteral("借货人名")}, {QStringLiteral("客户编码"), QStringLiteral("借货人编码")},
                      {QStringLiteral("帐户"), QStringLiteral("管理性质")},     {QStringLiteral("本次收款"), QStringLiteral("去零头")},
                      {QStringLiteral("进率"), QStringLiteral("折扣")}};
    lending.hiddenBillColumns = {QStringLiteral("业务员"), QStringLiteral("货位")};
    lending.statementTemplate.clear();
    out.append(lending);
    return out;
}

} // namespace

QTableWidget *makeBillList(const QString &name, QWidget *parent)
{
    // Each lookup list selects whole rows, one at a time, cannot be edited and has no row header;
    // rows are 22 pixels high.
    auto *t = new QTableWidget(parent);
    t->setObjectName(name);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

void fillBillList(QTableWidget *table, const QStringList &columns, QSqlQuery &q, const QHash<QString, QString> &titles,
                  const QStringList &hidden)
{
    // Rebuilds the table from scratch: column order follows columns, each header shows titles'
    // entry for the name or else the name, and hidden names are hidden rather than dropped. Query
    // values are read by position, so q must select exactly columns, in that order.
    table->setRowCount(0);
    table->setColumnCount(int(columns.size()));
    QStringList shown;
    for (const QString &c : columns)
        shown << titles.value(c, c);
    table->setHorizontalHeaderLabels(shown);
    for (int c = 0; c < columns.size(); ++c)
        table->setColumnHidden(c, hidden.contains(columns.at(c)));
    while (q.next()) {
        const int r = table->rowCount();
        table->insertRow(r);
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = q.value(c);
            QString text = v.toString();
            // Doubles pass through numberText; every other value uses QVariant::toString.
            if (v.typeId() == QMetaType::Double)
                text = numberText(v.toDouble());
            table->setItem(r, c, new QTableWidgetItem(text));
        }
    }
}

const QList<LookupDescriptor> &allLookups()
{
    // Built on first call and kept for the program's life; lookupByForm returns pointers into this
    // list, which stay valid because it is const and never changes.
    static const QList<LookupDescriptor> lookups = buildLookups();
    return lookups;
}

const LookupDescriptor *lookupByForm(const QString &formName)
{
    // A linear search by formName; nullptr when no entry matches.
    for (const LookupDescriptor &l : allLookups())
        if (l.formName == formName)
            return &l;
    return nullptr;
}

BillLookupForm::BillLookupForm(const LookupDescriptor &descriptor, QWidget *parent)
    : QDialog(parent)
    , m_l(descriptor)
    , m_d(docs::bill(descriptor.kind))
{
    setObjectName(m_l.formName);
    setWindowTitle(m_l.caption);
    buildUi();
    // The first query runs here, so the dialog opens already listing the default date range.
    runQuery();
}

void BillLookupForm::buildUi()
{
    resize(980, 620);
    auto *outer = new QVBoxLayout(this);
    auto *filters = new QGridLayout;
    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        // Every text filter reruns the query on Enter.
        connect(e, &QLineEdit::returnPressed, this, &BillLookupForm::runQuery);
        return e;
    };
    m_number = edit(QStringLiteral("Edit1"));
    m_remark = edit(QStringLiteral("Edit2"));
    filters->addWidget(new QLabel(QStringLiteral("单据号"), this), 0, 0);
    filters->addWidget(m_number, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("备注"), this), 0, 2);
    filters->addWidget(m_remark, 0, 3);
    // Partner filters follow the two fixed filters on row 0, two grid columns each, label then
    // edit; two filters take columns 4 to 7.
    int column = 4;
    for (const LookupDescriptor::Filter &f : m_l.partnerFilters) {
        auto *e = edit(f.objectName);
        m_partnerEdits << e;
        filters->addWidget(new QLabel(f.caption, this), 0, column++);
        filters->addWidget(e, 0, column++);
    }
    const QDate today = Clock::now().date();
    // The default range ends today and starts 30 days before.
    m_from = new QDateEdit(today.addDays(-30), this);
    m_from->setObjectName(QStringLiteral("dt1"));
    m_to = new QDateEdit(today, this);
    m_to->setObjectName(QStringLiteral("dt2"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setDisplayFormat(QString::fromLatin1(kDateFormat));
        d->setCalendarPopup(true);
    }
    filters->addWidget(new QLabel(m_l.dateCaption, this), 1, 0);
    filters->addWidget(m_from, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
    filters->addWidget(m_to, 1, 3);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("ComboBox1"));
    // The blank first entry carries no data, so sortColumn falls back to defaultSort until a
    // column is chosen.
    m_sort->addItem(QString());
    for (const QString &c : m_l.sortColumns)
        m_sort->addItem(m_l.sortTitles.value(c, c), c);
    // m_sortChosen turns true on any index change, even back to the blank entry; printStatement
    // uses it to choose between sortColumn and 单号.
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this] { m_sortChosen = true; });
    filters->addWidget(new QLabel(QStringLiteral("排序"), this), 1, 4);
    filters->addWidget(m_sort, 1, 5);
    outer->addLayout(filters);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // autoDefault off keeps Enter in a filter edit from also clicking a button of the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("BitBtn1", QStringLiteral("执行查询")), &QPushButton::clicked, this, &BillLookupForm::runQuery);
    connect(button("BitBtn2", QStringLiteral("明细打印")), &QPushButton::clicked, this, &BillLookupForm::printBill);
    auto *statement = button("BitBtn3", QStringLiteral("打印对账单"));
    // The statement button is created for every lookup but shown only when the descriptor names a
    // template.
    statement->setVisible(!m_l.statementTemplate.isEmpty());
    connect(statement, &QPushButton::clicked, this, &BillLookupForm::printStatement);
    m_modify = button("BitBtn4", QStringLiteral("修改"));
    connect(m_modify, &QPushButton::clicked, this, &BillLookupForm::modifyClicked);
    m_audit = button("BitBtn5", QStringLiteral("审核"));
    connect(m_audit, &QPushButton::clicked, this, &BillLookupForm::auditClicked);
    connect(button("BitBtn6", QStringLiteral("退出")), &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_bills = makeBillList(QStringLiteral("DBGrid1"), split);
    m_lines = makeBillList(QStringLiteral("DBGrid2"), split);
    split->addWidget(m_bills);
    split->addWidget(m_lines);
    // The bill list gets three parts of the height to the lines' two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);
    // The current row, however it was reached, decides the lines shown and the audit caption.
    connect(m_bills, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Only a change of row reloads; moving across columns of the same bill does nothing.
        if (row != previous)
            currentChanged();
    });
    // Enter or a double click on a bill hands it over as its own state allows: audit or un-audit.
    connect(m_bills, &QTableWidget::activated, this, [this] {
        // m_audit is enabled only while a bill is current, as currentChanged sets it.
        if (m_audit->isEnabled())
            auditClicked();
    });
}

QString BillLookupForm::sortColumn() const
{
    const QString chosen = m_sort->currentData().toString();
    // The sort must be one of the descriptor's sortColumns because it is written into the SQL
    // text; anything else, including the blank entry, falls back to defaultSort.
    return m_l.sortColumns.contains(chosen) ? chosen : m_l.defaultSort;
}

// Appends the bound values to values in placeholder order: from date, to date, one per partner
// filter, remark, number. qualifier prefixes each column name; every call in this file uses the
// default.
QString BillLookupForm::whereClause(QVariantList *values, const QString &qualifier) const
{
    Session &s = Session::current();
    const QString like = likeOperator(s);
    // Filters match anywhere in the text; an empty edit becomes a pattern of two percent signs,
    // which matches every value, and coalesce makes null remark and partner columns match as empty
    // strings.
    auto pattern = [](const QLineEdit *e) { return QLatin1Char('%') + e->text().trimmed() + QLatin1Char('%'); };
    // Both dates are bound as text in kDateFormat and both ends of the range are inclusive.
    QString where = QStringLiteral(" where %1%2>=? and %1%2<=?").arg(qualifier, m_l.dateColumn);
    *values << m_from->date().toString(QString::fromLatin1(kDateFormat)) << m_to->date().toString(QString::fromLatin1(kDateFormat));
    for (int i = 0; i < m_l.partnerFilters.size(); ++i) {
        where += QStringLiteral(" and coalesce(%1%2,'') %3 ?").arg(qualifier, m_l.partnerFilters.at(i).column, like);
        *values << pattern(m_partnerEdits.at(i));
    }
    where += QStringLiteral(" and coalesce(%1备注,'') %2 ? and %1单号 %2 ?").arg(qualifier, like);
    *values << pattern(m_remark) << pattern(m_number);
    return where;
}

void BillLookupForm::runQuery()
{
    QVariantList values;
    const QString sql = QStringLiteral("select %1 from %2").arg(m_l.masterColumns.join(QLatin1Char(',')), m_d.masterTable)
        + whereClause(&values) + QStringLiteral(" order by %1,单号").arg(sortColumn());
    // Blocking signals keeps the inserted rows and the setCurrentCell below from calling
    // currentChanged; it runs once at the end instead.
    m_bills->blockSignals(true);
    try {
        QSqlQuery q = Session::current().run(sql, values);
        fillBillList(m_bills, m_l.masterColumns, q, m_l.titles, m_l.hiddenBillColumns);
    } catch (const Error &e) {
        // A failed query leaves the list empty, so currentChanged below disables modify and audit.
        m_bills->setRowCount(0);
        Messages::warning(e.message());
    }
    // Audited bills, whose 审核标志 text is "1", are shown in yellow with purple text.
    const int flag = int(m_l.masterColumns.indexOf(QStringLiteral("审核标志")));
    for (int r = 0; r < m_bills->rowCount(); ++r) {
        if (m_bills->item(r, flag)->text() != QLatin1String("1"))
            continue;
        for (int c = 0; c < m_bills->columnCount(); ++c) {
            m_bills->item(r, c)->setBackground(QColor(Qt::yellow));
            m_bills->item(r, c)->setForeground(QColor(128, 0, 128));
        }
    }
    // The first bill becomes current so its lines show at once.
    if (m_bills->rowCount() > 0)
        m_bills->setCurrentCell(0, 0);
    m_bills->blockSignals(false);
    currentChanged();
}

QString BillLookupForm::currentNumber() const
{
    // Empty when no row is current, which callers treat as no bill.
    const int row = m_bills->currentRow();
    if (row < 0 || row >= m_bills->rowCount())
        return {};
    return m_bills->item(row, int(m_l.masterColumns.indexOf(QStringLiteral("单号"))))->text();
}

bool BillLookupForm::currentAudited() const
{
    // False when no row is current.
    const int row = m_bills->currentRow();
    if (row < 0 || row >= m_bills->rowCount())
        return false;
    return m_bills->item(row, int(m_l.masterColumns.indexOf(QStringLiteral("审核标志"))))->text() == QLatin1String("1");
}

void BillLookupForm::currentChanged()
{
    // The audit button shows DocumentForm's unaudit caption for an audited bill and its audit
    // caption otherwise; it needs a bill, and modify also needs the bill to be unaudited.
    const QString number = currentNumber();
    showLines(number);
    const bool audited = currentAudited();
    m_audit->setText(audited ? DocumentForm::kModeUnaudit : DocumentForm::kModeAudit);
    m_audit->setEnabled(!number.isEmpty());
    m_modify->setEnabled(!number.isEmpty() && !audited);
}

void BillLookupForm::showLines(const QString &number)
{
    // An empty number clears the lines without a query.
    if (number.isEmpty()) {
        m_lines->setRowCount(0);
        return;
    }
    try {
        // Purchase lines keep no shorthand code or unit of their own: those come from the goods.
        QStringList select;
        for (const QString &c : m_l.lineColumns) {
            // For 条码 and 单位 a blank or null line value falls back to the goods' value, then to an
            // empty string: a line 单位 of spaces with goods 单位 箱 shows 箱.
            if (c == QStringLiteral("条码") || c == QStringLiteral("单位"))
                select << QStringLiteral("coalesce(nullif(trim(l.%1),''),g.%1,'') as %1").arg(c);
            else
                select << QStringLiteral("l.") + c;
        }
        // Lines are ordered by 序号 cast to integer, so 10 follows 9 rather than 1.
        QSqlQuery q = Session::current().run(
            QStringLiteral("select %1 from %2 l left join 商品 g on g.编码=l.编码 where l.单号=? order by cast(l.序号 as integer)")
                .arg(select.join(QLatin1Char(',')), m_d.lineTable),
            {number});
        fillBillList(m_lines, m_l.lineColumns, q, m_l.titles, m_l.hiddenLineColumns);
    } catch (const Error &e) {
        m_lines->setRowCount(0);
        Messages::warning(e.message());
    }
}

void BillLookupForm::modifyClicked()
{
    // With a number typed, the list is refreshed first and its first match becomes the current
    // bill.
    if (!m_number->text().trimmed().isEmpty())
        runQuery();
    if (currentAudited()) {
        Messages::info(QStringLiteral("审核单据，不能修改！"));
        return;
    }
    // Modify hands the bill over in audit mode, the same as the audit button on an unaudited bill.
    handOver(DocumentForm::kModeAudit);
}

void BillLookupForm::auditClicked()
{
    handOver(currentAudited() ? DocumentForm::kModeUnaudit : DocumentForm::kModeAudit);
}

void BillLookupForm::handOver(const QString &mode)
{
    const QString number = currentNumber();
    // Reads the stored 审核标志 of the current bill; an empty number or a failed read leaves flag
    // invalid.
    QVariant flag;
    try {
        if (!number.isEmpty())
            flag = Session::current().scalar(QStringLiteral("select 审核标志 from %1 where 单号=?").arg(m_d.masterTable), {number});
    } catch (const Error &) {
        flag.clear();
    }
    // No bill, or no stored flag, emits handOverFailed and keeps the dialog open.
    if (number.isEmpty() || !flag.isValid()) {
        Messages::info(QStringLiteral("当前无单据可修改或审核"));
        emit handOverFailed();
        return;
    }
    // The list may be stale: the stored flag decides.
    const bool audited = flag.toInt() == 1;
    // When the mode disagrees with the stored flag the user is told and the list refreshed instead
    // of handing over.
    if (mode == DocumentForm::kModeUnaudit && !audited) {
        Messages::info(QStringLiteral("单据[%1]还没有审核，不能反审核!").arg(number));
        runQuery();
        return;
    }
    if (mode == DocumentForm::kModeAudit && audited) {
        Messages::info(QStringLiteral("审核单据，不能修改！"));
        runQuery();
        return;
    }
    // accept closes the dialog after the listeners have the number and mode.
    emit handedOver(number, mode);
    accept();
}

void BillLookupForm::printBill()
{
    // Prints the current bill with the bill kind's template; without a current bill nothing
    // happens.
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    report::ReportData data;
    try {
        data = billPrintData(m_d, number);
    } catch (const Error &) {
        return; // printing is best effort
    }
    ShowReportFile(this, m_d.printTemplate, data);
}

void BillLookupForm::printStatement()
{
    // Prints every bill that matches the filters, not only the rows on screen, followed by their
    // summed totals; any query failure drops the print without a message.
    if (m_bills->rowCount() == 0 || m_l.statementTemplate.isEmpty())
        return;
    QVariantList values;
    // Without a sort chosen by the user the statement is ordered by number; once chosen, by
    // sortColumn.
    const QString sort = m_sortChosen ? sortColumn() : QStringLiteral("单号");
    const QString sql = QStringLiteral("select %1 from %2").arg(m_l.statementColumns.join(QLatin1Char(',')), m_d.masterTable)
        + whereClause(&values) + QStringLiteral(" order by %1").arg(sort);
    report::ReportData data;
    data.title = m_l.caption;
    report::DataSet rows{QStringLiteral("lines"), m_l.statementColumns, {}};
    try {
        QSqlQuery q = Session::current().run(sql, values);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < m_l.statementColumns.size(); ++i)
                row << q.value(i);
            rows.rows.append(row);
        }
    } catch (const Error &) {
        return;
    }
    data.sets.append(rows);
    // The totals of the listed bills.
    report::DataSet totals{QStringLiteral("totals"), {QStringLiteral("金额合计"), QStringLiteral("数量合计")}, {}};
    try {
        QVariantList totalValues;
        // A fresh values list is needed because whereClause appends, and the same filters must be
        // bound again for this second query.
        QSqlQuery t = Session::current().run(QStringLiteral("select coalesce(sum(金额合计),0),coalesce(sum(数量合计),0) from %1").arg(m_d.masterTable)
                                                 + whereClause(&totalValues),
                                             totalValues);
        // coalesce makes an empty range total 0, so the sum query returns its one row with numbers
        // rather than nulls.
        if (t.next())
            totals.rows.append({t.value(0).toDouble(), t.value(1).toDouble()});
    } catch (const Error &) {
        return;
    }
    data.sets.append(totals);
    const QString from = m_from->date().toString(QString::fromLatin1(kDateFormat));
    const QString to = m_to->date().toString(QString::fromLatin1(kDateFormat));
    // The date range is given both as values and as functions that ignore their arguments, so
    // getqsrq and getzzrq resolve either way.
    data.values.insert(QStringLiteral("getqsrq"), from);
    data.values.insert(QStringLiteral("getzzrq"), to);
    data.functions.insert(QStringLiteral("getqsrq"), [from](const QStringList &) { return from; });
    data.functions.insert(QStringLiteral("getzzrq"), [to](const QStringList &) { return to; });
    ShowReportFile(this, m_l.statementTemplate, data);
}

} // namespace tavomi
