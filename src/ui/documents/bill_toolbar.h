#pragma once

#include <QStringList>
#include <QWidget>

class QMenu;
class QToolButton;

namespace tavomi {

// The speed buttons of a bill form, left to right, with the report design entry "▲" at the right
// end. Names carry the state rule: a name beginning with T is a browsing button, one beginning
// with S an editing button; a name ending in C needs a shown unaudited bill, one ending in B is
// always usable. The form connects the buttons to its commands and names the event after each.
class BillToolbar : public QWidget
{
    Q_OBJECT
public:
    // What just happened: each event has its fixed set of enabled speed buttons.
    enum class Event { Opened, NewBill, Modify, Saved, Loaded, Closed };
    // Every speed button, left to right, and the help button.
    static const QStringList &buttonNames();
    static QStringList enabledButtons(Event event);

    BillToolbar(const QString &lookupHint, QWidget *parent);

    QToolButton *button(const QString &name) const;
    // Enables the buttons of the event; the lookup button needs a lookup form and un-audit needs
    // the un-audit view.
    void apply(Event event, bool lookupAvailable, bool unauditView);
    // Turns the named buttons off (after an event, for a bill that may only be looked at).
    void disable(std::initializer_list<const char *> names);
    // The "▲" menu; members add their own design entries.
    QMenu *designMenu() const { return m_designMenu; }

private:
    QMenu *m_designMenu = nullptr;
};

} // namespace tavomi
