/*
 * Shows database results in a table with a footer of the row count and column totals, and writes
 * them to an xlsx file. DataGridModel serves rows in one of three modes: a plain query result held
 * by QSqlQueryModel, limit/offset pages it fetches itself, or a GridSource kept in memory and
 * revealed to the view in chunks. DataGrid holds the columns, the SQL with its bound values or the
 * source, and the sort state. Its refresh picks the mode, widens the columns once to their text,
 * and runs a separate count and sum query for the footer. Export runs the ordered SQL again, or
 * walks every row of the kept source.
 */
#include "ui/common/data_grid.h"

#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "spreadsheet/xlsx_export.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QSqlError>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace tavomi {

namespace {

// Property on the view telling that the columns were already widened to real rows; setColumns sets
// it back to false so the next layout measures again.
const char *const kSizedToRows = "tavomiSizedToRows";
// The rows a column's width is measured over: the first screenful and more, not the whole result.
constexpr int kRowsMeasured = 200;

} // namespace

// Width per visible column is the larger of the title width plus padding plus 8 and each measured
// cell's text plus padding, never less than the current width, capped at a third of the screen.
// Example with a 1920-pixel screen: a 700-pixel note becomes 640 wide.
void fitColumnsToContents(QTableView *view, int rows)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // A view not yet on a screen falls back to a 600-pixel cap.
    QScreen *screen = view->screen();
    // No column wider than a third of the screen: a long note stays readable in its tooltip.
    const int widest = screen ? screen->availableGeometry().width() / 3 : 600;
    const QFontMetrics text(view->font());
    const QFontMetrics title(view->horizontalHeader()->font());
    const int padding = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 12;
    // Only rows the model already holds are measured; rowCount does not fetch more.
    const int measured = std::min(rows, model->rowCount());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        int width = title.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + padding + 8;
        for (int r = 0; r < measured; ++r)
            width = std::max(width, text.horizontalAdvance(model->index(r, c).data().toString()) + padding);
        view->setColumnWidth(c, std::min(std::max(width, view->columnWidth(c)), widest));
    }
}

namespace {
// When set, replaces the save dialog in chooseExportFile, so export can run without user input.
std::function<QString(const QString &)> g_chooser;

// Every format but Text is a number and is right-aligned.
bool isNumeric(GridFormat f)
{
    return f != GridFormat::Text;
}
} // namespace

// A null value gives an empty cell, and a value that does not convert to a number is shown as its
// own text whatever the format. Money and Decimal1 use the C locale; Amount gives the rounded
// money value with two decimals and no currency sign.
QString formatGridValue(const QVariant &value, GridFormat format)
{
    if (value.isNull())
        return QString();
    if (format == GridFormat::Text)
        return value.toString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    const QLocale c = QLocale::c();
    switch (format) {
    case GridFormat::Money:
        return QStringLiteral("￥") + c.toString(roundMoney(v), 'f', 2);
    case GridFormat::Amount:
        return QString::number(roundMoney(v), 'f', 2);
    case GridFormat::Decimal1:
        return c.toString(roundHalfAway(v, 1), 'f', 1);
    case GridFormat::Number:
        return numberText(v);
    case GridFormat::Text:
        break;
    }
    return value.toString();
}

// The callback registered with PendingReads reads every remaining row of a plain query result into
// the model. Paged and kept-source models skip it because they hold no open result. The entry is
// removed when the model is destroyed, so the callback never touches a deleted model.
void fetchRestBeforeWrites(QSqlQueryModel *model)
{
    PendingReads::add(model, [model] {
        // Pages hold no result open between them.
        if (const auto *grid = qobject_cast<DataGridModel *>(model); grid && (grid->paged() || grid->source()))
            return;
        while (model->canFetchMore())
            model->fetchMore();
    });
    QObject::connect(model, &QObject::destroyed, [model] { PendingReads::remove(model); });
}

// Maps a grid format to a spreadsheet column: numeric formats become number cells with the
// matching format, Number with none, and Text is left for the writer to decide.
spreadsheet::SheetColumn sheetColumn(const QString &title, GridFormat format)
{
    using spreadsheet::CellKind;
    switch (format) {
    case GridFormat::Money:
        return {title, CellKind::Number, spreadsheet::kMoneyFormat};
    case GridFormat::Amount:
        return {title, CellKind::Number, spreadsheet::kAmountFormat};
    case GridFormat::Decimal1:
        return {title, CellKind::Number, spreadsheet::kDecimal1Format};
    case GridFormat::Number:
        return {title, CellKind::Number, QString()};
    case GridFormat::Text:
        break;
    }
    return {title, CellKind::Auto, QString()};
}

