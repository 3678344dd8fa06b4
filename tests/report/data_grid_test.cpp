#include "common/command.h"
#include "common/transaction.h"
#include "spreadsheet/xlsx_export.h"
#include "support/test_db.h"
#include "support/xlsx_readback.h"
#include "ui/common/data_grid.h"
#include "ui/common/list_report.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>

using namespace tavomi;
using tavomi::test::DbTest;

namespace {

class DataGridTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addGoods(QStringLiteral("B01"), QStringLiteral("瓜子"), 1.5, 3);
        addGoods(QStringLiteral("B02"), QStringLiteral("花生"), 2.25, 4);
        addGoods(QStringLiteral("B03"), QStringLiteral("糖果"), 0.5, 1);
        grid.setColumns({{QStringLiteral("编码"), QStringLiteral("编码")},
                         {QStringLiteral("品名"), QStringLiteral("品名+规格")},
                         {QStringLiteral("进价"), QStringLiteral("进价"), GridFormat::Money, true, true},
                         {QStringLiteral("售价"), QStringLiteral("售价"), GridFormat::Amount, true, true}});
        grid.setQuery(QStringLiteral("select 编码,品名,进价,售价 from 商品 where 淘汰否=?"), {QStringLiteral("否")});
    }
    QString cell(int row, int column) { return grid.model()->index(row, column).data().toString(); }
    DataGrid grid;
};

} // namespace

TEST_F(DataGridTest, SortsByItsOwnColumnsAndTotalsTheWholeResult)
{
    EXPECT_EQ(grid.totalRows(), 3);
    EXPECT_DOUBLE_EQ(grid.total(QStringLiteral("进价")), 4.25);
    EXPECT_EQ(cell(0, 2), QStringLiteral("￥1.50"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("3.00"));

    grid.sortBy(QStringLiteral("进价"), Qt::DescendingOrder);
    EXPECT_EQ(cell(0, 0), QStringLiteral("B02"));
    grid.sortBy(QStringLiteral("1;drop table 商品"), Qt::AscendingOrder); // not a column: ignored
    EXPECT_EQ(grid.sortField(), QStringLiteral("进价"));
    EXPECT_EQ(count(QStringLiteral("商品")), 3);
}

// Columns take the width of their longest text when the first rows come (a long barcode under a
// short title is not cut), but no more than a third of the screen; later results keep the widths.
TEST_F(DataGridTest, ColumnsFitTheirFirstRows)
{
    const QString barcode = QStringLiteral("6901234567890123");
    const QString note = QString(300, QLatin1Char('x'));
    db().execute(QStringLiteral("update 商品 set 备注=? where 编码='B02'"), {barcode});
    db().execute(QStringLiteral("update 商品 set 柜组=? where 编码='B03'"), {note});
    DataGrid g;
    g.setColumns({{QStringLiteral("编码"), QStringLiteral("编码")},
                  {QStringLiteral("备注"), QStringLiteral("条码"), GridFormat::Text, true, false, 20},
                  {QStringLiteral("柜组"), QStringLiteral("规格")}});
    g.setQuery(QStringLiteral("select 编码,备注,柜组 from 商品 where 编码>?"), {QStringLiteral("B00")});
    QTableView *view = g.view();
    const QFontMetrics fm(view->font());
    EXPECT_GT(view->columnWidth(1), fm.horizontalAdvance(barcode));
    const int third = view->screen()->availableGeometry().width() / 3;
    EXPECT_EQ(view->columnWidth(2), third);

    view->setColumnWidth(1, 40); // the user's width
    g.setQuery(QStringLiteral("select 编码,备注,柜组 from 商品 where 编码>?"), {QStringLiteral("B01")});
    EXPECT_EQ(view->columnWidth(1), 40);
}

TEST_F(DataGridTest, ExportWritesEveryRowWithTitlesAndNumbers)
{
    grid.setColumnVisible(QStringLiteral("进价"), false);
    const QString file = QDir(folder()).filePath(QStringLiteral("goods.xlsx"));
    setExportFileChooser([&file](const QString &) { return file.left(file.size() - 5); }); // typed without the extension
    ExportGridToExcel(QStringLiteral("商品资料"), &grid);
    setExportFileChooser(nullptr);
    EXPECT_EQ(messages().lastText(), QStringLiteral("导出成功"));

    const auto sheet = test::readXlsx(file);
    const QString &xml = sheet.sheetXml;
    EXPECT_TRUE(xml.contains(QStringLiteral("品名+规格"))) << xml.left(400).toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("花生")));
    EXPECT_FALSE(xml.contains(QStringLiteral(">进价<")));     // hidden column left out
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>4</v>")));  // a number cell, not text
    // The amounts keep the grid's format; the codes are text.
    EXPECT_EQ(sheet.cell(QStringLiteral("C1")).value, QStringLiteral("售价"));
    EXPECT_EQ(sheet.cell(QStringLiteral("C2")).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(sheet.cell(QStringLiteral("A2")).value, QStringLiteral("B01"));
    EXPECT_EQ(sheet.autoFilter, QStringLiteral("A1:C4"));
}

