/*
 * Builds, once, the table of descriptors that drives every bill type, and answers lookups into it.
 * build() fills one descriptor from scratch, then derives others by copying a finished descriptor
 * and overriding what differs, so a field left alone carries the source's value and the order of
 * the copies decides what each bill inherits. allBills() keeps the result in a function-local
 * static, so bill() and billByForm() hand out references and pointers into one list that lives
 * until the program ends. logText() joins a verb, a descriptor's log noun and a bill number into
 * one log line.
 */
#include "documents/bill_descriptor.h"

#include "common/error.h"

namespace tavomi::docs {

namespace {

// Grid titles shared by the purchase receipt and, through the copy, the purchase order, which
// keeps them; the purchase return and other-inbound bills replace them with lists that differ only
// in the seventh title.
const QStringList kPurchaseTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("件数"),
                                     QStringLiteral("存放仓库"), QStringLiteral("折扣"), QStringLiteral("进价"),
                                     QStringLiteral("实进金额"), QStringLiteral("品名规格")};

// Appends exactly one descriptor per BillKind, twelve in all, in the order receipt, purchase
// order, purchase return, other inbound, other outbound, stock take, transfer, lending, shipment,
// customer order, sales return, POS sale; each formName is distinct too, so bill() and
// billByForm() each find at most one match.
QList<BillDescriptor> build()
{
    QList<BillDescriptor> out;
    // Shared texts: supplierMissing reaches the receipt, purchase order and purchase return
    // through copies of d; customerMissing reaches each copy of sell that does not clear or
    // replace it; defaultConfirm stays only on the receipt and the other-inbound bill, which do
    // not override it.
    const QString supplierMissing = QStringLiteral("请正确输入供应商名称!");
    const QString customerMissing = QStringLiteral("请正确输入客户名称!");
    const QString defaultConfirm = QStringLiteral("单据审核后将不能修改数据,您确实要审核单据吗？");

    // The empty braces value-initialize the members that have no default initializer, so kind,
    // shape, partner, posting, amount and money start at their first enumerator and the bools at
    // false; a plain declaration would leave any of them that a bill does not set indeterminate.
    BillDescriptor d{};
    d.kind = BillKind::PurchaseReceipt;
    d.formName = QStringLiteral("Tfrm_input_modi");
    d.caption = QStringLiteral("商品进货管理");
    d.heading = QStringLiteral("商品进货入库");
    d.prefix = QStringLiteral("J");
    d.masterTable = QStringLiteral("进货主");
    d.lineTable = QStringLiteral("进货子");
    // Selects the purchase column layout of the master and line tables, which every copy of d
    // keeps.
    d.shape = Shape::Purchase;
    d.partner = PartnerKind::Supplier;
    d.partnerRequired = true;
    d.partnerMissingText = supplierMissing;
    d.lineWarehouseColumn = QStringLiteral("入库仓库");
    d.defaultWarehouseKey = QStringLiteral("采购入库");
    d.posting = Posting::Inbound;
    // Purchase bills post each line's own amount; the sales and stock-take bases below post base
    // quantity times cost price instead.
    d.amount = AmountKind::LineAmount;
    d.totalsFollow = true;
    d.warningWord = QStringLiteral("存放仓库");
    d.money = MoneyStep::Payable;
    // An audited receipt closes the purchase order it names; each copy of d clears this, so among
    // the purchase bills only the receipt closes an order.
    d.orderMasterTable = QStringLiteral("采购订单主");
    d.updatesCostPrice = true;
    d.billNoun = QStringLiteral("进货单");
    d.logNoun = QStringLiteral("进货单据");
    d.auditConfirmText = defaultConfirm;
    d.closeQuestion = QStringLiteral("您现正在录入商品进货单,要退出吗？");
    d.summaryDefault = QStringLiteral("入库单");
    d.summaryItems = {QStringLiteral("入库单")};
    d.gridTitles = kPurchaseTitles;
    d.unitHintPrefix = QStringLiteral("单位转换:按1为 ");
    d.printTemplate = QStringLiteral("zcfrf/printreport_input_modi_new_1.frf");
    d.printTitle = QStringLiteral("商品进货信息报表");
    d.printColumns = QStringList{QStringLiteral("公司名"), QStringLiteral("电话一"), QStringLiteral("单号"), QStringLiteral("品名"),
                                 QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("件进价"), QStringLiteral("金额"),
                                 QStringLiteral("金额合计"), QStringLiteral("操作员"), QStringLiteral("序号"), QStringLiteral("进率")};
    d.orderFieldCaption = QStringLiteral("订 单 号");
    d.orderImport = QStringLiteral("Tfrm_khddexcel_input_excel");
    d.orderImportHint = QStringLiteral("导入进货定单");
    d.summaryCaption = QStringLiteral("摘   要");
    d.lookupForm = QStringLiteral("Tfrm_locate_modi_input");
    d.lookupHint = QStringLiteral("进货单查询");
    d.permission = QStringLiteral("采购进货开票");
    out.append(d);

    // The purchase order starts as a full copy of the finished receipt, so supplier, shape,
    // warehouse column, grid titles and print columns carry over; the lines below turn off
    // posting, money and cost updates, because an order moves neither stock nor money at audit.
    BillDescriptor order = d;
    order.kind = BillKind::PurchaseOrder;
    order.formName = QStringLiteral("Tfrm_cggl_modi");
    order.caption = QStringLiteral("采购订单管理");
    order.heading = QStringLiteral("采购订单开票");
    order.prefix = QStringLiteral("G");
    order.deliveryDated = true;
    order.linesCarryCompletion = true;
    order.masterTable = QStringLiteral("采购订单主");
    order.lineTable = QStringLiteral("采购订单子");
    order.defaultWarehouseKey.clear();
    order.posting = Posting::None;
    order.money = MoneyStep::None;
    order.orderMasterTable.clear();
    order.updatesCostPrice = false;
    order.billNoun = QStringLiteral("采购订单");
    order.logNoun = QStringLiteral("采购订单单据");
    order.auditConfirmText = QStringLiteral("此订单还没有完成,您确实要强制审核单据吗？");
    // Set explicitly because the empty default would ask about the receivable or payable being
    // removed, and an order with MoneyStep::None writes none.
    order.unauditConfirmText = QStringLiteral("此订单已经完成业务,您真的要反审单据吗？");
    order.closeQuestion = QStringLiteral("您现正在录入采购订单,要退出吗？");
    order.summaryDefault = QStringLiteral("急单");
    order.summaryItems = {QStringLiteral("急单"), QStringLiteral("普通"), QStringLiteral("一般")};
    order.printTemplate = QStringLiteral("zcfrf/cggl_report_modi_new_1.frf");
    order.printTitle = QStringLiteral("采购订单");
    // Clearing the caption hides the order-number field on the order itself, and clearing the
    // import leaves no dialog that turns an open order into this bill.
    order.orderFieldCaption.clear();
    order.orderImport.clear();
    order.lookupForm = QStringLiteral("Tfrm_cggl_locate_modi");
    order.lookupHint = QStringLiteral("进货订单查询");
    order.permission = QStringLiteral("进货订单开票");
    out.append(order);

    // The purchase return copies the receipt as well, so it keeps the supplier requirement and
    // purchase shape while posting goods out of stock and writing a negative payable.
    BillDescriptor ret = d;
    ret.kind = BillKind::PurchaseReturn;
    ret.formName = QStringLiteral("Tfrm_return_modi");
    ret.caption = QStringLiteral("采购退货管理");
    ret.heading = QStringLiteral("采购退货开票");
    ret.prefix = QStringLiteral("CH");
    ret.masterTable = QStringLiteral("退货主");
    ret.lineTable = QStringLiteral("退货子");
    ret.lineWarehouseColumn = QStringLiteral("退货仓库");
    ret.defaultWarehouseKey = QStringLiteral("采购退货");
    ret.posting = Posting::Outbound;
    ret.money = MoneyStep::NegativePayable;
    ret.orderMasterTable.clear();
    ret.updatesCostPrice = false;
    ret.billNoun = QStringLiteral("采购退货单");
    ret.logNoun = QStringLiteral("采购退货单据");
    ret.auditConfirmText = QStringLiteral("审核单据后不能再修改数据,您确实要审核单据吗？");
    ret.closeQuestion = QStringLiteral("您现正在录入采购退货单,要退出吗？");
    ret.summaryDefault = QStringLiteral("过期退货");
    ret.summaryItems = {QStringLiteral("过期退货"), QStringLiteral("质量问题退货"), QStringLiteral("运输破损"), QStringLiteral("其它")};
    ret.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("件数"), QStringLiteral("存放仓库"),
                      QStringLiteral("折扣"), QStringLiteral("进价"), QStringLiteral("实退金额"), QStringLiteral("品名规格")};
    ret.unitHintPrefix = QStringLiteral("输入显示:按1为 ");
    ret.printTemplate = QStringLiteral("zcfrf/printreport_return_modi_new_1.frf");
    ret.printTitle = QStringLiteral("采购退货信息报表");
    // Acts on the twelve columns copied from the receipt and drops the last of them, leaving
    // eleven; the receipt's own list is untouched because ret holds its own copy.
    ret.printColumns.removeLast(); // no discount on the printed return
    ret.orderFieldCaption.clear();
    ret.orderImport.clear();
    ret.summaryCaption = QStringLiteral("退货性质");
    ret.lookupForm = QStringLiteral("Tfrm_locate_retrn_modi");
    ret.lookupHint = QStringLiteral("采购退货单查询");
    ret.permission = QStringLiteral("采购退货开票");
    out.append(ret);

