#pragma once

#include "maintenance/database_copy.h"

#include <QProgressDialog>

class QWidget;

namespace tavomi {

// The progress of a long copy in a small window of its own, with "取消": the copy stops and
// leaves the target, or the current database, as it was. It shows only when the copy takes longer
// than a moment.
class CopyProgressWindow
{
public:
    CopyProgressWindow(QWidget *parent, const QString &title);

    maintenance::CopyProgress callback();
    bool wasCanceled() const { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

} // namespace tavomi
