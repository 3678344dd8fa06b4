#pragma once

#include <QString>

namespace tavomi {

// The folder that holds data/, zcfrf/, the INI files and output.txt.
// TAVOMI_HOME wins; otherwise the executable's folder when it is writable and the program runs
// from its build or unpacked folder; otherwise (an installed program) the per-user data folder
// ~/.local/share/Tavomi.
class ProgramFolder
{
public:
    static QString path();
    static QString filePath(const QString &relative);
    static QString dataDir();
    // Test hook: an explicit folder instead of the rules above (empty restores them).
    static void setOverride(const QString &folder);

    // What ships with the program, read-only: zcfrf/ (default templates), icons/, docs/ (the
    // user's guide). "resources" beside the executable (a build), or share/tavomi beside its
    // bin folder (installed, /usr/share/tavomi). Empty when neither exists.
    static QString sharedDataDir();
    // True when the program runs from an installed layout (bin/ with share/tavomi beside it).
    static bool isInstalled();
};

} // namespace tavomi
