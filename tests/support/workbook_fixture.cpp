/*
 * Writes the input files that tests import: xlsx workbooks through libxlsxwriter, one cell at a
 * time with the cell's type chosen from the QVariant's type, and CSV text that is quoted and then
 * encoded. It also gives the path of a file in the repository's fixture folder. The writers report
 * a failure through gtest assertions, and an ASSERT_ in a void helper returns from that helper
 * only.
 */
#include "support/workbook_fixture.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace tavomi::test {

void writeXlsxFixture(const QString &path, const QList<FixtureSheet> &sheets, bool inlineStrings)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    // options.tmpdir points into tmp's buffer, so tmp has to stay alive until workbook_close. It
    // does, because it is a local that lasts for the whole function.
    options.tmpdir = tmp.data();
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    ASSERT_NE(book, nullptr);
    // A single date format is shared by every date cell of every sheet. Formats belong to the
    // workbook, so it is added before the sheets.
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    for (const FixtureSheet &s : sheets) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, s.name.toUtf8().constData());
        ASSERT_NE(sheet, nullptr);
        for (int r = 0; r < s.rows.size(); ++r) {
            const QVariantList &row = s.rows.at(r);
            for (int c = 0; c < row.size(); ++c) {
                const QVariant &v = row.at(c);
                // A null cell is skipped, so it is absent from the sheet rather than written as an
                // empty string.
                if (v.isNull())
                    continue;
                // A QDate is written as a datetime at midnight with the yyyy-mm-dd format.
                if (v.metaType().id() == QMetaType::QDate) {
                    const QDate d = v.toDate();
                    lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &dt, dateFormat);
                } else if (v.metaType().id() == QMetaType::QString) {
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                } else {
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                }
            }
        }
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

void writeCsvFixture(const QString &path, const QList<QVariantList> &rows, const QByteArray &encoding)
{
    QString text;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            QString t = v.isNull() ? QString() : v.toString();
            // A cell is quoted only when it holds a comma, a quote or a newline, and inner quotes
            // are doubled: a"b,c becomes "a""b,c".
            if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')))
                t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            cells << t;
        }
        // Every row ends with CRLF, including the last one.
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    QByteArray bytes;
    // Any other encoding name, "UTF-8" included, produces plain UTF-8 without a BOM.
    if (encoding == "GB18030") {
        QStringEncoder enc("GB18030");
        bytes = enc(text);
    } else {
        if (encoding == "UTF-8-BOM")
            bytes = "\xEF\xBB\xBF";
        bytes += text.toUtf8();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString fixturePath(const QString &fileName)
{
    // TAVOMI_TEST_FIXTURES is a build-time path. The returned path is not checked for existence.
    return QDir(QStringLiteral(TAVOMI_TEST_FIXTURES)).filePath(fileName);
}

} // namespace tavomi::test