// In source mode only display, edit and alignment are answered, so row colors apply only to query
// and page modes. The display role gives formatted text and the edit role gives the raw value.
QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    const int c = index.column();
    // A column beyond the configured list is treated as text.
    const GridFormat format = c < m_columns.size() ? m_columns.at(c).format : GridFormat::Text;
    if (m_source) {
        const int column = sourceColumn(c);
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0) {
            const QVariant value = m_source->value(sourceRow(index.row()), column);
            return role == Qt::DisplayRole ? QVariant(formatGridValue(value, format)) : value;
        }
        if (role == Qt::TextAlignmentRole && isNumeric(format))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        // In page mode the base model is empty, so records come from the kept pages.
        const QVariant value = m_pages ? rowRecord(index.row()).value(c) : QSqlQueryModel::data(index, Qt::DisplayRole);
        return formatGridValue(value, format);
    }
    if (role == Qt::TextAlignmentRole && isNumeric(format))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The coloring hook gets the whole row record, once for each cell and role asked for.
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && m_rowColors) {
        const RowColors colors = m_rowColors(rowRecord(index.row()));
        const QColor &color = role == Qt::BackgroundRole ? colors.background : colors.text;
        if (color.isValid())
            return color;
    }
    if (m_pages)
        return role == Qt::EditRole ? rowRecord(index.row()).value(c) : QVariant();
    return QSqlQueryModel::data(index, role);
}

// Dropping pages and source makes every override fall back to QSqlQueryModel.
void DataGridModel::showQuery(QSqlQuery &&query)
{
    m_pages.reset();
    m_source.reset();
    setQuery(std::move(query));
}

namespace {
// Rows of a kept result made known to the view at a time: its header and scroll bar never
// walk a million rows the user does not scroll to.
constexpr int kSourceChunk = 2000;
} // namespace

// The base result is cleared before the reset. The view first sees at most 2000 rows, and any
// earlier sort order is dropped.
void DataGridModel::showSource(std::shared_ptr<const GridSource> source)
{
    QSqlQueryModel::clear();
    beginResetModel();
    m_pages.reset();
    m_source = std::move(source);
    m_sourceOrder.clear();
    m_sourceShown = m_source ? std::min(m_source->rows(), kSourceChunk) : 0;
    endResetModel();
}

// A field the source does not have is ignored. The row count stays the same, so sorting only
// changes which source row each view row shows.
void DataGridModel::sortSource(const QString &field, Qt::SortOrder order)
{
    if (!m_source)
        return;
    const int column = m_source->column(field);
    if (column < 0)
        return;
    beginResetModel();
    m_sourceOrder = m_source->order(column, order == Qt::AscendingOrder);
    endResetModel();
}

int DataGridModel::sourceColumn(int column) const
{
    return m_source && column >= 0 && column < m_columns.size() ? m_source->column(m_columns.at(column).field) : -1;
}

// The row is checked against all source rows, not only the shown ones, so export can read rows the
// view has not yet revealed.
QVariant DataGridModel::sourceValue(int row, const QString &field) const
{
    if (!m_source || row < 0 || row >= m_source->rows())
        return QVariant();
    const int column = m_source->column(field);
    return column < 0 ? QVariant() : m_source->value(sourceRow(row), column);
}

// The first page is read inside the reset. If the read throws, the pages are dropped and the reset
// is closed before rethrowing, so the view is left empty rather than half reset.
void DataGridModel::showPages(const QString &sql, const QVariantList &values)
{
    QSqlQueryModel::clear();
    beginResetModel();
    m_source.reset();
    m_pages = Pages{sql, values, {}, 0, false};
    try {
        m_pages->rows = nextPage();
    } catch (...) {
        m_pages.reset();
        endResetModel();
        throw;
    }
    endResetModel();
}

// Page size is the larger of 256 and the rows already held, with the held count as offset. Pages
// run 256 at offset 0, 256 at offset 256, 512 at offset 512, then 1024, so the number of
// statements grows only with the logarithm of the rows.
QList<QSqlRecord> DataGridModel::nextPage()
{
    Pages &p = *m_pages;
    const int size = std::max(256, int(p.rows.size()));
    QVariantList values = p.values;
    // Limit and offset are bound after the caller's own values, matching the two placeholders
    // appended to the SQL.
    values << size << int(p.rows.size());
    QSqlQuery q = Session::current().run(p.sql + QStringLiteral(" limit ? offset ?"), values);
    p.columns = q.record().count();
    QList<QSqlRecord> rows;
    while (q.next())
        rows.append(q.record());
    // A short page marks the end. A full last page leaves atEnd false; the next read then returns
    // no rows and sets it.
    p.atEnd = rows.size() < size;
    return rows;
}

