#include "ui/common/window_placement.h"

#include "common/error.h"
#include "common/program_folder.h"
#include "platform/ini_file.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tavomi {

namespace {

// Before a window is first mapped its frame is not known yet; room is kept for a title bar.
const QMargins kFrameAllowance(4, 32, 4, 4);

const char *const kPlacedProperty = "tavomiPlacedSize";

// The key a window's size is remembered under: the form's own name; none for Qt's own boxes
// (message boxes, file choosers), which size themselves.
QString rememberKey(const QWidget *w)
{
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
        return w->objectName();
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if (cls.startsWith(QLatin1String("tavomi::")))
        return cls.mid(int(qstrlen("tavomi::")));
    return {};
}

bool resizable(const QWidget *w)
{
    return w->minimumSize() != w->maximumSize();
}

bool placedKind(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

QSize parseSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const QSize size(parts.at(0).trimmed().toInt(&okW), parts.at(1).trimmed().toInt(&okH));
    return okW && okH && size.width() > 0 && size.height() > 0 ? size : QSize();
}

} // namespace

QString WindowPlacement::section()
{
    return QStringLiteral("窗口大小");
}

void WindowPlacement::install()
{
    static WindowPlacement *placement = nullptr;
    if (placement || !qApp)
        return;
    placement = new WindowPlacement(qApp);
    qApp->installEventFilter(placement);
}

QRect WindowPlacement::fitted(const QRect &wanted, const QSize &minimum, const QRect &available, const QMargins &frame)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = wanted.size().boundedTo(room).expandedTo(minimum);
    QRect out(wanted.topLeft(), size);
    const QRect inner = available.marginsRemoved(frame);
    // Right and bottom first, so a window larger than the room keeps its top-left corner visible.
    if (out.right() > inner.right())
        out.moveRight(inner.right());
    if (out.bottom() > inner.bottom())
        out.moveBottom(inner.bottom());
    if (out.left() < inner.left())
        out.moveLeft(inner.left());
    if (out.top() < inner.top())
        out.moveTop(inner.top());
    return out;
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (placedKind(w)) {
            if (event->type() == QEvent::Show)
                place(w);
            else
                remember(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::place(QWidget *window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QScreen *screen = window->screen();
    if (!screen)
        return;
    const QString key = rememberKey(window);
    if (!key.isEmpty() && resizable(window) && !window->property(kPlacedProperty).isValid()) {
        const QSize saved = parseSize(IniFile(ProgramFolder::filePath(kBdchangeIni)).value(section(), key));
        if (saved.isValid())
            window->resize(saved.expandedTo(window->minimumSize()));
    }
    QMargins frame = kFrameAllowance;
    if (QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        frame = handle->frameMargins();
    const QRect available = screen->availableGeometry();
    const QRect wanted = window->geometry();
    QRect placed = fitted(wanted, window->minimumSize(), available, frame);
    // move() places the frame, geometry() is the area inside it.
    const QPoint frameOffset(frame.left(), frame.top());
    if (placed.size() != wanted.size()) {
        window->resize(placed.size());
        // A window the system was to place itself goes to the middle of the room left.
        if (!window->testAttribute(Qt::WA_Moved))
            placed.moveCenter(available.marginsRemoved(frame).center());
        window->move(placed.topLeft() - frameOffset);
    } else if (window->testAttribute(Qt::WA_Moved) && placed.topLeft() != wanted.topLeft()) {
        window->move(placed.topLeft() - frameOffset);
    }
    window->setProperty(kPlacedProperty, window->size());
}

void WindowPlacement::remember(QWidget *window)
{
    const QVariant placed = window->property(kPlacedProperty);
    const QString key = rememberKey(window);
    if (!placed.isValid() || key.isEmpty() || !resizable(window) || placed.toSize() == window->size()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    try {
        IniFile ini(ProgramFolder::filePath(kBdchangeIni));
        ini.setValue(section(), key, QStringLiteral("%1x%2").arg(window->width()).arg(window->height()));
        ini.save();
    } catch (const Error &) {
        // A read-only program folder: the size is simply not remembered.
    }
    window->setProperty(kPlacedProperty, window->size());
}

} // namespace tavomi
