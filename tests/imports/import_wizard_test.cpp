// The import wizards, opened from their master forms and driven offscreen through their own
// buttons and keys: an .xls of customers, an .xlsx of goods with a refused row saved for mending
// and a cancelled import, a GB18030 .csv of staff.

#include "masterdata/category_service.h"
#include "spreadsheet/sheet_reader.h"
#include "support/hostile_workbook.h"
#include "support/test_db.h"
#include "support/workbook_fixture.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/masterdata/import_wizard.h"
#include "ui/masterdata/khzl_frm.h"
#include "ui/masterdata/prvice_frm.h"
#include "ui/masterdata/spzl_frm.h"
#include "ui/masterdata/goods_list_model.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tavomi;
using namespace tavomi::test;
using S = QString;

namespace {

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void click(ImportWizard &w, const QString &text)
{
    QPushButton *b = w.button(text);
    ASSERT_NE(b, nullptr) << text.toStdString() << " on step " << w.step();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Chooses available columns with the keyboard: the cursor on the column, then Enter.
void choose(ImportWizard &w, const QStringList &captions)
{
    for (const QString &c : captions) {
        const QList<QListWidgetItem *> found = w.availableList()->findItems(c, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << c.toStdString();
        w.availableList()->setCurrentItem(found.first());
        QTest::keyClick(w.availableList(), Qt::Key_Return);
    }
}

} // namespace

class ImportWizardTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        FormRegistry::registerAll();
    }
    void TearDown() override
    {
        ImportWizard::setOpenFileChooser(nullptr);
        setExportFileChooser(nullptr);
        DbTest::TearDown();
    }
    // Runs the body on the wizard once it is open (modal), then lets the caller's opening return.
    template <class Wizard = ImportWizard, class Body>
    void whenOpen(Body body)
    {
        QTimer::singleShot(0, [body] {
            auto *w = qobject_cast<Wizard *>(QApplication::activeModalWidget());
            if (!w) {
                ADD_FAILURE() << "the wizard is not open";
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    d->reject();
                return;
            }
            body(*w);
            if (w->isVisible())
                w->reject();
        });
    }
    void useFile(const QString &path)
    {
        ImportWizard::setOpenFileChooser([path] { return path; });
    }
    QTemporaryDir m_dir;
};

