#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace tavomi {

// Every window of the program opens within the available area of its screen (the screen less
// its panels), however large its form asks to be, and a window the user resized opens at that
// size again on this workstation (bdchange.ini, section "窗口大小", one key per form).
// Installed once on the application; forms do nothing for it.
class WindowPlacement : public QObject
{
public:
    // Installs the placement for every window of the application (idempotent).
    static void install();

    // Where a window whose client area wants `wanted` goes inside `available` when its frame
    // adds `frame`: shrunk to the room left (never below `minimum`) and moved inside.
    static QRect fitted(const QRect &wanted, const QSize &minimum, const QRect &available, const QMargins &frame);

    // The bdchange.ini section of the remembered sizes.
    static QString section();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    void place(QWidget *window);
    void remember(QWidget *window);
};

} // namespace tavomi
