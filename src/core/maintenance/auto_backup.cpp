/*
 * Implements AutoBackup by looking at the folder afresh on every call and keeping no state between
 * calls. isDue compares the dates carried in the copies' names with Clock's date. copies lists
 * only the files whose names parse as a valid stamp with the engine's suffix, oldest first. run
 * checks the folder, has DatabaseCopier write the new copy, and then has prune remove the oldest
 * copies beyond the number kept.
 */
#include "maintenance/auto_backup.h"

#include "common/clock.h"
#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace tavomi::maintenance {

namespace {

const QString kPrefix = QStringLiteral("自动备份-");
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

} // namespace

AutoBackup::AutoBackup(AutoBackupSettings settings, QString suffix)
    : m_settings(std::move(settings))
    , m_suffix(std::move(suffix))
{
    // Because keep is held to 1..999, a setting of 0 still keeps one copy, and prune never removes
    // the copy that run has just made.
    m_settings.keep = std::clamp(m_settings.keep, AutoBackupSettings::kMinKeep, AutoBackupSettings::kMaxKeep);
}

bool AutoBackup::isDue(Moment moment) const
{
    switch (m_settings.when) {
    case AutoBackupSettings::When::Off:
        return false;
    case AutoBackupSettings::When::AtExit:
        return moment == Moment::Exit;
    case AutoBackupSettings::When::DailyAtFirstStart:
        break;
    }
    // Only DailyAtFirstStart reaches this point, and its copy is due only at Start.
    if (moment != Moment::Start)
        return false;
    const QDate today = Clock::now().date();
    const QStringList made = copies();
    // The date is taken from the name, not from the file's time, so any valid copy named with
    // today's date counts as made.
    return std::none_of(made.begin(), made.end(),
                        [&](const QString &path) { return stamp(QFileInfo(path).fileName()).date() == today; });
}

QString AutoBackup::fileName(const QDateTime &when) const
{
    return kPrefix + when.toString(kStampFormat) + QLatin1Char('.') + m_suffix;
}

QDateTime AutoBackup::stamp(const QString &fileName) const
{
    // Capture 1 is the stamp and capture 2 the suffix. A file that matches the folder glob but
    // carries another suffix after the stamp is rejected here.
    static const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(kPrefix)
                                            + QStringLiteral("(\\d{8}-\\d{6})\\.(.+)$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch() || match.captured(2) != m_suffix)
        return QDateTime();
    // Only a real date and time is one of ours ("…-20260231-…" is somebody else's file).
    return QDateTime::fromString(match.captured(1), kStampFormat);
}

QStringList AutoBackup::copies() const
{
    if (m_settings.folder.isEmpty())
        return {};
    const QDir dir(m_settings.folder);
    QList<std::pair<QDateTime, QString>> found;
    for (const QString &name : dir.entryList({kPrefix + QStringLiteral("*.") + m_suffix}, QDir::Files | QDir::Hidden)) {
        const QDateTime when = stamp(name);
        if (when.isValid())
            found.append({when, dir.filePath(name)});
    }
    // Pairs sort by time first, so the oldest copy comes first; stamps have second resolution.
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto &f : found)
        out << f.second;
    return out;
}

QStringList AutoBackup::prune() const
{
    QStringList made = copies();
    QStringList removed;
    while (made.size() > m_settings.keep) {
        const QString oldest = made.takeFirst();
        // A file that cannot be removed still leaves the list, so the loop ends; it is not among
        // the returned paths.
        if (QFile::remove(oldest))
            removed << oldest;
    }
    return removed;
}

QString AutoBackup::run(DatabaseCopier &copier, const CopyProgress &progress) const
{
    if (m_settings.folder.trimmed().isEmpty())
        throw Error(QStringLiteral("没有选择自动备份的文件夹"));
    // A folder that is not there (a disk not plugged in, a share not mounted) is not made: the
    // copy would land on the wrong disk.
    if (!QFileInfo(m_settings.folder).isDir())
        throw Error(QStringLiteral("自动备份的文件夹 %1 不存在").arg(QDir::toNativeSeparators(m_settings.folder)));
    // The name takes its time from Clock::now(), the same clock isDue reads.
    const QString target = QDir(m_settings.folder).filePath(fileName(Clock::now()));
    copier.automaticBackup(target, progress);
    // Reached only when automaticBackup returns; the paths prune returns are not passed on.
    prune();
    return target;
}

} // namespace tavomi::maintenance
