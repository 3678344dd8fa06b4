/*
 * Wraps event delivery in notify so an exception escaping any handler is caught. That event's
 * notify returns false and the loop keeps running. escapedExceptionText rethrows the pointer and
 * picks the first matching catch: tavomi::Error, bad_alloc, std::exception, then anything.
 * reportEscapedException shows the text through Messages::error and swallows any failure of its
 * own.
 */
#include "ui/app/guarded_application.h"

#include "common/error.h"
#include "common/messages.h"

#include <QtGlobal>

#include <new>

namespace tavomi {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscapedException(std::current_exception());
        return false;
    }
}

QString escapedExceptionText(std::exception_ptr exception)
{
    // Rethrowing is the only way to inspect an exception_ptr's type; the catch order decides which
    // text is chosen.
    try {
        std::rethrow_exception(exception);
    } catch (const Error &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("内存不足,刚才的操作没有完成。程序可以继续使用,请保存好正在编辑的内容。");
    } catch (const std::exception &e) {
        return QStringLiteral("刚才的操作出错没有完成：%1\n程序可以继续使用。").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("刚才的操作出错没有完成。程序可以继续使用。");
    }
}

void reportEscapedException(std::exception_ptr exception) noexcept
{
    try {
        const QString text = escapedExceptionText(exception);
        Messages::error(text);
    } catch (...) {
        // Showing the message failed too (no memory left): the program still goes on.
    }
}

} // namespace tavomi
