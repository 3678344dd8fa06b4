#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace tavomi {

// Enter in one box of a dialog moves on to the next enabled one; Enter in the last one runs the
// dialog's command (save, confirm). Owned by the dialog it is made with.
class EnterChain : public QObject
{
    Q_OBJECT
public:
    EnterChain(QObject *owner, const QList<QWidget *> &boxes, std::function<void()> last);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> m_boxes;
    std::function<void()> m_last;
};

} // namespace tavomi
