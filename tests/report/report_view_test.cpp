/*
 * Renders report templates from a temporary program folder that SetUp fills with the shipped
 * defaults. billData supplies a bill whose data sets and functions cover the fields those
 * templates bind. Tests write each template to PDF, render HTML, check the fallback for a missing
 * template, and drive ReportDesigner through editing, saving and restoring the shipped layout.
 * Messages go to a recording object installed in SetUp. TearDown passes it to
 * failOnUnnoticedMessages before uninstalling it and clearing the folder override.
 */
#include "support/strict_messages.h"
#include "common/messages.h"
#include "common/program_folder.h"
#include "reports/report_def.h"
#include "ui/common/report_designer.h"
#include "ui/common/report_view.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tavomi;
using namespace tavomi::report;

namespace {

// A small bill that binds every column the default templates name.
ReportData billData(int lines)
{
    ReportData d;
    d.title = QStringLiteral("单据");
    d.sets.append({QStringLiteral("company"),
                   {QStringLiteral("公司名"), QStringLiteral("销售电话"), QStringLiteral("传真"), QStringLiteral("地址")},
                   {{QStringLiteral("测试商行"), QStringLiteral("010-1234"), QStringLiteral("010-5678"), QStringLiteral("北京")}}});
    // Columns and row values are matched by position, so a new column needs a value at the same
    // index in each row.
    DataSet l{QStringLiteral("lines"),
              {QStringLiteral("公司名"), QStringLiteral("电话一"), QStringLiteral("单号"), QStringLiteral("品名"),
               QStringLiteral("大单位"), QStringLiteral("件数量"), QStringLiteral("件进价"), QStringLiteral("金额"),
               QStringLiteral("金额合计"), QStringLiteral("操作员"), QStringLiteral("序号"), QStringLiteral("进率"),
               // the columns only the sales bills print
               QStringLiteral("件售价"), QStringLiteral("帐户"), QStringLiteral("备注"), QStringLiteral("主备注"),
               QStringLiteral("出货仓库"),
               // the inventory bills': the transfer's target, the borrower, the stock take's count and book
               QStringLiteral("入库仓库"), QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("编码"),
               QStringLiteral("单位"), QStringLiteral("货位"), QStringLiteral("审核标志"), QStringLiteral("盘点日期"),
               QStringLiteral("盘点时间"), QStringLiteral("盘存数量"), QStringLiteral("盘存金额"), QStringLiteral("进价"),
               QStringLiteral("帐面数量"), QStringLiteral("帐面金额")},
              {}};
    // Each line has 件数量 2 × 件进价 48 = 金额 96, and 金额合计 is 96 × lines. With two lines the total is
    // 192, which the receipt test expects in figures and in capitals.
    for (int i = 1; i <= lines; ++i)
        l.rows.append({QStringLiteral("供应商甲"), QStringLiteral("上海"), QStringLiteral("J20260315093000"),
                       QStringLiteral("商品%1").arg(i), QStringLiteral("件"), 2.0, 48.0, 96.0, 96.0 * lines,
                       QStringLiteral("张三"), QString::number(i), 1.0, 48.0, QStringLiteral("现金"),
                       QStringLiteral("6901234"), QStringLiteral("月结"), QStringLiteral("一号仓"), QStringLiteral("二号仓"),
                       QStringLiteral("王五"), QStringLiteral("123"), QStringLiteral("B%1").arg(i), QStringLiteral("瓶"),
                       QStringLiteral("一号仓"), 0, QStringLiteral("2026-03-15"), QStringLiteral("09:30:00"), 24.0, 36.0, 1.5,
                       28.0, 42.0});
    d.sets.append(l);
    // The template functions return fixed text whatever their arguments.
    d.functions.insert(QStringLiteral("getchm"), [](const QStringList &) { return QStringLiteral("供应商甲"); });
    d.functions.insert(QStringLiteral("gettxm"), [](const QStringList &) { return QString(); });
    d.functions.insert(QStringLiteral("getsjm"), [](const QStringList &) { return QString(); });
    d.functions.insert(QStringLiteral("getshr"), [](const QStringList &) { return QStringLiteral("李审核"); });
    d.functions.insert(QStringLiteral("getghrq"), [](const QStringList &) { return QStringLiteral("三天内"); });
    return d;
}

// Collects the detail and summary template paths of every report definition, so those templates
// can be skipped in the unbound-field check.
QStringList reportTemplates()
{
    QStringList out;
    for (const tavomi::reports::ReportDef &d : tavomi::reports::allReports())
        out << d.detailType.templatePath << d.summaryType.templatePath;
    return out;
}

class ReportViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The override comes first so that filePath points into the temporary folder for the
        // copies below.
        ProgramFolder::setOverride(m_dir.path());
        Messages::install(&m_messages);
        // The program folder gets the shipped default templates, as at start-up.
        const QString source = QStringLiteral(TAVOMI_SOURCE_DIR "/resources/zcfrf");
        QDir().mkpath(ProgramFolder::filePath(QStringLiteral("zcfrf")));
        QDirIterator it(source, QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile::copy(f, ProgramFolder::filePath(QStringLiteral("zcfrf/") + it.fileName()));
            // Records the relative form the render calls take, not the absolute path.
            m_templates << QStringLiteral("zcfrf/") + it.fileName();
        }
    }
    void TearDown() override
    {
        test::failOnUnnoticedMessages(m_messages);
        Messages::install(nullptr);
        ProgramFolder::setOverride(QString());
    }
    QTemporaryDir m_dir;
    test::RecordedMessages m_messages;
    QStringList m_templates;
};

} // namespace

