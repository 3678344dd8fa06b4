/*
 * Chooses the reader for a spreadsheet file and holds the text forms that the readers share for
 * numbers and dates. openWorkbook first tests the file's first eight bytes, then its extension,
 * and otherwise refuses the file with a reason.
 */
#include "spreadsheet/sheet_reader.h"

#include "common/error.h"
#include "common/text_utils.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace tavomi::spreadsheet {

std::unique_ptr<WorkbookReader> openWorkbook(const QString &path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件不存在或不能读取: %1").arg(path));
    // The kind is told by the first bytes, not by the name: an .xlsx saved as "x.xls" is a zip
    // archive all the same, and an Excel 97-2003 workbook a compound document.
    const QByteArray magic = file.read(8);
    file.close();
    // The signatures win over the extension; only a file matching neither is judged by its suffix.
    if (magic.startsWith("PK\x03\x04"))
        return openXlsx(path);
    if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return openXls(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return openCsv(path);
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx"))
        throw Error(QStringLiteral("%1 不是 Excel 工作簿(文件已损坏,或是改了扩展名的其他文件);"
                                   "文本表格请另存为 .csv 后再导入")
                        .arg(info.fileName()));
    throw Error(QStringLiteral("不支持的文件类型: %1(只能导入 .xls、.xlsx 和 .csv 文件)").arg(info.fileName()));
}

QString workbookFileFilter()
{
    return QStringLiteral("Excel 文件(*.xls *.xlsx *.csv);;Excel 97-2003 工作簿(*.xls);;Excel 工作簿(*.xlsx);;"
                          "CSV 文本(*.csv)");
}

QString cellNumberText(double value)
{
    // Infinity and NaN give an empty cell; 0 and -0 both give 0.
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers below 1e15 keep every digit without decimals: 13800138000 stays 13800138000.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return numberText(value);
}

QString cellDateText(double serial, bool base1904)
{
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // floor drops the time of day: 45000.75 counts as day 45000.
    return base.addDays(qint64(std::floor(serial))).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace tavomi::spreadsheet
