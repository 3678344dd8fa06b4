#pragma once

#include <QString>

namespace tavomi::spreadsheet {

// What a worksheet may hold at most, as Excel itself allows it. A file beyond these is damaged
// or made to harm: the readers refuse it instead of trying to hold it.
inline constexpr int kMaxSheetRows = 1'048'576;
inline constexpr int kMaxSheetColumns = 16'384;
inline constexpr int kMaxCellChars = 32'767;

// The refusals, with the row and column (1 = A) where the reader stopped.
inline QString sheetTooLargeText()
{
    return QStringLiteral("工作表超出了 Excel 工作表的大小(最多 1048576 行、16384 列),文件可能已损坏,不能导入");
}
inline QString cellTooLongText(int row, int column)
{
    return QStringLiteral("第%1行第%2列的单元格超过 32767 个字符(Excel 单元格的上限),文件可能已损坏,不能导入")
        .arg(row)
        .arg(column);
}

} // namespace tavomi::spreadsheet
