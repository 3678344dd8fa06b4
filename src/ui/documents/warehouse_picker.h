#pragma once

#include <QListWidget>

namespace tavomi {

// The drop-down list of warehouse names a bill form shows over a warehouse cell (Panel10). The
// current name is the warehouse new lines start with: the bill type's default from bdchange.ini
// until the user picks another. A click takes the name; Enter takes it and moves on; Esc closes.
class WarehousePicker : public QListWidget
{
    Q_OBJECT
public:
    // defaultKey: the bdchange.ini key of the bill type's default warehouse; empty for none.
    WarehousePicker(const QString &defaultKey, QWidget *parent);

    // The current name; empty when none is chosen.
    QString currentName() const;
    // The bill type's default warehouse when it is in the list; empty otherwise.
    QString defaultName() const { return m_default; }
    // Makes name current when it is in the list.
    void choose(const QString &name);
    // Places the list under the cell, or above it when the viewport has no room below.
    void placeAt(const QRect &cell, int viewportHeight);

signals:
    // The current name was clicked (moveOn false) or taken with Enter (moveOn true).
    void taken(bool moveOn);
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_default;
};

} // namespace tavomi
