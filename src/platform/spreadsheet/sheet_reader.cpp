#include "spreadsheet/sheet_reader.h"

#include "common/error.h"
#include "common/text_utils.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>

namespace tavomi::spreadsheet {

std::unique_ptr<WorkbookReader> openWorkbook(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw Error(QStringLiteral("文件不存在或不能读取: %1").arg(path));
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return openXls(path);
    if (suffix == QLatin1String("xlsx"))
        return openXlsx(path);
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return openCsv(path);
    throw Error(QStringLiteral("不支持的文件类型: %1(只能导入 .xls、.xlsx 和 .csv 文件)").arg(info.fileName()));
}

QString workbookFileFilter()
{
    return QStringLiteral("Excel 文件(*.xls *.xlsx *.csv);;Excel 97-2003 工作簿(*.xls);;Excel 工作簿(*.xlsx);;"
                          "CSV 文本(*.csv)");
}

QString cellNumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return numberText(value);
}

QString cellDateText(double serial, bool base1904)
{
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return base.addDays(qint64(std::floor(serial))).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace tavomi::spreadsheet