TEST_F(DataGridTest, ExportNeedsThePermission)
{
    addUser(QStringLiteral("0002"), QStringLiteral("王五"));
    loginAs(QStringLiteral("0002"));
    bool asked = false;
    setExportFileChooser([&asked](const QString &) {
        asked = true;
        return QString();
    });
    ExportGridToExcel(QStringLiteral("商品资料"), &grid);
    setExportFileChooser(nullptr);
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages().lastText(), QStringLiteral("对不起,你没有操作此功能的权限,请您联系-系统管理员"));
}

TEST(XlsxName, ExtensionRule)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {{"a", "a.xlsx"}, {"a.XLSX", "a.XLSX"}, {"a.xls", "a.xls.xlsx"}, {"报表.xlsx", "报表.xlsx"}};
    for (const auto &c : cases)
        EXPECT_EQ(spreadsheet::withXlsxExtension(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

TEST_F(DataGridTest, PrintsTheWholeResultPageByPage)
{
    for (int i = 0; i < 200; ++i)
        addGoods(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), 1, 2);
    grid.refresh();
    ListReport r = gridListReport(&grid, QStringLiteral("商品资料"));
    int rows = 0;
    const auto next = r.next;
    r.next = [&rows, next](QStringList &cells) {
        const bool more = next(cells);
        rows += more ? 1 : 0;
        return more;
    };
    int pages = 0;
    ASSERT_TRUE(writeListReportPdf(QDir(folder()).filePath(QStringLiteral("list.pdf")), r, &pages));
    EXPECT_EQ(rows, 203);
    EXPECT_GT(pages, 3);
    EXPECT_TRUE(r.footer.contains(QStringLiteral("共 203 条")));
}

// A long list keeps reading as the user scrolls; a command of the same workstation still writes
// after another workstation wrote, and the list then holds all its rows.
TEST_F(DataGridTest, LongListsDoNotKeepTheWorkstationFromWriting)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "the PostgreSQL driver hands over the whole result at once";
    db().begin();
    for (int i = 0; i < 600; ++i)
        db().execute(QStringLiteral("insert into 单位(编号,单位名) values(?,?)"), {QString::number(1000 + i), QStringLiteral("u")});
    db().commit();
    DataGrid units;
    units.setColumns({{QStringLiteral("编号"), QStringLiteral("编号")}});
    units.setQuery(QStringLiteral("select 编号 from 单位"));
    ASSERT_TRUE(units.model()->canFetchMore());
    database().openSecond()->execute(QStringLiteral("insert into 单位(编号,单位名) values('A1','箱')"));
    runCommand(db(), [&] {
        TransactionGuard tx(db());
        db().execute(QStringLiteral("insert into 单位(编号,单位名) values('A2','盒')"));
        tx.commit();
    });
    EXPECT_EQ(count(QStringLiteral("单位"), QStringLiteral("编号 like 'A%'")), 2);
    EXPECT_EQ(units.model()->rowCount(), units.totalRows());
}