TEST_F(ReportViewTest, EveryDefaultTemplateRendersToPdf)
{
    // Guards against an empty resources folder letting the loop pass with nothing checked.
    ASSERT_FALSE(m_templates.isEmpty());
    for (const QString &t : m_templates) {
        const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("out.pdf"));
        QString error;
        int pages = 0;
        ASSERT_TRUE(writeReportPdf(t, billData(3), pdf, &error, &pages)) << t.toStdString() << error.toStdString();
        EXPECT_GE(pages, 1) << t.toStdString();
        // TAVOMI_REPORT_SAMPLES=<folder> keeps the rendered samples for a look.
        const QString keep = qEnvironmentVariable("TAVOMI_REPORT_SAMPLES");
        if (!keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QFileInfo(t).completeBaseName() + QStringLiteral(".pdf")));
        // The reports' templates bind the reports' own data (their tests check them).
        if (reportTemplates().contains(t))
            continue;
        const QString html = renderReportHtml(t, billData(3));
        // The rendered text shows "[?" where the data does not bind a field.
        EXPECT_FALSE(html.contains(QStringLiteral("[?"))) << t.toStdString() << ": a field the data does not bind";
        // The bills print 电话一 of their customer or supplier: it holds the address.
        QFile source(ProgramFolder::filePath(t));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // Only templates that bind {{lines.电话一}} are checked for the address line built from it.
        if (QString::fromUtf8(source.readAll()).contains(QStringLiteral("{{lines.电话一}}"))) {
            EXPECT_TRUE(html.contains(QStringLiteral("地址：上海"))) << t.toStdString();
        }
    }
}

TEST_F(ReportViewTest, ReceiptShowsItsLinesAndTheTotalInCapitals)
{
    // The path uses a backslash here and forward slashes below, so both separators are expected to
    // name the same file.
    const QString html = renderReportHtml(QStringLiteral("zcfrf\\printreport_input_modi_new_1.frf"), billData(2));
    EXPECT_TRUE(html.contains(QStringLiteral("测试商行")));
    EXPECT_TRUE(html.contains(QStringLiteral("商品2")));
    // 192 = 2 lines × 96, also written out in capitals.
    EXPECT_TRUE(html.contains(QStringLiteral("壹佰玖拾贰圆整")));
    EXPECT_TRUE(html.contains(QStringLiteral("192.00")));

    // A long bill runs over several pages.
    int pages = 0;
    ASSERT_TRUE(writeReportPdf(QStringLiteral("zcfrf/printreport_input_modi_new_1.frf"), billData(200),
                               QDir(m_dir.path()).filePath(QStringLiteral("long.pdf")), nullptr, &pages));
    EXPECT_GT(pages, 1);
}

TEST_F(ReportViewTest, MissingTemplateFallsBackAndSaysSo)
{
    QString seen;
    // The hook takes the HTML in place of showing a preview window.
    setReportPreviewHook([&seen](const QString &, const QString &html) { seen = html; });
    ShowReportFile(nullptr, QStringLiteral("zcfrf/no_such_report.frf"), billData(1));
    setReportPreviewHook(nullptr);
    EXPECT_TRUE(seen.contains(QStringLiteral("商品1")));
    // Exactly one message, and it names the missing file.
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("no_such_report.frf")));
}

