/*
 * Finds the writable program folder anew on each call and creates it. The candidates are tried in
 * order: the override set by setOverride, then TAVOMI_HOME, then the executable's folder when
 * writable and not installed, then the per-user data location. The read-only shared data folder is
 * found separately.
 */
#include "common/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavomi {

namespace {
QString g_override;

QString exeDir()
{
    // Without a QCoreApplication the executable's folder cannot be asked; the empty result makes
    // callers skip that candidate.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString installedShareDir()
{
    const QString dir = exeDir();
    if (dir.isEmpty())
        return QString();
    const QString share = QDir::cleanPath(dir + QStringLiteral("/../share/tavomi"));
    return QFileInfo(share).isDir() ? share : QString();
}

QString resolve()
{
    if (!g_override.isEmpty())
        return g_override;
    const QString env = qEnvironmentVariable("TAVOMI_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    // An installed program never writes beside itself, even when run by root.
    const QString dir = exeDir();
    // An installed layout is passed over even when its folder is writable.
    if (!dir.isEmpty() && !ProgramFolder::isInstalled() && QFileInfo(dir).isWritable())
        return dir;
    // The same folder for the program and its tools, whatever their application names.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // GenericDataLocation does not depend on the application name, so the program and its tools
    // resolve to the same Tavomi folder; when it is empty, the current directory is used.
    return data.isEmpty() ? QDir::currentPath() : QDir(data).filePath(QStringLiteral("Tavomi"));
}
} // namespace

QString ProgramFolder::path()
{
    const QString p = resolve();
    QDir().mkpath(p);
    return p;
}

QString ProgramFolder::filePath(const QString &relative)
{
    return QDir(path()).filePath(relative);
}

QString ProgramFolder::dataDir()
{
    const QString d = filePath(QStringLiteral("data"));
    QDir().mkpath(d);
    return d;
}

void ProgramFolder::setOverride(const QString &folder)
{
    g_override = folder;
}

bool ProgramFolder::isInstalled()
{
    return !installedShareDir().isEmpty();
}

QString ProgramFolder::sharedDataDir()
{
    const QString dir = exeDir();
    if (!dir.isEmpty()) {
        // A build's resources folder is tried first, so it wins over an installed share/tavomi.
        const QString build = QDir(dir).filePath(QStringLiteral("resources"));
        if (QFileInfo(build).isDir())
            return build;
    }
    return installedShareDir();
}

} // namespace tavomi