// A kept result is read a page at a time on PostgreSQL (which would otherwise send it whole):
// every row arrives once, in the kept order, as the user scrolls; a title-click sort reads the
// whole sorted result; writes go ahead while part of the rows is read.
TEST_F(DataGridTest, KeptResultsArriveInTheirOrderPageByPage)
{
    db().begin();
    for (int i = 0; i < 900; ++i)
        db().execute(QStringLiteral("insert into 单位(编号,单位名) values(?,?)"), {QString::number(5000 - i), QStringLiteral("u")});
    db().commit();
    DataGrid units;
    units.setColumns({{QStringLiteral("编号"), QStringLiteral("编号")}, {QStringLiteral("单位名"), QStringLiteral("单位名")}});
    units.setQuery(QStringLiteral("select 编号,单位名 from 单位 where 单位名=?"), {QStringLiteral("u")}, RowOrder::Repeatable);
    EXPECT_EQ(units.model()->paged(), test::usingPostgres());
    EXPECT_EQ(units.totalRows(), 900);
    EXPECT_LT(units.model()->rowCount(), 900);

    runCommand(db(), [&] {
        TransactionGuard tx(db());
        db().execute(QStringLiteral("insert into 单位(编号,单位名) values('A2','盒')"));
        tx.commit();
    });
    while (units.model()->canFetchMore())
        units.model()->fetchMore();
    ASSERT_EQ(units.model()->rowCount(), 900);
    for (int i = 0; i < 900; ++i)
        ASSERT_EQ(units.value(i, QStringLiteral("编号")).toString(), QString::number(5000 - i)) << i;
    EXPECT_EQ(units.model()->index(899, 1).data().toString(), QStringLiteral("u"));

    units.sortBy(QStringLiteral("编号"), Qt::AscendingOrder);
    EXPECT_FALSE(units.model()->paged());
    EXPECT_EQ(units.value(0, QStringLiteral("编号")).toString(), QStringLiteral("4101"));
    units.clear();
    EXPECT_EQ(units.model()->rowCount(), 0);
}

// A list with a row key reads a page at a time on every engine, with or without a title-click
// sort: scrolled to its end it holds the rows of the whole statement read at once, in the same
// order, each once, even where many rows tie on the sort column (and some have no value in it).
TEST_F(DataGridTest, KeyedListsReadByPagesAsTheWholeResultReadsAtOnce)
{
    db().begin();
    for (int i = 0; i < 1100; ++i)
        db().execute(QStringLiteral("insert into 单位(编号,单位名) values(?,?)"),
                     {QStringLiteral("K%1").arg((i * 7919) % 1100, 4, 10, QLatin1Char('0')),
                      i % 50 == 0 ? QVariant() : QVariant(QStringLiteral("n%1").arg(i % 3))});
    db().commit();
    DataGrid units;
    units.setColumns({{QStringLiteral("单位名"), QStringLiteral("单位名")}, {QStringLiteral("编号"), QStringLiteral("编号")}});
    units.setRowKey(QStringLiteral("编号"));
    units.setQuery(QStringLiteral("select 编号,单位名 from 单位 where 编号 like ?"), {QStringLiteral("K%")});

    const struct
    {
        const char *sort;
        Qt::SortOrder order;
    } cases[] = {{"", Qt::AscendingOrder}, {"单位名", Qt::AscendingOrder}, {"单位名", Qt::DescendingOrder}, {"编号", Qt::DescendingOrder}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sort);
        if (*c.sort)
            units.sortBy(QString::fromUtf8(c.sort), c.order);
        ASSERT_TRUE(units.model()->paged());
        EXPECT_EQ(units.totalRows(), 1100);
        EXPECT_LT(units.model()->rowCount(), 1100);
        while (units.model()->canFetchMore())
            units.model()->fetchMore();
        QStringList whole;
        for (QSqlQuery q = db().run(units.orderedQuery(), units.queryValues()); q.next();)
            whole << q.value(1).toString();
        QStringList paged;
        for (int i = 0; i < units.model()->rowCount(); ++i)
            paged << units.value(i, QStringLiteral("编号")).toString();
        ASSERT_EQ(paged, whole);
        EXPECT_EQ(QSet<QString>(paged.begin(), paged.end()).size(), 1100);
    }
    // The order itself: the sort column, then the key.
    EXPECT_EQ(units.value(0, QStringLiteral("编号")).toString(), QStringLiteral("K1099"));
    units.sortBy(QStringLiteral("单位名"), Qt::AscendingOrder);
    const int n1 = test::usingPostgres() ? 0 : 22; // the rows without a name come first on SQLite, last on PostgreSQL
    EXPECT_EQ(units.value(n1, QStringLiteral("单位名")).toString(), QStringLiteral("n0"));
    EXPECT_LT(units.value(n1, QStringLiteral("编号")).toString(), units.value(n1 + 1, QStringLiteral("编号")).toString());
}
