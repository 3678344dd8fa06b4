#pragma once

#include "common/session.h"
#include "documents/bill.h"
#include "support/test_db.h"

#include <QSqlQuery>

namespace tavomi::test {

// A shop: the counter's warehouse 门店 holding 100 of each goods, a back store 总仓, the till
// account 现金柜 with 100 in it, and the POS defaults pointing at both.
// G01 可口可乐: 瓶, 24 to the 件, cost 1.5, 售价 3, barcode 6901.
// G02 薯片: 袋, cost 2, 售价 5, barcode 6902, shorthand SP.
class PosTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addWarehouse(QStringLiteral("门店"));
        addWarehouse(QStringLiteral("总仓"));
        db().execute(QStringLiteral("insert into 银行帐户表(编号,账户名称,期初额,期未额) values('01','现金柜',100,100)"));
        db().execute(QStringLiteral("update 默认资料表 set POS仓库='门店',收款去向='现金柜' where 指针='商场POS'"));
        addGoods(QStringLiteral("G01"), QStringLiteral("可口可乐"), 1.5, 3);
        db().execute(QStringLiteral("update 商品 set 单位='瓶*24',大包装='件',小包装=24,柜组='1件*24瓶',换算数='件瓶',备注='6901' "
                                    "where 编码='G01'"));
        addGoods(QStringLiteral("G02"), QStringLiteral("薯片"), 2, 5, QStringLiteral("SP"));
        db().execute(QStringLiteral("update 商品 set 单位='袋',柜组='1袋',换算数='袋',备注='6902' where 编码='G02'"));
        for (const QString &table : {QStringLiteral("门店"), QStringLiteral("库存"), QStringLiteral("库存2")})
            db().execute(QStringLiteral("update %1 set 数量=100,金额=100*(select 进价 from 商品 where 商品.编码=%1.编码)")
                             .arg(db().quoteName(table)));
    }

    double stock(const QString &table, const QString &code)
    {
        return db().scalar(QStringLiteral("select 数量 from %1 where 编码=?").arg(db().quoteName(table)), {code}).toDouble();
    }
    double balance() { return db().scalar(QStringLiteral("select 期未额 from 银行帐户表 where 账户名称='现金柜'")).toDouble(); }

    // A sale of (code, quantity in the base unit) lines at the goods' 售价.
    static docs::Bill sale(const QList<QPair<QString, double>> &lines)
    {
        docs::Bill b;
        int row = 0;
        for (const auto &l : lines) {
            docs::BillLine line;
            line.row = ++row;
            line.code = l.first;
            line.unit = l.first == QLatin1String("G01") ? QStringLiteral("瓶") : QStringLiteral("袋");
            line.quantity = l.second;
            line.price = l.first == QLatin1String("G01") ? 3 : 5;
            b.lines.append(line);
        }
        return b;
    }
};

} // namespace tavomi::test
