/*
 * Builds a demo trading company through the same service calls the program's screens use, pinning
 * the clock before each step so every record carries a fixed time. Master data comes first
 * (company data, basic lists, warehouses, categories, partners, members, staff, goods, users),
 * because the later bills refer to the codes and names made there. Goods codes are collected in
 * kGoods order, and bill lines pick goods by that index. Bills, settlements, a transfer, orders,
 * stock bills, other money and front-counter sales follow, all written through the one Session.
 * The numbers of the bills a caller needs come back in a DemoCompany.
 */
#include "demo_company.h"

#include "admin/users.h"
#include "common/clock.h"
#include "common/permissions.h"
#include "common/session.h"
#include "documents/bill_store.h"
#include "finance/other_money.h"
#include "finance/settlement.h"
#include "finance/transfers.h"
#include "masterdata/basic_lists.h"
#include "masterdata/category_service.h"
#include "masterdata/goods_service.h"
#include "masterdata/master_table.h"
#include "masterdata/partner_service.h"
#include "masterdata/warehouse_service.h"
#include "sales/pos_counter.h"

#include <QDateTime>

namespace tavomi {

namespace {

using S = QString;

// Pins the clock to the given day of the fixed month at hour:minute with zero seconds. Every save
// or audit after it reads this time until the next call, so each call must come before the step it
// is meant to time.
void at(int day, int hour, int minute = 0)
{
    Clock::setFixed(QDateTime(QDate(2026, 3, day), QTime(hour, minute, 0)));
}

// Starts with one entry per column of def and fills only the named columns; every other column
// keeps the value the row was built with.
void addRow(Session &s, const MasterTableDef &def, const QList<std::pair<QString, QString>> &values)
{
    MasterRow row(def.columns.size());
    for (const auto &[column, value] : values)
        row[def.indexOf(column)] = value;
    MasterTableStore(s, def).insert(row);
}

// One goods item as literals. The prices are per small unit and ratio is the number of small units
// in a large one: 0.95 × 24 = 22.8, the price of a box on the first receipt.
struct Goods
{
    const char *category;
    const char *item;
    const char *name;
    const char *shorthand;
    const char *barcode;
    double cost, wholesale, retail;
    const char *large, *small;
    int ratio;
};

// The order is significant: line() picks goods by index into this array, so inserting an item
// shifts every bill line after it. Category codes must be among those added by addCategory.
const Goods kGoods[] = {
    {"01", "001", "农夫山泉 550ml", "NFSQ", "6921168509256", 0.95, 1.3, 2, "箱", "瓶", 24},
    {"01", "002", "康师傅冰红茶 500ml", "KSFBHC", "6920459905012", 1.85, 2.4, 3, "箱", "瓶", 15},
    {"01", "003", "青岛啤酒 经典 500ml", "QDPJ", "6901035603324", 3.1, 3.8, 5, "箱", "罐", 12},
    {"02", "001", "洽洽香瓜子 260g", "QQXGZ", "6924187820113", 7.2, 8.5, 11.9, "箱", "袋", 20},
    {"02", "002", "旺旺雪饼 84g", "WWXB", "6911988005618", 3.6, 4.4, 5.8, "箱", "袋", 30},
    {"02", "003", "好丽友派 6枚", "HLYP", "6920907800173", 9.5, 11, 13.8, "箱", "盒", 12},
    {"03", "001", "立白洗洁精 1kg", "LBXJJ", "6920174736472", 8.4, 9.8, 12.5, "箱", "瓶", 12},
    {"03", "002", "心相印抽纸 3包", "XXYCZ", "6922266446023", 10.5, 12.5, 16.9, "箱", "提", 10},
};

} // namespace

DemoCompany buildDemoCompany(Session &s)
{
    DemoCompany d;
    // Pinned before any write, so the master data also gets a fixed time.
    at(2, 8, 30);
    saveCompanyData(s, {S("杭州顺达商贸有限公司"), S("0571-88881234"), S("0571-88881235"), S("杭州市拱墅区湖墅南路 88 号")});

    // Accounts take a third value; the other basic lists only a code and a name.
    const BasicListDef &accounts = basicList(BasicList::Accounts);
    addBasicRow(s, accounts, S("01"), S("现金"), S("5000"));
    addBasicRow(s, accounts, S("02"), S("工商银行"), S("80000"));
    addBasicRow(s, accounts, S("03"), S("建设银行"), S("30000"));
    const BasicListDef &methods = basicList(BasicList::PaymentMethods);
    addBasicRow(s, methods, S("01"), S("现金"));
    addBasicRow(s, methods, S("02"), S("转账"));
    addBasicRow(s, methods, S("03"), S("微信"));
    const BasicListDef &handlers = basicList(BasicList::Handlers);
    addBasicRow(s, handlers, S("01"), S("李会计"));
    addBasicRow(s, handlers, S("02"), S("王出纳"));
    const BasicListDef &income = basicList(BasicList::IncomeItems);
    addBasicRow(s, income, S("01"), S("废品收入"));
    const BasicListDef &expense = basicList(BasicList::ExpenseItems);
    addBasicRow(s, expense, S("01"), S("运费"));
    addBasicRow(s, expense, S("02"), S("房租"));
    const BasicListDef &units = basicList(BasicList::Units);
    // Codes come from nextBasicCode, so they follow what the list already holds. The names must
    // cover every unit the goods and bills use.
    for (const char *u : {"箱", "瓶", "罐", "袋", "盒", "提", "个"})
        addBasicRow(s, units, nextBasicCode(s, units), QString::fromUtf8(u));

    const MasterTableDef &warehouses = warehouseTable();
    // The warehouse names are repeated as text on bill lines, user sites and front-counter
    // defaults, and must match exactly.
    addRow(s, warehouses, {{S("货位编码"), S("01")}, {S("货位名称"), S("总仓")}, {S("货位性质"), S("仓库")}, {S("管理人员"), S("赵强")}});
    addRow(s, warehouses, {{S("货位编码"), S("02")}, {S("货位名称"), S("门市部")}, {S("货位性质"), S("门店")}, {S("管理人员"), S("陈丽")}});

    addCategory(s, kCategoryRootCode, S("01"), S("饮料"));
    addCategory(s, kCategoryRootCode, S("02"), S("休闲食品"));
    addCategory(s, kCategoryRootCode, S("03"), S("日化"));

    const MasterTableDef &suppliers = supplierTable();
    // Supplier codes and names are reused verbatim by the goods loop and the purchase bills.
    addRow(s, suppliers, {{S("编码"), S("GYS01")}, {S("公司名"), S("浙江食品批发有限公司")}, {S("联系人"), S("周经理")},
                          {S("电话一"), S("杭州市余杭区良渚物流园 3 号库")}, {S("电话"), S("0571-89002211")}});
    addRow(s, suppliers, {{S("编码"), S("GYS02")}, {S("公司名"), S("杭州日化贸易公司")}, {S("联系人"), S("孙小姐")},
                          {S("电话一"), S("杭州市萧山区市心路 200 号")}, {S("电话"), S("0571-82663300")}});
    const MasterTableDef &customers = customerTable();
    // 电话一 holds the address.
    addRow(s, customers, {{S("编码"), S("KH001")}, {S("公司名"), S("城东便利店")}, {S("性质"), S("批价")},
                          {S("电话一"), S("杭州市上城区清泰街 12 号")}, {S("负责人"), S("0571-86001234")}, {S("联系人"), S("吴老板")}});
    addRow(s, customers, {{S("编码"), S("KH002")}, {S("公司名"), S("南湖超市")}, {S("性质"), S("批价")},
                          {S("电话一"), S("杭州市西湖区南山路 5 号")}, {S("负责人"), S("0571-86005678")}, {S("联系人"), S("郑经理")}});
    addRow(s, customers, {{S("编码"), S("KH003")}, {S("公司名"), S("新华小卖部")}, {S("性质"), S("售价")},
                          {S("电话一"), S("杭州市拱墅区新华路 30 号")}});
    // Card holders of the front counter and their discounts (in 折).
    setMemberDiscounts(s, S("8.8"), S("9.5"));
    addRow(s, memberTable(), {{S("快捷码"), S("HY001")}, {S("持卡人姓名"), S("林晓燕")}, {S("身份证号"), S("330105198804121526")},
                              {S("手提电话"), S("13805712345")}, {S("卡号"), S("88000001")}, {S("会员等级"), S("金卡")},
                              {S("会员售价"), S("黄金会员折扣")}, {S("性别"), S("女")}, {S("购物目的"), S("家用")}});
    addRow(s, memberTable(), {{S("快捷码"), S("HY002")}, {S("持卡人姓名"), S("马建国")}, {S("身份证号"), S("330102197511083017")},
                              {S("手提电话"), S("13957167890")}, {S("卡号"), S("88000002")}, {S("会员等级"), S("普通卡")},
                              {S("会员售价"), S("普通会员折扣")}, {S("性别"), S("男")}, {S("购物目的"), S("办公")}});
    // JH001 is the partner of the lending bill below.
    addRow(s, borrowerTable(), {{S("编码"), S("JH001")}, {S("联系人"), S("周明")}, {S("电话"), S("13606711234")},
                                {S("住址"), S("杭州市拱墅区大关路 16 号")}});
    const MasterTableDef &staff = staffTable();
    // The name of the first salesperson is the one customerBill puts on every customer bill.
    addRow(s, staff, {{S("客服代号"), S("01")}, {S("业务员姓名"), S("刘洋")}});
    addRow(s, staff, {{S("客服代号"), S("02")}, {S("业务员姓名"), S("黄敏")}});

    QStringList codes;
    // Codes are appended in array order, so codes.at(i) is the code of kGoods[i].
    for (const Goods &g : kGoods) {
        GoodsInput in;
        in.categoryPrefix = categoryPrefix(QString::fromLatin1(g.category));
        in.itemNumber = QString::fromLatin1(g.item);
        in.name = QString::fromUtf8(g.name);
        in.shorthand = QString::fromLatin1(g.shorthand);
        in.barcode = QString::fromLatin1(g.barcode);
        // Goods of category 03 get the second supplier, all others the first.
        const bool dailyGoods = QLatin1String(g.category) == QLatin1String("03");
        in.supplierCode = dailyGoods ? S("GYS02") : S("GYS01");
        in.supplierName = dailyGoods ? S("杭州日化贸易公司") : S("浙江食品批发有限公司");
        // QString::number drops trailing zeros: 0.95 becomes "0.95" and 2 becomes "2".
        in.cost = QString::number(g.cost);
        in.wholesale = QString::number(g.wholesale);
        in.retail = QString::number(g.retail);
        in.upperLimit = S("500");
        in.lowerLimit = S("20");
        in.units.largest = QString::fromUtf8(g.large);
        in.units.second = QString::fromUtf8(g.small);
        in.units.ratio1 = QString::number(g.ratio);
        codes << addGoods(s, in);
    }

    // The site names the shop warehouse added above.
    UserRecord cashier;
    cashier.workNumber = S("0002");
    cashier.name = S("陈丽");
    cashier.level = S("收银员");
    cashier.site = S("门市部");
    cashier.rights = {S("POS前台销售"), S("出货单开票"), S("库存查询")};
    UserService(s).saveUser(cashier, kTemplateWorkNumber, true);
    UserRecord clerk;
    clerk.workNumber = S("0003");
    clerk.name = S("赵强");
    clerk.level = S("仓管员");
    clerk.site = S("总仓");
    clerk.rights = {S("采购进货开票"), S("采购退货开票"), S("库存查询"), S("库存盘点调整")};
    UserService(s).saveUser(clerk, kTemplateWorkNumber, true);

    // goods is an index into kGoods; codes.at requires it to be within the eight items.
    auto line = [&](int goods, const QString &unit, double quantity, double price, const QString &warehouse) {
        docs::BillLine l;
        l.code = codes.at(goods);
        l.unit = unit;
        l.quantity = quantity;
        l.price = price;
        l.warehouse = warehouse;
        return l;
    };
    // Rows are numbered from 1 in list order because the builders leave them unset. Audit runs
    // only when asked, using the number the store assigned on save.
    auto save = [&](docs::BillKind kind, docs::Bill b, bool audit) {
        docs::BillStore store(s, kind);
        for (int i = 0; i < b.lines.size(); ++i)
            b.lines[i].row = i + 1;
        const QString number = store.save(b, false).number;
        if (audit)
            store.audit(number);
        return number;
    };
    // Bills without a partner pass empty code and name.
    auto bill = [](const QString &code, const QString &name, QList<docs::BillLine> lines) {
        docs::Bill b;
        b.header.partnerCode = code;
        b.header.partnerName = name;
        b.lines = std::move(lines);
        return b;
    };
    auto supplierBill = [&](const QString &code, const QString &name, QList<docs::BillLine> lines) {
        docs::Bill b = bill(code, name, std::move(lines));
        b.header.summary = S("进货");
        return b;
    };
    auto customerBill = [&](const QString &code, const QString &name, QList<docs::BillLine> lines) {
        docs::Bill b = bill(code, name, std::move(lines));
        b.header.salesperson = S("刘洋");
        return b;
    };
    const S main = S("总仓");
    const S box = S("箱");
    d.supplier = S("浙江食品批发有限公司");
    d.customer = S("城东便利店");

    at(3, 9, 15);
    // At these prices the lines come to 7108.5 (1140 + 832.5 + 1488 + 1440 + 1296 + 912), of which
    // 3000 is paid further down.
    d.receipt = save(docs::BillKind::PurchaseReceipt,
                     supplierBill(S("GYS01"), d.supplier,
                                  {line(0, box, 50, 22.8, main), line(1, box, 30, 27.75, main), line(2, box, 40, 37.2, main),
                                   line(3, box, 10, 144, main), line(4, box, 12, 108, main), line(5, box, 8, 114, main)}),
                     true);
    at(4, 10, 5);
    save(docs::BillKind::PurchaseReceipt,
         supplierBill(S("GYS02"), S("杭州日化贸易公司"), {line(6, box, 15, 100.8, main), line(7, box, 20, 105, main)}), true);
    at(5, 14, 40);
    // One box of the goods at index 5 goes back at its receipt price.
    d.purchaseReturn = save(docs::BillKind::PurchaseReturn, supplierBill(S("GYS01"), d.supplier, {line(5, box, 1, 114, main)}), true);

    at(6, 9, 30);
    // Prices are wholesale per box, e.g. 1.3 × 24 = 31.2. The lines total 1067.2, of which 800 is
    // collected further down.
    d.sale = save(docs::BillKind::SalesShipment,
                  customerBill(S("KH001"), d.customer,
                               {line(0, box, 10, 31.2, main), line(1, box, 5, 36, main), line(3, box, 2, 170, main),
                                line(6, box, 2, 117.6, main)}),
                  true);
    at(8, 11, 10);
    const QString second = save(docs::BillKind::SalesShipment,
                                customerBill(S("KH002"), S("南湖超市"),
                                             {line(2, box, 8, 45.6, main), line(4, box, 3, 132, main), line(7, box, 5, 125, main)}),
                                true);
    at(9, 16, 20);
    d.salesReturn = save(docs::BillKind::SalesReturn, customerBill(S("KH002"), S("南湖超市"), {line(4, box, 1, 132, main)}), true);
    at(12, 10, 0);
    // Sold in small units at retail price and left unaudited.
    d.openSale = save(docs::BillKind::SalesShipment,
                      customerBill(S("KH003"), S("新华小卖部"), {line(0, S("瓶"), 48, 2, main), line(3, S("袋"), 10, 11.9, main)}), false);
    at(13, 15, 45);
    d.openReceipt = save(docs::BillKind::PurchaseReceipt,
                         supplierBill(S("GYS01"), d.supplier, {line(0, box, 30, 22.8, main), line(2, box, 20, 37.2, main)}), false);

    // Money: part of the first sale collected, the first receipt partly paid, cash to the bank.
    auto settle = [&](const finance::SettlementDescriptor &desc, const QString &partner, const QString &bill, const QString &amount,
                      const QString &account, int day) {
        // Every settlement is stamped 10:30 of the given day.
        at(day, 10, 30);
        finance::Settlement money(s, desc);
        // Only the open item of the named bill is settled, then the lambda returns. If no open
        // item matches, nothing is posted and no error is raised.
        for (const finance::OpenItem &item : money.openItems(partner)) {
            if (item.bill != bill)
                continue;
            finance::MoneyRequest r;
            r.partner = partner;
            r.bill = item.bill;
            r.code = item.code;
            r.amountText = amount;
            r.date = Clock::today();
            r.handler = S("王出纳");
            r.method = S("转账");
            r.account = account;
            // post returns the money record's code, which is audited at once.
            money.audit(money.post(r).moneyCode);
            return;
        }
    };
    // The second sale's lines come to 1385.8 (364.8 + 396 + 625); 500 of it is collected in cash.
    settle(finance::receivables(), d.customer, d.sale, S("800"), S("工商银行"), 10);
    settle(finance::receivables(), S("南湖超市"), second, S("500"), S("现金"), 11);
    settle(finance::payables(), d.supplier, d.receipt, S("3000"), S("工商银行"), 11);

    at(14, 17, 0);
    finance::Transfers transfers(s);
    finance::Transfer t;
    t.date = Clock::today();
    t.amountText = S("500");
    t.from = S("现金");
    t.to = S("工商银行");
    t.handler = S("王出纳");
    t.remark = S("现金存入银行");
    // save returns the key that audit takes.
    transfers.audit(transfers.save(t));

    // Orders still to be delivered: one to a supplier, one from a customer.
    at(13, 9, 0);
    // The clock goes back a day here. Each record carries the time set just before it, not the
    // order in which it was saved.
    docs::Bill order = supplierBill(S("GYS02"), S("杭州日化贸易公司"), {line(6, box, 20, 100.8, main), line(7, box, 30, 105, main)});
    order.header.summary = S("普通");
    // The delivery date is set as text in year-month-day form.
    order.header.deliveryDate = S("2026-03-20");
    d.purchaseOrder = save(docs::BillKind::PurchaseOrder, order, false);
    at(14, 10, 20);
    docs::Bill customerOrder = customerBill(S("KH002"), S("南湖超市"), {line(0, box, 20, 31.2, main), line(5, box, 5, 132, main)});
    customerOrder.header.deliveryDate = S("2026-03-18");
    d.customerOrder = save(docs::BillKind::CustomerOrder, customerOrder, false);

    // Stock bills: free goods in, broken goods out, the shop restocked from the main warehouse,
    // goods lent for a tasting, and this morning's count of the shop.
    const S shop = S("门市部");
    at(5, 11, 0);
    // A zero price records the goods as received free.
    docs::Bill gift = bill(QString(), QString(), {line(5, box, 2, 0, main)});
    gift.header.summary = S("其它");
    gift.header.extra = S("厂家赠品");
    d.otherInbound = save(docs::BillKind::OtherInbound, gift, true);
    at(11, 17, 0);
    // Broken goods are written off in the small unit 罐 at their retail price.
    docs::Bill broken = bill(QString(), QString(), {line(2, S("罐"), 6, 5, main)});
    broken.header.summary = S("破损");
    broken.header.remark = S("废品处理");
    d.otherOutbound = save(docs::BillKind::OtherOutbound, broken, true);
    at(12, 14, 0);
    QList<docs::BillLine> restock = {line(0, box, 2, 22.8, main), line(3, box, 1, 144, main), line(4, box, 1, 108, main)};
    // Setting warehouseIn on every line makes each one a move from the main warehouse into the
    // shop.
    for (docs::BillLine &l : restock)
        l.warehouseIn = shop;
    docs::Bill transfer = bill(QString(), QString(), restock);
    transfer.header.summary = S("其他");
    transfer.header.remark = S("补货");
    d.transfer = save(docs::BillKind::StockTransfer, transfer, true);
    at(13, 16, 0);
    // The borrower added with the master data is the partner of this bill.
    docs::Bill lent = bill(S("JH001"), S("周明"), {line(1, S("瓶"), 12, 2.4, main), line(4, S("袋"), 6, 4.4, main)});
    lent.header.account = S("借出");
    lent.header.summary = S("其它");
    d.lending = save(docs::BillKind::Lending, lent, false);
    at(15, 8, 45);
    // The transfer put 48 bottles (2 × 24), 20 bags and 30 bags into the shop. The count finds 47,
    // 20 and 28, priced at cost.
    docs::Bill count = bill(QString(), QString(), {line(0, S("瓶"), 47, 0.95, shop), line(3, S("袋"), 20, 7.2, shop),
                                                   line(4, S("袋"), 28, 3.6, shop)});
    count.header.place = shop;
    d.stockTake = save(docs::BillKind::StockTake, count, false);

    // Money that is neither a sale nor a purchase: freight and rent paid, scrap sold.
    finance::OtherMoney expenses(s, finance::otherExpense());
    finance::OtherMoney sundryIncome(s, finance::otherIncome());
    auto other = [&](finance::OtherMoney &money, int day, const QString &item, const QString &amount, const QString &method,
                     const QString &account, const QString &remark, bool audit) {
        at(day, 15, 0);
        // save returns the code that audit takes; unaudited entries stay saved only.
        const QString code = money.save({QString(), Clock::today(), item, amount, method, account, S("王出纳"), remark, QString(), QString()});
        if (audit)
            money.audit(code);
    };
    other(expenses, 3, S("运费"), S("180"), S("现金"), S("现金"), S("进货送货运费"), true);
    other(expenses, 10, S("房租"), S("3000"), S("转账"), S("工商银行"), S("三月份仓库租金"), true);
    // Left unaudited, like the other open bills.
    other(expenses, 14, S("运费"), S("60"), S("现金"), S("现金"), S("南湖超市送货"), false);
    other(sundryIncome, 12, S("废品收入"), S("45"), S("现金"), S("现金"), S("纸箱回收"), true);

    // The front counter sells from the main warehouse into the cash account: a sale tendered
    // yesterday evening, one held this morning while the customer fetched something more.
    savePosDefaults(s, {S("总仓"), S("工商银行"), S("总仓"), S("总仓"), S("现金"), true});
    sales::PosCounter counter(s, QString());
    // Called before any front-counter sale is saved; posSale's bills name no partner.
    counter.ensureWalkInCustomer();
    auto posSale = [&](QList<docs::BillLine> lines) {
        docs::Bill b;
        b.lines = std::move(lines);
        for (int i = 0; i < b.lines.size(); ++i)
            b.lines[i].row = i + 1;
        // The number comes from the counter before saving and is returned so the sale can be
        // tendered or looked up.
        b.header.number = counter.newNumber();
        counter.save(b, false, main);
        return b.header.number;
    };
    at(14, 18, 5);
    // Tendered in cash, so this sale is closed; the next one is only saved, which leaves it held.
    counter.tender(posSale({line(0, S("瓶"), 6, 2, main), line(3, S("袋"), 2, 11.9, main)}), S("现金"), QString());
    at(15, 9, 12);
    d.heldPosSale = posSale({line(5, S("盒"), 1, 13.8, main), line(1, S("瓶"), 4, 3, main), line(4, S("袋"), 2, 5.8, main)});

    // Leaves the clock at a time after every record made above, and the caller goes on with it
    // pinned there.
    at(15, 9, 30);
    return d;
}

} // namespace tavomi
