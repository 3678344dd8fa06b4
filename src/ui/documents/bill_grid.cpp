/*
 * Builds the item grid of a bill form on QTableWidget, together with the delegate that paints it
 * and makes its editors. The grid fixes its column widths and keeps edit triggers off until
 * setEditing turns them on. It gives cells their items through setText, whose first call for a
 * cell chooses the item's flags and alignment by column. The delegate paints every cell itself and
 * creates an editor only for a typing column while the grid is editing. It records each editor it
 * makes on the grid, so key presses in that editor, like those in the grid, go first to the key
 * handler the form installs. parseNumber and typedNumber share one pattern, so what may be typed
 * and what is read back agree.
 */
#include "ui/documents/bill_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace tavomi {

// Background of odd rows (the second, fourth and so on); even rows are white. paint uses these
// colours.
const QColor BillGridDelegate::kAlternateRow = QColor(254, 237, 222);
const QColor BillGridDelegate::kCurrentCell = QColor(111, 111, 255);
const QColor BillGridDelegate::kQuantityText = QColor(0, 0, 255);

// The grid starts with zero rows and kColumns columns; clearLines at the end leaves one empty
// numbered line with the cursor on the code.
BillGrid::BillGrid(QWidget *parent)
    : QTableWidget(0, kColumns, parent)
{
    setObjectName(QStringLiteral("grid1"));
    setItemDelegate(new BillGridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editor opens on any key or click until setEditing(true) sets triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setColumnWidth(RowNo, 36);
    setColumnWidth(Code, 110);
    setColumnWidth(Unit, 48);
    setColumnWidth(Quantity, 70);
    setColumnWidth(Warehouse, 100);
    setColumnWidth(Discount, 60);
    setColumnWidth(Price, 80);
    setColumnWidth(Amount, 96);
    horizontalHeader()->setStretchLastSection(true);
    // Runs after the widths are set, so the first line already has an item in every column.
    clearLines();
}

// Column 0 gets an empty title, the given titles fill columns 1 onward, and empty strings pad the
// list up to kColumns. Example: eight titles give nine labels plus one empty one, so Note is
// hidden. Any column from Code on whose label is empty is hidden.
void BillGrid::setTitles(const QStringList &titles)
{
    QStringList labels{QString()};
    labels << titles;
    while (labels.size() < kColumns)
        labels << QString();
    setHorizontalHeaderLabels(labels);
    for (int c = Code; c < kColumns; ++c)
        setColumnHidden(c, labels.value(c).isEmpty());
    // Name widens to 180 only when the note column follows it.
    if (!isColumnHidden(Note))
        setColumnWidth(Name, 180);
}

// The new column is appended at the logical end and only its visual position moves to right after
// `after`, so the enum indices of the fixed columns keep their meaning. Example: with ten columns
// and after = Price, logical column 10 is shown at Price's visual index plus one. setText gives
// the existing rows items that are not editable, because the new index is not among the editable
// columns, and the column is also marked read-only so typingColumn refuses it.
int BillGrid::addColumn(const QString &title, int after)
{
    const int column = columnCount();
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(title));
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(column), horizontalHeader()->visualIndex(after) + 1);
    setColumnReadOnly(column, true);
    for (int r = 0; r < rowCount(); ++r)
        setText(r, column, QString());
    return column;
}

// Walks visual positions rather than logical indices, so columns moved by addColumn are met in the
// order shown. The row-number column and hidden columns are passed over.
int BillGrid::shownNeighbour(int column, int step) const
{
    const QHeaderView *header = horizontalHeader();
    for (int v = header->visualIndex(column) + step; v >= 0 && v < columnCount(); v += step) {
        const int c = header->logicalIndex(v);
        if (c != RowNo && !isColumnHidden(c))
            return c;
    }
    return -1;
}

int BillGrid::lastShownColumn() const
{
    // Starts at Code and follows shownNeighbour rightward until it returns -1. If nothing is shown
    // after Code, the result is Code itself.
    int last = Code;
    for (int next = shownNeighbour(last, 1); next > 0; next = shownNeighbour(next, 1))
        last = next;
    return last;
}

namespace {

// Digits and at most one decimal point.
const QRegularExpression &numberPattern()
{
    // Anchored at both ends. The pattern also accepts the empty string and a lone ".", so it suits
    // text still being typed. parseNumber refuses the lone point.
    static const QRegularExpression number(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return number;
}

} // namespace

bool BillGrid::typedNumber(const QString &text)
{
    return numberPattern().match(text).hasMatch();
}

// The text is trimmed first, so surrounding spaces are allowed. Examples: " 2.5 " gives 2.5 and
// true; "" gives 0 and true; "." and "1e5" give false, because the pattern refuses 'e'. A
// conversion result that is not finite is refused as well. On false, *value may still have been
// written.
bool BillGrid::parseNumber(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    if (t == QLatin1String(".") || !typedNumber(t))
        return false;
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok && std::isfinite(*value);
}

QString BillGrid::text(int row, int column) const
{
    // A cell with no item reads as an empty string.
    const QTableWidgetItem *it = item(row, column);
    return it ? it->text() : QString();
}

void BillGrid::setText(int row, int column, const QString &text)
{
    // Flags and alignment are chosen only when the cell first gets an item; later calls change
    // only the text. The Note column is flagged editable even while hidden, and typingColumn
    // decides whether an editor really opens.
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (column == Code || column == Quantity || column == Discount || column == Price || column == Note)
            flags |= Qt::ItemIsEditable;
        it->setFlags(flags);
        if (column == Quantity || column == Discount || column == Price || column == Amount)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (column == RowNo || column == Unit)
            it->setTextAlignment(Qt::AlignCenter);
        setItem(row, column, it);
    }
    it->setText(text);
}

