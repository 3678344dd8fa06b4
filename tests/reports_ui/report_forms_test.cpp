#include "common/permissions.h"
#include "reports/report_company.h"
#include "ui/app/form_registry.h"
#include "ui/app/menu_table.h"
#include "ui/common/data_grid.h"
#include "ui/common/paged_preview.h"
#include "ui/common/report_designer.h"
#include "ui/masterdata/partner_picker.h"
#include "ui/common/wait_note.h"
#include "ui/reports/goods_quick_search.h"
#include "ui/reports/report_chart.h"
#include "ui/common/report_view.h"
#include "ui/reports/report_form.h"
#include "ui/reports/report_print.h"
#include "spreadsheet/sheet_reader.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace tavomi;
using namespace tavomi::reports;

namespace {

// The report forms over the small company, driven offscreen; previews are taken by a hook.
class ReportFormsTest : public test::ReportCompanyTest
{
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        buildCompany();
        // The program folder gets the shipped templates, as at start-up.
        QDir().mkpath(QDir(folder()).filePath(QStringLiteral("zcfrf")));
        for (const QFileInfo &f : QDir(QStringLiteral(TAVOMI_SOURCE_DIR "/resources/zcfrf")).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), QDir(folder()).filePath(QStringLiteral("zcfrf/") + f.fileName()));
        setPagedPreviewHook([this](PagedReport &r) {
            ++m_previews;
            m_title = r.title();
            ASSERT_TRUE(r.reach(0));
            m_firstPage = PagedPreview::renderPage(r, 0);
            m_pages = r.reach(1000) ? -1 : r.pagesKnown();
        });
    }
    void TearDown() override
    {
        setPagedPreviewHook({});
        setExportFileChooser({});
        ReportCompanyTest::TearDown();
    }

    std::unique_ptr<ReportForm> open(const char *form)
    {
        auto f = std::make_unique<ReportForm>(report(form));
        f->findChild<QDateEdit *>(QStringLiteral("dt1"))->setDate(QDate(2026, 3, 1));
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }

    template <typename W>
    static W *child(QWidget &form, const char *name)
    {
        W *w = form.findChild<W *>(QString::fromUtf8(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }

    // TAVOMI_SHOTS=<folder> keeps pictures of the forms for a look.
    static void shot(QWidget &w, const char *name)
    {
        if (!qEnvironmentVariableIsEmpty("TAVOMI_SHOTS"))
            w.grab().save(qEnvironmentVariable("TAVOMI_SHOTS") + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    }

    int m_previews = 0;
    QString m_title;
    QImage m_firstPage;
    int m_pages = 0;
};

} // namespace

// A document report goes straight to its preview, page by page through its template; an empty
// range says so and previews nothing.
TEST_F(ReportFormsTest, LineReportPreviewsThroughItsTemplate)
{
    auto form = open("Tfrm_report_sellmx");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("商品销售报表"));
    EXPECT_TRUE(child<QRadioButton>(*form, "rb1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*form, "sort0")->isChecked());
    shot(*form, "sellmx_form");
    QTest::mouseClick(child<QPushButton>(*form, "runButton"), Qt::LeftButton);
    ASSERT_EQ(m_previews, 1);
    EXPECT_EQ(m_title, QStringLiteral("商品明细销售报表"));
    EXPECT_EQ(m_pages, 1);
    EXPECT_FALSE(m_firstPage.isNull());
    EXPECT_TRUE(messages().shown().isEmpty()); // the template was there
    m_firstPage.save(QDir(folder()).filePath(QStringLiteral("sellmx.png")));
    if (!qEnvironmentVariableIsEmpty("TAVOMI_SHOTS"))
        m_firstPage.save(qEnvironmentVariable("TAVOMI_SHOTS") + QStringLiteral("/sellmx_page1.png"));

    child<QLineEdit>(*form, "Edit3")->setText(QStringLiteral("无此客户"));
    QTest::mouseClick(child<QPushButton>(*form, "runButton"), Qt::LeftButton);
    EXPECT_EQ(m_previews, 1);
    EXPECT_EQ(messages().lastText(), QStringLiteral("没有查到记录!"));
}

// The keyboard and the side commands of a document report: Enter moves from filter to filter,
// "查找客户" takes the name from the customer browser, the design menu gives the backup advice
// before the designer opens on the report's own rows.
TEST_F(ReportFormsTest, LineReportKeysBrowserAndDesigner)
{
    auto form = open("Tfrm_report_khth");
    QLineEdit *goods = child<QLineEdit>(*form, "Edit1");
    goods->setFocus();
    QTest::keyClick(goods, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), goods);
    EXPECT_EQ(m_previews, 0);

    // The modal dialogs opened below are answered as soon as they show.
    auto answer = [](const std::function<void(QWidget *)> &act) {
        QTimer::singleShot(0, [act] {
            if (QWidget *w = QApplication::activeModalWidget())
                act(w);
        });
    };
    answer([](QWidget *w) {
        auto *picker = qobject_cast<PartnerPicker *>(w);
        ASSERT_TRUE(picker);
        picker->choose(1);
        picker->accept();
    });
    QTest::mouseClick(child<QPushButton>(*form, "findPartner"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(*form, "Edit3")->text(), QStringLiteral("客户乙"));

    QString shownInDesigner;
    answer([&shownInDesigner](QWidget *w) {
        auto *designer = qobject_cast<ReportDesigner *>(w);
        ASSERT_TRUE(designer);
        designer->refreshPreview();
        shownInDesigner = designer->preview()->toPlainText();
        designer->reject();
    });
    child<QLineEdit>(*form, "Edit3")->clear();
    form->designTemplate(false);
    EXPECT_TRUE(messages().lastText().startsWith(QStringLiteral("建议您在设计报表前先备份一份报表文件!")));
    EXPECT_TRUE(shownInDesigner.contains(QStringLiteral("客户总体退货汇总表")));
    EXPECT_TRUE(shownInDesigner.contains(QStringLiteral("啤酒")));
}

// The gross-profit analysis: grid, totals, the cost basis and the goods name running it again, the
// quick-search panel filling the goods name, and brackets refused with their own title.
TEST_F(ReportFormsTest, GrossProfitAnalysisReRunsOnItsFilters)
{
    auto form = open("Tfrm_spjytj");
    QTest::mouseClick(child<QPushButton>(*form, "runButton"), Qt::LeftButton);
    EXPECT_EQ(WaitNote::lastText(), QStringLiteral("正在处理数据 请稍后......"));
    DataGrid *grid = form->grid();
    EXPECT_EQ(grid->totalRows(), 5);
    EXPECT_DOUBLE_EQ(grid->total(QStringLiteral("毛利")), 46.5);
    EXPECT_TRUE(grid->view()->isColumnHidden(2)); // 编码

    const int runs = form->runs();
    QTest::mouseClick(child<QRadioButton>(*form, "weighted"), Qt::LeftButton);
    EXPECT_EQ(form->runs(), runs + 1);
    EXPECT_DOUBLE_EQ(grid->total(QStringLiteral("成本价")), 8.9286 + 22.3214 + 30 + 11.5 + 23);

    // The quick search: every goods first, then the goods whose name holds the digit-less text.
    QTest::mouseClick(child<QPushButton>(*form, "findGoods"), Qt::LeftButton);
    GoodsQuickSearch *panel = form->goodsSearch();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->table()->rowCount(), 4);
    shot(*form, "spjytj_search");
    panel->textField()->setText(QStringLiteral("可乐"));
    QTest::keyClick(panel->textField(), Qt::Key_Return);
    ASSERT_EQ(panel->table()->rowCount(), 1);
    QTest::keyClick(panel->table(), Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(child<QLineEdit>(*form, "Edit1")->text(), QStringLiteral("可乐"));
    QTRY_COMPARE(form->runs(), runs + 2); // after a pause in typing
    EXPECT_EQ(grid->totalRows(), 2);

    child<QLineEdit>(*form, "Edit1")->setText(QStringLiteral("[可乐]"));
    form->run();
    EXPECT_EQ(messages().shown().last().caption, QStringLiteral("模糊汇总商品"));
    EXPECT_EQ(messages().lastText(), report("Tfrm_spjytj").bracketText);

    child<QLineEdit>(*form, "Edit1")->setText(QStringLiteral("无此商品"));
    form->run();
    EXPECT_EQ(messages().shown().last().caption, QStringLiteral("客户销售毛利核算"));
    EXPECT_EQ(messages().lastText(), QStringLiteral("没有找到符合此条件的记录!"));
}

// The chart follows the grid: its bars are the grid's groups, the largest first, the rest in one
// bar; it renders offscreen and saves as PNG and PDF.
TEST_F(ReportFormsTest, ChartFollowsTheGrid)
{
    auto form = open("Tfrm_spxshs");
    form->resize(1200, 700);
    form->run();
    const ChartData &data = form->chart()->data();
    ASSERT_EQ(data.barNames, QStringList{QStringLiteral("毛利")});
    EXPECT_EQ(data.categories, (QStringList{QStringLiteral("啤酒"), QStringLiteral("可乐"), QStringLiteral("雪碧")}));
    double sum = 0;
    for (double v : data.bars.at(0))
        sum += v;
    EXPECT_DOUBLE_EQ(sum, form->grid()->total(QStringLiteral("毛利")));
    EXPECT_DOUBLE_EQ(data.rates.at(0), 26.0 / 60 * 100);
    auto *series = qobject_cast<QBarSeries *>(form->chart()->view()->chart()->series().value(0));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->barSets().at(0)->count(), 3);

    const QString png = QDir(folder()).filePath(QStringLiteral("chart.png"));
    const QString pdf = QDir(folder()).filePath(QStringLiteral("chart.pdf"));
    EXPECT_EQ(form->chart()->saveTo(png), QString());
    EXPECT_EQ(form->chart()->saveTo(pdf), QString());
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(1400, 900));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    if (!qEnvironmentVariableIsEmpty("TAVOMI_SHOTS")) {
        image.save(qEnvironmentVariable("TAVOMI_SHOTS") + QStringLiteral("/spxshs_chart.png"));
        form->grab().save(qEnvironmentVariable("TAVOMI_SHOTS") + QStringLiteral("/spxshs_form.png"));
    }

    // The salespeople's chart has its own grouping; it adds up to the grid as well.
    auto people = open("Tfrm_ywy_yj");
    people->run();
    QTest::mouseClick(child<QRadioButton>(*people, "somePartners"), Qt::LeftButton);
    shot(*people, "ywy_form");
    const ChartData &byPerson = people->chart()->data();
    EXPECT_EQ(byPerson.categories, (QStringList{QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("(空)")}));
    EXPECT_DOUBLE_EQ(byPerson.bars.at(0).at(0) + byPerson.bars.at(0).at(1) + byPerson.bars.at(0).at(2),
                     people->grid()->total(QStringLiteral("金额")));
}

