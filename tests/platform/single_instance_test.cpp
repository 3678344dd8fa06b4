#include "platform/single_instance.h"

#include "common/program_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using namespace tavomi;

TEST(SingleInstance, SecondCopyIsRefusedAndRaisesTheFirst)
{
    const QString key = QStringLiteral("tavomi-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    SingleInstance first(key);
    ASSERT_TRUE(first.tryAcquire());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(key);
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(second.signalRunning());
    EXPECT_TRUE(raised.wait(2000) || raised.count() > 0);
}

TEST(SingleInstance, StaleLockFromACrashedRunDoesNotBlock)
{
    const QString key = QStringLiteral("tavomi-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString lockPath = QDir(QDir::tempPath()).filePath(key + QStringLiteral(".lock"));
    {
        // What a crashed process leaves: a lock file naming a process that no longer exists.
        QFile f(lockPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("999999\ntavomi\n");
        f.write(QSysInfo::machineHostName().toUtf8());
        f.write("\n");
    }
    SingleInstance fresh(key);
    EXPECT_TRUE(fresh.tryAcquire());
}

// The lock belongs to the program folder: two folders run side by side, and the same folder is
// one copy however its path is spelled (trailing slash, "..", a symbolic link).
TEST(SingleInstance, OneCopyPerProgramFolder)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString a = base.filePath(QStringLiteral("公司甲"));
    const QString b = base.filePath(QStringLiteral("公司乙"));
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QDir().mkpath(b));
    const QString link = base.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(a, link));

    SingleInstance first(SingleInstance::keyFor(a));
    ASSERT_TRUE(first.tryAcquire());
    SingleInstance other(SingleInstance::keyFor(b));
    EXPECT_TRUE(other.tryAcquire());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    for (const QString &spelling : {a, a + QLatin1Char('/'), b + QStringLiteral("/../公司甲"), link}) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(SingleInstance::keyFor(spelling), SingleInstance::keyFor(a));
        SingleInstance again(SingleInstance::keyFor(spelling));
        EXPECT_FALSE(again.tryAcquire());
        EXPECT_TRUE(again.signalRunning());
    }
    EXPECT_TRUE(raised.wait(2000) || raised.count() > 0);

    // The program's own key follows its folder.
    ProgramFolder::setOverride(a);
    EXPECT_EQ(SingleInstance::defaultKey(), SingleInstance::keyFor(a));
    ProgramFolder::setOverride(b);
    EXPECT_EQ(SingleInstance::defaultKey(), SingleInstance::keyFor(b));
    ProgramFolder::setOverride(QString());
}
