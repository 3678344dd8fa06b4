#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tavomi::test {

// Opens a form through the registry and uses it the way a first look by a user does: every tab,
// the first row of every grid (which opens a lookup's bill lines), every radio button and every
// short choice list once, with the form's run button after each switch, then closes it. Dialogs
// that open on top (a preview, a picker, a file chooser) are closed as they appear.
class FormSweeper
{
public:
    // Called after each step; the test checks the recorder there.
    std::function<void(const QString &step)> afterStep;
    // Called with the form once it shows and with each window that opens on top, before it closes.
    std::function<void(QWidget *window)> onWindow;

    // False when the form never showed.
    bool sweep(const QString &formName, const QStringList &arguments = {});
    // What opened on top of the form and was closed (class names and titles).
    QStringList closedOnTop;

private:
    void useForm(QWidget *form);
    void step(const QString &what);
    void closeWhatIsOnTop();
    bool alive() const;

    QPointer<QWidget> m_form;
    bool m_shown = false;
};

} // namespace tavomi::test
