#include "ui/app/startup.h"

#include "common/connection_settings.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/program_folder.h"
#include "common/schema.h"
#include "common/session.h"
#include "maintenance/database_copy.h"
#include "platform/single_instance.h"
#include "common/permissions.h"
#include "ui/app/about_dialog.h"
#include "ui/app/form_registry.h"
#include "ui/app/guarded_application.h"
#include "ui/app/help.h"
#include "ui/app/main_frm.h"
#include "ui/app/user_login_frm.h"
#include "ui/common/widget_messages.h"
#include "ui/common/window_placement.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <ctime>

namespace tavomi {

namespace {

// Hidden options for the start-up benchmark (bench/bench_large.cpp), not shown anywhere:
//   --bench-exit=login  end as soon as the login dialog shows
//   --bench-exit=goods  log in as 0001 with the empty password, open the goods list, end once it shows
//   --bench-splash=MS   how long the start-up panel shows
// Message boxes are not shown then. When the program ends it writes "shown <ns>" to stdout, the
// CLOCK_MONOTONIC moment the awaited window showed, and "hwm <n> kB", its peak resident memory.
class BenchExit : public QObject
{
public:
    enum class Mode { None, Login, Goods };

    static Mode parse(int argc, char **argv, int *splashMs)
    {
        Mode mode = Mode::None;
        for (int i = 1; i < argc; ++i) {
            const QByteArray a(argv[i]);
            if (a == "--bench-exit=login")
                mode = Mode::Login;
            else if (a == "--bench-exit=goods")
                mode = Mode::Goods;
            else if (a.startsWith("--bench-splash="))
                *splashMs = a.mid(int(qstrlen("--bench-splash="))).toInt();
        }
        return mode;
    }

    explicit BenchExit(Mode mode)
        : m_mode(mode)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        QWidget *w = static_cast<QWidget *>(watched);
        if (auto *login = qobject_cast<TFrmUserLogin *>(w)) {
            if (m_mode == Mode::Login) {
                finishSoon();
            } else {
                QTimer::singleShot(0, login, [login] {
                    login->ComboBox1->setCurrentText(kAdminWorkNumber);
                    login->Edit3->clear();
                    login->attemptLogin();
                });
            }
        } else if (m_mode == Mode::Goods && qobject_cast<Tfrm_main *>(w) && !m_goodsOpened) {
            m_goodsOpened = true;
            QTimer::singleShot(0, w, [w] { FormRegistry::open(QStringLiteral("Tfrm_spzl"), w); });
        } else if (m_mode == Mode::Goods && w->objectName() == QLatin1String("Tfrm_spzl")) {
            finishSoon();
        }
        return false;
    }

private:
    void finishSoon()
    {
        // After the pending paint of the window that just showed.
        QTimer::singleShot(0, qApp, [] {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            // The peak resident memory of this program image (the parent's pages before exec are not
            // in it), and its own memory now: resident pages not backed by a file (the mapped database
            // file's pages are shared with the system's file cache).
            QByteArray hwm, anon;
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("VmHWM:"))
                        hwm = line.mid(6).trimmed();
                    else if (line.startsWith("RssAnon:"))
                        anon = line.mid(8).trimmed();
                }
            std::printf("shown %lld\nhwm %s\nanon %s\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec,
                        hwm.constData(), anon.constData());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

    Mode m_mode;
    bool m_goodsOpened = false;
};

} // namespace

bool setUpApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("Tavomi"));
    // No display name: the window system would append " — Tavomi" to every title and cut the short ones.
    app.setApplicationVersion(programVersion());
    // The desktop entry (tavomi.desktop) and the icon of every window.
    app.setDesktopFileName(QStringLiteral("tavomi"));
    app.setWindowIcon(programIcon());
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    app.setFont(font);

    WindowPlacement::install();

    static QTranslator *qtTexts = nullptr;
    if (qtTexts)
        return true;
    // qt_zh_CN is the catalogue that draws in qtbase_zh_CN and the other modules' texts.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtTexts = translator;
    return true;
}

void installDefaultTemplates()
{
    const QString shared = ProgramFolder::sharedDataDir();
    if (shared.isEmpty())
        return;
    const QString source = QDir(shared).filePath(QStringLiteral("zcfrf"));
    const QString target = ProgramFolder::filePath(QStringLiteral("zcfrf"));
    if (!QDir(source).exists() || QDir(source) == QDir(target))
        return;
    QDir().mkpath(target);
    QDirIterator it(source, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString dest = QDir(target).filePath(it.fileName());
        if (!QFile::exists(dest))
            QFile::copy(file, dest);
    }
}

void openDatabase(Session &session)
{
    session.open(ConnectionSettings::load());
    schema::ensure(session);
    // What a restore or a move killed part way left (copies of a database, often large): beside
    // the database file, or in the data folder for a server database.
    maintenance::removeStaleCopyFiles(session.isSqlite() ? QFileInfo(session.settings().sqliteFile).absolutePath()
                                                            : ProgramFolder::dataDir());
}

bool claimProgramFolder(SingleInstance &guard, bool quiet)
{
    if (guard.tryAcquire())
        return true;
    guard.signalRunning();
    if (quiet)
        std::fprintf(stderr, "%s\n", kAlreadyRunningText.toLocal8Bit().constData());
    else
        Messages::warning(kAlreadyRunningText, QStringLiteral("Tavomi"));
    return false;
}

void bringToFront(QWidget *mainWindow)
{
    QWidget *target = QApplication::activeModalWidget();
    if (!target && mainWindow && mainWindow->isVisible())
        target = mainWindow;
    if (!target)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
                target = w;
    if (!target)
        return;
    if (mainWindow && mainWindow->isVisible() && mainWindow->isMinimized())
        mainWindow->showNormal();
    if (target->isMinimized())
        target->showNormal();
    target->raise();
    target->activateWindow();
    // Where the window system refuses to hand over the focus, the task bar entry asks for attention.
    QApplication::alert(target);
}

int runApplication(int argc, char **argv)
{
    int splashMs = -1;
    const BenchExit::Mode benchMode = BenchExit::parse(argc, argv, &splashMs);
    GuardedApplication app(argc, argv);
    setUpApplication(app);

    WidgetMessages messages;
    help::HelpKey helpKey;
    app.installEventFilter(&helpKey);
    BenchExit benchExit(benchMode);
    if (benchMode == BenchExit::Mode::None) {
        Messages::install(&messages);
    } else {
        app.installEventFilter(&benchExit);
    }
    if (splashMs >= 0)
        TFrmUserLogin::setSplashDuration(splashMs);

    SingleInstance guard(SingleInstance::defaultKey());
    if (!claimProgramFolder(guard, benchMode != BenchExit::Mode::None))
        return 1;

    installDefaultTemplates();

    Session session;
    try {
        openDatabase(session);
    } catch (const Error &e) {
        if (benchMode != BenchExit::Mode::None)
            std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        else
            QMessageBox::critical(nullptr, QStringLiteral("Tavomi"), e.message());
        return 2;
    }
    Session::setCurrent(&session);

    Tfrm_main window;
    QObject::connect(&guard, &SingleInstance::raiseRequested, &window, [&window] { bringToFront(&window); });
    // The welcome box, the login and the other start-up steps run before the window shows;
    // without a login (or after a cashier's POS session) the program ends here.
    int rc = 0;
    if (window.start())
        rc = app.exec();
    Session::setCurrent(nullptr);
    Messages::install(nullptr);
    return rc;
}

} // namespace tavomi
