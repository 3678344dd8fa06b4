#include "ui/common/save_key.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

namespace tavomi {

void addSaveKey(QAbstractButton *saveButton, QWidget *scope)
{
    const QKeySequence key(Qt::CTRL | Qt::Key_S);
    // A shortcut of the window rather than of the button: the button's own would only animate a
    // click and save a moment later.
    auto *shortcut = new QShortcut(key, scope ? scope : saveButton->window());
    shortcut->setContext(scope ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, saveButton, [saveButton] {
        if (saveButton->isEnabled())
            saveButton->click();
    });
    const QString hint = saveButton->toolTip().isEmpty() ? saveButton->text() : saveButton->toolTip();
    saveButton->setToolTip(hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

} // namespace tavomi
