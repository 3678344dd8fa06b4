/*
 * Builds a bill form's horizontal row of tool buttons and switches them on or off as the form
 * moves through its states. The constructor creates each button under a fixed object name, with a
 * shortcut and a tooltip that shows that shortcut. enabledButtons maps a form event to the names
 * that should be on, and apply enables exactly those before switching off lookup and un-audit
 * where the caller says they are unavailable. Buttons are found again by object name through
 * findChild, so buttonNames, enabledButtons and the constructor's list must use the same spelling.
 */
#include "ui/documents/bill_toolbar.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

namespace tavomi {

const QStringList &BillToolbar::buttonNames()
{
    // Built once on first call; apply walks this list, so a button missing from it keeps whatever
    // state it had.
    static const QStringList names = {
        QStringLiteral("TBO6B"),  QStringLiteral("TBO5B"),  QStringLiteral("TBO18C"), QStringLiteral("SBO1BC"),
        QStringLiteral("SBO2BC"), QStringLiteral("TBO19C"), QStringLiteral("TBO16C"), QStringLiteral("TBO1B"),
        QStringLiteral("TBO2B"),  QStringLiteral("TBO3B"),  QStringLiteral("TBO4B"),  QStringLiteral("TBO7B"),
        QStringLiteral("TBO17C"), QStringLiteral("TBO88C"), QStringLiteral("helpbutton"),
    };
    return names;
}

QStringList BillToolbar::enabledButtons(Event event)
{
    const QStringList always = {QStringLiteral("TBO6B"), QStringLiteral("TBO5B"), QStringLiteral("TBO1B"), QStringLiteral("TBO2B"),
                                QStringLiteral("TBO3B"), QStringLiteral("TBO4B"), QStringLiteral("TBO7B")};
    const QStringList editing = {QStringLiteral("SBO1BC"), QStringLiteral("SBO2BC")};
    const QStringList billButtons = {QStringLiteral("TBO18C"), QStringLiteral("TBO19C"), QStringLiteral("TBO16C"),
                                     QStringLiteral("TBO17C"), QStringLiteral("TBO88C")};
    const QString help = QStringLiteral("helpbutton");
    // Opened and Closed allow exit, new, navigation, lookup and help. NewBill allows only save,
    // abandon and help. Modify allows save and abandon without help. Saved and Loaded allow
    // everything except save and abandon.
    switch (event) {
    case Event::Opened:
    case Event::Closed:
        return always + QStringList{help};
    case Event::NewBill:
        return editing + QStringList{help};
    case Event::Modify:
        return editing;
    case Event::Saved:
    case Event::Loaded:
        return always + billButtons + QStringList{help};
    }
    // Reached only for an Event value outside the listed cases, which leaves every button off.
    return {};
}

BillToolbar::BillToolbar(const QString &lookupHint, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    struct ButtonDef
    {
        const char *name;
        QString text;
        QString hint;
        QKeySequence key;
    };
    const QList<ButtonDef> buttons = {
        {"TBO6B", QStringLiteral("退出"), QStringLiteral("退出管理"), QKeySequence()},
        {"TBO5B", QStringLiteral("新增"), QStringLiteral("新增单据"), QKeySequence(Qt::Key_F2)},
        {"TBO18C", QStringLiteral("修改"), QStringLiteral("修改单据"), QKeySequence(Qt::Key_F4)},
        {"SBO1BC", QStringLiteral("保存"), QStringLiteral("保存单据"), QKeySequence(Qt::Key_F6)},
        {"SBO2BC", QStringLiteral("放弃"), QStringLiteral("放弃此单据"), QKeySequence(Qt::Key_F7)},
        {"TBO19C", QStringLiteral("删除"), QStringLiteral("删除当前单据"), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"TBO16C", QStringLiteral("打印"), QStringLiteral("打印预览单据"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"TBO1B", QStringLiteral("首张"), QStringLiteral("首张未审核单"), QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {"TBO2B", QStringLiteral("上张"), QStringLiteral("上一张未审核单"), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"TBO3B", QStringLiteral("下张"), QStringLiteral("下一张未审核单"), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"TBO4B", QStringLiteral("末张"), QStringLiteral("最后一张未审核单"), QKeySequence(Qt::CTRL | Qt::Key_End)},
        {"TBO7B", QStringLiteral("查找"), lookupHint, QKeySequence(Qt::Key_F5)},
        {"TBO17C", QStringLiteral("审核"), QStringLiteral("审核单据"), QKeySequence(Qt::Key_F9)},
        {"TBO88C", QStringLiteral("反审核"), QStringLiteral("反审核单据"), QKeySequence(Qt::Key_F11)},
        {"helpbutton", QStringLiteral("帮助"), QStringLiteral("帮助"), QKeySequence(Qt::Key_F1)},
    };
    for (const ButtonDef &s : buttons) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setText(s.text);
        b->setAutoRaise(true);
        // Without focus, a click or shortcut leaves keyboard focus where it was on the form.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(52);
        QString tip = s.hint;
        // Only TBO6B has no key. Its tooltip is the bare hint, while TBO5B's reads "新增单据 (F2)" in
        // native key text.
        if (!s.key.isEmpty()) {
            b->setShortcut(s.key);
            tip += QStringLiteral(" (") + s.key.toString(QKeySequence::NativeText) + QLatin1Char(')');
        }
        b->setToolTip(tip);
        row->addWidget(b);
    }

    // Label_design is not in buttonNames, so apply and enabledButtons never change its state; the
    // stretch pushes it to the right end of the row.
    auto *design = new QToolButton(this);
    design->setObjectName(QStringLiteral("Label_design"));
    design->setText(QStringLiteral("▲"));
    design->setAutoRaise(true);
    design->setFocusPolicy(Qt::NoFocus);
    design->setPopupMode(QToolButton::InstantPopup);
    m_designMenu = new QMenu(design);
    design->setMenu(m_designMenu);
    row->addStretch(1);
    row->addWidget(design);
}

QToolButton *BillToolbar::button(const QString &name) const
{
    // Yields null when no child button has that object name.
    return findChild<QToolButton *>(name);
}

void BillToolbar::apply(Event event, bool lookupAvailable, bool unauditView)
{
    const QStringList on = enabledButtons(event);
    for (const QString &name : buttonNames())
        if (QToolButton *b = button(name))
            b->setEnabled(on.contains(name));
    // These checks run after the event's set is applied, so they can only turn a button off, never
    // on.
    if (!lookupAvailable)
        button(QStringLiteral("TBO7B"))->setEnabled(false);
    if (!unauditView)
        button(QStringLiteral("TBO88C"))->setEnabled(false);
}

void BillToolbar::disable(std::initializer_list<const char *> names)
{
    // A later apply re-enables whatever the event's set names, so this has to follow apply to stay
    // in effect.
    for (const char *name : names)
        button(QString::fromLatin1(name))->setEnabled(false);
}

} // namespace tavomi
