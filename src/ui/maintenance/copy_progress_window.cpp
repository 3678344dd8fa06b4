/*
 * Turns a QProgressDialog into the progress callback of a database copy. Each call updates the
 * label and bar, then pumps events so "取消" can be pressed, and turns a cancel into a thrown Error
 * that ends the copy.
 */
#include "ui/maintenance/copy_progress_window.h"

#include "common/error.h"

#include <QCoreApplication>

namespace tavomi {

CopyProgressWindow::CopyProgressWindow(QWidget *parent, const QString &title)
    : m_dialog(parent)
{
    m_dialog.setObjectName(QStringLiteral("CopyProgress"));
    m_dialog.setWindowTitle(title);
    m_dialog.setCancelButtonText(QStringLiteral("取消"));
    m_dialog.setWindowModality(Qt::ApplicationModal);
    // The window appears only when the copy is still running after 300 ms.
    m_dialog.setMinimumDuration(300);
    m_dialog.setAutoClose(false);
    m_dialog.setMinimumWidth(360);
    m_dialog.setRange(0, 0);
    m_dialog.setValue(0);
}

maintenance::CopyProgress CopyProgressWindow::callback()
{
    return [this](const QString &step, qint64 done, qint64 total) {
        if (!step.isEmpty())
            m_dialog.setLabelText(step);
        // Progress is scaled to 0..1000 so large byte counts fit an int: 250 done of 1000 shows
        // 250. Without a known total, the range 0..0 shows a busy bar.
        if (total > 0) {
            m_dialog.setRange(0, 1000);
            m_dialog.setValue(int(done * 1000 / total));
        } else {
            m_dialog.setRange(0, 0);
            m_dialog.setValue(0);
        }
        // The window is modal: the only input that reaches the program now is its "取消".
        QCoreApplication::processEvents();
        if (m_dialog.wasCanceled())
            throw Error(QStringLiteral("已取消,没有做任何改变。"));
    };
}

} // namespace tavomi
