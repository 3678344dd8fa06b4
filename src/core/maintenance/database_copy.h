#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tavomi {
class Session;
}

namespace tavomi::maintenance {

// What a long copy reports while it runs: the step ("正在备份数据库…") and how far it is;
// total 0 when the end cannot be told. It may throw (Error) to stop the copy: the copy ends as a
// failed one, with the target or the current database as they were.
using CopyProgress = std::function<void(const QString &step, qint64 done, qint64 total)>;

// What a backup holds of the system tables (权限密码, 日志, 参数), as each engine reads it from
// the file: their columns, and whether a user can log in (a work number and a password, which may
// be empty but not missing).
struct BackupShape
{
    QHash<QString, QStringList> columns;   // a table missing from the backup is absent
    bool loginUser = false;
};
// The tables a restored database must hold with every one of their columns.
QStringList systemTables();
// Refuses (Error naming what is wrong) a backup whose system tables lack a column, or in which
// nobody could log in afterwards.
void checkBackupShape(const BackupShape &shape);

// The lock a copy holds while its temporary file is written: a later start tells a file that a
// running copy still writes from one that a killed copy left.
QString writerLockName(const QString &temporary);

// Removes what a restore or a move into a new SQLite file ended part way (the program killed, the
// power cut) left in the folder: the temporary copies "*.before-restore*.tmp" and "*.moving.tmp"
// (with its journal files) that no running program is still writing. Returns how many files went.
int removeStaleCopyFiles(const QString &folder);

// Gives a finished file the permissions of a file the user saves: read-write for whom the user's
// umask lets, not only for the owner (temporary files are made private).
void applyUserFileMode(const QString &file);

// Copies of the company database to a file and back, while the program keeps running.
// One implementation per engine: SQLite copies pages through its backup interface, PostgreSQL
// runs pg_dump and pg_restore. Every failure throws Error with the reason; a failed backup leaves
// the target as it was, a failed restore leaves the current database as it was.
class DatabaseCopier
{
public:
    virtual ~DatabaseCopier() = default;

    // The file dialogs' filter ("*.db") and the suffix a chosen name gets when it has none ("db").
    virtual QString fileFilter() const = 0;
    virtual QString suffix() const = 0;
    // The database file the program works on (empty on a server).
    virtual QString liveFile() const = 0;

    // A consistent copy of the database at one moment, written to a temporary file next to the
    // target, checked, then put in the target's place. Needs the permission 数据备份.
    void backup(const QString &target, const CopyProgress &progress = {});
    // The same copy for the workstation's automatic backup. It runs for whoever is logged in: the
    // right 数据备份 is what it takes to switch it on in the backup window, not each time it runs.
    void automaticBackup(const QString &target, const CopyProgress &progress = {});
    // Refuses a file that is not a database of this program, is damaged, lacks 权限密码, 商品 or
    // 日志, or comes from a newer program.
    virtual void checkRestoreFile(const QString &file) = 0;
    // Checks the file, keeps the current database aside (restoreKeptFile()), puts the file's
    // content in its place in one step, reopens the session and brings the schema up to date.
    // Needs the permission 数据恢复.
    void restore(const QString &file, const CopyProgress &progress = {});
    // Where restore keeps the database it replaced.
    virtual QString restoreKeptFile() const = 0;
    // How long a restore waits for a table that another client holds (PostgreSQL) before it gives
    // up with a message.
    void setLockTimeout(int milliseconds) { m_lockTimeoutMs = milliseconds; }

protected:
    explicit DatabaseCopier(Session &session)
        : m_session(session)
    {}
    // Writes a consistent copy of the live database into the (empty) temporary file.
    virtual void copyOut(const QString &temporary, const CopyProgress &progress) = 0;
    // Checks a finished copy before it takes the target's place.
    virtual void checkCopy(const QString &temporary) = 0;
    // Replaces the live database with the checked file in one step and leaves the session open
    // (on the new database, or on the old one when it throws).
    virtual void copyIn(const QString &file, const CopyProgress &progress) = 0;
    // Refuses targets the engine must not write (the live database itself).
    virtual void checkTarget(const QString &target) const;
    // A restore needs the database to itself: refuses while other workstations use it.
    virtual void claimDatabase() {}
    // Gives the claim back when a restore fails.
    virtual void releaseDatabase() {}

    Session &m_session;
    int m_lockTimeoutMs = 15000;

private:
    void writeCopy(const QString &target, const QString &step, const CopyProgress &progress);
};

std::unique_ptr<DatabaseCopier> databaseCopier(Session &session);

// The name the user typed with the copier's suffix appended when it has none.
QString withSuffix(const QString &path, const QString &suffix);

} // namespace tavomi::maintenance
