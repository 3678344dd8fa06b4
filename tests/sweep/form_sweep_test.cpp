// Every registered form, opened on a company that holds every kind of bill (audited and not,
// orders, front-counter sales, other money, stock takes, transfers, lendings), on the engine under
// test. The test support fails a form on any warning of the SQL layer and on any warning or error
// box; each form's failures name the form and the step.
#include "support/strict_messages.h"
#include "support/test_db.h"

#include "demo_company.h"
#include "form_sweeper.h"

#include "common/program_folder.h"
#include "ui/app/about_dialog.h"
#include "ui/app/form_registry.h"
#include "ui/app/guide_viewer.h"
#include "ui/app/user_login_frm.h"
#include "ui/app/menu_table.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QScreen>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace tavomi::test {
namespace {

constexpr int kShards = 4;

// The window's frame lies inside the available area of its screen.
void expectFits(const QString &form, const QWidget *window)
{
    const QRect room = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!room.contains(frame))
        ADD_FAILURE() << form.toStdString() << ": " << window->metaObject()->className() << " \""
                      << window->windowTitle().toStdString() << "\" is " << frame.width() << "x" << frame.height()
                      << " at " << frame.x() << "," << frame.y() << ", the screen's room " << room.width() << "x"
                      << room.height();
}

// Forms that only ever open from another form, which hands them what they need: the partner
// pickers fill the caller's code and name boxes (their callers are swept).
const QStringList kOpenedByOtherForms = {QStringLiteral("Tfrm_check_khzl"), QStringLiteral("Tfrm_gyshz_check")};

class FormSweepTest : public DbTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The program's font and window placement.
        setUpApplication(*qApp);
        ASSERT_EQ(QApplication::primaryScreen()->size(), QSize(1366, 768)) << "run through ctest: the screen is set there";
        // The shipped templates, copied into the program folder as at start-up.
        const QDir target(ProgramFolder::filePath(QStringLiteral("zcfrf")));
        QDir().mkpath(target.path());
        QDirIterator it(QStringLiteral(TAVOMI_SOURCE_DIR "/resources/zcfrf"), QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile::copy(file, target.filePath(it.fileName()));
        }
        buildDemoCompany(db());
        messages().clear();
    }
};

TEST_P(FormSweepTest, EveryFormOpensAndEveryViewWorks)
{
    // Every registered form as it opens by itself, and every page or mode a menu entry hands over.
    QList<std::pair<QString, QStringList>> targets;
    QStringList names = FormRegistry::names();
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 80);
    for (const QString &name : names)
        if (!kOpenedByOtherForms.contains(name))
            targets.append({name, {}});
    for (const MenuEntry &e : menuTable())
        if (e.action == EntryAction::OpenForm && !e.arguments.isEmpty() && FormRegistry::contains(e.form)
            && !targets.contains(std::pair{e.form, e.arguments}))
            targets.append({e.form, e.arguments});

    for (int i = GetParam(); i < targets.size(); i += kShards) {
        const auto &[name, arguments] = targets.at(i);
        const QString form = arguments.isEmpty() ? name : name + QLatin1Char(' ') + arguments.join(QLatin1Char(','));
        SCOPED_TRACE(form.toStdString());
        FormSweeper sweeper;
        sweeper.afterStep = [this, &form](const QString &step) {
            if (qEnvironmentVariableIsSet("TAVOMI_SWEEP_STEPS"))
                std::fprintf(stderr, "sweep: %s: %s\n", qPrintable(form), qPrintable(step));
            for (const ScriptedMessages::Shown &m : messages().unnoticed())
                ADD_FAILURE() << form.toStdString() << ", " << step.toStdString() << ": "
                              << (m.kind == MessageKind::Error ? "error" : "warning") << " box \""
                              << m.text.toStdString() << "\"";
            messages().clear();
        };
        sweeper.onWindow = [&form](QWidget *window) { expectFits(form, window); };
        EXPECT_TRUE(sweeper.sweep(name, arguments)) << "never showed";
        sweeper.afterStep(QStringLiteral("close"));
    }
}

// The windows that are not registered forms: the guide, the about box and the login.
TEST_F(FormSweepTest, TheProgramsOwnWindowsFit)
{
    GuideViewer guide(QStringLiteral(TAVOMI_SOURCE_DIR "/docs/guide"));
    AboutDialog about;
    TFrmUserLogin login;
    for (QWidget *window : std::initializer_list<QWidget *>{&guide, &about, &login}) {
        window->show();
        expectFits(QString::fromLatin1(window->metaObject()->className()), window);
        window->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, FormSweepTest, ::testing::Range(0, kShards));

} // namespace
} // namespace tavomi::test
