/*
 * Implements Messages with QMessageBox. Each box is parented to the application's active window,
 * and "Tavomi" is the title when no caption is given.
 */
#include "ui/common/widget_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace tavomi {

void WidgetMessages::show(MessageKind kind, const QString &caption, const QString &text)
{
    QWidget *parent = QApplication::activeWindow();
    const QString title = caption.isEmpty() ? QStringLiteral("Tavomi") : caption;
    if (!parent) {
        // Before any window of ours is up (start-up): kept above the other programs' windows, so
        // that a window raised at the same moment cannot hide it.
        const QMessageBox::Icon icon = kind == MessageKind::Warning ? QMessageBox::Warning
            : kind == MessageKind::Error                          ? QMessageBox::Critical
                                                                  : QMessageBox::Information;
        // A box built here rather than a static helper, because a window flag has to be set before
        // exec(); Plain and Information both get the information icon.
        QMessageBox box(icon, title, text, QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        return;
    }
    switch (kind) {
    // Plain is shown the same way as Information.
    case MessageKind::Plain:
    case MessageKind::Information:
        QMessageBox::information(parent, title, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent, title, text);
        break;
    }
}

bool WidgetMessages::ask(const QString &caption, const QString &text, Default enter)
{
    QWidget *parent = QApplication::activeWindow();
    // enter chooses whether Yes or No is the default button; any answer other than Yes, including
    // closing the box, returns false. Unlike show(), the box is shown this way even when no window
    // is active.
    return QMessageBox::question(parent, caption.isEmpty() ? QStringLiteral("Tavomi") : caption, text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 enter == Default::Yes ? QMessageBox::Yes : QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace tavomi
