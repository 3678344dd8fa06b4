// The application-wide guard: whatever a command lets escape is shown in one error box, and the
// guard itself never throws on, so the program stays up.

#include "common/error.h"
#include "common/messages.h"
#include "ui/app/guarded_application.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace tavomi;

TEST(GuardedApplication, ShowsWhatEscapedACommandInOneErrorBox)
{
    struct Case
    {
        const char *what;
        std::exception_ptr exception;
        QString text;   // a part of the box's text
    };
    const Case cases[] = {
        {"an engine error", std::make_exception_ptr(Error(QStringLiteral("工作表超出了大小"))), QStringLiteral("工作表超出了大小")},
        {"a database error", std::make_exception_ptr(DbError(QStringLiteral("数据库拒绝"))), QStringLiteral("数据库拒绝")},
        {"out of memory", std::make_exception_ptr(std::bad_alloc()), QStringLiteral("内存不足")},
        {"a library's exception", std::make_exception_ptr(std::length_error("vector")), QStringLiteral("vector")},
        {"anything else", std::make_exception_ptr(42), QStringLiteral("程序可以继续使用")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedScriptedMessages messages;
        EXPECT_NO_THROW(reportEscapedException(c.exception));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.at(0).kind, MessageKind::Error);
        EXPECT_TRUE(messages.shown.at(0).text.contains(c.text)) << messages.shown.at(0).text.toStdString();
    }
}

// A box that cannot be shown (its own failure) is swallowed too: the guard is the last stop.
TEST(GuardedApplication, SurvivesAFailingMessageBox)
{
    struct Throwing : ScriptedMessages
    {
        void show(MessageKind, const QString &, const QString &) override { throw std::bad_alloc(); }
    } messages;
    Messages::install(&messages);
    EXPECT_NO_THROW(reportEscapedException(std::make_exception_ptr(std::bad_alloc())));
    Messages::install(nullptr);
}
