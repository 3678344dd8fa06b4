#pragma once

#include "common/clock.h"
#include "documents/bill_store.h"
#include "reports/report_def.h"
#include "support/test_db.h"

#include <QDate>
#include <QDateTime>

namespace tavomi::test {

// A small trading company made through the engine's own save and audit commands, dated in
// March 2026, for the reports:
// - 啤酒 (B01, 12 bottles a case) bought 10 at 5 and 30 at 6 (weighted 5.75), sold to 客户甲 2 at
//   cost 5 and 4 for 40 at cost 6, one given away, one returned;
// - 可乐 (B02) bought 100 for 500 from 供应商乙, 12 received free at 4.5, 10 returned for 50 (and one
//   more in February), sold to 客户乙 and at the counter to a walk-in customer with no customer row;
// - 雪碧 (B04, 12 a case) ordered 100 from 供应商甲, 60 delivered on a receipt of the order, 24 on
//   a receipt of no order; ordered 20 by 客户乙, 5 shipped against the order;
// - 薯片 (B03) never bought, taken in on an other-inbound bill into warehouse A2;
// - an unaudited shipment of 50 可乐 that no report may count.
class ReportCompanyTest : public DbTest
{
protected:
    static inline const QString kFrom = QStringLiteral("2026-03-01");
    static inline const QString kTo = QStringLiteral("2026-03-15");

    void SetUp() override
    {
        DbTest::SetUp();
        loginAs(QStringLiteral("0001"));
    }

    static void onDay(int day)
    {
        Clock::setFixed(QDateTime(QDate(2026, day < 0 ? 2 : 3, day < 0 ? -day : day), QTime(10, 0)));
    }

    static docs::BillLine line(const QString &code, double quantity, double price, const QString &warehouse)
    {
        docs::BillLine l;
        l.code = code;
        l.unit = QStringLiteral("瓶");
        l.quantity = quantity;
        l.price = price;
        l.warehouse = warehouse;
        return l;
    }

    static docs::Bill bill(const QString &code, const QString &name, const QList<docs::BillLine> &lines,
                           const QString &salesperson = QString(), const QString &order = QString())
    {
        docs::Bill b;
        b.header.partnerCode = code;
        b.header.partnerName = name;
        b.header.salesperson = salesperson;
        b.header.orderNumber = order;
        b.lines = lines;
        for (int i = 0; i < b.lines.size(); ++i)
            b.lines[i].row = i + 1;
        return b;
    }

    // Saves (and audits) on the given day; the audit dates the bill.
    QString post(int day, docs::BillKind kind, docs::Bill b, bool audit = true)
    {
        onDay(day);
        docs::BillStore store(db(), kind);
        const QString number = store.save(b, false).number;
        if (audit)
            store.audit(number);
        return number;
    }

    void packed(const QString &code)
    {
        db().execute(QStringLiteral("update 商品 set 单位='瓶*12',大包装='件',柜组='1件*12瓶',换算数='件瓶',小包装=12 where 编码=?"), {code});
    }

