// tavomi-screenshots: renders the guide's pictures from the real forms, offscreen, on a demo
// company made through the engine. scripts/screenshots runs it:
//   tavomi-screenshots [--out DIR] [--guide DIR] [NAME ...]
// (defaults docs/images and docs/guide, from the project folder; NAME: only these pictures)
// A picture is one line of the table in shots.cpp.
#include "demo_company.h"
#include "shots.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/program_folder.h"
#include "common/session.h"
#include "ui/app/form_registry.h"
#include "ui/app/help.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace tavomi;

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Sizes the window, waits until it is active and has painted.
void settle(QWidget *w, const Shot &shot, const QString &name)
{
    if (shot.size.isValid()) {
        w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
        w->resize(shot.size);
    }
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        say(QStringLiteral("  %1: the window did not become active").arg(name));
    QTest::qWait(100);
}

// Lets the form settle, prepares it, grabs it (or the dialog the preparation opened) into the
// file, and closes it.
bool grabInto(QWidget *w, const Shot &shot, const DemoCompany &company, const QString &file)
{
    if (!shot.dialogOnTop)
        settle(w, shot, shot.file);
    else
        QTest::qWait(50);
    // A dialog the preparation opens on top (a preview, a question box) is grabbed when the
    // picture is of it, and closed again, so that a picture never waits for a hand that is not there.
    bool saved = false;
    bool busy = false;
    bool closing = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, w, [&] {
        QWidget *top = QApplication::activeModalWidget();
        auto *d = qobject_cast<QDialog *>(top);
        if (!d || d == w || busy)
            return;
        busy = true;
        if (shot.dialogOnTop && !saved && !closing) {
            settle(d, shot, shot.file);
            saved = d->grab().save(file);
        } else {
            say(QStringLiteral("  %1: closed %2, opened while preparing").arg(shot.file, d->objectName()));
        }
        d->reject();
        busy = false;
    });
    closer.start(shot.dialogOnTop ? 200 : 500);
    if (shot.prepare)
        shot.prepare(w, company);
    closing = true;
    QTest::qWait(100);
    if (shot.dialogOnTop) {
        if (!saved)
            say(QStringLiteral("  %1: no dialog opened on top of the form").arg(shot.file));
    } else {
        saved = w->grab().save(file);
    }
    // Closing may ask and open more (the main window offers a backup at the exit): the closer
    // answers those too.
    w->close();
    closer.stop();
    return saved;
}

bool render(const Shot &shot, const DemoCompany &company, const QString &file)
{
    if (shot.make) {
        std::unique_ptr<QWidget> w = shot.make();
        w->show();
        return grabInto(w.get(), shot, company, file);
    }
    // Forms open modally: grab it from inside its own event loop.
    bool saved = false;
    bool seen = false;
    QTimer::singleShot(0, qApp, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        seen = true;
        saved = grabInto(w, shot, company, file);
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->done(QDialog::Rejected);
    });
    if (!FormRegistry::open(shot.form, nullptr, shot.arguments)) {
        say(QStringLiteral("  %1: no form %2 in this build").arg(shot.file, shot.form));
        return false;
    }
    if (!seen)
        say(QStringLiteral("  %1: %2 did not open").arg(shot.file, shot.form));
    return saved;
}

// The offscreen platform's notes on window hints say nothing about the pictures.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("propagateSizeHints")) || text.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    setUpApplication(app);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Renders the user's guide pictures from the real forms."));
    p.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("dir"),
                                 QStringLiteral("docs/images"));
    const QCommandLineOption guide(QStringLiteral("guide"), QStringLiteral("Folder of the guide's chapters."), QStringLiteral("dir"),
                                   QStringLiteral("docs/guide"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Print the pictures' names and forms."));
    p.addOptions({out, guide, list});
    p.addPositionalArgument(QStringLiteral("name"), QStringLiteral("Only these pictures."), QStringLiteral("[name...]"));
    p.process(app);

    const QList<Shot> shots = guideShots();
    if (p.isSet(list)) {
        for (const Shot &s : shots)
            std::printf("%s\t%s\n", qPrintable(s.file), qPrintable(s.form.isEmpty() ? QStringLiteral("-") : s.form));
        return 0;
    }
    const QDir target(p.value(out));
    if (!QDir().mkpath(target.path())) {
        say(QStringLiteral("cannot create %1").arg(target.path()));
        return 2;
    }

    help::setGuideDir(QDir(p.value(guide)).absolutePath());
    // A program folder and company of its own; every question answered Yes, messages only logged.
    QTemporaryDir folder;
    ProgramFolder::setOverride(folder.path());
    installDefaultTemplates(); // the printed pages use the templates an installed program copies
    ScriptedMessages messages;
    Messages::install(&messages);
    Session session(QStringLiteral("screenshots"));
    DemoCompany company;
    try {
        openDatabase(session); // the program folder's data/REZE.db
        Session::setCurrent(&session);
        LoginIdentity &who = LoginIdentity::current();
        who.loggedIn = true;
        who.workNumber = kAdminWorkNumber;
        who.userName = QStringLiteral("系统管理员");
        company = buildDemoCompany(session);
        who.loginDate = Clock::today();
        who.loginTime = Clock::timeText();
    } catch (const Error &e) {
        say(QStringLiteral("demo company: %1").arg(e.message()));
        return 2;
    }

    const QStringList only = p.positionalArguments();
    int failed = 0, written = 0;
    for (const Shot &shot : shots) {
        if (!only.isEmpty() && !only.contains(shot.file))
            continue;
        const QString file = target.filePath(shot.file + QStringLiteral(".png"));
        if (render(shot, company, file)) {
            ++written;
            say(QStringLiteral("  %1").arg(file));
        } else {
            ++failed;
        }
    }
    for (const ScriptedMessages::Shown &m : messages.shown)
        say(QStringLiteral("  (message: %1)").arg(m.text));
    Session::setCurrent(nullptr);
    Messages::install(nullptr);
    say(QStringLiteral("%1 pictures written, %2 failed").arg(written).arg(failed));
    return failed == 0 ? 0 : 1;
}
