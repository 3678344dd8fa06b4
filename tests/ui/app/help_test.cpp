/*
 * Checks the in-program help: the table that maps forms to guide chapters and headings, the
 * guide's files and links on disk, and the F1 key choosing a topic from the window in front. It
 * also covers a bill's help button, the guide viewer, and the main window's help menu and about
 * box. HelpTest points help at the guide in the source tree and swaps the opener for one that
 * records each topic in `opened`, so no viewer appears. It installs the help key filter on the
 * application, and TearDown undoes all three in reverse order so that later tests see no leftover
 * opener, directory or filter.
 */
#include "common/program_folder.h"
#include "support/test_db.h"
#include "ui/app/about_dialog.h"
#include "ui/app/form_registry.h"
#include "ui/app/guide_viewer.h"
#include "ui/app/help.h"
#include "ui/app/main_frm.h"
#include "ui/documents/bill_forms.h"
#include "ui/documents/document_form.h"
#include "ui/masterdata/spzl_frm.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <memory>

using namespace tavomi;
using tavomi::test::DbTest;

namespace {

// The guide folder is the one under the source directory given at build time.
const QString kGuide = QStringLiteral(TAVOMI_SOURCE_DIR "/docs/guide");

QString readChapter(const QString &file)
{
    QFile f(QDir(kGuide).filePath(file));
    // A missing or unreadable chapter gives an empty string, which the caller asserts against.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList headings(const QString &markdown)
{
    QStringList out;
    // Matches a Markdown heading line of one to six # signs and blanks, and captures its text
    // without trailing blanks. MultilineOption makes ^ and $ match at every line, so "## 仓库  "
    // yields 仓库.
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+(.+?)\\s*$"), QRegularExpression::MultilineOption);
    for (auto it = heading.globalMatch(markdown); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

class HelpTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        help::setGuideDir(kGuide);
        help::setGuideOpener([this](const help::Topic &t, QWidget *) { opened << t; });
        qApp->installEventFilter(&m_key);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&m_key);
        help::setGuideOpener(nullptr);
        help::setGuideDir(QString());
        DbTest::TearDown();
    }
    QList<help::Topic> opened;

private:
    help::HelpKey m_key;
};

} // namespace

// Every form the program registers has a chapter (its own or its menu area's), and every chapter
// and heading the table names is in the guide: a renamed heading or a new form without a line
// in help.cpp fails here.
TEST(HelpTopics, EveryFormHasAChapterThatExists)
{
    // Registered forms and the forms the help table names are merged and deduplicated. This way a
    // stale table entry is checked as well as a registered form that has no entry.
    QStringList forms = FormRegistry::names() + help::formsWithTopics();
    forms.removeDuplicates();
    for (const QString &form : forms) {
        bool known = false;
        const help::Topic t = help::topicForForm(form, &known);
        EXPECT_TRUE(known) << form.toStdString() << ": give it a line in kForms of src/ui/app/help.cpp";
        // A known form may carry an empty chapter, and then there is no file to check.
        if (t.chapter.isEmpty())
            continue;
        const QString text = readChapter(t.chapter);
        ASSERT_FALSE(text.isEmpty()) << form.toStdString() << " names " << t.chapter.toStdString();
        if (!t.heading.isEmpty()) {
            EXPECT_TRUE(headings(text).contains(t.heading)) << form.toStdString() << ": no heading \"" << t.heading.toStdString()
                                                            << "\" in " << t.chapter.toStdString();
        }
    }
    // A form landing later in a menu area gets that area's chapter.
    EXPECT_EQ(help::topicForForm(QStringLiteral("Tfrm_report_cgddgl")).chapter, QStringLiteral("10-reports.md"));
    bool known = true;
    // known starts out true, so the check proves that topicForForm cleared it for an unknown form,
    // which gets the empty topic.
    EXPECT_EQ(help::topicForForm(QStringLiteral("NoSuchForm"), &known), help::Topic());
    EXPECT_FALSE(known);
}