// Own state is reset before the base model clears, so during the reset no override still points at
// old pages or an old source.
void DataGridModel::clear()
{
    beginResetModel();
    m_pages.reset();
    m_source.reset();
    m_sourceOrder.clear();
    m_sourceShown = 0;
    endResetModel();
    QSqlQueryModel::clear();
}

// In page mode a row out of range yields an empty record rather than an error.
QSqlRecord DataGridModel::rowRecord(int row) const
{
    if (!m_pages)
        return record(row);
    return row >= 0 && row < m_pages->rows.size() ? m_pages->rows.at(row) : QSqlRecord();
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    if (m_source)
        return parent.isValid() ? 0 : m_sourceShown;
    if (!m_pages)
        return QSqlQueryModel::rowCount(parent);
    return parent.isValid() ? 0 : int(m_pages->rows.size());
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    if (m_source)
        return parent.isValid() ? 0 : int(m_columns.size());
    if (!m_pages)
        return QSqlQueryModel::columnCount(parent);
    return parent.isValid() ? 0 : m_pages->columns;
}

bool DataGridModel::canFetchMore(const QModelIndex &parent) const
{
    if (m_source)
        return !parent.isValid() && m_sourceShown < m_source->rows();
    if (!m_pages)
        return QSqlQueryModel::canFetchMore(parent);
    return !parent.isValid() && !m_pages->atEnd;
}

// A kept source grows by the larger of 2000 and the rows already shown, but never past its end.
// For 5000 rows: 2000, then 4000, then the last 1000.
void DataGridModel::fetchMore(const QModelIndex &parent)
{
    if (m_source) {
        if (parent.isValid() || m_sourceShown >= m_source->rows())
            return;
        const int more = std::min(m_source->rows() - m_sourceShown, std::max(kSourceChunk, m_sourceShown));
        beginInsertRows(QModelIndex(), m_sourceShown, m_sourceShown + more - 1);
        m_sourceShown += more;
        endInsertRows();
        return;
    }
    if (!m_pages) {
        QSqlQueryModel::fetchMore(parent);
        return;
    }
    if (parent.isValid() || m_pages->atEnd)
        return;
    const QList<QSqlRecord> rows = nextPage();
    // Nothing is inserted when a page returns no rows; nextPage has already marked the end.
    if (rows.isEmpty())
        return;
    const int first = int(m_pages->rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_pages->rows += rows;
    endInsertRows();
}

// Column titles come from the configured columns; everything else comes from the base model.
QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QSqlQueryModel::headerData(section, orientation, role);
}

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QTableView(this);
    m_model = new DataGridModel(this);
    // Registered before the model gets any data; the callback checks the mode each time it runs.
    fetchRestBeforeWrites(m_model);
    m_view->setModel(m_model);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    layout->addWidget(m_view);
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setContentsMargins(6, 3, 6, 3);
    // A report with many total columns wraps its totals rather than widening the window past the screen.
    m_footer->setWordWrap(true);
    layout->addWidget(m_footer);

    // A title click sorts by that column's field; a section without a configured column is
    // ignored.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < 0 || section >= m_columns.size())
            return;
        const QString field = m_columns.at(section).field;
        // Ascending first, then alternating.
        const Qt::SortOrder order = (m_sortField == field && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                                : Qt::AscendingOrder;
        sortBy(field, order);
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { Q_EMIT activated(i.row()); });
    connect(m_view, &QTableView::activated, this, [this](const QModelIndex &i) { Q_EMIT activated(i.row()); });
}

// Only stores the columns; the caller must refresh or set a query for the data to follow.
void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    m_model->setColumns(columns);
    m_view->setProperty(kSizedToRows, false);
}

// Every column with that field is changed. The footer is redrawn because totals show only for
// visible columns.
void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field == field) {
            m_columns[i].visible = visible;
            m_view->setColumnHidden(i, !visible);
        }
    }
    m_model->setColumns(m_columns);
    updateFooter();
}

void DataGrid::setRowColors(RowColoring hook)
{
    m_model->setRowColors(std::move(hook));
}

// A source and a query exclude each other: setting one clears the other and reloads at once.
void DataGrid::setSource(std::shared_ptr<const GridSource> source)
{
    m_sql.clear();
    m_values.clear();
    m_source = std::move(source);
    refresh();
}

void DataGrid::setQuery(const QString &sql, const QVariantList &values, RowOrder order)
{
    m_source.reset();
    m_sql = sql;
    m_values = values;
    m_order = order;
    refresh();
}

