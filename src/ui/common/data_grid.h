#pragma once

#include "spreadsheet/xlsx_export.h"

#include <QColor>
#include <QList>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QTableView;

namespace tavomi {

enum class GridFormat {
    Text,
    Money,    // ￥#,##0.00
    Amount,   // 0.00
    Decimal1, // #,##0.0
    Number,   // the general number form
};

struct GridColumn
{
    QString field;   // the column of the query
    QString title;   // the header text
    GridFormat format = GridFormat::Text;
    bool visible = true;
    bool sum = false; // footer total
    int width = 0;
};

// How one row of a grid is drawn: its background and its text; an invalid colour keeps the
// grid's own.
struct RowColors
{
    QColor background;
    QColor text;
};
using RowColoring = std::function<RowColors(const QSqlRecord &)>;

// Whether a statement gives its rows in the same order each time it runs, as a result kept in
// a table of the connection and read back as it was written does.
enum class RowOrder {
    Unknown,
    Repeatable,
};

// Rows kept in memory by whoever made them (an analysis's result), shown in place: the grid reads,
// sorts, totals and exports them through this instead of running a statement.
class GridSource
{
public:
    virtual ~GridSource() = default;
    virtual int rows() const = 0;
    // The source's column of a grid field; -1 when it has none.
    virtual int column(const QString &field) const = 0;
    // A cell of a row in the source's own order; an invalid QVariant when empty.
    virtual QVariant value(int row, int column) const = 0;
    virtual double total(int column) const = 0;
    // The rows in the order of one column; ties keep the source's order.
    virtual std::vector<std::uint32_t> order(int column, bool ascending) const = 0;
};

// The rows of a grid: fetched from the database as the user scrolls, formatted per column.
class DataGridModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    void setColumns(const QList<GridColumn> &columns) { m_columns = columns; }
    void setRowColors(RowColoring hook) { m_rowColors = std::move(hook); }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows an executed statement, read on as the user scrolls.
    void showQuery(QSqlQuery &&query);
    // Shows a statement of repeatable order read a page at a time, each page a statement of its
    // own (limit and offset): no result stays open and the first rows come before the rest are
    // read. For a server that sends each result whole.
    void showPages(const QString &sql, const QVariantList &values);
    // Shows rows kept in memory, the first screens at once and more as the user scrolls; sortBy
    // reorders an index of the rows, not the rows.
    void showSource(std::shared_ptr<const GridSource> source);
    void sortSource(const QString &field, Qt::SortOrder order);
    const GridSource *source() const { return m_source.get(); }
    // A cell of a shown row of the source (in the shown order), unformatted.
    QVariant sourceValue(int row, const QString &field) const;
    void clear() override;
    bool paged() const { return m_pages.has_value(); }
    QSqlRecord rowRecord(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

private:
    struct Pages
    {
        QString sql;
        QVariantList values;
        QList<QSqlRecord> rows;
        int columns = 0;
        bool atEnd = false;
    };
    // The next page: as many rows as are read already (at least a few screens), so reading a
    // long result to its end runs a handful of statements, not one per screen.
    QList<QSqlRecord> nextPage();

    int sourceRow(int row) const { return m_sourceOrder.empty() ? row : int(m_sourceOrder[std::size_t(row)]); }
    int sourceColumn(int column) const;

    QList<GridColumn> m_columns;
    RowColoring m_rowColors;
    std::optional<Pages> m_pages;
    std::shared_ptr<const GridSource> m_source;
    std::vector<std::uint32_t> m_sourceOrder; // empty: the source's own order
    int m_sourceShown = 0;
};

// One grid for every list and report: lazy rows, title-click sort over its own columns,
// a footer with totals the database computes over the whole result, and export.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    void setColumnVisible(const QString &field, bool visible);
    // A select whose result carries the columns' fields; values are bound by position. A
    // statement of repeatable order is read a page at a time where the server would send it whole.
    void setQuery(const QString &sql, const QVariantList &values = {}, RowOrder order = RowOrder::Unknown);
    // A column of the grid that no two rows of its statements share (a record's code). With one,
    // the rows are ordered by the title-click sort and then by it, an order that holds from one
    // statement to the next, and read a page at a time on every engine: the first screen comes
    // without the rest of the result being sorted or sent.
    void setRowKey(const QString &field) { m_rowKey = field; }
    QString rowKey() const { return m_rowKey; }
    // Rows kept in memory instead of a statement (same columns, sort and footer).
    void setSource(std::shared_ptr<const GridSource> source);
    // Runs the query again (same filters and sort).
    void refresh();
    // Shows no rows and lets go of the last result.
    void clear();
    // Sorts by one of the grid's own columns; anything else is ignored.
    void sortBy(const QString &field, Qt::SortOrder order);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setFooterLabel(const QString &text) { m_footerLabel = text; }
    // Colours each row by its values (an empty hook: the plain grid).
    void setRowColors(RowColoring hook);

    QTableView *view() const { return m_view; }
    DataGridModel *model() const { return m_model; }
    int totalRows() const { return m_totalRows; }
    double total(const QString &field) const { return m_totals.value(field); }
    int currentRow() const;
    QVariant value(int row, const QString &field) const;
    QVariant currentValue(const QString &field) const;

    // The grid's statement with its sort, and the bound values (for printing and export).
    QString orderedQuery() const { return orderedSql(); }
    QVariantList queryValues() const { return m_values; }

    // Every row of the result (not only the fetched ones) with the visible columns; empty on success.
    QString exportTo(const QString &path, const QString &sheetName) const;

Q_SIGNALS:
    void currentRowChanged(int row);
    void activated(int row);

private:
    QString orderedSql() const;
    // The row key when it is one of the grid's columns; empty otherwise.
    QString usableKey() const;
    void updateFooter();
    void applyColumnLayout();

    QList<GridColumn> m_columns;
    QString m_sql;
    QVariantList m_values;
    std::shared_ptr<const GridSource> m_source;
    RowOrder m_order = RowOrder::Unknown;
    QString m_rowKey;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_footerLabel = QStringLiteral("合计：");
    int m_totalRows = 0;
    QHash<QString, double> m_totals;
    QTableView *m_view = nullptr;
    DataGridModel *m_model = nullptr;
    QLabel *m_footer = nullptr;
};

// Exports a grid: the permission 导出数据到excel, the save dialog (*.xlsx), all rows and visible
// columns with their titles, then "导出成功" or the reason it failed.
void ExportGridToExcel(const QString &defaultName, DataGrid *grid);
// The export dialog every list uses: *.xlsx, the extension appended when missing; empty for cancel.
QString chooseExportFile(QWidget *parent, const QString &defaultName);
// Test seam: replaces the save dialog (returns the chosen name, empty for cancel).
void setExportFileChooser(std::function<QString(const QString &defaultName)> chooser);

QString formatGridValue(const QVariant &value, GridFormat format);
// How a column in this format is exported: amounts as numbers with the format the grid shows,
// text (codes, names, dates) as it is.
spreadsheet::SheetColumn sheetColumn(const QString &title, GridFormat format);

// Widens each shown column of the view to its title and the longest text of its first rows,
// never beyond a third of the screen.
void fitColumnsToContents(QTableView *view, int rows);

// A model that fetches its rows as the view scrolls fetches the rest of them when a command of
// this workstation could not otherwise write (see PendingReads), for as long as it lives.
void fetchRestBeforeWrites(QSqlQueryModel *model);

} // namespace tavomi