// The chart's labels show a goods name with its size whole; only longer names are cut.
TEST(ReportChartLabels, NamesWithTheirSizeReadWhole)
{
    ReportChart chart;
    ChartData data;
    data.title = QStringLiteral("商品毛利与毛利率");
    data.categories = {QStringLiteral("农夫山泉 550ml"), QStringLiteral("康师傅冰红茶 500ml"),
                       QStringLiteral("特级精选东北五常有机稻花香大米 10kg")};
    data.barNames = {QStringLiteral("毛利")};
    data.bars = {{100, 90, 80}};
    chart.setData(data);
    QBarCategoryAxis *axis = nullptr;
    for (QAbstractAxis *a : chart.view()->chart()->axes(Qt::Horizontal))
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(a))
            axis = categories;
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories().mid(0, 2), data.categories.mid(0, 2));
    EXPECT_TRUE(axis->categories().at(2).endsWith(QStringLiteral("…")));
    EXPECT_LE(axis->categories().at(2).size(), 14);
}

// Eight goods on a chart as narrow as the form gives it: every name shows under its bars, the
// first (the best seller) too; slanted, the names ran into each other and off the left edge, and
// the axis hid some of them.
TEST(ReportChartLabels, EveryNameOfANarrowChartShows)
{
    ReportChart chart;
    ChartData data;
    data.title = QStringLiteral("商品进出数量（销售前20位）");
    data.categories = {QStringLiteral("农夫山泉 550ml"), QStringLiteral("青岛啤酒 经典 500ml"), QStringLiteral("旺旺雪饼 84g"),
                       QStringLiteral("康师傅冰红茶 500ml"), QStringLiteral("心相印抽纸 3包"), QStringLiteral("洽洽香瓜子 260g"),
                       QStringLiteral("立白洗洁精 1kg"), QStringLiteral("好丽友派 6枚")};
    data.barNames = {QStringLiteral("销售数量"), QStringLiteral("采购入库数量")};
    data.bars = {{240, 95, 88, 70, 50, 40, 20, 0}, {1200, 480, 360, 450, 200, 200, 180, 96}};
    chart.setData(data);
    chart.resize(345, 550);
    chart.show();
    QApplication::processEvents();
    QStringList shown;
    for (QGraphicsItem *item : chart.view()->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            shown << text->toPlainText();
    for (const QString &name : std::as_const(data.categories))
        EXPECT_TRUE(shown.contains(name)) << name.toStdString();
}

// A title click sorts the analysis's rows where they are kept (an index, the footer unchanged);
// the export writes every row in the order shown.
TEST_F(ReportFormsTest, AnalysisGridSortsAndExportsItsKeptRows)
{
    auto form = open("Tfrm_spjytj");
    form->run();
    DataGrid *grid = form->grid();
    ASSERT_EQ(grid->totalRows(), 5);
    const QString footer = child<QLabel>(*form, "footer")->text();
    const int profitColumn = 7;
    QTest::mouseClick(grid->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->view()->horizontalHeader()->sectionViewportPosition(profitColumn) + 5, 5));
    QTest::mouseClick(grid->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->view()->horizontalHeader()->sectionViewportPosition(profitColumn) + 5, 5));
    ASSERT_EQ(grid->sortField(), QStringLiteral("毛利"));
    ASSERT_EQ(grid->sortOrder(), Qt::DescendingOrder);
    QStringList shown;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        shown << grid->model()->index(row, profitColumn).data().toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("16.00"), QStringLiteral("10.00"), QStringLiteral("10.00"),
                                  QStringLiteral("7.50"), QStringLiteral("3.00")}));
    EXPECT_EQ(grid->value(0, QStringLiteral("客户名称")).toString(), QStringLiteral("客户甲"));
    EXPECT_EQ(child<QLabel>(*form, "footer")->text(), footer);

    const QString file = QDir(folder()).filePath(QStringLiteral("毛利.xlsx"));
    setExportFileChooser([&](const QString &) { return file; });
    form->exportGrid();
    EXPECT_EQ(messages().lastText(), QStringLiteral("导出成功"));
    auto sheet = spreadsheet::openWorkbook(file);
    auto rows = sheet->openSheet(sheet->sheetNames().value(0));
    spreadsheet::SheetRow row;
    QStringList profits;
    ASSERT_TRUE(rows->next(row)); // the titles
    const int exported = int(row.cells.indexOf(QStringLiteral("毛利")));
    ASSERT_GE(exported, 0);
    while (rows->next(row))
        profits << row.cells.value(exported);
    EXPECT_EQ(profits, (QStringList{QStringLiteral("16"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("7.5"),
                                    QStringLiteral("3")}));
}