// The caller's SQL becomes a subquery, and only the configured fields are selected in column
// order, so result index i is column i. Example: columns a,b, sort on b descending, row key a
// gives "select a,b from (SQL) g order by b desc,a". The key breaks ties so that pages follow one
// another without gaps or repeats.
QString DataGrid::orderedSql() const
{
    QStringList fields;
    for (const GridColumn &c : m_columns)
        fields << c.field;
    QString sql = QStringLiteral("select %1 from (%2) g").arg(fields.join(QLatin1Char(',')), m_sql);
    QStringList order;
    if (!m_sortField.isEmpty())
        order << QStringLiteral("%1 %2").arg(m_sortField, m_sortOrder == Qt::AscendingOrder ? QStringLiteral("asc") : QStringLiteral("desc"));
    const QString key = usableKey();
    if (!key.isEmpty() && key != m_sortField)
        order << key;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(QLatin1Char(','));
    return sql;
}

// The row key counts only when it is one of the configured columns; otherwise it is not used for
// ordering.
QString DataGrid::usableKey() const
{
    if (m_rowKey.isEmpty())
        return QString();
    for (const GridColumn &c : m_columns)
        if (c.field == m_rowKey)
            return m_rowKey;
    return QString();
}

// May throw a database error from the query, the pages or the totals. With no SQL or no columns it
// returns and leaves the model as it was.
void DataGrid::refresh()
{
    if (m_source) {
        m_model->showSource(m_source);
        if (!m_sortField.isEmpty())
            m_model->sortSource(m_sortField, m_sortOrder);
        applyColumnLayout();
        m_totals.clear();
        // Source totals cover every kept row; a summed field the source lacks totals zero.
        m_totalRows = m_source->rows();
        for (const GridColumn &c : m_columns)
            if (c.sum) {
                const int column = m_source->column(c.field);
                m_totals.insert(c.field, column < 0 ? 0.0 : m_source->total(column));
            }
        updateFooter();
        return;
    }
    if (m_sql.isEmpty() || m_columns.isEmpty())
        return;
    Session &s = Session::current();
    // A page at a time where the order holds from one statement to the next: with a row key on
    // every engine (the engine stops at the page instead of sorting every row first); a kept
    // result on PostgreSQL, which otherwise sends a result whole (a title-click sort may order
    // its ties either way).
    if (!usableKey().isEmpty() || (s.isPostgres() && m_order == RowOrder::Repeatable && m_sortField.isEmpty())) {
        m_model->showPages(orderedSql(), m_values);
    } else {
        // Values bind by position in the order given.
        QSqlQuery q(s.database());
        const QString sql = orderedSql();
        if (!q.prepare(sql))
            throw dbFailure(q.lastError(), sql);
        for (int i = 0; i < m_values.size(); ++i)
            q.bindValue(i, m_values.at(i));
        if (!q.exec())
            throw dbFailure(q.lastError(), sql);
        m_model->showQuery(std::move(q));
    }
    applyColumnLayout();

    // Totals over the whole result, not only the rows fetched so far.
    QStringList parts = {QStringLiteral("count(*)")};
    QStringList summed;
    for (const GridColumn &c : m_columns)
        if (c.sum) {
            parts << QStringLiteral("sum(%1)").arg(c.field);
            summed << c.field;
        }
    QSqlQuery t = s.run(QStringLiteral("select %1 from (%2) g").arg(parts.join(QLatin1Char(',')), m_sql), m_values);
    m_totals.clear();
    m_totalRows = 0;
    // With no row returned, the count and every total stay zero.
    if (t.next()) {
        m_totalRows = t.value(0).toInt();
        for (int i = 0; i < summed.size(); ++i)
            m_totals.insert(summed.at(i), t.value(i + 1).toDouble());
    }
    updateFooter();
}

void DataGrid::applyColumnLayout()
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_view->setColumnHidden(i, !m_columns.at(i).visible);
    // Until the first rows come the titles and the given widths set the widths; the first rows
    // then widen each column to its longest text, once: later results (a refresh, another
    // filter) keep the widths, and a column the user narrows stays narrow.
    if (m_view->property(kSizedToRows).toBool())
        return;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).width > 0)
            m_view->setColumnWidth(i, m_columns.at(i).width);
    fitColumnsToContents(m_view, kRowsMeasured);
    // The flag is set only when rows exist, so a first empty result does not lock in title-only
    // widths.
    m_view->setProperty(kSizedToRows, m_model->rowCount() > 0);
}

