#pragma once

#include <QString>

class QFileDevice;
class QProcess;

namespace tavomi {

// Why a file, a device or a helper program could not be used, in words a user reads (the
// system's own texts are English).
QString fileErrorText(const QFileDevice &file);
QString processErrorText(const QProcess &process);

} // namespace tavomi
