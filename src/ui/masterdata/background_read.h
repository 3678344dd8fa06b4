#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QProgressDialog;
class QWidget;

namespace tavomi {

// What a job on the worker thread sees: where to report how far it is, and whether the user
// pressed "取消" (the job stops at its next look).
struct BackgroundJob
{
    std::atomic<int> done{0};
    std::atomic<bool> cancelled{false};
};

// Runs `work` on a worker thread while a modal progress window with "取消" shows `label` and
// the count in `done` (`unit` after it: "行"). The window only appears when the work lasts. Returns
// false when the user cancelled; rethrows what the work threw. The work must not touch widgets.
// `observer` (tests) is called on the GUI thread at every refresh of the window.
bool runInBackground(QWidget *parent, const QString &label, const QString &unit,
                     const std::function<void(BackgroundJob &)> &work,
                     const std::function<void(QProgressDialog *, int done)> &observer = {});

} // namespace tavomi
