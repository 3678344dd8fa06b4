#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace tavomi::test {

// One worksheet of a fixture workbook: rows of cells; a QString is written as text, a number as
// a number, a QDate as a date formatted yyyy-mm-dd, a null QVariant leaves the cell empty.
struct FixtureSheet
{
    QString name;
    QList<QVariantList> rows;
};

// Writes an .xlsx workbook with libxlsxwriter. With inlineStrings the texts are written into the
// cells (libxlsxwriter's constant-memory mode) instead of the shared-string table.
void writeXlsxFixture(const QString &path, const QList<FixtureSheet> &sheets, bool inlineStrings = false);

// Writes a .csv file with the rows (texts quoted where they need it) in the given encoding
// ("UTF-8", "UTF-8-BOM" or "GB18030").
void writeCsvFixture(const QString &path, const QList<QVariantList> &rows, const QByteArray &encoding = "UTF-8");

// The folder of the fixture files kept in the repository (tests/fixtures).
QString fixturePath(const QString &fileName);

} // namespace tavomi::test
