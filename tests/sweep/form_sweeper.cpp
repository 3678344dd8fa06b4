/*
 * Drives one form from inside the modal event loop that FormRegistry::open runs. Two 20 ms timers
 * share m_form and m_shown. The poll timer takes the first modal window as the form, runs every
 * step on it and then closes it. The closer timer dismisses any other modal window that appears
 * meanwhile. After each interaction, step() lets events settle and calls afterStep. Every loop
 * checks alive(), because any step may close the form.
 */
#include "form_sweeper.h"

#include "ui/app/form_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace tavomi::test {

namespace {

// Choice lists longer than this hold data (goods, customers), not views.
constexpr int kShortChoice = 8;

// Collects the children of type T that are visible relative to the form and enabled. Hidden or
// disabled widgets are never touched.
template <typename T>
QList<T *> usable(QWidget *form)
{
    QList<T *> out;
    for (T *w : form->findChildren<T *>())
        if (w->isVisibleTo(form) && w->isEnabled())
            out.append(w);
    return out;
}

// Three passes of event processing let queued work from a click run before the next check. This is
// a fixed count, not a wait for idle.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A dialog is rejected so that its exec loop ends with a cancel result. Any other widget is
// closed.
void closeWidget(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

} // namespace

bool FormSweeper::sweep(const QString &formName, const QStringList &arguments)
{
    m_form.clear();
    m_shown = false;
    // The registry shows the form modally: the work is done from a timer inside its event loop,
    // and a second timer (a timer does not fire inside its own slot) closes what opens on top.
    QTimer poll, closer;
    poll.setInterval(20);
    closer.setInterval(20);
    // m_shown ensures a later tick never starts a second sweep while useForm is running nested
    // event loops.
    QObject::connect(&poll, &QTimer::timeout, [this, &poll] {
        QWidget *top = QApplication::activeModalWidget();
        if (m_shown || !top)
            return;
        m_shown = true;
        poll.stop();
        m_form = top;
        if (onWindow)
            onWindow(top);
        useForm(top);
        // The form may have closed itself during the steps, so only a still-visible form is closed
        // here.
        if (alive())
            closeWidget(m_form);
    });
    // This timer fires while useForm is busy, because settle and clicks process events. The poll
    // slot is still running at that point, so only this timer can close the windows the form
    // opens.
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (m_shown)
            closeWhatIsOnTop();
    });
    poll.start();
    closer.start();
    // Returns when the form's modal loop ends. If no modal window appeared while it ran, m_shown
    // stays false.
    FormRegistry::open(formName, nullptr, arguments);
    poll.stop();
    closer.stop();
    // Lets the closing and any pending deletions finish before the next form is swept.
    settle();
    return m_shown;
}

void FormSweeper::closeWhatIsOnTop()
{
    QWidget *top = QApplication::activeModalWidget();
    // Leaves alone both the form itself and the case where no modal window is active.
    if (!top || top == m_form.data())
        return;
    if (onWindow)
        onWindow(top);
    closedOnTop << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle());
    closeWidget(top);
}

bool FormSweeper::alive() const
{
    // QPointer becomes null when the form is deleted, so this is false after deletion as well as
    // after hiding.
    return m_form && m_form->isVisible();
}

void FormSweeper::step(const QString &what)
{
    settle();
    if (afterStep)
        afterStep(what);
}

void FormSweeper::useForm(QWidget *form)
{
    settle();
    step(QStringLiteral("open"));
    // run clicks the button named runButton when it is visible and enabled, and records the step
    // under the given name either way.
    auto run = [this, form](const QString &what) {
        if (!alive())
            return;
        auto *button = form->findChild<QPushButton *>(QStringLiteral("runButton"));
        if (button && button->isVisible() && button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        step(what);
    };
    run(QStringLiteral("run"));

    if (!alive())
        return;
    for (QTabWidget *tabs : usable<QTabWidget>(form))
        for (int i = 0; i < tabs->count() && alive(); ++i) {
            tabs->setCurrentIndex(i);
            step(QStringLiteral("tab %1").arg(tabs->tabText(i)));
        }

    if (!alive())
        return;
    for (QAbstractItemView *view : usable<QAbstractItemView>(form)) {
        if (!alive())
            return;
        QAbstractItemModel *model = view->model();
        if (!model || model->rowCount() == 0 || model->columnCount() == 0)
            continue;
        // The first shown cell of the first row, clicked as a user does.
        int column = 0;
        // Skips columns whose first-row cell has an empty visual rect. With column 0 hidden, the
        // click lands on column 1.
        while (column < model->columnCount() && view->visualRect(model->index(0, column)).isEmpty())
            ++column;
        if (column == model->columnCount())
            continue;
        const QRect cell = view->visualRect(model->index(0, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        step(QStringLiteral("first row of %1").arg(view->objectName()));
    }

    if (!alive())
        return;
    for (QRadioButton *radio : usable<QRadioButton>(form)) {
        if (!alive())
            return;
        QTest::mouseClick(radio, Qt::LeftButton);
        run(QStringLiteral("choice %1").arg(radio->text()));
    }

    if (!alive())
        return;
    for (QComboBox *combo : usable<QComboBox>(form)) {
        if (!alive())
            return;
        // Editable lists, lists with fewer than two items and lists longer than kShortChoice are
        // left untouched.
        if (combo->isEditable() || combo->count() < 2 || combo->count() > kShortChoice)
            continue;
        const int start = combo->currentIndex();
        // Each item other than the starting one is selected once, and the list is not set back to
        // where it started.
        for (int i = 0; i < combo->count() && alive(); ++i) {
            if (i == start)
                continue;
            combo->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, which only follows a user's choice, so the
            // signal is emitted by hand.
            emit combo->activated(i);
            run(QStringLiteral("%1 = %2").arg(combo->objectName(), combo->itemText(i)));
        }
    }
}

} // namespace tavomi::test
