/*
 * Fills a hidden list with the warehouse names from 货位, selects the bill type's default read from
 * bdchange.ini, and keeps that selection as the default name. placeAt sizes the list and places it
 * against a grid cell. A click or Enter reports the current name through taken, and Esc hides the
 * list and emits dismissed.
 */
#include "ui/documents/warehouse_picker.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "ini_file.h"

#include <QKeyEvent>

namespace tavomi {

WarehousePicker::WarehousePicker(const QString &defaultKey, QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("Panel10"));
    hide();
    try {
        QSqlQuery q = Session::current().run(QStringLiteral("select 货位名称 from 货位 order by 货位名称"));
        while (q.next())
            addItem(q.value(0).toString());
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    if (!defaultKey.isEmpty())
        choose(IniFile::read(kBdchangeIni, defaultKey, QStringLiteral("0")).trimmed());
    if (currentRow() < 0)
        setCurrentRow(-1);
    m_default = currentName();
    connect(this, &QListWidget::itemClicked, this, [this] { emit taken(false); });
}

QString WarehousePicker::currentName() const
{
    return currentItem() ? currentItem()->text() : QString();
}

void WarehousePicker::choose(const QString &name)
{
    const QList<QListWidgetItem *> found = findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        setCurrentItem(found.first());
}

void WarehousePicker::placeAt(const QRect &cell, int viewportHeight)
{
    // The height is 20 pixels per name plus 6, capped at 160: 3 names give 66, and 8 or more give
    // 160. If the list would run past the viewport's bottom, it goes above the cell, clamped at 0;
    // its width is at least 120.
    const int height = std::min(160, 6 + int(count()) * 20);
    int top = cell.bottom() + 1;
    if (top + height > viewportHeight)
        top = std::max(0, cell.top() - height);
    setGeometry(cell.left(), top, std::max(cell.width(), 120), height);
    raise();
}

void WarehousePicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter leaves the list visible; hiding it is up to whoever receives taken.
        emit taken(true);
        return;
    case Qt::Key_Escape:
        hide();
        emit dismissed();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

} // namespace tavomi
