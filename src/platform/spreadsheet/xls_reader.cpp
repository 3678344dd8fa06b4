// Excel 97-2003 workbooks (BIFF8 and older) through FreeXL. FreeXL reads the whole workbook on
// opening and hands out cells by row and column of the active sheet; texts arrive as UTF-8.

#include "spreadsheet/sheet_reader.h"

#include "common/error.h"

#include <QFile>

#include <freexl.h>

namespace tavomi::spreadsheet {

namespace {

// Any code not listed is reported as an invalid workbook, with the code appended.
QString freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或不能读取");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文件中的文字编码无法识别");
    default:
        return QStringLiteral("不是有效的 Excel 97-2003 工作簿(错误 %1)").arg(code);
    }
}

class XlsWorkbook;

class XlsCursor : public SheetCursor
{
public:
    XlsCursor(const void *handle, unsigned short sheet, unsigned int rows, unsigned short columns)
        : m_handle(handle)
        , m_sheet(sheet)
        , m_rows(rows)
        , m_columns(columns)
    {}

    // Reads every cell of a row up to the sheet's column count and then trims the trailing empty
    // ones. A row whose cells are all empty is skipped, and the loop goes on to the next row.
    bool next(SheetRow &out) override
    {
        // Another cursor of the same workbook may have moved the active sheet.
        freexl_select_active_worksheet(m_handle, m_sheet);
        while (m_row < m_rows) {
            const unsigned int r = m_row++;
            QStringList cells;
            int last = -1;
            for (unsigned short c = 0; c < m_columns; ++c) {
                FreeXL_CellValue v;
                const int rc = freexl_get_cell_value(m_handle, r, c, &v);
                if (rc != FREEXL_OK)
                    throw Error(QStringLiteral("读取第%1行出错: %2").arg(r + 1).arg(freexlError(rc)));
                QString text;
                // INT cells are printed as integers and DOUBLE cells through cellNumberText. Text
                // and all date and time kinds take FreeXL's UTF-8 text; any other type leaves the
                // cell empty.
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = cellNumberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break;
                }
                // last holds the rightmost filled column: with A = "x" and B and C empty, last is
                // 0 and the row is cut to one cell.
                if (!text.isEmpty())
                    last = c;
                cells << text;
            }
            if (last < 0)
                continue;
            cells.resize(last + 1);
            // One-based, as the spreadsheet shows it.
            out.number = int(r) + 1;
            out.cells = std::move(cells);
            return true;
        }
        return false;
    }
    int rowCountHint() const override { return int(m_rows); }

private:
    // Borrowed from XlsWorkbook, which closes it, so a cursor must not outlive its workbook.
    const void *m_handle;
    unsigned short m_sheet;
    unsigned int m_rows;
    unsigned short m_columns;
    // The zero-based next row; it only moves forward, so each next() resumes where the last one
    // stopped.
    unsigned int m_row = 0;
};

class XlsWorkbook : public WorkbookReader
{
public:
    explicit XlsWorkbook(const QString &path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            // FreeXL may have set a handle even on failure, so it is closed before throwing.
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw Error(freexlError(rc));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(m_handle);
            m_handle = nullptr;
            throw Error(QStringLiteral("工作簿设有密码保护,请先取消保护再导入"));
        }
        unsigned int count = 0;
        // The return code goes unchecked: if the call fails, count stays 0 and the test below
        // refuses the workbook.
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        if (count == 0) {
            // Every workbook has a sheet: the reader could not find them in this one (an older
            // or unusual Excel format). Excel itself opens it and can save it anew.
            freexl_close(m_handle);
            m_handle = nullptr;
            throw Error(QStringLiteral("无法读取这个 .xls 工作簿(读不出其中的工作表),"
                                       "请用 Excel 打开它,另存为 .xlsx 格式后再导入"));
        }
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            // A sheet whose name cannot be read is called SheetN, counted from 1, so the list
            // keeps the workbook's length and order.
            if (freexl_get_worksheet_name(m_handle, (unsigned short)i, &name) == FREEXL_OK && name)
                m_sheets << QString::fromUtf8(name);
            else
                m_sheets << QStringLiteral("Sheet%1").arg(i + 1);
        }
    }
    ~XlsWorkbook() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    QStringList sheetNames() const override { return m_sheets; }

    std::unique_ptr<SheetCursor> openSheet(const QString &name) override
    {
        // With two sheets of the same name, the first one is opened.
        const int index = int(m_sheets.indexOf(name));
        if (index < 0)
            throw Error(QStringLiteral("没有工作表: %1").arg(name));
        // Dimensions come from the active sheet, so it is selected first; the cursor keeps the
        // index to select it again in each next().
        int rc = freexl_select_active_worksheet(m_handle, (unsigned short)index);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(m_handle, &rows, &columns);
        if (rc != FREEXL_OK)
            throw Error(freexlError(rc));
        return std::make_unique<XlsCursor>(m_handle, (unsigned short)index, rows, columns);
    }

private:
    const void *m_handle = nullptr;
    QStringList m_sheets;
};

} // namespace

std::unique_ptr<WorkbookReader> openXls(const QString &path)
{
    return std::make_unique<XlsWorkbook>(path);
}

} // namespace tavomi::spreadsheet