// Columns, row key, sort field and footer label stay; only data, query and totals are reset.
void DataGrid::clear()
{
    m_model->clear();
    m_source.reset();
    m_sql.clear();
    m_values.clear();
    m_order = RowOrder::Unknown;
    m_totals.clear();
    m_totalRows = 0;
    updateFooter();
}

// Shows the label and "共 N 条", then the title and total of each visible summed column; a summed
// Text column is shown as a number.
void DataGrid::updateFooter()
{
    QStringList parts = {m_footerLabel + QStringLiteral("共 %1 条").arg(m_totalRows)};
    for (const GridColumn &c : m_columns)
        if (c.sum && c.visible)
            parts << c.title + QStringLiteral("：") + formatGridValue(m_totals.value(c.field), c.format == GridFormat::Text ? GridFormat::Number : c.format);
    m_footer->setText(parts.join(QStringLiteral("　　")));
}

// A field with no column is ignored; with duplicate fields the last column gets the sort
// indicator. A kept source sorts in memory, while a query runs again in the new order.
void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    int section = -1;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field == field)
            section = i;
    if (section < 0)
        return;
    m_sortField = field;
    m_sortOrder = order;
    m_view->horizontalHeader()->setSortIndicator(section, order);
    if (m_source) {
        m_model->sortSource(field, order); // an index of the kept rows; the totals stay
        return;
    }
    refresh();
}

int DataGrid::currentRow() const
{
    return m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
}

// In query and page modes only rows already loaded can be read; other rows give an empty value.
QVariant DataGrid::value(int row, const QString &field) const
{
    if (m_source)
        return m_model->sourceValue(row, field);
    if (row < 0 || row >= m_model->rowCount())
        return QVariant();
    return m_model->rowRecord(row).value(field);
}

QVariant DataGrid::currentValue(const QString &field) const
{
    return value(currentRow(), field);
}

// Returns an empty string on success, otherwise the message to show. A kept source is written from
// every row in the current sort order. A query runs again with orderedSql, so the file holds all
// rows, not only those fetched into the view. Only Error exceptions are turned into a message.
QString DataGrid::exportTo(const QString &path, const QString &sheetName) const
{
    if (m_source) {
        QList<spreadsheet::SheetColumn> sheetColumns;
        QStringList fields;
        for (const GridColumn &c : m_columns)
            if (c.visible) {
                sheetColumns << sheetColumn(c.title, c.format);
                fields << c.field;
            }
        int row = 0;
        return spreadsheet::writeXlsx(path, sheetName, sheetColumns, [&](QVariantList &out) {
            if (row >= m_source->rows())
                return false;
            for (const QString &f : fields)
                out << m_model->sourceValue(row, f);
            ++row;
            return true;
        });
    }
    if (m_sql.isEmpty())
        return QStringLiteral("当前无数据可导出!");
    QList<spreadsheet::SheetColumn> sheetColumns;
    QList<int> visible;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).visible) {
            sheetColumns << sheetColumn(m_columns.at(i).title, m_columns.at(i).format);
            visible << i;
        }
    try {
        QSqlQuery q = Session::current().run(orderedSql(), m_values);
        // Index i of the result matches column i because orderedSql selects the columns in
        // configured order.
        return spreadsheet::writeXlsx(path, sheetName, sheetColumns, [&](QVariantList &row) {
            if (!q.next())
                return false;
            for (int i : visible)
                row << q.value(i);
            return true;
        });
    } catch (const Error &e) {
        return e.message();
    }
}

void setExportFileChooser(std::function<QString(const QString &)> chooser)
{
    g_chooser = std::move(chooser);
}

// An empty result means the user cancelled; any other name gets the xlsx extension.
QString chooseExportFile(QWidget *parent, const QString &defaultName)
{
    const QString file = g_chooser ? g_chooser(defaultName)
                                   : QFileDialog::getSaveFileName(parent, QStringLiteral("导出EXCEL"), defaultName, QStringLiteral("*.xlsx"));
    return file.isEmpty() ? file : spreadsheet::withXlsxExtension(file);
}

// Checks the export right first, then asks for a file and writes it, using the default name as the
// sheet name too.
void ExportGridToExcel(const QString &defaultName, DataGrid *grid)
{
    Session &s = Session::current();
    if (!hasRight(s, QStringLiteral("导出数据到excel"))) {
        Messages::warning(kNoRightText);
        return;
    }
    const QString file = chooseExportFile(grid, defaultName);
    if (file.isEmpty())
        return;
    const QString error = grid->exportTo(file, defaultName);
    if (error.isEmpty())
        Messages::info(QStringLiteral("导出成功"));
    else
        Messages::warning(error);
}

} // namespace tavomi
