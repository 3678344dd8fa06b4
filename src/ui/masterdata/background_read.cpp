/*
 * Runs a piece of work on a worker thread while the GUI thread spins a local event loop under a
 * modal, busy-style progress dialog, so the window keeps repainting and the user can cancel. The
 * worker and the GUI share one BackgroundJob: the worker raises done and reads cancelled, while a
 * 100 ms timer copies done into the label and turns the cancel button into cancelled. An exception
 * thrown by the work is carried back through an exception_ptr and rethrown on the GUI thread.
 */
#include "ui/masterdata/background_read.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>

namespace tavomi {

bool runInBackground(QWidget *parent, const QString &label, const QString &unit,
                     const std::function<void(BackgroundJob &)> &work,
                     const std::function<void(QProgressDialog *, int done)> &observer)
{
    BackgroundJob job;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work(job);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        // Wakes the loop at once instead of at its next look.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // A 0..0 range makes the bar a busy indicator, since the total is not known in advance.
    QProgressDialog progress(label, QStringLiteral("取消"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("ReadProgress"));
    if (parent)
        progress.setWindowTitle(parent->windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (finished)
            return loop.quit();
        const int done = job.done.load();
        progress.setLabelText(unit.isEmpty() ? label : QStringLiteral("%1 已读 %2 %3").arg(label).arg(done).arg(unit));
        progress.setValue(0);
        if (observer)
            observer(&progress, done);
        if (progress.wasCanceled())
            job.cancelled = true;
    });
    tick.start();
    while (!finished)
        loop.exec();
    tick.stop();
    // Joined before failure and job are read, so the worker's last writes are seen here.
    worker.join();
    progress.close();
    if (failure)
        std::rethrow_exception(failure);
    return !job.cancelled;
}

} // namespace tavomi