// The customer form's import button: the column lists with the form's captions, the name that
// cannot be taken away, the kept .xls workbook, its sheets by name, the preview, and the list
// of the form read again afterwards.
TEST_F(ImportWizardTest, CustomersFromAnXlsWorkbook)
{
    Tfrm_khzl form;
    ASSERT_NE(form.button(S("导入")), nullptr);
    EXPECT_EQ(form.button(S("导入"))->toolTip(), S("从Excel 文件导入客户资料"));
    bool ran = false;
    whenOpen([&](ImportWizard &w) {
        ran = true;
        EXPECT_EQ(w.windowTitle(), S("客户数据导入"));
        EXPECT_EQ(items(w.availableList()),
                  QStringList({S("公司名"), S("地址"), S("传真"), S("联系人"), S("电话"), S("手机"), S("邮件地址"), S("期初应收"),
                               S("所处片区"), S("行业类别"), S("结账方式"), S("结账日"), S("银行账号")}));
        EXPECT_EQ(w.chosenCaptions(), QStringList({S("公司名")}));
        EXPECT_FALSE(w.button(S("上一步"))->isEnabled());
        w.chosenList()->setCurrentRow(0);
        click(w, S("<"));
        EXPECT_EQ(messages().lastText(), S("对不起，公司名是必须的!"));
        EXPECT_EQ(w.chosenCaptions(), QStringList({S("公司名")}));
        choose(w, {S("地址"), S("电话"), S("期初应收"), S("地址")});
        EXPECT_EQ(w.chosenCaptions(), QStringList({S("公司名"), S("地址"), S("电话"), S("期初应收")}));

        click(w, S("下一步>>"));
        EXPECT_EQ(w.step(), 2);
        click(w, S("下一步>>"));
        EXPECT_EQ(messages().lastText(), S("当前无数据可导入!"));
        useFile(fixturePath(S("partners.xls")));
        click(w, S("打开Excel 文件..."));
        EXPECT_EQ(items(w.sheetList()), QStringList({S("客户"), S("日期")}));
        EXPECT_EQ(w.sheetGrid()->rowCount(), 3);
        EXPECT_EQ(w.sheetGrid()->horizontalHeaderItem(3)->text(), S("期初应收"));
        click(w, S("下一步>>"));
        ASSERT_EQ(w.step(), 3);
        EXPECT_EQ(w.previewGrid()->rowCount(), 3);
        EXPECT_EQ(w.previewGrid()->horizontalHeaderItem(2)->text(), S("电话"));
        EXPECT_EQ(w.previewGrid()->item(0, 2)->text(), S("13800138000"));
        click(w, S("确定导入"));
        EXPECT_FALSE(w.isVisible());
    });
    QTest::mouseClick(form.button(S("导入")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(messages().lastText(), S("导入成功!\n导入3条,已存在而跳过0条,未导入0条。"));
    EXPECT_EQ(form.rowCount(), 3);
    EXPECT_EQ(db().scalar(S("select 编码||'|'||电话一||'|'||负责人||'|'||所处街区 from 客户 where 公司名=?"), {S("O'Brien 贸易")}).toString(),
              S("O'Brien MY|人民路\"8\"号||-35"));
}

// The goods form's import button: a category first; a refused row and a changed code in the
// summary; the refused row saved as a workbook that imports again once mended; then an import
// cancelled half way that keeps what went in before the cancel.
TEST_F(ImportWizardTest, GoodsFromAnXlsxWorkbook)
{
    addWarehouse(S("一号仓"));
    addCategory(db(), S("0"), S("01"), S("食品"));
    const QString book = m_dir.filePath(S("商品.xlsx"));
    QList<QVariantList> rows = {{S("品名"), S("单位"), S("规格"), S("售价")},
                                {S("瓜子"), S("袋"), S("500g"), 3.5},
                                {S("果汁"), S("瓶"), S("500g"), 6},
                                {S("花生"), S("袋"), S(""), S("十元")}};
    writeXlsxFixture(book, {{S("商品"), rows}});
    const QString refusedFile = m_dir.filePath(S("未导入.xlsx"));
    setExportFileChooser([&refusedFile](const QString &name) {
        EXPECT_EQ(name, S("商品资料未导入"));
        return refusedFile;
    });

    Tfrm_spzl form;
    bool ran = false;
    whenOpen<Tfrm_spzlpump>([&](Tfrm_spzlpump &w) {
        ran = true;
        EXPECT_EQ(w.windowTitle(), S("商品资料数据导入"));
        EXPECT_FALSE(w.button(S(">>"))->isVisible());
        EXPECT_EQ(w.chosenCaptions(), QStringList({S("品名"), S("单位"), S("规格")}));
        click(w, S("下一步>>"));
        EXPECT_EQ(messages().lastText(), S("请先选择类别!"));
        EXPECT_EQ(w.step(), 1);
        w.categoryList()->setCurrentIndex(w.categoryList()->findText(S("食品(01)")));
        choose(w, {S("售价")});
        click(w, S("下一步>>"));
        useFile(book);
        click(w, S("打开Excel 文件..."));
        click(w, S("下一步>>"));
        click(w, S("确定导入"));
    });
    QTest::mouseClick(form.button(S("导入")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(form.model()->rowCount(), 2);
    EXPECT_EQ(messages().texts().filter(S("导入2条")).value(0),
              S("导入完成,请看下面的说明。\n导入2条,已存在而跳过0条,未导入1条。\n说明:\n"
                "第3行：商品编码0100GZ500g已被其它商品使用,[果汁500g]的编码改为0100GZ500g2\n"
                "未导入的行:\n第4行：[售价]不是正确的数字,请重新输入!"));
    EXPECT_EQ(count(S("一号仓")), 2);

    // The saved rows: the sheet's title row, the refused cells, the reason and the row number.
    std::unique_ptr<spreadsheet::WorkbookReader> saved = spreadsheet::openWorkbook(refusedFile);
    std::unique_ptr<spreadsheet::SheetCursor> cursor = saved->openSheet(saved->sheetNames().first());
    spreadsheet::SheetRow row;
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.cells, QStringList({S("品名"), S("单位"), S("规格"), S("售价"), S("未导入原因"), S("原行号")}));
    ASSERT_TRUE(cursor->next(row));
    EXPECT_EQ(row.cells, QStringList({S("花生"), S("袋"), S(""), S("十元"), S("[售价]不是正确的数字,请重新输入!"), S("4")}));
    EXPECT_FALSE(cursor->next(row));

    // Thirty more goods, cancelled after ten: those ten stay, and the summary says so.
    rows = {rows.first()};
    for (int i = 1; i <= 30; ++i)
        rows.append({S("糖果%1号").arg(i), S("包"), S(""), i});
    writeXlsxFixture(book, {{S("商品"), rows}});
    ran = false;
    whenOpen<Tfrm_spzlpump>([&](Tfrm_spzlpump &w) {
        ran = true;
        w.categoryList()->setCurrentIndex(w.categoryList()->findText(S("食品(01)")));
        choose(w, {S("售价")});
        click(w, S("下一步>>"));
        useFile(book);
        click(w, S("打开Excel 文件..."));
        click(w, S("下一步>>"));
        w.setBatchRows(4);
        w.setProgressObserver([](QProgressDialog *progress, int processed) {
            EXPECT_EQ(progress->maximum(), 30);
            if (processed == 10)
                progress->cancel();
        });
        click(w, S("确定导入"));
    });
    QTest::mouseClick(form.button(S("导入")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(messages().texts().filter(S("导入10条")).value(0).startsWith(S("导入已取消,取消之前导入的资料已经保存。")));
    EXPECT_EQ(count(S("商品")), 12);
    EXPECT_EQ(count(S("一号仓")), 12);
    EXPECT_EQ(form.model()->rowCount(), 12);
}

// The staff form's import button with a GB18030 text file: more chosen columns than the file
// has sends the user back to the columns; Delete takes one back.
TEST_F(ImportWizardTest, StaffFromAGb18030TextFile)
{
    const QString file = m_dir.filePath(S("业务员.csv"));
    writeCsvFixture(file, {{S("业务员姓名"), S("手机")}, {S("李四"), S("13900000000")}, {S("王五"), S("")}}, "GB18030");
    Tfrm_ywy_info form;
    bool ran = false;
    whenOpen([&](ImportWizard &w) {
        ran = true;
        EXPECT_EQ(w.windowTitle(), S("业务员数据导入"));
        choose(w, {S("手机"), S("学历")});
        click(w, S("下一步>>"));
        useFile(file);
        click(w, S("打开Excel 文件..."));
        EXPECT_EQ(items(w.sheetList()), QStringList({S("业务员")}));
        click(w, S("下一步>>"));
        EXPECT_EQ(messages().lastText(), S("你选择要导入的列数量和现在选择的excel表格文件列数不对称!"));
        ASSERT_EQ(w.step(), 1);
        w.chosenList()->setCurrentRow(2);
        QTest::keyClick(w.chosenList(), Qt::Key_Delete);
        EXPECT_EQ(w.chosenCaptions(), QStringList({S("业务员姓名"), S("手机")}));
        click(w, S("下一步>>"));
        click(w, S("下一步>>"));
        click(w, S("确定导入"));
    });
    QTest::mouseClick(form.button(S("导入")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(form.rowCount(), 2);
    EXPECT_EQ(db().scalar(S("select 客服代号||'|'||手机||'|'||学历 from 业务员 where 业务员姓名='李四'")).toString(),
              S("LS|13900000000|"));
}

// Hostile files through the wizard: zip bombs are refused with a message and the wizard stays
// on its workbook step, ready for another file; a text file saved with 16,384 columns shows its
// filled columns; an .xlsx saved under .xls opens as what it is.
TEST_F(ImportWizardTest, HostileFilesAreRefusedOrReadAndTheWizardStays)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>公司名</t></is></c></row>";
    const QByteArray tail = "</sheetData></worksheet>";
    const qint64 gib3 = qint64(3) << 30;
    const QString bombCell = m_dir.filePath(S("bomb-cell.xlsx"));
    writeHostileXlsx(bombCell, {{}, head + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>", QByteArray(1 << 16, 'A'), gib3 >> 16,
                                "</t></is></c></row>" + tail});
    const QString bombString = m_dir.filePath(S("bomb-string.xlsx"));
    writeHostileXlsx(bombString, {{}, head + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>" + tail},
                     {{}, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>", QByteArray(1 << 16, 'B'),
                      gib3 >> 16, "</t></si></sst>"});
    const QString emptyRows = m_dir.filePath(S("empty-rows.xlsx"));
    writeHostileXlsx(emptyRows, {{}, head, "<row/>", gib3 / 6, tail});
    const QString wide = m_dir.filePath(S("wide.csv"));
    {
        QFile f(wide);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("公司名,电话" + QByteArray(16382, ',') + "\r\n华联超市,8800" + QByteArray(16382, ',') + "\r\n");
    }
    const QString renamed = m_dir.filePath(S("客户.xls"));
    writeXlsxFixture(m_dir.filePath(S("real.xlsx")), {{S("客户"), {{S("公司名")}, {S("东方商行")}}}});
    ASSERT_TRUE(QFile::copy(m_dir.filePath(S("real.xlsx")), renamed));

    Tfrm_khzl form;
    bool ran = false;
    whenOpen([&](ImportWizard &w) {
        ran = true;
        click(w, S("下一步>>"));
        ASSERT_EQ(w.step(), 2);
        struct Case
        {
            QString file;
            QString refusal;   // the start of the warning; empty when the file is read
        };
        const Case cases[] = {
            {bombCell, S("打开文件出错!")},
            {bombString, S("打开excel 表出错")},
            {emptyRows, S("打开文件出错!")},
            {wide, QString()},
            {renamed, QString()},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.file.toStdString());
            messages().clear();
            useFile(c.file);
            click(w, S("打开Excel 文件..."));
            EXPECT_EQ(w.step(), 2);
            EXPECT_TRUE(w.isVisible());
            if (c.refusal.isEmpty()) {
                EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
                EXPECT_EQ(w.sheetGrid()->rowCount(), 1);
                EXPECT_LE(w.sheetGrid()->columnCount(), 2);
            } else {
                ASSERT_EQ(messages().shown().size(), 1);
                EXPECT_EQ(messages().shown().at(0).kind, MessageKind::Warning);
                EXPECT_TRUE(messages().lastText().startsWith(c.refusal)) << messages().lastText().toStdString();
            }
        }
        // The last file read is the one the wizard goes on with.
        click(w, S("下一步>>"));
        ASSERT_EQ(w.step(), 3);
        click(w, S("确定导入"));
    });
    QTest::mouseClick(form.button(S("导入")), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(db().scalar(S("select count(*) from 客户 where 公司名=?"), {S("东方商行")}).toInt(), 1);
}

// A long sheet is read on a worker thread with a window that counts the rows; "取消" there stops
// the read and leaves the wizard as it was, without a message. Read to its end, the sheet shows
// its first rows and says how many it has.
TEST_F(ImportWizardTest, ALongReadShowsItsProgressAndCanBeCancelled)
{
    const QString longSheet = m_dir.filePath(S("long.xlsx"));
    writeHostileXlsx(longSheet, {{},
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row><c t=\"inlineStr\"><is><t>公司名</t></is></c></row>",
                                 "<row><c t=\"inlineStr\"><is><t>同名客户</t></is></c></row>", 300'000, "</sheetData></worksheet>"});
    Tfrm_khzl form;
    bool ran = false;
    whenOpen([&](ImportWizard &w) {
        ran = true;
        click(w, S("下一步>>"));
        int looks = 0;
        int seen = 0;
        w.setReadObserver([&](QProgressDialog *progress, int rowsRead) {
            ++looks;
            EXPECT_EQ(progress->windowModality(), Qt::ApplicationModal);
            if (rowsRead > 0) {   // the sheet is being read (not the workbook opened)
                seen = rowsRead;
                progress->cancel();
            }
        });
        useFile(longSheet);
        click(w, S("打开Excel 文件..."));
        EXPECT_GE(looks, 1);
        EXPECT_GT(seen, 0);
        EXPECT_LT(seen, 300'000);
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
        EXPECT_EQ(w.sheetGrid()->rowCount(), 0);
        EXPECT_EQ(w.step(), 2);

        w.setReadObserver({});
        click(w, S("打开Excel 文件..."));
        EXPECT_EQ(w.sheetGrid()->rowCount(), 200);
        const QLabel *info = w.findChild<QLabel *>(S("SheetInfo"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->text(), S("工作表有300000行资料(第一行是列名),这里显示前200行"));
        click(w, S("下一步>>"));
        EXPECT_EQ(w.step(), 3);
        EXPECT_EQ(w.previewGrid()->rowCount(), 200);
    });
    QTest::mouseClick(form.button(S("导入")), Qt::LeftButton);
    ASSERT_TRUE(ran);
}