// The new row is numbered row + 1 in column 0. Every other column gets an empty item, including
// columns added by addColumn.
int BillGrid::appendLine()
{
    const int row = rowCount();
    insertRow(row);
    setText(row, RowNo, QString::number(row + 1));
    for (int c = Code; c < columnCount(); ++c)
        setText(row, c, QString());
    return row;
}

void BillGrid::clearLines()
{
    setLineCount(1);
    setCurrentCell(0, Code);
}

// Any open editor is cancelled first, because removing the rows takes away the cell under it.
// setRowCount(0) drops every item, so the new rows start bare and setText builds fresh items with
// the default flags. A count of zero or less still gives one row.
void BillGrid::setLineCount(int count)
{
    cancelOpenEditor();
    setRowCount(0);
    setRowCount(std::max(1, count));
    for (int row = 0; row < rowCount(); ++row) {
        setText(row, RowNo, QString::number(row + 1));
        for (int c = Code; c < columnCount(); ++c)
            setText(row, c, QString());
    }
}

void BillGrid::setEditing(bool on)
{
    // Turning editing off closes an open editor without writing its text back.
    if (!on)
        cancelOpenEditor();
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void BillGrid::setColumnReadOnly(int column, bool readOnly)
{
    // removeAll before append keeps each column at most once in the list, so repeated calls are
    // harmless.
    m_readOnly.removeAll(column);
    if (readOnly)
        m_readOnly.append(column);
}

void BillGrid::setColumnLocked(int column, bool locked)
{
    m_locked.removeAll(column);
    if (locked)
        m_locked.append(column);
}

// Read-only or locked status outranks the column kind. Price takes typing only while
// priceEditable, and Note only while it is shown. Unit, Warehouse, Amount, Name and columns added
// by addColumn never take typing.
bool BillGrid::typingColumn(int column) const
{
    if (m_readOnly.contains(column) || m_locked.contains(column))
        return false;
    return column == Code || column == Quantity || column == Discount || (column == Price && m_priceEditable)
        || (column == Note && hasNoteColumn());
}

// The editor's text is written into the model before the editor closes; closeEditor then clears
// m_editor.
void BillGrid::commitOpenEditor()
{
    if (QWidget *editor = m_editor) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void BillGrid::cancelOpenEditor()
{
    // RevertModelCache discards the text typed in the editor, so the cell keeps its earlier value.
    if (QWidget *editor = m_editor)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

QRect BillGrid::cellRect(int row, int column) const
{
    // visualRect is in viewport coordinates; mapping it to the grid's own coordinates lets a child
    // widget of the grid sit over the cell.
    const QRect r = visualRect(model()->index(row, column));
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

void BillGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Forgets the editor before the base class closes it, so openEditor() returns null as soon as
    // the editor closes.
    if (editor == m_editor)
        m_editor = nullptr;
    QTableWidget::closeEditor(editor, hint);
}

void BillGrid::keyPressEvent(QKeyEvent *event)
{
    // The form's handler sees the key first; only keys it leaves go on to QTableWidget's
    // navigation and edit triggers.
    if (offerKey(event, false))
        return;
    QTableWidget::keyPressEvent(event);
}

BillGridDelegate::BillGridDelegate(BillGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{}

// Paints every cell itself without calling the base paint, so no style selection highlight or
// focus frame appears. The background is chosen in order: white or the alternate colour by row
// parity, button colour for the row-number column, then the current-cell colour, which never
// applies to column 0. Example: row 1 of column Price, when not current, gets kAlternateRow.
void BillGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool current = index == m_grid->currentIndex() && index.column() != BillGrid::RowNo;
    QColor background = index.row() % 2 == 0 ? QColor(Qt::white) : kAlternateRow;
    if (index.column() == BillGrid::RowNo)
        background = opt.palette.color(QPalette::Button);
    if (current)
        background = kCurrentCell;
    painter->save();
    painter->fillRect(opt.rect, background);
    QColor textColor = index.column() == BillGrid::Quantity ? kQuantityText : QColor(Qt::black);
    if (current)
        textColor = Qt::white;
    painter->setPen(textColor);
    painter->setFont(opt.font);
    // Text is inset three pixels from each side of the cell.
    const QRect textRect = opt.rect.adjusted(3, 0, -3, 0);
    painter->drawText(textRect, int(opt.displayAlignment), opt.text);
    // Light grey lines on the bottom and right edges of each cell draw the grid lines.
    painter->setPen(QColor(210, 210, 210));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    painter->restore();
}

bool BillGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Only the editor the grid recorded is offered to the handler; a key the handler takes is
    // consumed before the line edit sees it.
    if (event->type() == QEvent::KeyPress && object == m_grid->openEditor()
        && m_grid->offerKey(static_cast<QKeyEvent *>(event), true))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

QWidget *BillGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Returning nullptr opens no editor, even when an edit trigger fires, while the grid is not
    // editing or the column takes no typing.
    if (!m_grid->editing() || !m_grid->typingColumn(index.column()))
        return nullptr;
    auto *edit = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!edit)
        edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Code and Note take any text. The other typing columns (quantity, discount, price) get a
    // validator with the shared number pattern, so the editor refuses text the pattern cannot
    // match.
    if (index.column() != BillGrid::Code && index.column() != BillGrid::Note) {
        edit->setValidator(new QRegularExpressionValidator(numberPattern(), edit));
        edit->setAlignment(Qt::AlignRight);
    }
    // Recording the editor lets commitOpenEditor, cancelOpenEditor and eventFilter find it.
    m_grid->noteEditor(edit);
    return edit;
}

} // namespace tavomi
