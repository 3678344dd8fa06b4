/*
 * Backs up and restores the database through an engine-specific DatabaseCopier. A backup and an
 * automatic backup both go through writeCopy: it writes into a temporary file beside the target,
 * lets the engine copy out and check the copy, gives it the user's file mode, then renames it over
 * the target. A restore checks the right and the file, claims the database, saves the current
 * database at restoreKeptFile() through writeCopy, then lets the engine copy the file in, and
 * releases the claim if any step fails. A lock file named after each temporary lets
 * removeStaleCopyFiles tell a running copy's files from those a dead one left.
 */
#include "maintenance/database_copy.h"
#include "common/file_errors.h"

#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "common/session.h"
#include "maintenance/database_copy_engines.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace tavomi::maintenance {

namespace {

void requireRight(Session &session, const QString &right)
{
    if (!hasRight(session, right))
        throw Error(kNoRightText);
}

// Puts the finished copy in the target's place in one step: a reader sees the old file or the new
// one, never a half-written one.
void replaceFile(const QString &from, const QString &to)
{
    std::error_code ec;
    // The error_code overload reports failure instead of throwing. Passing the paths as UTF-16
    // keeps non-ASCII names intact.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        throw Error(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(ec.message().c_str())));
}

// Canonical paths resolve links but exist only for existing files. When either file is missing,
// the cleaned absolute paths are compared instead, so a target not yet written still matches
// "dir/../x.db" against "x.db".
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// The user's umask, read without changing it where the system tells it.
mode_t userUmask()
{
    // Linux lists the mask as an octal field, e.g. "Umask:\t0022", which is parsed in base 8.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
    // umask() can only be read by setting it, so 022 is set for a moment and the old mask is put
    // back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

QStringList systemTables()
{
    return {QStringLiteral("权限密码"), QStringLiteral("日志"), QStringLiteral("参数")};
}

// Each system table must be present, and every column the program's schema lists must be in it,
// compared case-insensitively. With seven columns missing, the message names the first five
// followed by "…".
void checkBackupShape(const BackupShape &shape)
{
    for (const QString &table : systemTables()) {
        const auto it = shape.columns.constFind(table);
        if (it == shape.columns.constEnd())
            throw Error(QStringLiteral("所选文件不是本程序的数据库备份(没有%1表)!").arg(table));
        QStringList missing;
        for (const schema::Column &c : schema::findTable(table)->columns)
            if (!it->contains(c.name, Qt::CaseInsensitive))
                missing << c.name;
        if (!missing.isEmpty())
            throw Error(QStringLiteral("所选文件不是完整的本程序数据库备份(%1表缺少列:%2),不能还原!")
                            .arg(table, missing.mid(0, 5).join(QStringLiteral("、")) + (missing.size() > 5 ? QStringLiteral("…") : QString())));
    }
    if (!shape.loginUser)
        throw Error(QStringLiteral("所选备份中没有可以登录的用户(权限密码表中没有带工号和密码的用户),"
                                   "还原后将无法登录,不能还原!"));
}

QString writerLockName(const QString &temporary)
{
    return temporary + QStringLiteral(".lock");
}

int removeStaleCopyFiles(const QString &folder)
{
    int removed = 0;
    // A moved SQLite file is written with its journal beside it; each part goes with the file.
    const QStringList journals{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    // Besides the two main patterns, the journal names "*.moving.tmp-wal", "*.moving.tmp-shm" and
    // "*.moving.tmp-journal" are added.
    QStringList patterns{QStringLiteral("*.before-restore*.tmp"), QStringLiteral("*.moving.tmp")};
    for (const QString &journal : journals)
        patterns << QStringLiteral("*.moving.tmp") + journal;
    QDirIterator it(folder, patterns, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString file = it.next();
        // The journal suffix is stripped so the lock checked is the main temporary's:
        // "x.moving.tmp-wal" becomes "x.moving.tmp", whose lock is "x.moving.tmp.lock".
        QString written = file;
        for (const QString &journal : journals)
            if (written.endsWith(journal))
                written.chop(journal.size());
        QLockFile lock(writerLockName(written));
        // Only a writer that is gone makes its lock stale, however long a copy takes.
        lock.setStaleLockTime(0);
        // The lock is taken only when no live writer holds it; a file still being written is
        // skipped and is not counted.
        if (!lock.tryLock(0))
            continue;
        if (QFile::remove(file))
            ++removed;
        lock.unlock();
    }
    return removed;
}

void applyUserFileMode(const QString &file)
{
    // For example, umask 022 gives 0644 and umask 077 gives 0600.
    const mode_t mode = 0666 & ~userUmask();
    if (::chmod(QFile::encodeName(file).constData(), mode) != 0)
        throw Error(QStringLiteral("无法设置文件 %1 的权限").arg(QDir::toNativeSeparators(file)));
}

QString withSuffix(const QString &path, const QString &suffix)
{
    // An empty path is returned as it is, and so is one that already ends in the suffix in any
    // case ("a.DB" with "db"). "a.txt" becomes "a.txt.db".
    if (path.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

std::unique_ptr<DatabaseCopier> databaseCopier(Session &session)
{
    if (session.isSqlite())
        return makeSqliteCopier(session);
    if (session.isPostgres())
        return makePostgresCopier(session);
    throw Error(QStringLiteral("这种数据库(%1)的备份与还原请用数据库自己的工具进行").arg(session.settings().driver));
}

void DatabaseCopier::checkTarget(const QString &target) const
{
    const QString live = liveFile();
    if (live.isEmpty())
        return;
    // The target is compared with the live file itself (the empty part) and with each journal file
    // beside it.
    for (const QString &part : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (sameFile(target, live + part))
            throw Error(QStringLiteral("不能备份到正在使用的数据库文件上，请另选一个文件!"));
}

void DatabaseCopier::backup(const QString &target, const CopyProgress &progress)
{
    requireRight(m_session, QStringLiteral("数据备份"));
    writeCopy(target, QStringLiteral("正在备份数据库…"), progress);
}

// No right is checked here.
void DatabaseCopier::automaticBackup(const QString &target, const CopyProgress &progress)
{
    writeCopy(target, QStringLiteral("正在自动备份数据库…"), progress);
}

void DatabaseCopier::writeCopy(const QString &target, const QString &step, const CopyProgress &progress)
{
    // All checks come before the temporary file is made, so a refused target leaves nothing
    // behind.
    if (target.trimmed().isEmpty())
        throw Error(QStringLiteral("请选择正确的备份路径!"));
    checkTarget(target);
    const QFileInfo info(target);
    if (info.isDir())
        throw Error(QStringLiteral("%1 是一个文件夹，请选择一个文件名!").arg(QDir::toNativeSeparators(target)));
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("目标文件夹 %1 不存在!").arg(QDir::toNativeSeparators(folder)));

    // The copy is written beside the target (so the final rename stays on one file system).
    QTemporaryFile temporary(QDir(folder).filePath(info.fileName() + QStringLiteral(".XXXXXX.tmp")));
    if (!temporary.open())
        throw Error(QStringLiteral("目标文件夹 %1 不能写入：%2").arg(QDir::toNativeSeparators(folder), fileErrorText(temporary)));
    // The name is read after open() has filled in the XXXXXX. The file is then closed so the
    // engine can write it by name, while the object still removes it if the work stops early.
    const QString temporaryName = temporary.fileName();
    temporary.close();
    // The lock's result is not checked; the lock only marks the temporary as being written, for
    // removeStaleCopyFiles.
    QLockFile writing(writerLockName(temporaryName));
    writing.tryLock(0);
    try {
        if (progress)
            progress(step, 0, 0);
        // The engine's own step text is dropped so the caller always sees the step given here.
        copyOut(temporaryName, [&](const QString &, qint64 done, qint64 total) {
            if (progress)
                progress(step, done, total);
        });
        checkCopy(temporaryName);
        // A backup is a file the user saved: readable as the user's other files are.
        applyUserFileMode(temporaryName);
        // The file now becomes the target, so the temporary object must not remove it.
        temporary.setAutoRemove(false);
        replaceFile(temporaryName, info.absoluteFilePath());
    } catch (...) {
        // On any failure the temporary is removed by name and the error is rethrown; the writer
        // lock goes with its destructor.
        temporary.setAutoRemove(false);
        QFile::remove(temporaryName);
        throw;
    }
}

void DatabaseCopier::restore(const QString &file, const CopyProgress &progress)
{
    requireRight(m_session, QStringLiteral("数据恢复"));
    if (file.trimmed().isEmpty())
        throw Error(QStringLiteral("请选择正确的文件路径!"));
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("数据库文件不存在！文件恢复失败!"));
    if (progress)
        progress(QStringLiteral("正在检查所选的备份文件…"), 0, 0);
    // The file is checked before the database is claimed, so a bad file is refused without taking
    // the database away from others.
    checkRestoreFile(file);
    claimDatabase();
    try {
        // Restoring the copy an earlier restore kept: read it under another name, since the
        // database being replaced is kept under its name.
        QString source = file;
        const QString kept = restoreKeptFile();
        const bool fromKept = sameFile(file, kept);
        // When restoring from the kept copy itself, that copy is first renamed to "….restoring",
        // dropping any leftover of that name, because writeCopy is about to put the current
        // database at the kept name.
        if (fromKept) {
            source = kept + QStringLiteral(".restoring");
            QFile::remove(source);
            replaceFile(kept, source);
        }
        try {
            writeCopy(kept, QStringLiteral("正在保留当前数据库…"), progress);
            copyIn(source, progress);
        } catch (...) {
            // On failure the renamed copy goes back to its name, so the kept copy is as it was
            // before.
            if (fromKept) {
                QFile::remove(kept);
                replaceFile(source, kept);
            }
            throw;
        }
        if (fromKept)
            QFile::remove(source);
    } catch (...) {
        // The claim is given back only on failure.
        releaseDatabase();
        throw;
    }
    // The restore is done: a stop asked for from here on comes too late to be honoured.
    if (progress) {
        try {
            progress(QStringLiteral("正在打开还原后的数据库…"), 0, 0);
        } catch (const Error &) {
        }
    }
    // This runs only after a successful restore, to bring the restored database's schema up to
    // date.
    schema::ensure(m_session);
}

} // namespace tavomi::maintenance
