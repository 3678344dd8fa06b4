#include "ui/app/startup.h"

#include "common/messages.h"
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tavomi;

// After the start-up steps Qt's own dialogs speak Chinese: the buttons of a message box carry
// the texts of Qt's zh_CN catalogue, not the English ones.
TEST(StartupTest, StandardDialogsSpeakChinese)
{
    ASSERT_TRUE(setUpApplication(*qApp)) << "Qt's zh_CN catalogue (qt6-translations-l10n) is not installed";
    QMessageBox box(QMessageBox::Question, QStringLiteral("进销存软件"), QStringLiteral("是否保存？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const QString yes = box.button(QMessageBox::Yes)->text();
    EXPECT_TRUE(yes.startsWith(QStringLiteral("是"))) << yes.toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否"))) << box.button(QMessageBox::No)->text().toStdString();
    EXPECT_FALSE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("Cancel")));
}

// Starting the program on a folder in use asks the running copy to come to the front and says
// why this one ends; a start on another folder goes on without a word.
TEST(StartupTest, TheSameProgramFolderTwiceIsRefusedWithAMessage)
{
    QTemporaryDir live;
    QTemporaryDir test;
    ASSERT_TRUE(live.isValid() && test.isValid());
    ScopedScriptedMessages messages;

    SingleInstance running(SingleInstance::keyFor(live.path()));
    ASSERT_TRUE(claimProgramFolder(running));
    QSignalSpy raised(&running, &SingleInstance::raiseRequested);
    SingleInstance beside(SingleInstance::keyFor(test.path()));
    EXPECT_TRUE(claimProgramFolder(beside));
    EXPECT_TRUE(messages.shown.isEmpty());

    SingleInstance second(SingleInstance::keyFor(live.path() + QStringLiteral("/")));
    EXPECT_FALSE(claimProgramFolder(second));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown.first().text, kAlreadyRunningText);
    EXPECT_TRUE(raised.wait(2000) || raised.count() > 0);
}

// A second start brings forward what the user works in: the minimized main window, or the form
// open over it.
TEST(StartupTest, ASecondStartBringsTheWindowInUseForward)
{
    QWidget main;
    main.show();
    main.showMinimized();
    QWidget other;
    other.show();
    other.activateWindow();
    bringToFront(&main);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));

    QDialog form(&main);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    form.showMinimized();
    bringToFront(&main);
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}
