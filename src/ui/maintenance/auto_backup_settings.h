#pragma once

#include "maintenance/auto_backup.h"

namespace tavomi {

// The automatic backup is a setting of this workstation: it is kept in bdchange.ini (section
// currensys) under these keys. "自动备份": "0" off (also when missing), "1" daily at the first
// start, "2" at every exit.
inline const QString kAutoBackupKey = QStringLiteral("自动备份");
inline const QString kAutoBackupFolderKey = QStringLiteral("自动备份文件夹");
inline const QString kAutoBackupKeepKey = QStringLiteral("自动备份保留份数");

maintenance::AutoBackupSettings readAutoBackupSettings();
// Throws Error when the file cannot be written.
void writeAutoBackupSettings(const maintenance::AutoBackupSettings &settings);

} // namespace tavomi
