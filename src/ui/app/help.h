#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tavomi::help {

// A place in the user's guide: a chapter file of docs/guide ("04-masterdata.md") and, optionally,
// the text of a heading in it ("商品资料"). An empty chapter is the guide's contents.
struct Topic
{
    QString chapter;
    QString heading;
    bool operator==(const Topic &other) const = default;
};

// The chapter of a form, by its class name ("Tfrm_spzl"). Forms without an entry of their own get
// the chapter of their main-menu area; anything else the contents. Known forms answer `true` in
// `*known` (a picker opened from a form has no chapter and leaves the choice to its form).
Topic topicForForm(const QString &formName, bool *known = nullptr);
// Every form with a chapter of its own (for checks that every chapter and heading exists).
QStringList formsWithTopics();
// The chapter of a main-menu area ("[采购管理]"); the contents when the area has none.
Topic topicForMenuArea(const QString &menu);

// The form whose help is asked for: the first window from `widget` upwards that is a known form;
// empty when there is none.
QString formFor(QWidget *widget);

// The folder of the guide's chapters: docs/guide of what ships with the program (empty when the
// program ships without it). Tests point it elsewhere.
QString guideDir();
void setGuideDir(const QString &dir);

// Opens the guide at the topic, over `parent`, and returns when the reader closes it.
void openGuide(const Topic &topic, QWidget *parent);
// Opens the guide at the chapter of the form that `widget` belongs to.
void openGuideFor(QWidget *widget);
// Test seam: replaces the guide window (nullptr restores it).
using GuideOpener = std::function<void(const Topic &topic, QWidget *parent)>;
void setGuideOpener(GuideOpener opener);

// F1 anywhere in the program opens the chapter of the form in front. Forms whose own F1 key does
// something else (the bill forms' "帮助") keep it: their shortcut runs first.
class HelpKey : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tavomi::help