    // Other inbound keeps the receipt's inbound posting and warehouse column but has no partner,
    // no money step and no order to close; its audit question stays defaultConfirm.
    BillDescriptor oin = d;
    oin.kind = BillKind::OtherInbound;
    oin.formName = QStringLiteral("Tfrm_other_input");
    oin.caption = QStringLiteral("其它入库管理");
    oin.heading = QStringLiteral("其它入库开单");
    oin.prefix = QStringLiteral("OJ");
    oin.masterTable = QStringLiteral("其它入库主");
    oin.lineTable = QStringLiteral("其它入库子");
    oin.partner = PartnerKind::None;
    oin.partnerRequired = false;
    oin.partnerMissingText.clear();
    oin.defaultWarehouseKey = QStringLiteral("其它入库");
    oin.money = MoneyStep::None;
    oin.orderMasterTable.clear();
    oin.updatesCostPrice = false;
    oin.billNoun = QStringLiteral("其它入库单");
    oin.logNoun = QStringLiteral("其它入库单据");
    oin.unauditConfirmText = QStringLiteral("真的要反审单据吗？");
    oin.closeQuestion = QStringLiteral("您现正在录入其它入库单,要退出吗？");
    oin.summaryDefault = QStringLiteral("其它");
    oin.summaryItems = {QStringLiteral("其它")};
    oin.summaryCaption = QStringLiteral("摘 要");
    oin.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("件数"), QStringLiteral("存放仓库"),
                      QStringLiteral("折扣"), QStringLiteral("进价"), QStringLiteral("金额"), QStringLiteral("品名规格")};
    oin.unitHintPrefix = QStringLiteral("输入显示:按1为 ");
    oin.printTemplate = QStringLiteral("zcfrf/printreport_other_input_modi_new_1.frf");
    oin.printTitle = QStringLiteral("其它入库单");
    // Ten columns: unlike the receipt it prints no company name or phone, since the bill has no
    // partner.
    oin.printColumns = {QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("大单位"), QStringLiteral("件数量"),
                        QStringLiteral("件进价"), QStringLiteral("金额"), QStringLiteral("金额合计"), QStringLiteral("操作员"),
                        QStringLiteral("序号"), QStringLiteral("进率")};
    oin.orderFieldCaption.clear();
    oin.orderImport.clear();
    oin.lookupForm = QStringLiteral("Tfrm_other_input_loca");
    oin.lookupHint = QStringLiteral("其它入库单查询");
    oin.permission = QStringLiteral("其它入库开票");
    out.append(oin);

    // Sales side.
    BillDescriptor sell{};
    // sell is only a template and is never appended; the shipment appended later is a copy of it
    // with extra settings, so other outbound, transfer, lending, sales return and POS sale copy
    // sell without those settings.
    sell.kind = BillKind::SalesShipment;
    sell.formName = QStringLiteral("Tfrm_sell");
    sell.caption = QStringLiteral("商品销售出库");
    sell.heading = QStringLiteral("商品销售出库");
    sell.prefix = QStringLiteral("X");
    sell.masterTable = QStringLiteral("销售主");
    sell.lineTable = QStringLiteral("销售子");
    sell.shape = Shape::Sales;
    sell.partner = PartnerKind::Customer;
    sell.partnerRequired = true;
    sell.partnerMissingText = customerMissing;
    sell.lineWarehouseColumn = QStringLiteral("出货仓库");
    sell.defaultWarehouseKey = QStringLiteral("销售出货");
    sell.posting = Posting::Outbound;
    // Sales-side bills post base quantity times cost price rather than the selling amount shown on
    // the line, and every copy of sell keeps this.
    sell.amount = AmountKind::CostAmount;
    sell.totalsFollow = true;
    sell.warningWord = QStringLiteral("出货仓库");
    sell.money = MoneyStep::Receivable;
    // An audited shipment closes the customer order it names; each other copy of sell clears this.
    sell.orderMasterTable = QStringLiteral("客户订单主");
    sell.updatesCostPrice = false;
    sell.billNoun = QStringLiteral("销售单");
    sell.logNoun = QStringLiteral("销售单据");
    sell.auditConfirmText = QStringLiteral("单据审核后将不能修改数据,您确实要审核单据吗？？");
    sell.closeQuestion = QStringLiteral("您现正在开销售单,要退出吗？");
    sell.summaryDefault = QStringLiteral("销售出货");
    sell.summaryItems = {QStringLiteral("销售出货")};
    sell.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("件数"), QStringLiteral("出货仓库"),
                       QStringLiteral("折扣"), QStringLiteral("售价"), QStringLiteral("实售金额"), QStringLiteral("品名规格")};
    // The shipment and the return show their own titles and a ninth column for a note or barcode.
    const QStringList shipmentTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("数量"),
                                        QStringLiteral("出货仓库"), QStringLiteral("折扣"), QStringLiteral("售价"),
                                        QStringLiteral("实收金额"), QStringLiteral("品名规格"), QStringLiteral("备注/条形码")};
    sell.unitHintPrefix = QStringLiteral("单位转换:按1为 ");
    sell.printTemplate = QStringLiteral("zcfrf/printreport3_new.frf");
    sell.printTitle = QStringLiteral("商品销售出库单");
    sell.summaryCaption = QStringLiteral("摘   要");
    sell.lookupForm = QStringLiteral("Tfrm_locate_sell");
    sell.lookupHint = QStringLiteral("销售单查询");
    sell.permission = QStringLiteral("出货单开票");

    // Other outbound keeps the customer partner kind, outbound posting and cost amount from sell
    // but does not require a partner and writes no money.
    BillDescriptor oout = sell;
    oout.kind = BillKind::OtherOutbound;
    oout.formName = QStringLiteral("Tfrm_other_out_sell");
    oout.caption = QStringLiteral("其它出库管理");
    oout.heading = QStringLiteral("其它出库管理");
    oout.prefix = QStringLiteral("QT");
    oout.masterTable = QStringLiteral("其它出库主");
    oout.lineTable = QStringLiteral("其它出库子");
    oout.partnerRequired = false;
    oout.partnerMissingText.clear();
    oout.defaultWarehouseKey = QStringLiteral("其它出库");
    oout.money = MoneyStep::None;
    oout.orderMasterTable.clear();
    oout.billNoun = QStringLiteral("其它出库单");
    oout.logNoun = QStringLiteral("其它出库单据");
    oout.auditConfirmText = QStringLiteral("单据审核后不能修改,您确实要审核单据吗？");
    oout.unauditConfirmText = QStringLiteral("真的要反审单据吗？");
    oout.closeQuestion = QStringLiteral("您现正在录入其它出库单,要退出吗？");
    oout.summaryDefault = QStringLiteral("破损");
    oout.summaryItems = {QStringLiteral("破损"), QStringLiteral("过期"), QStringLiteral("其他")};
    oout.summaryCaption = QStringLiteral("出库类型");
    oout.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("出货仓库"),
                       QStringLiteral("折扣"), QStringLiteral("售价"), QStringLiteral("实出金额"), QStringLiteral("品名规格"),
                       QStringLiteral("备注/条形码")};
    oout.unitHintPrefix = QStringLiteral("输入显示:按1为 ");
    oout.printTemplate = QStringLiteral("zcfrf/printreport_other_sell_modi_new_1.frf");
    oout.printTitle = QStringLiteral("其它出库单");
    oout.printColumns = {QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("大单位"), QStringLiteral("件数量"),
                         QStringLiteral("件售价"), QStringLiteral("金额"), QStringLiteral("帐户"), QStringLiteral("金额合计"),
                         QStringLiteral("操作员"), QStringLiteral("备注"), QStringLiteral("序号"), QStringLiteral("进率")};
    oout.lookupForm = QStringLiteral("Tfrm_khth_loc");
    oout.lookupHint = QStringLiteral("其它出库单查询");
    oout.permission = QStringLiteral("其它出库开票");
    out.append(oout);

    // The stock take starts from empty rather than copying another bill, so every field it leaves
    // unset stays value-initialized: no partner requirement, no line warehouse column or default
    // warehouse key, no order to close and no cost update.
    BillDescriptor take{};
    take.kind = BillKind::StockTake;
    take.formName = QStringLiteral("Tfrm_kcpd_modi");
    take.caption = QStringLiteral("库存盘点管理");
    take.heading = QStringLiteral("库存盘点");
    take.prefix = QStringLiteral("PD");
    take.masterTable = QStringLiteral("盘点主");
    take.lineTable = QStringLiteral("盘点子");
    take.shape = Shape::StockTake;
    take.partner = PartnerKind::None;
    take.posting = Posting::StockTake;
    take.amount = AmountKind::CostAmount;
    take.totalsFollow = false;
    take.money = MoneyStep::None;
    take.billNoun = QStringLiteral("盘点单");
    take.logNoun = QStringLiteral("盘点单据");
    take.auditConfirmText = QStringLiteral("单据审核后将更新电脑账面库存,您确实要审核单据吗？");
    take.unauditConfirmText = QStringLiteral("真的要反审单据吗？");
    take.auditDoneText = QStringLiteral("审核成功!库存已更新!");
    take.warningWord = QStringLiteral("盘点仓库");
    take.keepsEmptyBill = true;
    take.closeQuestion = QStringLiteral("您现正在录入库存盘点单,要退出吗？");
    // In grid order: code, unit, counted quantity, (no warehouse, no discount), price, amount,
    // name, and the gain or loss in the note column; the book figures follow the note.
    take.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("盘存数量"), QString(), QString(),
                       QStringLiteral("进价"), QStringLiteral("盘存金额"), QStringLiteral("品名规格"), QStringLiteral("盘点赢亏")};
    take.unitHintPrefix = QStringLiteral("单位转换:按1为 ");
    take.printTemplate = QStringLiteral("zcfrf/pdzl_report.frf");
    take.printTitle = QStringLiteral("库存盘点单");
    take.printColumns = {QStringLiteral("编码"),     QStringLiteral("品名"),     QStringLiteral("单号"),     QStringLiteral("单位"),
                         QStringLiteral("货位"),     QStringLiteral("操作员"),   QStringLiteral("审核标志"), QStringLiteral("盘点时间"),
                         QStringLiteral("盘点日期"), QStringLiteral("盘存数量"), QStringLiteral("盘存金额"), QStringLiteral("进价"),
                         QStringLiteral("帐面数量"), QStringLiteral("帐面金额"), QStringLiteral("备注"),     QStringLiteral("序号")};
    // Progress text shown while the save runs; bills that leave it empty show none.
    take.saveProgressText = QStringLiteral("正在计算盘点库存的赢亏......");
    take.totalCaption = QStringLiteral("盘点总额");
    take.lookupForm = QStringLiteral("Tfrm_kcpd_modi_loc");
    take.lookupHint = QStringLiteral("盘点单据查询");
    take.permission = QStringLiteral("库存盘点调整");
    out.append(take);

    // The transfer copies sell, keeping its 出货仓库 line column and cost-price amount, and adds
    // lineTargetWarehouseColumn so each line names both the warehouse it leaves and the one it
    // enters under Posting::Transfer.
    BillDescriptor transfer = sell;
    transfer.kind = BillKind::StockTransfer;
    transfer.formName = QStringLiteral("Tfrm_kcdb");
    transfer.caption = QStringLiteral("库存调拨管理");
    transfer.heading = QStringLiteral("库存调拨管理");
    transfer.prefix = QStringLiteral("DBd");
    transfer.masterTable = QStringLiteral("库存调拨主");
    transfer.lineTable = QStringLiteral("库存调拨子");
    // Goods move between the company's own warehouses: no customer takes part.
    transfer.partner = PartnerKind::None;
    transfer.partnerRequired = false;
    transfer.partnerMissingText.clear();
    transfer.defaultWarehouseKey.clear();
    transfer.posting = Posting::Transfer;
    transfer.lineTargetWarehouseColumn = QStringLiteral("入库仓库");
    // totalsFollow is off for the transfer, lending and stock take; the purchase bills and the
    // other copies of sell keep it on.
    transfer.totalsFollow = false;
    transfer.money = MoneyStep::None;
    transfer.orderMasterTable.clear();
    transfer.billNoun = QStringLiteral("调拨单");
    transfer.logNoun = QStringLiteral("库存调拨单据");
    transfer.auditConfirmText = QStringLiteral("单据审核后不能修改,您确实要审核单据吗？");
    transfer.unauditConfirmText = QStringLiteral("真的要反审单据吗？");
    // Replaces the default shortage warning with one that fills in only {仓库} and {库存}, so the
    // transfer's warning does not name the item code.
    transfer.shortageText = QStringLiteral("警告:[{仓库}]的商品库存已经不够你现在要调出的数量了,现在库存为：{库存}");
    transfer.closeQuestion = QStringLiteral("您现正在录入库存调拨单,要退出吗？");
    transfer.summaryDefault = QStringLiteral("破损");
    transfer.summaryItems = {QStringLiteral("破损"), QStringLiteral("过期"), QStringLiteral("其他")};
    // In grid order the target warehouse follows the source; the transfer has no discount.
    transfer.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("调出仓库"),
                           QString(), QStringLiteral("调拨价"), QStringLiteral("调拨金额"), QStringLiteral("品名规格")};
    transfer.unitHintPrefix = QStringLiteral("单位转换:按1为 ");
    transfer.printTemplate = QStringLiteral("zcfrf/printreport_dbd.frf");
    transfer.printTitle = QStringLiteral("库存调拨单");
    // Thirteen columns; the last two print both warehouses of each line.
    transfer.printColumns = {QStringLiteral("单号"),     QStringLiteral("品名"),     QStringLiteral("大单位"), QStringLiteral("件数量"),
                             QStringLiteral("件售价"),   QStringLiteral("金额"),     QStringLiteral("帐户"),   QStringLiteral("金额合计"),
                             QStringLiteral("操作员"),   QStringLiteral("主备注"),   QStringLiteral("序号"),   QStringLiteral("出货仓库"),
                             QStringLiteral("入库仓库")};
    transfer.saveProgressText = QStringLiteral("正在调拨库存，请稍后......");
    transfer.totalCaption = QStringLiteral("调拨总额");
    transfer.lookupForm = QStringLiteral("Tfrm_kcdb_loc");
    transfer.lookupHint = QStringLiteral("调拨单据查询");
    transfer.permission = QStringLiteral("库存调拨");
    out.append(transfer);

    // Lending copies sell with a borrower as partner; partnerRequired stays true from sell, and
    // partnerMissingText asks for the borrower. It neither posts stock nor writes money at audit.
    BillDescriptor lend = sell;
    lend.kind = BillKind::Lending;
    lend.formName = QStringLiteral("Tfrm_spjcgh_new");
    lend.caption = QStringLiteral("商品借出归还管理");
    lend.heading = QStringLiteral("商品借出归还管理");
    lend.prefix = QStringLiteral("JC");
    lend.masterTable = QStringLiteral("归还主");
    lend.lineTable = QStringLiteral("归还子");
    lend.partner = PartnerKind::Borrower;
    lend.partnerMissingText = QStringLiteral("请选择借货人!");
    lend.defaultWarehouseKey.clear();
    lend.posting = Posting::None;
    lend.totalsFollow = false;
    lend.money = MoneyStep::None;
    lend.orderMasterTable.clear();
    lend.billNoun = QStringLiteral("借出归还单");
    lend.logNoun = QStringLiteral("借出归还单据");
    lend.auditConfirmText = QStringLiteral("单据审核后将不能修改数据,您确实要审核单据吗？？");
    lend.unauditConfirmText = QStringLiteral("真的要反审单据吗？)");
    // Example: a bill whose 帐户 is 借出 is refused from audit with auditBlockedText; any other 帐户
    // value passes this check.
    lend.auditBlockedAccount = QStringLiteral("借出");
    lend.auditBlockedText = QStringLiteral("如果你要审核单据请你先将管理性质设为：归还!");
    lend.closeQuestion = QStringLiteral("您现正在录入借出归还单,要退出吗？");
    lend.summaryDefault = QStringLiteral("已经丢失");
    lend.summaryItems = {QStringLiteral("已经丢失"), QStringLiteral("已经损坏"), QStringLiteral("其它")};
    lend.summaryCaption = QStringLiteral("备注");
    lend.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("出货仓库"),
                       QStringLiteral("折扣"), QStringLiteral("售价"), QStringLiteral("实借金额"), QStringLiteral("品名规格"),
                       QStringLiteral("备注/条形码")};
    lend.unitHintPrefix = QStringLiteral("单位转换:按1为 ");
    lend.printTemplate = QStringLiteral("zcfrf/jhgh_report_modi1_new_1.frf");
    lend.printTitle = QStringLiteral("商品借出归还信息报表");
    lend.printColumns = {QStringLiteral("联系人"), QStringLiteral("电话"),   QStringLiteral("单号"),   QStringLiteral("品名"),
                         QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("件售价"), QStringLiteral("金额"),
                         QStringLiteral("帐户"),   QStringLiteral("金额合计"), QStringLiteral("操作员"), QStringLiteral("备注"),
                         QStringLiteral("序号"),   QStringLiteral("进率")};
    lend.printMasterValues = {{QStringLiteral("getghrq"), QStringLiteral("备注")}};
    // A non-empty caption shows the header's order-number field, here captioned for an invoice
    // number.
    lend.orderFieldCaption = QStringLiteral("发票号");
    lend.lookupForm = QStringLiteral("Tfrm_spjcgh_new_locate");
    lend.lookupHint = QStringLiteral("借货人查询");
    lend.permission = QStringLiteral("借还货管理");
    out.append(lend);

    // The shipment takes kind SalesShipment and every sales setting from sell, then adds
    // settle-on-save, last-price memory, the nine-column grid with its note column, the sales
    // design command and order import; it is appended only after the other copies of sell were
    // taken.
    BillDescriptor shipment = sell;
    shipment.settlesOnSave = true;
    shipment.remembersCustomerPrice = true;
    shipment.gridTitles = shipmentTitles;
    shipment.designCommand = QStringLiteral("设计销售报表");
    shipment.orderFieldCaption = QStringLiteral("订 单 号");
    shipment.orderImport = QStringLiteral("Tfrm_khddexcel");
    shipment.orderImportHint = QStringLiteral("导入客户下的定单");
    // Sixteen columns, ending with the master note and the shipping warehouse.
    shipment.printColumns = {QStringLiteral("公司名"), QStringLiteral("电话一"), QStringLiteral("单号"), QStringLiteral("品名"),
                         QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("件售价"), QStringLiteral("金额"),
                         QStringLiteral("帐户"), QStringLiteral("金额合计"), QStringLiteral("操作员"), QStringLiteral("备注"),
                         QStringLiteral("序号"), QStringLiteral("进率"), QStringLiteral("主备注"), QStringLiteral("出货仓库")};
    out.append(shipment);

    // The customer order copies the finished shipment, so it keeps the nine-column grid and the
    // sales design command; the lines below undo settling, last-price memory, order import,
    // posting and money.
    BillDescriptor corder = shipment;
    corder.kind = BillKind::CustomerOrder;
    corder.formName = QStringLiteral("Tfrm_xsdjgl_modi");
    corder.caption = QStringLiteral("客户订单管理");
    corder.heading = QStringLiteral("客户订单管理");
    corder.prefix = QStringLiteral("DD");
    corder.deliveryDated = true;
    corder.settlesOnSave = false;
    corder.remembersCustomerPrice = false;
    corder.orderFieldCaption.clear();
    corder.orderImport.clear();
    corder.masterTable = QStringLiteral("客户订单主");
    corder.lineTable = QStringLiteral("客户订单子");
    corder.defaultWarehouseKey.clear();
    corder.posting = Posting::None;
    corder.money = MoneyStep::None;
    corder.orderMasterTable.clear();
    corder.billNoun = QStringLiteral("客户订单");
    corder.logNoun = QStringLiteral("销售订单单据");
    corder.auditConfirmText = QStringLiteral("此订单还没有完成,你要强制审核吗？？");
    corder.auditDoneText = QStringLiteral("审核成功！");
    corder.unauditConfirmText = QStringLiteral("此单据已完成,你真的要反审单据吗？");
    // Written to 完成标志 together with the audit flag, so an order audited by hand is stored with 未完成
    // as its completion flag.
    corder.auditDoneFlag = QStringLiteral("未完成");
    corder.closeQuestion = QStringLiteral("您现正在录入客户订单,要退出吗？");
    corder.summaryDefault = QStringLiteral("一般");
    corder.summaryItems = {QStringLiteral("一般"), QStringLiteral("急送"), QStringLiteral("有人订货")};
    corder.summaryCaption = QStringLiteral("订单性质");
    corder.unitHintPrefix = QStringLiteral("输入显示:按1为 ");
    corder.printTemplate = QStringLiteral("zcfrf/khspddgl_report_modi_new_1.frf");
    corder.printTitle = QStringLiteral("客户订单");
    corder.printColumns = {QStringLiteral("公司名"), QStringLiteral("电话一"), QStringLiteral("单号"), QStringLiteral("品名"),
                           QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("件售价"), QStringLiteral("金额"),
                           QStringLiteral("帐户"), QStringLiteral("金额合计"), QStringLiteral("操作员"), QStringLiteral("备注"),
                           QStringLiteral("进率"), QStringLiteral("序号")};
    corder.lookupForm = QStringLiteral("Tfrm_xsdjgl_sublocate_modi");
    corder.lookupHint = QStringLiteral("客户订单查询");
    corder.permission = QStringLiteral("出货订单开票");
    out.append(corder);

    // The sales return copies sell, not the shipment, so it neither settles on save nor remembers
    // prices; it posts goods back into stock and writes a negative receivable.
    BillDescriptor sret = sell;
    sret.kind = BillKind::SalesReturn;
    sret.formName = QStringLiteral("Tfrm_xsthgl_modi");
    sret.caption = QStringLiteral("客户退货管理");
    sret.heading = QStringLiteral("客户销售退货");
    sret.prefix = QStringLiteral("XT");
    sret.masterTable = QStringLiteral("销售退货主");
    sret.lineTable = QStringLiteral("销售退货子");
    sret.defaultWarehouseKey = QStringLiteral("销售退货");
    sret.posting = Posting::Inbound;
    // With summaryKept 废品处理 and summaryForced 良品入库, a 摘要 of 废品处理 is stored as it is, while any
    // other text, such as a typed 其它, is stored as 良品入库.
    sret.stampedWhenSaved = true;
    sret.summaryKept = QStringLiteral("废品处理");
    sret.summaryForced = QStringLiteral("良品入库");
    sret.money = MoneyStep::NegativeReceivable;
    sret.orderMasterTable.clear();
    sret.billNoun = QStringLiteral("销售退货单");
    sret.logNoun = QStringLiteral("客户退货单据");
    sret.auditConfirmText.clear(); // a return is audited without a question
    sret.closeQuestion = QStringLiteral("您现正在录入客户退货单,要退出吗？");
    sret.summaryDefault = QStringLiteral("良品入库");
    sret.summaryItems = {QStringLiteral("良品入库"), QStringLiteral("废品处理")};
    sret.summaryCaption = QStringLiteral("入库类型");
    sret.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("存放仓库"),
                       QStringLiteral("折扣"), QStringLiteral("售价"), QStringLiteral("实退金额"), QStringLiteral("品名规格"),
                       QStringLiteral("备注/条形码")};
    sret.unitHintPrefix = QStringLiteral("输入显示:按1为 ");
    sret.printTemplate = QStringLiteral("zcfrf/khthgl_report_modi_new_1.frf");
    sret.printTitle = QStringLiteral("客户销售退货单");
    sret.printColumns = {QStringLiteral("公司名"), QStringLiteral("电话一"), QStringLiteral("单号"), QStringLiteral("品名"),
                         QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("件售价"), QStringLiteral("金额"),
                         QStringLiteral("帐户"), QStringLiteral("金额合计"), QStringLiteral("操作员"), QStringLiteral("主备注"),
                         QStringLiteral("序号"), QStringLiteral("进率")};
    sret.lookupForm = QStringLiteral("Tfrm_xsthgl_modi_loc");
    sret.lookupHint = QStringLiteral("客户退货单查询");
    sret.permission = QStringLiteral("销售退货开票");
    out.append(sret);

    // The POS sale copies sell: it keeps outbound posting, the 出货仓库 line column and the cost-price
    // amount, takes a walk-in partner that is not required, and settles on save with a settled
    // receivable.
    BillDescriptor pos = sell;
    pos.kind = BillKind::PosSale;
    pos.formName = QStringLiteral("Tfrm_sell_pos");
    pos.caption = QStringLiteral("商场POS销售");
    pos.heading = QStringLiteral("商场POS销售");
    pos.prefix = QStringLiteral("POS");
    pos.partner = PartnerKind::WalkIn;
    pos.partnerRequired = false;
    pos.defaultWarehouseKey.clear();
    pos.money = MoneyStep::SettledReceivable;
    pos.settlesOnSave = true;
    pos.orderMasterTable.clear();
    pos.billNoun = QStringLiteral("销售单");
    pos.logNoun = QStringLiteral("销售单据"); // a POS sale is logged as the sales bill it is
    pos.closeQuestion.clear();
    pos.summaryDefault = QStringLiteral("销售");
    pos.summaryItems = {QStringLiteral("销售"), QStringLiteral("销售赠送"), QStringLiteral("样品"), QStringLiteral("返利"),
                        QStringLiteral("自用")};
    // The empty fourth title hides the warehouse column on the POS grid; with only eight titles
    // there is no note column.
    pos.gridTitles = {QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("数量"), QString(),
                      QStringLiteral("折扣"), QStringLiteral("售价"), QStringLiteral("实收金额"), QStringLiteral("品名规格")};
    pos.printTemplate = QStringLiteral("zcfrf/printreport3_new1.frf");
    pos.printTitle = QStringLiteral("商场POS销售单");
    pos.printColumns = {QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("大单位"), QStringLiteral("件数量"),
                        QStringLiteral("件售价"), QStringLiteral("金额"), QStringLiteral("帐户"), QStringLiteral("金额合计"),
                        QStringLiteral("操作员"), QStringLiteral("备注"), QStringLiteral("序号"), QStringLiteral("进率")};
    pos.lookupForm.clear();
    pos.permission = QStringLiteral("POS前台销售");
    out.append(pos);
    return out;
}

} // namespace