    void buildCompany()
    {
        using docs::BillKind;
        const QString one = QStringLiteral("一号仓"), a = QStringLiteral("A"), a2 = QStringLiteral("A2");
        for (const QString &w : {one, a, a2})
            addWarehouse(w);
        addGoods(QStringLiteral("B01"), QStringLiteral("啤酒"), 5, 10);
        addGoods(QStringLiteral("B02"), QStringLiteral("可乐"), 4.5, 6);
        addGoods(QStringLiteral("B03"), QStringLiteral("薯片"), 2, 4);
        addGoods(QStringLiteral("B04"), QStringLiteral("雪碧"), 6, 8);
        for (const QString &code : {QStringLiteral("B01"), QStringLiteral("B02"), QStringLiteral("B03"), QStringLiteral("B04")})
            db().execute(QStringLiteral("update 商品 set 单位='瓶' where 编码=?"), {code});
        packed(QStringLiteral("B01"));
        packed(QStringLiteral("B04"));
        addSupplier(QStringLiteral("GYS1"), QStringLiteral("供应商甲"));
        addSupplier(QStringLiteral("GYS2"), QStringLiteral("供应商乙"));
        addCustomer(QStringLiteral("KH1"), QStringLiteral("客户甲"));
        addCustomer(QStringLiteral("KH2"), QStringLiteral("客户乙"));
        db().execute(QStringLiteral("update 客户 set 所处片区='东区',所处街区='一街' where 编码='KH1'"));
        db().execute(QStringLiteral("update 客户 set 所处片区='西区',所处街区='二街' where 编码='KH2'"));
        for (const QString &name : {QStringLiteral("张三"), QStringLiteral("李四")})
            db().execute(QStringLiteral("insert into 业务员(客服代号,业务员姓名) values(?,?)"), {name, name});

        const QString b01 = QStringLiteral("B01"), b02 = QStringLiteral("B02"), b04 = QStringLiteral("B04");
        const QString jia = QStringLiteral("供应商甲"), yi = QStringLiteral("供应商乙");
        post(1, BillKind::PurchaseReceipt, bill(QStringLiteral("GYS1"), jia, {line(b01, 10, 5, one)}));
        post(1, BillKind::SalesShipment, bill(QStringLiteral("KH1"), QStringLiteral("客户甲"), {line(b01, 2, 10, one)}, QStringLiteral("张三")));
        post(2, BillKind::PurchaseReceipt, bill(QStringLiteral("GYS1"), jia, {line(b01, 30, 6, one)}));
        post(3, BillKind::PurchaseReceipt, bill(QStringLiteral("GYS2"), yi, {line(b02, 100, 5, a)}));
        db().execute(QStringLiteral("update 商品 set 进价=4.5 where 编码='B02'"));
        post(4, BillKind::PurchaseReceipt, bill(QStringLiteral("GYS2"), yi, {line(b02, 12, 0, a)}));
        post(5, BillKind::PurchaseReturn, bill(QStringLiteral("GYS2"), yi, {line(b02, 10, 5, a)}));
        post(-20, BillKind::PurchaseReturn, bill(QStringLiteral("GYS2"), yi, {line(b02, 1, 5, a)}));

        const QString order = post(6, BillKind::PurchaseOrder, bill(QStringLiteral("GYS1"), jia, {line(b04, 100, 6, one)}));
        post(7, BillKind::PurchaseReceipt, bill(QStringLiteral("GYS1"), jia, {line(b04, 60, 6, one)}, QString(), order));
        post(8, BillKind::PurchaseReceipt, bill(QStringLiteral("GYS1"), jia, {line(b04, 24, 6, one)}));
        const QString customerOrder =
            post(6, BillKind::CustomerOrder, bill(QStringLiteral("KH2"), QStringLiteral("客户乙"), {line(b04, 20, 8, one)}));

        post(8, BillKind::SalesShipment,
             bill(QStringLiteral("KH1"), QStringLiteral("客户甲"), {line(b01, 4, 10, one), line(b01, 1, 0, one)}, QStringLiteral("张三")));
        post(9, BillKind::SalesShipment,
             bill(QStringLiteral("KH2"), QStringLiteral("客户乙"), {line(b02, 5, 6, a), line(b04, 5, 8, one)}, QStringLiteral("李四"),
                  customerOrder));
        // A sale at the counter: the walk-in customer has no row in 客户 and no salesperson.
        post(9, BillKind::SalesShipment, bill(QStringLiteral("SCPOS01()"), QStringLiteral("商场POS直接客户"), {line(b02, 2, 6, a)}));
        post(10, BillKind::SalesReturn, bill(QStringLiteral("KH1"), QStringLiteral("客户甲"), {line(b01, 1, 10, one)}));
        post(10, BillKind::OtherInbound, bill(QString(), QString(), {line(QStringLiteral("B03"), 5, 2, a2)}));
        post(11, BillKind::OtherOutbound, bill(QString(), QString(), {line(b02, 3, 4.5, a)}));
        post(11, BillKind::SalesShipment, bill(QStringLiteral("KH2"), QStringLiteral("客户乙"), {line(b02, 50, 6, a)}), false);
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    }

    reports::ReportParams params() const
    {
        reports::ReportParams p;
        p.from = kFrom;
        p.to = kTo;
        return p;
    }

    const reports::ReportDef &report(const char *form) const
    {
        const reports::ReportDef *d = reports::reportByForm(QString::fromUtf8(form));
        if (!d)
            throw std::runtime_error(std::string("no report ") + form);
        return *d;
    }
};

} // namespace tavomi::test
