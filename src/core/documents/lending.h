#pragma once

#include <QStringList>

namespace tavomi {
class Session;
}

namespace tavomi::docs {

// The borrower's lending bills whose goods are still out: unaudited and marked 借出, oldest first.
QStringList openLendings(Session &session, const QString &borrowerCode);

} // namespace tavomi::docs
