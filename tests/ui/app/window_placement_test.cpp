/*
 * Tests that a requested window rectangle is fitted inside the screen's free area once the frame
 * margins are counted. They also test that installed placement keeps oversized dialogs on screen
 * and remembers only sizes the user sets. Those sizes are stored in the workstation ini file,
 * keyed by object name, and are clamped again when read back.
 */
#include "ui/common/window_placement.h"

#include "support/test_db.h"

#include "common/program_folder.h"
#include "platform/ini_file.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace tavomi;
using tavomi::test::DbTest;

TEST(WindowPlacement, FittedKeepsTheWindowInsideTheRoom)
{
    const QRect screen(0, 0, 1366, 728); // 1366×768 less a 40-pixel panel
    const QMargins frame(4, 32, 4, 4);
    struct Case
    {
        const char *what;
        QRect wanted;
        QSize minimum;
        QRect expected;
    };
    // Rectangles are client areas inside the frame, so the room is x 4 to 1362 and y 32 to 724.
    // For example, the too-tall case keeps x 93 but gets y 32 and height 728-32-4 = 692, and the
    // right-edge case moves to x 1362-600 = 762.
    const Case cases[] = {
        {"fits: untouched", {100, 100, 800, 600}, {}, {100, 100, 800, 600}},
        {"too tall: shrunk and moved up", {93, 0, 1180, 820}, {}, {93, 32, 1180, 692}},
        {"too wide and tall", {0, 0, 1500, 900}, {}, {4, 32, 1358, 692}},
        {"over the right edge: moved left", {900, 50, 600, 400}, {}, {762, 50, 600, 400}},
        {"off the top-left: moved in", {-50, -10, 300, 200}, {}, {4, 32, 300, 200}},
        {"minimum larger than the room: top-left stays visible", {0, 0, 900, 800}, {900, 760}, {4, 32, 900, 760}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::fitted(c.wanted, c.minimum, screen, frame), c.expected) << c.what;
}

using WindowPlacementTest = DbTest;

// A form larger than the screen opens inside it; a size the user gives it is kept for this
// workstation and comes back, never larger than the screen.
TEST_F(WindowPlacementTest, WindowsOpenOnTheScreenAndKeepTheirSize)
{
    // Installed before any probe is shown, so every probe opens under it.
    WindowPlacement::install();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const auto openProbe = [](QDialog &d, QSize size) {
        // The object name is the key under which the size is stored in the section.
        d.setObjectName(QStringLiteral("Tfrm_probe"));
        d.resize(size);
        d.show();
    };

    {
        QDialog big;
        openProbe(big, available.size() + QSize(400, 300));
        EXPECT_TRUE(available.contains(big.frameGeometry())) << "frame " << big.frameGeometry().x() << "," << big.frameGeometry().y() << " " << big.frameGeometry().width() << "x"
                                                             << big.frameGeometry().height();
        big.hide(); // not resized by the user: nothing remembered
        EXPECT_FALSE(IniFile(ProgramFolder::filePath(kBdchangeIni)).contains(WindowPlacement::section(), QStringLiteral("Tfrm_probe")));
        big.show();
        // A resize while shown counts as the user's size and is stored when the dialog hides.
        big.resize(420, 310); // the user's size
        big.hide();
    }
    EXPECT_EQ(IniFile(ProgramFolder::filePath(kBdchangeIni)).value(WindowPlacement::section(), QStringLiteral("Tfrm_probe")),
              QStringLiteral("420x310"));
    {
        QDialog again;
        // The stored 420x310 wins over the 300x200 asked for.
        openProbe(again, {300, 200});
        EXPECT_EQ(again.size(), QSize(420, 310));
    }

    IniFile ini(ProgramFolder::filePath(kBdchangeIni));
    // A stored size far beyond the screen must still open inside the available area.
    ini.setValue(WindowPlacement::section(), QStringLiteral("Tfrm_probe"), QStringLiteral("5000x4000"));
    ini.save();
    QDialog fromAnotherScreen;
    openProbe(fromAnotherScreen, {300, 200});
    EXPECT_TRUE(available.contains(fromAnotherScreen.frameGeometry()));
}
