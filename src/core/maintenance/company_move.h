#pragma once

#include "common/connection_settings.h"
#include "maintenance/consistency.h"
#include "maintenance/database_copy.h"

#include <QList>
#include <QString>

namespace tavomi {
class Session;
}

namespace tavomi::maintenance {

// Moving the open company into another database: from the embedded SQLite file to a PostgreSQL
// server when a second workstation arrives, or back into a new SQLite file.
//
// The target gets the schema as at a first start, then every table's rows (the warehouse stock
// tables included), one transaction per table, read from one snapshot of the company. A table
// (kIncompleteMarker) made together with the schema marks the target as not ready: the program
// and tavomi-check refuse to open a database that holds it, and it goes only after every table's
// row count and checksum agree on both sides. A move that fails or is stopped removes what it
// made; a SQLite target is written under a temporary name and renamed into place at the end.

inline const QString kIncompleteMarker = QStringLiteral("tavomi_incomplete");

// What the target holds before a move.
enum class TargetState {
    Empty,      // no company: the move may go ahead
    Company,    // a company (or part of one): replaced only when the user agrees
    Incomplete, // what a move that never finished left: replaced only when the user agrees
};

struct TableCheck
{
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    quint64 sourceSum = 0;
    quint64 targetSum = 0;
    bool same() const { return sourceRows == targetRows && sourceSum == targetSum; }
};

struct MoveReport
{
    QString target;                 // describeTarget()
    QList<TableCheck> tables;
    ConsistencyReport books;        // the target's books
    ConsistencyReport sourceBooks;  // read only when the target's books differ
    qint64 rows = 0;
    qint64 milliseconds = 0;

    bool rowsEqual() const;
    // The books on the target differ exactly as on the source: the copy is faithful, the company
    // had these differences before.
    bool booksAsBefore() const;
    // Every table equal and the books as consistent as the source's: the target may be used.
    bool ok() const { return rowsEqual() && (books.ok() || booksAsBefore()); }
    // What a user or an administrator reads: the tables, the counts and the books' verdict.
    QStringList lines() const;
};

struct MoveOptions
{
    bool replace = false;     // the user agreed to replace a company (or an unfinished move) there
    bool checkRight = true;   // the program's users need 数据恢复; the administrator's tool does not
};

// "PostgreSQL 库名@主机:端口" or the SQLite file.
QString describeTarget(const ConnectionSettings &target);
// The target named on a command line: "host=..;port=..;user=..;dbname=..;password=.." (other
// keys go to the driver's options) or the path of a SQLite file.
ConnectionSettings parseTarget(const QString &text);

// Opens the target once and tells what it holds; throws Error with a clear reason when the server
// cannot be reached, refuses the user or the password, or the file is no database of this program.
TargetState inspectTarget(const Session &source, const ConnectionSettings &target);

// Copies the open company into the target and checks it there (row counts and checksums of every
// table, and the books). Throws Error, with the target left as it was or emptied again, when it
// is refused or fails or progress throws (the user stopped it). A report with differences leaves
// the target marked unfinished; only ok() reports leave a target ready to be used.
MoveReport moveCompany(Session &source, const ConnectionSettings &target, const MoveOptions &options,
                       const CopyProgress &progress = {});

// Makes the program open the target from its next start: connection.ini of the program folder is
// rewritten (the one it replaces is kept beside it as "connection.ini.before-move"); a password
// is kept in it only with the file readable by its owner alone. The old database is not touched.
void switchConnection(const ConnectionSettings &target);

// Refuses (Error) a database that an unfinished move left.
void refuseIncompleteMove(const Session &session);

} // namespace tavomi::maintenance