// The order report: the heading follows the type, the preview runs first, and export and print
// of an empty report say so.
TEST_F(ReportFormsTest, OrderReportPrintsAndExports)
{
    auto form = open("Tfrm_report_selldd");
    EXPECT_EQ(form->heading()->text(), QStringLiteral("销售订单总体汇总表"));
    form->exportGrid();
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前无数据可导出!"));
    QTest::mouseClick(child<QPushButton>(*form, "previewButton"), Qt::LeftButton);
    ASSERT_EQ(m_previews, 1);
    EXPECT_EQ(form->grid()->totalRows(), 1);
    EXPECT_EQ(form->grid()->value(0, QStringLiteral("完成数量")).toString(), QStringLiteral("5瓶"));

    QTest::mouseClick(child<QRadioButton>(*form, "rb1"), Qt::LeftButton);
    EXPECT_EQ(form->heading()->text(), QStringLiteral("销售订单明细报表"));
    shot(*form, "selldd_form");
    EXPECT_FALSE(form->grid()->view()->isColumnHidden(1)); // 日期

    const QString file = QDir(folder()).filePath(QStringLiteral("订单"));
    QString offered;
    setExportFileChooser([&](const QString &name) {
        offered = name;
        return file;
    });
    form->exportGrid();
    EXPECT_EQ(offered, QStringLiteral("销售订单明细"));
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".xlsx")));

    child<QLineEdit>(*form, "Edit3")->setText(QStringLiteral("无此客户"));
    form->printPreview();
    EXPECT_EQ(messages().lastText(), QStringLiteral("当前没有记录可打印！"));
    EXPECT_EQ(m_previews, 1);
}