// The guide's own links: every picture and every chapter a page points to exists.
TEST(HelpTopics, TheGuidesPicturesAndLinksExist)
{
    // Captures a Markdown link or picture target up to ) or #, so for x.md#part only x.md is
    // checked.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)#]+)\\)"));
    const QStringList chapters = QDir(kGuide).entryList({QStringLiteral("*.md")}, QDir::Files);
    // Requiring at least 13 chapters makes a wrong or empty guide folder fail instead of passing
    // with no links to check.
    ASSERT_GE(chapters.size(), 13);
    int pictures = 0;
    for (const QString &chapter : chapters) {
        const QString text = readChapter(chapter);
        EXPECT_TRUE(text.startsWith(QLatin1String("# "))) << chapter.toStdString() << " starts with its title";
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Web links are skipped; only local targets are looked up in the guide folder.
            if (target.startsWith(QLatin1String("http")))
                continue;
            pictures += target.endsWith(QLatin1String(".png")) ? 1 : 0;
            EXPECT_TRUE(QFile::exists(QDir(kGuide).filePath(target))) << chapter.toStdString() << " -> " << target.toStdString();
        }
    }
    // Every local .png target counts as a picture, so more than 25 of them must be referenced
    // across all chapters.
    EXPECT_GT(pictures, 25);
}

TEST_F(HelpTest, F1OpensTheChapterOfTheFormInFront)
{
    Tfrm_spzl goods;
    goods.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&goods));
    QLineEdit *box = goods.findChild<QLineEdit *>();
    ASSERT_NE(box, nullptr);
    // F1 is pressed in a child line edit, and the expected topic is still the goods form's chapter
    // and heading.
    QTest::keyClick(box, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last(), (help::Topic{QStringLiteral("04-masterdata.md"), QStringLiteral("商品资料")}));

    // A dialog of no chapter of its own over the form (a message, a picker) leaves the choice to the form.
    QDialog note(&goods);
    note.show();
    QTest::keyClick(&note, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last().chapter, QStringLiteral("04-masterdata.md"));

    // With a modifier F1 is someone else's key; a window of no form opens the contents.
    QTest::keyClick(box, Qt::Key_F1, Qt::ShiftModifier);
    // The count stays at 2, so the Shift+F1 press opened nothing.
    EXPECT_EQ(opened.size(), 2);
    QWidget stray;
    stray.show();
    QTest::keyClick(&stray, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.last(), help::Topic());
}

TEST_F(HelpTest, BillHelpKeepsItsKeysAndLeadsToTheChapter)
{
    std::unique_ptr<DocumentForm> bill(createDocumentForm(QStringLiteral("Tfrm_input_modi"), nullptr));
    bill->show();
    bill->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bill.get()));
    auto *helpButton = bill->findChild<QToolButton *>(QStringLiteral("helpbutton"));
    ASSERT_NE(helpButton, nullptr);

    // Answering no to the help question shows the hint text but opens no chapter. The yes answer
    // below opens the purchase chapter.
    messages().answer(false);
    helpButton->click();
    ASSERT_EQ(messages().asked.size(), 1);
    EXPECT_TRUE(messages().asked.first().startsWith(QStringLiteral("新增单据：点击［新增］按钮开始输入进货单.\n删除行：清空表格中的［速记码］内容,点［保存］按钮后即可完成删除.\n"
                                                                   "增加行：键盘一直按回车(Enter)换行.\n查找单据：点［查找］按钮可以打开查询窗口.\n")));
    EXPECT_TRUE(opened.isEmpty());

    messages().answer(true);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : bill.get(), Qt::Key_F1); // the button's own key, not the application's
    QTRY_COMPARE(messages().asked.size(), 2); // a button's key clicks it a moment later
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().chapter, QStringLiteral("05-purchase.md"));
}

