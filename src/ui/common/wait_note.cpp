/*
 * Shows a frameless, always-on-top label centred over the parent for as long as a WaitNote lives,
 * and records the text of the latest note in a file-wide string.
 */
#include "ui/common/wait_note.h"

#include <QApplication>
#include <QLabel>

namespace tavomi {

namespace {
// Kept after the note closes, so lastText still answers.
QString g_last;
}

WaitNote::WaitNote(QWidget *parent, const QString &text)
{
    g_last = text;
    m_label = new QLabel(text, parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_label->setObjectName(QStringLiteral("WaitNote"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMargin(18);
    m_label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_label->setStyleSheet(QStringLiteral("background:#ffffe1; font-size:11pt"));
    m_label->adjustSize();
    // Without a parent, the label stays where the system puts it.
    if (parent) {
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        m_label->move(centre - QPoint(m_label->width() / 2, m_label->height() / 2));
    }
    m_label->show();
    // Paint it before the statement takes the thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitNote::~WaitNote()
{
    // Deleting the label closes its window.
    delete m_label;
}

QString WaitNote::lastText()
{
    return g_last;
}

} // namespace tavomi
