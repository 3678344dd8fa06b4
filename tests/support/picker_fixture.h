#pragma once

#include "ui/masterdata/partner_picker.h"
#include "ui/common/data_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace tavomi::test {

// Presses the button that opens a partner picker, finds the partner by name in the picker that
// opens and takes it with a double click on its row; returns the picker's caption ("" when none
// opened).
inline QString pickThroughPicker(QPushButton *button, const QString &name)
{
    QString caption;
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<PartnerPicker *>(QApplication::activeModalWidget());
        if (!picker) {
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        caption = picker->windowTitle();
        for (const QChar c : name)
            QTest::sendKeyEvent(QTest::Click, picker->searchBox(1), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTableView *view = picker->grid()->view();
        if (picker->grid()->totalRows() != 1) {
            picker->reject();
            return;
        }
        const QPoint row = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        if (picker->isVisible())
            picker->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return caption;
}

} // namespace tavomi::test
