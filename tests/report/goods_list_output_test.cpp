/*
 * Drives the goods form's list output with two goods added. exportList writes the list to the file
 * returned by the stubbed chooser, and the sheet is read back to check codes, prices and the
 * frozen title row. printList hands its template and HTML to a stubbed preview hook and logs the
 * print. Once a user without the permission is logged in, it prints nothing and shows the
 * permission message.
 */
#include "support/test_db.h"
#include "support/xlsx_readback.h"
#include "ui/common/data_grid.h"
#include "ui/common/report_view.h"
#include "ui/masterdata/spzl_frm.h"

#include <QDir>
#include <QFile>

using namespace tavomi;
using tavomi::test::DbTest;

using GoodsListOutputTest = DbTest;

TEST_F(GoodsListOutputTest, ExportsAndPrintsTheCurrentList)
{
    // The test's program folder holds no templates: the plain layout prints and says so.
    messages().expect(QStringLiteral("不存在，已按默认格式打印"));
    addGoods(QStringLiteral("B01"), QStringLiteral("瓜子"), 1.5, 3);
    // A code with leading zeros, which must survive as text. The last two arguments are the
    // purchase price and the sale price.
    addGoods(QStringLiteral("007"), QStringLiteral("花生"), 2, 4);
    Tfrm_spzl form;

    const QString file = QDir(folder()).filePath(QStringLiteral("goods.xlsx"));
    setExportFileChooser([&file](const QString &) { return file; });
    form.exportList();
    setExportFileChooser(nullptr);
    EXPECT_EQ(messages().lastText(), QStringLiteral("导出成功"));
    // Codes stay text with their zeros, prices are money as on screen.
    const auto sheet = test::readXlsx(file);
    // The test does not rely on the export's row order, so it first finds the row holding 007: row
    // 2 if it is there, otherwise row 3.
    const int row = sheet.cellUnder(QStringLiteral("编码"), 2).value == QLatin1String("007") ? 2 : 3;
    EXPECT_EQ(sheet.cellUnder(QStringLiteral("编码"), row).value, QStringLiteral("007"));
    EXPECT_EQ(sheet.cellUnder(QStringLiteral("编码"), row).type, QStringLiteral("inlineStr"));
    EXPECT_EQ(sheet.cellUnder(QStringLiteral("售价"), row).numberFormat, spreadsheet::kMoneyFormat);
    // 4 is the sale price given to 007 above.
    EXPECT_EQ(sheet.cellUnder(QStringLiteral("售价"), row).value, QStringLiteral("4"));
    EXPECT_TRUE(sheet.frozenTitleRow);

    QString printed, templ;
    setReportPreviewHook([&](const QString &t, const QString &html) {
        templ = t;
        printed = html;
    });
    // Answering no leaves the purchase price column out, which is checked below.
    messages().answer(false); // "你要打印商品的进价吗": no
    form.printList();
    EXPECT_EQ(templ, QStringLiteral("zcfrf/proceduct1.frf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("花生")));
    EXPECT_FALSE(printed.contains(QStringLiteral("<th>进价</th>")));
    // Exactly one log entry for the single permitted print.
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容='打印商品资料' and 性质='一般'")), 1);

    addUser(QStringLiteral("0002"), QStringLiteral("王五"));
    loginAs(QStringLiteral("0002"));
    printed.clear();
    // The hook stays installed, so an empty string afterwards shows that nothing reached the
    // preview.
    form.printList();
    setReportPreviewHook(nullptr);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(messages().lastText(), QStringLiteral("对不起,你没有操作此功能的权限,请您联系-系统管理员"));
}
