/*
 * Reads and writes this workstation's automatic backup settings in bdchange.ini, translating the
 * "自动备份" text code to AutoBackupSettings::When and back. On reading, a code other than "1" or "2",
 * or a keep count that does not parse, leaves that field at the default of a new
 * AutoBackupSettings.
 */
#include "ui/maintenance/auto_backup_settings.h"

#include "common/program_folder.h"
#include "platform/ini_file.h"

#include <algorithm>

namespace tavomi {

using maintenance::AutoBackupSettings;

AutoBackupSettings readAutoBackupSettings()
{
    const IniFile ini(ProgramFolder::filePath(kBdchangeIni));
    AutoBackupSettings s;
    const QString when = ini.value(kIniSection, kAutoBackupKey).trimmed();
    if (when == QLatin1String("1"))
        s.when = AutoBackupSettings::When::DailyAtFirstStart;
    else if (when == QLatin1String("2"))
        s.when = AutoBackupSettings::When::AtExit;
    s.folder = ini.value(kIniSection, kAutoBackupFolderKey).trimmed();
    bool ok = false;
    // A keep count that parses but is out of range is clamped rather than dropped, so a value
    // above kMaxKeep is read as kMaxKeep.
    const int keep = ini.value(kIniSection, kAutoBackupKeepKey).trimmed().toInt(&ok);
    if (ok)
        s.keep = std::clamp(keep, AutoBackupSettings::kMinKeep, AutoBackupSettings::kMaxKeep);
    return s;
}

void writeAutoBackupSettings(const AutoBackupSettings &settings)
{
    IniFile ini(ProgramFolder::filePath(kBdchangeIni));
    // Any When other than the two named ones is written as "0", the code the header documents as
    // off.
    QString when = QStringLiteral("0");
    if (settings.when == AutoBackupSettings::When::DailyAtFirstStart)
        when = QStringLiteral("1");
    else if (settings.when == AutoBackupSettings::When::AtExit)
        when = QStringLiteral("2");
    ini.setValue(kIniSection, kAutoBackupKey, when);
    ini.setValue(kIniSection, kAutoBackupFolderKey, settings.folder);
    ini.setValue(kIniSection, kAutoBackupKeepKey, QString::number(settings.keep));
    ini.save();
}

} // namespace tavomi
