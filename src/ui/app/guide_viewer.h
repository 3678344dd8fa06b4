#pragma once

#include "ui/app/help.h"

#include <QDialog>
#include <QTextBrowser>

class QListWidget;

namespace tavomi {

// Shows the guide's Markdown with its pictures, scaled down to the reading width.
class GuideBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override;
    static constexpr int kPictureWidth = 860;
};

// The user's guide: the chapters on the left, the chapter on the right. Links between chapters
// are followed; Alt+Left and Alt+Right go back and forward; Esc closes.
class GuideViewer : public QDialog
{
    Q_OBJECT
public:
    // The guide's contents page, the first entry of the list.
    static inline const QString kContents = QStringLiteral("README.md");

    explicit GuideViewer(const QString &guideDir, QWidget *parent = nullptr);

    // Opens the topic's chapter (the contents when it has none) at its heading.
    void showTopic(const help::Topic &topic);
    // The chapter file shown and the heading at the top of the view (empty above the first one).
    QString currentChapter() const;
    QString headingAtTop() const;

    QTextBrowser *browser() const { return m_browser; }
    QListWidget *chapterList() const { return m_chapters; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scrollToHeading();
    void markChapter(const QString &file);

    QString m_dir;
    QString m_heading;
    QString m_chapter;
    QListWidget *m_chapters = nullptr;
    GuideBrowser *m_browser = nullptr;
};

} // namespace tavomi
