// The analyses keep the goods they read while the goods' mark stays the same: a change of a
// goods' code, unit or name, made by any workstation, shows at the next run, and the goods a
// transaction has not committed are seen only by it.
#include "common/goods_version.h"
#include "common/transaction.h"
#include "reports/report_def.h"
#include "support/test_db.h"

using namespace tavomi;
using namespace tavomi::reports;

namespace {

class KeptGoodsTest : public test::DbTest
{
protected:
    QString mark() { return schema::goodsVersion(db()); }

    // The unit and name the goods in and out shows for the one goods sold.
    QString shown()
    {
        ReportParams p;
        p.from = QStringLiteral("2026-03-01");
        p.to = QStringLiteral("2026-03-31");
        const AnalysisResultPtr r = runReport(db(), *reportByForm(QStringLiteral("Tfrm_jxchz")), p).result;
        if (r->rows() != 1)
            return QStringLiteral("%1 rows").arg(r->rows());
        return r->text(0, r->column(QStringLiteral("单位"))) + QLatin1Char(' ') + r->text(0, r->column(QStringLiteral("品名")));
    }

    void sellK1()
    {
        db().execute(QStringLiteral("insert into 销售主(单号,日期,客户编码,客户名称,审核标志,业务员) values('B1','2026-03-02','','客户',1,'')"));
        db().execute(QStringLiteral("insert into 销售子(单号,编码,品名,数量,金额,成本价) values('B1','K1','旧名',1,10,0)"));
    }
};

} // namespace

TEST_F(KeptGoodsTest, MarkChangesWithTheGoodsCodesUnitsAndNamesOnly)
{
    addGoods(QStringLiteral("K1"), QStringLiteral("旧名"));
    const struct
    {
        const char *sql;
        bool changes;
    } cases[] = {
        {"insert into 商品(编码,品名,单位) values('K2','新货','个')", true},
        {"update 商品 set 品名='改名' where 编码='K1'", true},
        {"update 商品 set 单位='箱' where 编码='K1'", true},
        {"update 商品 set 编码='K3' where 编码='K2'", true},
        {"update 商品 set 进价=5,售价=6 where 编码='K1'", false}, // as a receipt's audit does
        {"update 商品 set 品名='无' where 编码='K9'", false},      // no such goods
        {"delete from 商品 where 编码='K3'", true},
    };
    for (const auto &c : cases) {
        const QString before = mark();
        ASSERT_FALSE(before.isEmpty());
        db().execute(QString::fromUtf8(c.sql));
        EXPECT_EQ(mark() != before, c.changes) << c.sql;
    }
    // A transaction: no mark inside it; changed once it commits, as it was when it rolls back.
    for (const bool commit : {false, true}) {
        const QString before = mark();
        {
            TransactionGuard tx(db());
            db().execute(QStringLiteral("update 商品 set 品名='甲' where 编码='K1'"));
            db().execute(QStringLiteral("update 商品 set 品名='乙' where 编码='K1'"));
            EXPECT_TRUE(mark().isEmpty());
            if (commit)
                tx.commit();
        }
        EXPECT_EQ(mark() != before, commit);
    }
}

TEST_F(KeptGoodsTest, AnalysesShowWhatTheGoodsAreNow)
{
    addGoods(QStringLiteral("K1"), QStringLiteral("旧名"));
    sellK1();
    EXPECT_EQ(shown(), QStringLiteral("个 旧名"));

    // Another workstation renames it.
    std::unique_ptr<Session> other = database().openSecond();
    other->execute(QStringLiteral("update 商品 set 品名='新名',单位='箱' where 编码='K1'"));
    EXPECT_EQ(shown(), QStringLiteral("箱 新名"));

    // What the goods were under a mark is what is kept for it: the mark set back to the one of
    // "新名" shows "新名" again, from the goods kept, although the goods have changed since.
    const QString kept = mark();
    db().execute(QStringLiteral("update 商品 set 品名='第三名' where 编码='K1'"));
    db().execute(QStringLiteral("update %1 set 版本=?").arg(schema::kGoodsVersionTable), {kept});
    EXPECT_EQ(shown(), QStringLiteral("箱 新名"));
    db().execute(QStringLiteral("update %1 set 版本='另一个'").arg(schema::kGoodsVersionTable));
    EXPECT_EQ(shown(), QStringLiteral("箱 第三名"));

    // A change not yet committed is seen by its own transaction only, and gone when it rolls back.
    {
        TransactionGuard tx(db());
        db().execute(QStringLiteral("update 商品 set 品名='未提交' where 编码='K1'"));
        EXPECT_EQ(shown(), QStringLiteral("箱 未提交"));
    }
    EXPECT_EQ(shown(), QStringLiteral("箱 第三名"));
}
