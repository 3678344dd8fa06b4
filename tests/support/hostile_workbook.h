#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavomi::test {

// A zip member whose content is head + block repeated `repeat` times + tail. It is deflated a
// block at a time (the repeated block compressed once), so a member that inflates to gigabytes
// is written in a moment and takes a few megabytes on disk: the shape of a zip bomb.
struct InflatingPart
{
    QString name;
    QByteArray head = {};
    QByteArray block = {};
    qint64 repeat = 0;
    QByteArray tail = {};
};

// Writes a zip archive of the parts (stored deflated, sizes below 4 GiB).
void writeZip(const QString &path, const QList<InflatingPart> &parts);

// An .xlsx workbook with one sheet "S": the given sheet part, and a shared-string part when its
// content is given (otherwise none).
void writeHostileXlsx(const QString &path, const InflatingPart &sheet, const InflatingPart &sharedStrings = {});

// Peak resident memory of this process since the last resetPeakMemory(), in MB.
void resetPeakMemory();
qint64 peakMemoryMb();

} // namespace tavomi::test
