/*
 * Shows a folder of Markdown chapters: a fixed-width list on the left and a GuideBrowser on the
 * right. The contents file always comes first, then the other *.md files by name, each titled by
 * its first "# " line. Picking a row, following a link and calling showTopic all end in
 * markChapter, which selects the row with signals blocked so the selection does not reload the
 * page. The wanted heading is stored and scrolled to again after the dialog is shown, once the
 * layout has its final width. GuideBrowser narrows pictures wider than 860 pixels.
 */
#include "ui/app/guide_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace tavomi {

namespace {

// The first "# " line of a chapter, its title in the list.
QString chapterTitle(const QString &file)
{
    // An unreadable file or one without a "# " line is titled by its name before the last dot,
    // e.g. "04-masterdata.md" gives "04-masterdata".
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QFileInfo(file).completeBaseName();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1String("# ")))
            return line.mid(2).trimmed();
    }
    return QFileInfo(file).completeBaseName();
}

} // namespace

QVariant GuideBrowser::loadResource(int type, const QUrl &name)
{
    QVariant data = QTextBrowser::loadResource(type, name);
    // Only image resources that arrive as raw bytes are decoded; everything else, and bytes that
    // fail to decode, passes through unchanged.
    if (type != QTextDocument::ImageResource || data.metaType().id() != QMetaType::QByteArray)
        return data;
    QImage image;
    if (!image.loadFromData(data.toByteArray()))
        return data;
    // Aspect ratio is kept. Example: a 1720×1000 picture becomes 860×500.
    if (image.width() > kPictureWidth)
        image = image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    return image;
}

GuideViewer::GuideViewer(const QString &guideDir, QWidget *parent)
    : QDialog(parent)
    , m_dir(guideDir)
{
    setObjectName(QStringLiteral("GuideViewer"));
    setWindowTitle(QStringLiteral("使用说明"));
    resize(1180, 820);
    auto *layout = new QHBoxLayout(this);
    m_chapters = new QListWidget(this);
    m_chapters->setObjectName(QStringLiteral("chapters"));
    m_chapters->setFixedWidth(250);
    m_chapters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chapters->setWordWrap(true);
    // The chapter shown stays marked while the reader is in the text.
    m_chapters->setStyleSheet(QStringLiteral("QListWidget::item { padding: 3px; }"
                                             "QListWidget::item:selected { background: #2f6aa8; color: white; }"));
    m_browser = new GuideBrowser(this);
    m_browser->setObjectName(QStringLiteral("page"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setSearchPaths({m_dir});
    layout->addWidget(m_chapters);
    layout->addWidget(m_browser, 1);

    // README.md is removed and prepended so it is first even when its name would not sort first.
    // If it is missing, its row still appears, titled "README".
    QStringList files = QDir(m_dir).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    files.removeAll(kContents);
    files.prepend(kContents);
    for (const QString &file : files) {
        auto *item = new QListWidgetItem(chapterTitle(QDir(m_dir).filePath(file)), m_chapters);
        item->setData(Qt::UserRole, file);
    }
    // A row below 0 means no selection. A row naming the chapter already shown does not reload it.
    connect(m_chapters, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        const QString file = m_chapters->item(row)->data(Qt::UserRole).toString();
        if (file != currentChapter())
            showTopic({file, QString()});
    });
    // Links between chapters change the source; the list follows.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) { markChapter(url.fileName()); });
    m_browser->setFocus();
}

void GuideViewer::showTopic(const help::Topic &topic)
{
    // An empty chapter means the contents page.
    const QString file = topic.chapter.isEmpty() ? kContents : topic.chapter;
    m_heading = topic.heading;
    m_browser->setSource(QUrl::fromLocalFile(QDir(m_dir).filePath(file)), QTextDocument::MarkdownResource);
    markChapter(file);
    scrollToHeading();
}

QString GuideViewer::currentChapter() const
{
    return m_chapter;
}

// Walks blocks in order and stops at the first one starting more than 1 pixel below the scroll
// position. The last heading met wins. Example: scroll value 300 and headings at y 0 and 290 give
// the one at 290.
QString GuideViewer::headingAtTop() const
{
    const QAbstractTextDocumentLayout *layout = m_browser->document()->documentLayout();
    const int top = m_browser->verticalScrollBar()->value();
    QString heading;
    for (QTextBlock b = m_browser->document()->begin(); b.isValid(); b = b.next()) {
        if (layout->blockBoundingRect(b).top() > top + 1)
            break;
        if (b.blockFormat().headingLevel() > 0)
            heading = b.text().trimmed();
    }
    return heading;
}

void GuideViewer::markChapter(const QString &file)
{
    // An empty name, such as from a URL with no file part, leaves the selection and title as they
    // are.
    if (file.isEmpty())
        return;
    m_chapter = file;
    // The signal blocker keeps currentRowChanged from firing, which would call showTopic again. If
    // no row matches, the earlier selection stays and titles the window.
    for (int i = 0; i < m_chapters->count(); ++i)
        if (m_chapters->item(i)->data(Qt::UserRole).toString() == file) {
            const QSignalBlocker quiet(m_chapters);
            m_chapters->setCurrentRow(i);
        }
    const QString title = m_chapters->currentItem() ? m_chapters->currentItem()->text() : QString();
    setWindowTitle(title.isEmpty() ? QStringLiteral("使用说明") : QStringLiteral("使用说明 - ") + title);
}

void GuideViewer::scrollToHeading()
{
    // Only a heading block whose trimmed text equals m_heading exactly is used. The first match
    // wins, and with none the view stays put.
    if (m_heading.isEmpty())
        return;
    QTextDocument *doc = m_browser->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0 && b.text().trimmed() == m_heading) {
            m_browser->verticalScrollBar()->setValue(int(doc->documentLayout()->blockBoundingRect(b).top()));
            return;
        }
    }
}

void GuideViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The layout settles at its final width once shown.
    QTimer::singleShot(0, this, [this] { scrollToHeading(); });
}

} // namespace tavomi