// Every shipped template of the reports binds every field it names to the reports' data.
TEST_F(ReportFormsTest, TemplatesBindTheirData)
{
    for (const ReportDef &d : allReports()) {
        for (bool detail : {true, false}) {
            const ReportType &type = d.type(detail);
            if (type.templatePath.isEmpty())
                continue;
            SCOPED_TRACE(type.templatePath.toStdString());
            ReportParams p = params();
            p.detail = detail;
            const QString html = renderReportHtml(type.templatePath, designerData(db(), d, p, runReport(db(), d, p)));
            EXPECT_FALSE(html.contains(QStringLiteral("[?"))) << html.toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("<td")));
        }
    }
}

// Every report entry of the main window opens its form, and only with its permission.
TEST_F(ReportFormsTest, MainWindowEntriesOpenTheirForms)
{
    for (const ReportDef &d : allReports()) {
        EXPECT_TRUE(FormRegistry::contains(d.form)) << d.form.toStdString();
        bool listed = false;
        for (const MenuEntry &e : menuTable())
            listed = listed || (e.form == d.form && e.right == d.permission);
        EXPECT_TRUE(listed) << d.form.toStdString();
    }
    addUser(QStringLiteral("0009"), QStringLiteral("赵六"), {});
    loginAs(QStringLiteral("0009"));
    EXPECT_TRUE(FormRegistry::open(QStringLiteral("Tfrm_spjytj"), nullptr));
    EXPECT_EQ(messages().lastText(), kNoRightText);
}
