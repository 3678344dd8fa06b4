#include "common/messages.h"
#include "common/program_folder.h"
#include "ui/common/paged_preview.h"
#include "ui/common/paged_report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tavomi;

namespace {

// n rows of three columns, counting how often the stream starts again.
RowStream countingRows(int n, int *restarts)
{
    auto at = std::make_shared<int>(0);
    RowStream s;
    s.columns = {QStringLiteral("序号"), QStringLiteral("品名"), QStringLiteral("金额")};
    s.restart = [at, restarts] {
        *at = 0;
        ++*restarts;
    };
    s.next = [at, n](QVariantList &row) {
        if (*at >= n)
            return false;
        ++*at;
        row = {*at, QStringLiteral("商品%1").arg(*at), *at * 1.5};
        return true;
    };
    return s;
}

class PagedReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramFolder::setOverride(m_dir.path());
        QDir().mkpath(ProgramFolder::filePath(QStringLiteral("zcfrf")));
    }
    void TearDown() override { ProgramFolder::setOverride(QString()); }

    void writeTemplate(const QString &name, const QString &text)
    {
        QFile f(ProgramFolder::filePath(QStringLiteral("zcfrf/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
};

const QString kBanded = QStringLiteral(
    "<html><body><h2>{{title}}</h2><table border=\"1\" width=\"100%\"><tr><th>序号</th><th>品名</th><th>金额</th></tr>"
    "<!--band lines--><tr><td>{{序号}}</td><td>{{品名}}</td><td>{{金额|0.00}}</td></tr><!--endband-->"
    "<tr><td colspan=\"3\">合计 {{总额}}</td></tr></table>%1</body></html>");

// The words of a PDF page with their boxes in points, as pdftotext reads them.
struct PdfWord
{
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString &pdf, int page, QSizeF *pageSize)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"")).match(html);
    *pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    QList<PdfWord> out;
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

} // namespace

// Every row lands on exactly one page, in order, whatever the length and however the template
// lays the rows out; the PDF has the pages the preview counts.
TEST_F(PagedReportTest, EveryRowOnOnePage)
{
    QString longTail;
    for (int i = 0; i < 60; ++i)
        longTail += QStringLiteral("<p>备注第%1行</p>").arg(i + 1);
    writeTemplate(QStringLiteral("banded.frf"), kBanded.arg(QString()));
    writeTemplate(QStringLiteral("tall_tail.frf"), kBanded.arg(longTail));
    writeTemplate(QStringLiteral("tables.frf"), QStringLiteral("<html><body><h2>{{title}}</h2><!--tables--></body></html>"));
    struct Case
    {
        const char *file;
        int rows;
        bool missing;
    } cases[] = {
        {"banded.frf", 1, false},   {"banded.frf", 500, false}, {"tall_tail.frf", 30, false},
        {"tall_tail.frf", 200, false}, {"tables.frf", 120, false}, {"no_such.frf", 80, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.rows));
        int restarts = 0;
        report::ReportData data;
        data.title = QStringLiteral("测试报表");
        data.values.insert(QStringLiteral("总额"), 99);
        TemplatePagedReport report(QStringLiteral("zcfrf/") + QString::fromUtf8(c.file), data, QStringLiteral("lines"),
                                   countingRows(c.rows, &restarts));
        EXPECT_EQ(report.note().isEmpty(), !c.missing);
        int total = 0;
        for (int page = 0; report.reach(page); ++page)
            total += report.rowsOnPage(page);
        EXPECT_TRUE(report.complete());
        EXPECT_EQ(total, c.rows);
        const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("out.pdf"));
        int pages = 0;
        ASSERT_TRUE(report.writePdf(pdf, &pages));
        EXPECT_EQ(pages, report.pagesKnown());
        if (c.rows > 100) {
            EXPECT_GT(pages, 1);
        }
    }
}

