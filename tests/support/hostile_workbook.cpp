/*
 * Writes zip archives by hand whose members can inflate to gigabytes while taking little disk,
 * wraps such members into a minimal .xlsx workbook, and reads the process's peak memory. writeZip
 * deflates each part in three pieces (head, one copy of the block, tail) with full flushes between
 * them. It writes the block's compressed bytes once per repeat and computes the CRC arithmetically
 * rather than over the inflated data. writeHostileXlsx only assembles the package parts and hands
 * them to writeZip. peakMemoryMb reports the peak since the last resetPeakMemory, both through
 * Linux /proc files.
 */
#include "support/hostile_workbook.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zlib.h>

namespace tavomi::test {

namespace {

// Appends the low 16 bits little-endian, the byte order of every zip field; higher bits of v are
// dropped, so counts and lengths passed here must stay below 65536.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Raw deflate of `in` up to a full flush (or the end of the stream).
QByteArray deflateChunk(z_stream &z, const QByteArray &in, int flush)
{
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    char buffer[1 << 16];
    // Loops while the 64 KB buffer came back full or input is left, so a flush whose output
    // exceeds one buffer is drained completely before the next piece is fed.
    do {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        deflate(&z, flush);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0 || z.avail_in > 0);
    return out;
}

} // namespace

void writeZip(const QString &path, const QList<InflatingPart> &parts)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray central;
    // Taken by value so the regrouping below can rewrite block, repeat and tail without touching
    // the caller's list.
    for (InflatingPart p : parts) {
        // A short block is first gathered into one of about 64 KB: a flush costs a few bytes, and
        // it must stay small beside what the block inflates to.
        if (!p.block.isEmpty() && p.block.size() < (1 << 16)) {
            // Example: a 1000-byte block repeated 10000 times gives times = 65; the 55 leftover
            // copies (10000 % 65) go in front of the tail, repeat becomes 153 and the block 65000
            // bytes, and 153 × 65 + 55 is still 10000.
            const qint64 times = (1 << 16) / p.block.size();
            p.tail = p.block.repeated(qsizetype(p.repeat % times)) + p.tail;
            p.repeat /= times;
            p.block = p.block.repeated(qsizetype(times));
        }
        z_stream z = {};
        // Window bits of -15 give raw deflate with no zlib header or trailer, the form a zip
        // member holds; level 9 keeps the repeated block small.
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        const QByteArray head = deflateChunk(z, p.head, Z_FULL_FLUSH);
        // After a full flush the compressor starts afresh: the same block gives the same bytes.
        const QByteArray block = p.repeat > 0 ? deflateChunk(z, p.block, Z_FULL_FLUSH) : QByteArray();
        if (p.repeat > 1) {
            // The second copy is compressed for real only to prove its bytes match the first;
            // every later copy just reuses block, which is valid only because of this equality.
            ASSERT_EQ(deflateChunk(z, p.block, Z_FULL_FLUSH), block);
        }
        const QByteArray tail = deflateChunk(z, p.tail, Z_FINISH);
        deflateEnd(&z);

        // The CRC of the whole inflated content is built with crc32_combine from the CRCs of head,
        // block and tail, so the gigabytes are never held in memory; the loop runs repeat times,
        // already cut down by the regrouping.
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(p.head.constData()), uInt(p.head.size()));
        const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef *>(p.block.constData()), uInt(p.block.size()));
        for (qint64 i = 0; i < p.repeat; ++i)
            crc = crc32_combine(crc, blockCrc, z_off_t(p.block.size()));
        crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(p.tail.constData()), uInt(p.tail.size())),
                            z_off_t(p.tail.size()));
        const qint64 size = p.head.size() + p.block.size() * p.repeat + p.tail.size();
        const qint64 packed = head.size() + block.size() * p.repeat + tail.size();
        // No zip64 records are written, so the inflated size must fit the 32-bit size fields.
        ASSERT_LT(size, qint64(1) << 32);

        const QByteArray name = p.name.toUtf8();
        // Builds a local header (inCentral false) or a central-directory entry: signature, the
        // version fields (central entries carry two), flags 0, method 8 for deflate, time and
        // date, CRC, packed and inflated sizes and name length; central entries add comment, disk
        // and attribute fields and the local header's offset.
        auto header = [&](QByteArray &out, bool inCentral, quint32 offset) {
            put32(out, inCentral ? 0x02014b50 : 0x04034b50);
            if (inCentral)
                put16(out, 20);
            put16(out, 20);
            put16(out, 0);
            put16(out, 8);
            put16(out, 0);
            put16(out, 0x21);
            put32(out, quint32(crc));
            put32(out, quint32(packed));
            put32(out, quint32(size));
            put16(out, quint32(name.size()));
            put16(out, 0);
            if (inCentral) {
                put16(out, 0);
                put16(out, 0);
                put16(out, 0);
                put32(out, 0);
                put32(out, offset);
            }
            out.append(name);
        };
        // Taken before the local header is written, since the central entry must point at that
        // header.
        const quint32 offset = quint32(file.pos());
        QByteArray local;
        header(local, false, 0);
        file.write(local);
        file.write(head);
        for (qint64 i = 0; i < p.repeat; ++i)
            file.write(block);
        file.write(tail);
        header(central, true, offset);
    }
    // The end-of-central-directory record follows the directory: disk numbers 0, the entry count
    // twice, the directory's size and offset, and an empty comment.
    const quint32 centralAt = quint32(file.pos());
    file.write(central);
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(parts.size()));
    put16(end, quint32(parts.size()));
    put32(end, quint32(central.size()));
    put32(end, centralAt);
    put16(end, 0);
    file.write(end);
}

void writeHostileXlsx(const QString &path, const InflatingPart &sheet, const InflatingPart &sharedStrings)
{
    // Whether a shared-string part is written depends on its head alone: a part with an empty head
    // is left out even if it has a block or tail.
    const bool shared = !sharedStrings.head.isEmpty();
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                      "Target=\"worksheets/sheet1.xml\"/>";
    if (shared)
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    InflatingPart sheetPart = sheet;
    sheetPart.name = QStringLiteral("xl/worksheets/sheet1.xml");
    // These three parts have only a name and head, so repeat is 0 and each is deflated as one
    // piece; the sheet part keeps the caller's head, block, repeat and tail under its fixed name.
    QList<InflatingPart> parts = {{QStringLiteral("[Content_Types].xml"), types},
                                  {QStringLiteral("xl/workbook.xml"), workbook},
                                  {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                                  sheetPart};
    if (shared) {
        InflatingPart strings = sharedStrings;
        strings.name = QStringLiteral("xl/sharedStrings.xml");
        parts << strings;
    }
    writeZip(path, parts);
}

void resetPeakMemory()
{
    // "5" resets the peak resident size the kernel reports as VmHWM.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // A failure to open, as off Linux, is ignored; the peak then keeps counting from process
    // start.
    if (f.open(QIODevice::WriteOnly)) {
        f.write("5");
    }
}

qint64 peakMemoryMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmHWM:  123456 kB": the first number after the label is taken in kB and
    // divided by 1024, so 123456 gives 120 MB; -1 means the file or the line was not found.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

} // namespace tavomi::test
