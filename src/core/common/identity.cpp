/*
 * Keeps the process's one login identity and builds logging and permission checks on it, so
 * callers pass only the session.
 */
#include "common/identity.h"

#include "common/command.h"
#include "common/helpers.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/transaction.h"

namespace tavomi {

LoginIdentity &LoginIdentity::current()
{
    static LoginIdentity identity;
    return identity;
}

void logAction(Session &session, const QString &category, const QString &text)
{
    const LoginIdentity &who = LoginIdentity::current();
    AddOperationLog(session, kLocalComputer, who.userName, who.workNumber, category, text);
}

void logCommand(Session &session, const QString &category, const QString &text)
{
    runCommand(session, [&] {
        TransactionGuard tx(session);
        logAction(session, category, text);
        tx.commit();
    });
}

bool hasRight(Session &session, const QString &column)
{
    // Checks the work number of whoever logged in; before any login it is the default empty
    // string.
    return CheckRight(session, LoginIdentity::current().workNumber, column);
}

} // namespace tavomi