TEST_F(HelpTest, GuideOpensAtTheHeadingWithItsPictures)
{
    GuideViewer viewer(kGuide);
    viewer.showTopic({QStringLiteral("04-masterdata.md"), QStringLiteral("仓库")});
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // Polled, because the scroll to the heading may come after the window is exposed.
    QTRY_COMPARE(viewer.headingAtTop(), QStringLiteral("仓库"));
    EXPECT_EQ(viewer.currentChapter(), QStringLiteral("04-masterdata.md"));
    EXPECT_TRUE(viewer.windowTitle().contains(QStringLiteral("基础资料")));
    // The contents first, then every chapter by its title.
    EXPECT_EQ(viewer.chapterList()->count(), QDir(kGuide).entryList({QStringLiteral("*.md")}).size());
    EXPECT_EQ(viewer.chapterList()->item(0)->text(), QStringLiteral("Tavomi 使用说明"));

    // Pictures wider than the page are scaled down to it.
    const QVariant picture = viewer.browser()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../images/main_window.png")));
    ASSERT_EQ(picture.metaType().id(), QMetaType::QImage);
    EXPECT_EQ(picture.value<QImage>().width(), GuideBrowser::kPictureWidth);

    // Choosing another chapter in the list shows it from the top.
    viewer.chapterList()->setCurrentRow(5);
    // Each row keeps its chapter file name in UserRole data, and selecting row 5 makes that
    // chapter current.
    EXPECT_EQ(viewer.currentChapter(), viewer.chapterList()->item(5)->data(Qt::UserRole).toString());
}

TEST_F(HelpTest, HelpMenuOpensTheGuideAndTheAboutBox)
{
    Tfrm_main window;
    QString about;
    // The runner stands in for running the dialog. It reads the about box's text and reports
    // Accepted without a modal loop.
    window.setDialogRunner([&about](QDialog &d) {
        if (auto *box = qobject_cast<AboutDialog *>(&d))
            about = box->text();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(window.openEntry(QStringLiteral("使用说明")));
    ASSERT_EQ(opened.size(), 1);
    // The guide entry opens the empty topic, the same one F1 gives for a window with no form.
    EXPECT_EQ(opened.first(), help::Topic());

    EXPECT_TRUE(window.openEntry(QStringLiteral("关于")));
    // Only one of the two phrases is expected, depending on the driver the test database uses.
    EXPECT_TRUE(about.contains(QStringLiteral("SQLite 本机文件")) || about.contains(QStringLiteral("PostgreSQL 服务器"))) << about.toStdString();
    // Native separators let the path match on each platform.
    EXPECT_TRUE(about.contains(QDir::toNativeSeparators(ProgramFolder::path()))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("F1")));
    EXPECT_EQ(programVersion(), QStringLiteral(TAVOMI_VERSION));
}

TEST(AboutText, DescribesTheDatabaseInUse)
{
    ConnectionSettings pg;
    pg.driver = QStringLiteral("QPSQL");
    pg.host = QStringLiteral("192.168.1.10");
    pg.user = QStringLiteral("tavomi");
    // Neither port nor database name was set, so 5432 and the database tavomi in the expected text
    // come from defaults.
    EXPECT_EQ(describeDatabase(pg), QStringLiteral("PostgreSQL 服务器 192.168.1.10:5432，数据库 tavomi，用户 tavomi"));
    ConnectionSettings odbc;
    odbc.driver = QStringLiteral("QODBC");
    odbc.dsn = QStringLiteral("账套");
    EXPECT_EQ(describeDatabase(odbc), QStringLiteral("ODBC 数据源 账套"));
}

// Without a file manager "打开程序文件夹" shows the folder's path, and its button copies it.
TEST_F(HelpTest, TheProgramFolderWithoutAFileManagerShowsItsPath)
{
    QString openedFolder;
    bool canOpen = true;
    // With the opener replaced, no file manager is launched. Its return value says whether the
    // folder could be opened.
    AboutDialog::setFolderOpener([&](const QString &folder) {
        openedFolder = folder;
        return canOpen;
    });
    AboutDialog about;
    about.show();
    const QString folder = QDir::toNativeSeparators(ProgramFolder::path());
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("openFolder")), Qt::LeftButton);
    EXPECT_EQ(openedFolder, folder);
    // While opening succeeds, no path box is created.
    EXPECT_EQ(about.findChild<QDialog *>(QStringLiteral("folderPathBox")), nullptr);

    canOpen = false;
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("openFolder")), Qt::LeftButton);
    auto *box = about.findChild<QDialog *>(QStringLiteral("folderPathBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->findChild<QLineEdit *>(QStringLiteral("folderPath"))->text(), folder);
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("copyFolderPath")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    // Clears the static opener so that later tests do not call into this test's captured locals.
    AboutDialog::setFolderOpener(nullptr);
}
