#pragma once

#include <QApplication>

#include <exception>

namespace tavomi {

// The program's application object: an exception that a form's work lets escape from an event
// (a click, a timer, a key) is shown in an error box and the program stays up; the command that
// threw ends there, as if it had failed with that message. Without it such an exception would
// leave the event loop and end the program.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The text the guard shows for an exception that escaped a command (tavomi::Error: its message;
// out of memory and the rest: what happened and that the program goes on).
QString escapedExceptionText(std::exception_ptr exception);

// Shows the exception that escaped (through Messages) and never throws itself.
void reportEscapedException(std::exception_ptr exception) noexcept;

} // namespace tavomi