// Going back to an earlier page draws it as it was the first time.
TEST_F(PagedReportTest, PagesDrawTheSameInAnyOrder)
{
    writeTemplate(QStringLiteral("banded.frf"), kBanded.arg(QString()));
    int restarts = 0;
    TemplatePagedReport report(QStringLiteral("zcfrf/banded.frf"), {}, QStringLiteral("lines"), countingRows(300, &restarts));
    const QImage first = PagedPreview::renderPage(report, 0);
    const QImage third = PagedPreview::renderPage(report, 2);
    EXPECT_NE(first, third);
    EXPECT_EQ(PagedPreview::renderPage(report, 0), first);
    EXPECT_EQ(PagedPreview::renderPage(report, 2), third);
    EXPECT_LE(restarts, 3); // forward steps read on; only going back starts the rows again
    if (!qEnvironmentVariableIsEmpty("TAVOMI_SHOTS")) {
        PagedPreview preview(report);
        preview.resize(900, 700);
        preview.nextPage();
        preview.grab().save(qEnvironmentVariable("TAVOMI_SHOTS") + QStringLiteral("/preview.png"));
    }
}

// The page number of a printed or saved page is small print under the content, centred and on the
// page, as the preview shows it: no larger than the rows' text, whatever the printer's resolution.
TEST_F(PagedReportTest, ThePageNumberIsSmallPrintOnEveryPage)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "pdftotext (poppler-utils) is needed";
    writeTemplate(QStringLiteral("banded.frf"), kBanded.arg(QString()));
    int restarts = 0;
    TemplatePagedReport report(QStringLiteral("zcfrf/banded.frf"), {}, QStringLiteral("lines"), countingRows(150, &restarts));
    const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("pages.pdf"));
    int pages = 0;
    ASSERT_TRUE(report.writePdf(pdf, &pages));
    ASSERT_GE(pages, 2);
    if (!qEnvironmentVariableIsEmpty("TAVOMI_SHOTS"))
        QFile::copy(pdf, qEnvironmentVariable("TAVOMI_SHOTS") + QStringLiteral("/pages.pdf"));
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        QSizeF paper;
        const QList<PdfWord> words = pdfWords(pdf, page, &paper);
        ASSERT_GT(paper.height(), 800); // A4: 842 points
        const PdfWord *number = nullptr;
        const PdfWord *row = nullptr;
        for (int i = 0; i + 2 < words.size(); ++i)
            if (words.at(i).text == QStringLiteral("第") && words.at(i + 1).text == QString::number(page)
                && (words.at(i + 2).text == QStringLiteral("页") || words.at(i + 2).text == QStringLiteral("\u2EDA"))) // the font may map 页 to its radical form
                number = &words.at(i);
        for (const PdfWord &w : words)
            if (w.text.startsWith(QStringLiteral("商品")) && !row)
                row = &w;
        ASSERT_NE(number, nullptr) << "no 第 N 页 on the page";
        ASSERT_NE(row, nullptr);
        EXPECT_LE(number->box.height(), row->box.height());
        EXPECT_GT(number->box.height(), row->box.height() / 2);
        EXPECT_NEAR(number->box.center().x(), paper.width() / 2, 30);
        EXPECT_GT(number->box.top(), row->box.bottom());
        EXPECT_LT(number->box.bottom(), paper.height() - 20); // inside the bottom margin of 12 mm
    }
}

namespace {
// Notes whether a progress window is still there (on screen, or waiting to show itself after
// its delay) while a message is up.
class ProgressWatchingMessages : public ScopedScriptedMessages
{
public:
    void show(MessageKind kind, const QString &caption, const QString &text) override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog *>(w))
                progressLeft = true;
        ScopedScriptedMessages::show(kind, caption, text);
    }
    bool progressLeft = false;
};
} // namespace

// After 保存PDF the saving's progress window is gone while "PDF已保存" is up.
TEST_F(PagedReportTest, SavingAPdfLeavesNoProgressWindowBehind)
{
    writeTemplate(QStringLiteral("banded.frf"), kBanded.arg(QString()));
    int restarts = 0;
    TemplatePagedReport report(QStringLiteral("zcfrf/banded.frf"), {}, QStringLiteral("lines"), countingRows(40, &restarts));
    PagedPreview preview(report);
    preview.show();
    const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("saved.pdf"));
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&pdf] {
        // The path typed into the name box, as a user does: selectFile() of a file not there yet
        // is taken or not depending on the folder the dialog remembered from an earlier run.
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(pdf);
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    chooser.start(20);
    ProgressWatchingMessages messages;
    preview.savePdf();
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("PDF已保存：") + pdf});
    EXPECT_FALSE(messages.progressLeft);
}
