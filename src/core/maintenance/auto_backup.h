#pragma once

#include "maintenance/database_copy.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavomi::maintenance {

// The workstation's automatic backup, as the user set it up in the backup window: off, once a day
// at the first start, or at every exit, into one folder, keeping the newest copies.
struct AutoBackupSettings
{
    enum class When { Off, DailyAtFirstStart, AtExit };
    When when = When::Off;
    QString folder;
    int keep = 7;

    static constexpr int kMinKeep = 1;
    static constexpr int kMaxKeep = 999;
};

// When an automatic copy is due, what it is called and which older copies go. Its copies are
// named "自动备份-yyyyMMdd-HHmmss.<suffix>" after the clock's time; every other file in the folder
// (the user's own backups, other suffixes, unfinished temporary copies) is never counted, never
// removed. The time comes from Clock.
class AutoBackup
{
public:
    enum class Moment { Start, Exit };

    // suffix: the suffix of the engine's backups ("db", "dump").
    AutoBackup(AutoBackupSettings settings, QString suffix);

    const AutoBackupSettings &settings() const { return m_settings; }

    // At the start: when the setting is daily and the folder holds no copy made today (a copy that
    // failed or was never made is tried again at the next start). At the exit: at every exit when
    // the setting says so.
    bool isDue(Moment moment) const;

    // The name of a copy made at this moment.
    QString fileName(const QDateTime &when) const;
    // The automatic copies in the folder, oldest first, as full paths.
    QStringList copies() const;
    // Removes the oldest automatic copies beyond the number kept; returns the paths removed.
    QStringList prune() const;

    // Makes a copy now, then prunes. Returns the new copy's path. Throws Error with the reason
    // when the copy fails; a failed copy removes no older copy.
    QString run(DatabaseCopier &copier, const CopyProgress &progress = {}) const;

private:
    // The time an automatic copy's name carries; invalid for any other name.
    QDateTime stamp(const QString &fileName) const;

    AutoBackupSettings m_settings;
    QString m_suffix;
};

} // namespace tavomi::maintenance
