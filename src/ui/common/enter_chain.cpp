/*
 * Moves focus along a fixed list of dialog boxes on Return or Enter, and runs the final command
 * once no enabled, shown box follows. The constructor installs the object as an event filter on
 * every box, and also on the inner line edit of an editable combo. eventFilter then finds which
 * box the key came from, by identity or by ancestry. It either moves focus or calls the final
 * command, and consumes the key in both cases.
 */
#include "ui/common/enter_chain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace tavomi {

EnterChain::EnterChain(QObject *owner, const QList<QWidget *> &boxes, std::function<void()> last)
    : QObject(owner)
    , m_boxes(boxes)
    , m_last(std::move(last))
{
    for (QWidget *w : m_boxes) {
        w->installEventFilter(this);
        // Editable boxes and date fields get the keys in their inner line edit.
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // When boxes nest, the last matching index wins, because the loop keeps going after a match.
    int index = -1;
    for (int i = 0; i < m_boxes.size(); ++i)
        if (watched == m_boxes.at(i) || (m_boxes.at(i)->isAncestorOf(qobject_cast<QWidget *>(watched))))
            index = i;
    if (index < 0)
        return false;
    if (auto *c = qobject_cast<QComboBox *>(m_boxes.at(index)); c && c->view() && c->view()->isVisible())
        return false; // Enter takes the entry of an open list first
    for (int i = index + 1; i < m_boxes.size(); ++i) {
        QWidget *next = m_boxes.at(i);
        if (next->isEnabled() && !next->isHidden()) {
            next->setFocus(Qt::TabFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(next))
                e->selectAll();
            return true;
        }
    }
    if (m_last)
        m_last();
    return true;
}

} // namespace tavomi
