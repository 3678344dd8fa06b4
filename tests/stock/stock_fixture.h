#pragma once

#include "common/clock.h"
#include "documents/bill_store.h"
#include "support/test_db.h"

namespace tavomi::test {

// Goods in warehouses: stock set directly, or received through audited purchase receipts.
class StockTest : public DbTest
{
protected:
    // A goods sold by the bottle, 24 to the 件.
    void addBottles(const QString &code, const QString &name, double cost = 0)
    {
        addGoods(code, name, cost);
        db().execute(QStringLiteral("update 商品 set 单位='瓶*24',大包装='件',小包装=24,柜组='1件*24瓶',换算数='件瓶' where 编码=?"), {code});
    }
    void setStock(const QString &table, const QString &code, double quantity, double amount = 0)
    {
        db().execute(QStringLiteral("update %1 set 数量=?,金额=? where 编码=?").arg(db().quoteName(table)), {quantity, amount, code});
    }
    double stock(const QString &table, const QString &code, const QString &column = QStringLiteral("数量"))
    {
        return db().scalar(QStringLiteral("select %1 from %2 where 编码=?").arg(column, db().quoteName(table)), {code}).toDouble();
    }
    // A purchase receipt of one line in base units, saved and (unless told) audited.
    QString receive(const QString &code, double quantity, double price, const QString &warehouse, bool audit = true)
    {
        if (!db().exists(QStringLiteral("select 1 from 供应商 where 编码='GYS'")))
            addSupplier(QStringLiteral("GYS"), QStringLiteral("供应商甲"));
        docs::BillStore store(db(), docs::BillKind::PurchaseReceipt);
        docs::Bill b;
        b.header.partnerCode = QStringLiteral("GYS");
        b.header.partnerName = QStringLiteral("供应商甲");
        docs::BillLine l;
        l.row = 1;
        l.code = code;
        l.unit = db().scalar(QStringLiteral("select 单位 from 商品 where 编码=?"), {code}).toString().left(1);
        l.quantity = quantity;
        l.price = price;
        l.warehouse = warehouse;
        b.lines = {l};
        const QString number = store.save(b, false).number;
        if (audit)
            store.audit(number);
        Clock::advanceSeconds(1);
        return number;
    }
};

} // namespace tavomi::test