// Builds the table on the first call; the function-local static is initialized once even under
// concurrent first calls, and the list is never changed afterwards, so references and pointers
// from bill() and billByForm() stay valid for the program's life.
const QList<BillDescriptor> &allBills()
{
    static const QList<BillDescriptor> bills = build();
    return bills;
}

// Linear search over the twelve entries in build() order; the throw is reached only for a kind
// that build() does not append, and the current list appends every enumerator.
const BillDescriptor &bill(BillKind kind)
{
    for (const BillDescriptor &d : allBills())
        if (d.kind == kind)
            return d;
    throw Error(QStringLiteral("未知的单据类型"));
}

// Exact, case-sensitive match on formName; an unknown form yields nullptr instead of an exception,
// so callers have to check the result before use.
const BillDescriptor *billByForm(const QString &formName)
{
    for (const BillDescriptor &d : allBills())
        if (d.formName == formName)
            return &d;
    return nullptr;
}

// Example: verb 新增 with the sales return's logNoun 客户退货单据 and number XT0001 gives
// 新增客户退货单据,单据号为:XT0001; no separator is put between verb and noun.
QString logText(const BillDescriptor &d, const QString &verb, const QString &number)
{
    return verb + d.logNoun + QStringLiteral(",单据号为:") + number;
}

} // namespace tavomi::docs