TEST_F(ReportViewTest, DesignerPreviewsAsYouTypeAndSavesInPlace)
{
    ReportDesigner designer(QStringLiteral("zcfrf/printreport_input_modi_new_1.frf"), billData(2));
    EXPECT_TRUE(designer.preview()->toPlainText().contains(QStringLiteral("商品2")));
    designer.editor()->setPlainText(QStringLiteral("<p>新格式 {{lines.单号}} {{NtoC(12.34)}}</p>"));
    // The preview is refreshed explicitly here rather than waiting on typing.
    designer.refreshPreview();
    EXPECT_EQ(designer.preview()->toPlainText().trimmed(), QStringLiteral("新格式 J20260315093000 壹拾贰圆叁角肆分"));
    ASSERT_TRUE(designer.save());
    // A fresh render from the file shows the new text, so save wrote back to the same path.
    EXPECT_TRUE(renderReportHtml(QStringLiteral("zcfrf/printreport_input_modi_new_1.frf"), billData(1))
                    .contains(QStringLiteral("新格式 J20260315093000")));
}

// "恢复默认格式": asked first with Enter on No; Yes keeps what the user had (saved and unsaved) as
// .bak and brings back the shipped layout; a template that ships with no default says so.
TEST_F(ReportViewTest, DesignerRestoresTheDefaultKeepingTheUsersAsBak)
{
    const QString source = QStringLiteral(TAVOMI_SOURCE_DIR "/resources/zcfrf");
    // Points the designer at the source tree's templates as the shipped defaults, and is reset at
    // the end of the test.
    ReportDesigner::setDefaultTemplatesDir(source);
    const QString path = ProgramFolder::filePath(QStringLiteral("zcfrf/printreport_input_modi_new_1.frf"));
    QFile shippedFile(source + QStringLiteral("/printreport_input_modi_new_1.frf"));
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(shippedFile.readAll());
    auto read = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The user's own saved layout replaces the copied default.
        f.write(QStringLiteral("<p>我的格式</p>").toUtf8());
    }
    ReportDesigner designer(QStringLiteral("zcfrf/printreport_input_modi_new_1.frf"), billData(2));
    auto *restore = designer.findChild<QPushButton *>(QStringLiteral("restoreDefault"));
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text(), QStringLiteral("恢复默认格式"));
    // Unsaved text that the .bak is expected to keep as well.
    designer.editor()->appendPlainText(QStringLiteral("<p>还没保存</p>"));

    // The first click is answered No: nothing is written and no .bak appears.
    m_messages.answer(false);
    QTest::mouseClick(restore, Qt::LeftButton);
    ASSERT_EQ(m_messages.asked.size(), 1);
    EXPECT_EQ(m_messages.askedDefaults.last(), Messages::Default::No);
    EXPECT_EQ(read(path), QStringLiteral("<p>我的格式</p>"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));

    m_messages.answer(true);
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(read(path), shipped);
    EXPECT_EQ(designer.editor()->toPlainText(), shipped);
    // The .bak holds the editor's content, where appendPlainText added the unsaved text as a new
    // line.
    EXPECT_EQ(read(path + QStringLiteral(".bak")), QStringLiteral("<p>我的格式</p>\n<p>还没保存</p>"));
    EXPECT_TRUE(designer.preview()->toPlainText().contains(QStringLiteral("商品2")));
    EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("printreport_input_modi_new_1.frf.bak")));

    m_messages.clear();
    // A template with no shipped default returns false without asking anything.
    ReportDesigner own(QStringLiteral("zcfrf/my_own_list.frf"), billData(1));
    EXPECT_FALSE(own.restoreDefault());
    EXPECT_TRUE(m_messages.asked.isEmpty());
    EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("没有默认格式")));
    ReportDesigner::setDefaultTemplatesDir(QString());
}

// The templates a user opens in the designer explain themselves in Chinese.
TEST_F(ReportViewTest, DefaultTemplatesExplainThemselvesInChinese)
{
    // Captures the text of every comment except the band, endband, table and tables markers.
    // DotMatchesEverythingOption lets a comment span several lines.
    static const QRegularExpression comment(QStringLiteral("<!--(?!\\s*(band|endband|tables?)\\b)(.*?)-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Three words in a row, the first of three or more letters and the next two lowercase, are
    // taken as an English sentence. Single short identifiers do not match.
    static const QRegularExpression englishWords(QStringLiteral("\\b[A-Za-z]{3,} [a-z]{2,} [a-z]{2,}\\b"));
    ASSERT_FALSE(m_templates.isEmpty());
    for (const QString &t : m_templates) {
        QFile f(ProgramFolder::filePath(t));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        auto it = comment.globalMatch(text);
        while (it.hasNext()) {
            const QString c = it.next().captured(2);
            EXPECT_FALSE(englishWords.match(c).hasMatch()) << t.toStdString() << ": " << c.left(60).toStdString();
        }
    }
}
