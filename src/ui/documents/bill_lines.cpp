/*
 * Drives the lines of a bill shown in a BillGrid: what each key does, filling a line from the
 * goods table once a code is entered, switching units with digit keys, line amounts and the bill
 * total, and the floating find button, warehouse picker and unit hint. It installs itself as the
 * grid's key handler and reacts to current-cell changes, item edits and clicks. Decisions that
 * vary by form (prices, discounts, which lines may be added, kept or saved) go through the
 * BillLineRules object. For each row it caches a RowState (code, goods data, unit, base price) in
 * m_rows, trusted only while the cell still holds that code. m_updating is raised around its own
 * cell writes so the itemChanged handler does not recompute midway. m_moving keeps cellEntered
 * from running again when it moves the cursor itself.
 */
#include "ui/documents/bill_lines.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/goods_picker.h"
#include "ui/documents/warehouse_picker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace tavomi {

using docs::BillLine;

namespace {

const QString kNoUnitText = QStringLiteral("此产品没有定义此单位！");

// Rounds with roundMoney first, so the text and the cents summed into the total agree; always two
// decimals.
QString moneyText(double value)
{
    return QString::number(roundMoney(value), 'f', 2);
}

qint64 cents(double value)
{
    // Amounts are summed as whole cents so the total does not drift. Example: amounts 0.10 and
    // 0.20 become 10 and 20 cents, giving exactly 0.30.
    return qint64(std::llround(roundMoney(value) * 100));
}

// The unit names of 换算数: one unit per two bytes of the double-byte encoding, at most three.
QStringList splitUnitNames(const QString &names)
{
    QStringList out;
    QString rest = names.trimmed();
    while (!rest.isEmpty() && out.size() < 3) {
        // Falling back to one character when gbkLeft returns nothing keeps the loop advancing, so
        // it ends after three units or when the text runs out.
        QString unit = gbkLeft(rest, 2);
        if (unit.isEmpty())
            unit = rest.left(1);
        out << unit;
        // The rest drops as many characters as the unit took.
        rest = rest.mid(unit.size());
    }
    return out;
}

} // namespace

// The object is a child of the grid, so it is destroyed with it.
BillLines::BillLines(const docs::BillDescriptor &descriptor, BillGrid *grid, WarehousePicker *warehouses, BillLineRules *rules,
                     const BillLinesSetup &setup)
    : QObject(grid)
    , m_d(descriptor)
    , m_grid(grid)
    , m_warehouses(warehouses)
    , m_rules(rules)
    , m_setup(setup)
{
    m_grid->setKeyHandler([this](QKeyEvent *e, bool inEditor) { return key(e, inEditor); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, &BillLines::cellEntered);
    // Typing in quantity, discount or price recomputes the amounts at once, but not while this
    // class writes cells itself (m_updating) or while the grid is not editing.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_updating || !m_grid->editing())
            return;
        const int c = item->column();
        if (c == BillGrid::Quantity || c == BillGrid::Discount || c == BillGrid::Price)
            recompute();
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!m_grid->editing())
            return;
        if (column == BillGrid::Warehouse && m_warehouses)
            showWarehousePicker(row);
    });

    // The button is a child of the viewport, so it shares the cells' coordinates. It takes no
    // focus, so clicking it leaves the keyboard in the grid. It sends the current line's code as
    // the search text.
    if (m_setup.findButton) {
        m_findGoods = new QPushButton(QStringLiteral("查找产品"), m_grid->viewport());
        m_findGoods->setObjectName(QStringLiteral("BitBtn2"));
        m_findGoods->setAutoDefault(false);
        m_findGoods->setFocusPolicy(Qt::NoFocus);
        m_findGoods->hide();
        connect(m_findGoods, &QPushButton::clicked, this,
                [this] { emit goodsPickerWanted(m_grid->text(m_grid->currentRow(), BillGrid::Code).trimmed()); });
    }

    // A line of text under the grid: over the grid it would hide the cells being typed.
    m_unitHint = new QLabel(m_grid->parentWidget());
    m_unitHint->setObjectName(QStringLiteral("Panel6"));
    m_unitHint->setStyleSheet(QStringLiteral("QLabel { color: rgb(128,64,0); padding: 1px 4px; }"));
    m_unitHint->setMinimumHeight(m_unitHint->fontMetrics().height() + 4);
    // The hint is watched so a click on it clears it (see eventFilter).
    m_unitHint->installEventFilter(this);

    if (m_warehouses) {
        connect(m_warehouses, &WarehousePicker::taken, this, &BillLines::takeWarehouse);
        // When the picker is dismissed, the keyboard returns to the grid instead of moving to
        // another box of the form.
        connect(m_warehouses, &WarehousePicker::dismissed, m_grid, [this] { m_grid->setFocus(); });
    }
}

QString BillLines::priceText(double value) const
{
    // Uses the form's decimals and, unlike moneyText, no roundMoney.
    return QString::number(value, 'f', m_setup.priceDecimals);
}

const BillGoods *BillLines::goods(int row)
{
    // May read the database through rowState; returns nullptr for an empty code or goods that
    // cannot be found.
    const RowState *st = rowState(row);
    return st ? &st->goods : nullptr;
}

void BillLines::clear()
{
    m_rows.clear();
    m_unitHint->clear();
    m_grid->clearLines();
}

// m_updating stays on while the cells are written, so the itemChanged handler does not recompute
// for each cell. lineToGrid lets the rules fill their own cells for each line. One recompute at
// the end rewrites the amounts and emits the total. An empty list still leaves one empty line.
void BillLines::show(const QList<BillLine> &lines)
{
    m_updating = true;
    m_rows.clear();
    m_unitHint->clear();
    // All rows at once: one layout of the grid instead of one per line.
    m_grid->setUpdatesEnabled(false);
    m_grid->setLineCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const BillLine &line = lines.at(r);
        m_grid->setText(r, BillGrid::Code, line.code);
        m_grid->setText(r, BillGrid::Unit, line.unit);
        m_grid->setText(r, BillGrid::Quantity, numberText(line.quantity));
        m_grid->setText(r, BillGrid::Warehouse, line.warehouse);
        m_grid->setText(r, BillGrid::Discount, moneyText(line.discount));
        m_grid->setText(r, BillGrid::Price, priceText(line.price));
        m_grid->setText(r, BillGrid::Amount, moneyText(line.amount));
        m_grid->setText(r, BillGrid::Name, line.name);
        if (m_grid->hasNoteColumn())
            m_grid->setText(r, BillGrid::Note, line.note);
        m_rules->lineToGrid(r, line);
    }
    m_updating = false;
    recompute();
    m_grid->setUpdatesEnabled(true);
}

// Skips lines whose code is empty or "0", the mark markDropped leaves. The first malformed number
// stops the read with a warning and moves the cursor to that cell; its column is the title's index
// plus one, because the titles start at column 1. Lines read before a failure stay in *lines. row
// is 1-based. A line the rules refuse in lineFits also stops the read, with no message from this
// method.
bool BillLines::read(QList<BillLine> *lines)
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const QString code = m_grid->text(r, BillGrid::Code).trimmed();
        if (code.isEmpty() || code == QLatin1String("0"))
            continue;
        BillLine line;
        QString bad;
        if (!lineNumbers(r, &line.quantity, &line.discount, &line.price, &bad)) {
            Messages::warning(QStringLiteral("第%1行的[%2]不是正确的数字!").arg(r + 1).arg(bad));
            moveTo(r, m_d.gridTitles.indexOf(bad) + 1);
            return false;
        }
        line.row = r + 1;
        line.code = code;
        line.unit = m_grid->text(r, BillGrid::Unit).trimmed();
        line.warehouse = m_grid->text(r, BillGrid::Warehouse).trimmed();
        line.name = m_grid->text(r, BillGrid::Name);
        if (m_grid->hasNoteColumn())
            line.note = m_grid->text(r, BillGrid::Note);
        m_rules->lineFromGrid(r, line);
        if (!m_rules->lineFits(line))
            return false;
        lines->append(line);
    }
    return true;
}

// kept holds 1-based row numbers, as in BillLine::row. Every other line with a code gets "0" in
// each column from Code on, and its cache entry is dropped, so read skips it and it adds nothing
// to the total.
void BillLines::markDropped(const QSet<int> &kept)
{
    m_updating = true;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const QString code = m_grid->text(r, BillGrid::Code).trimmed();
        if (code.isEmpty() || code == QLatin1String("0") || kept.contains(r + 1))
            continue;
        for (int c = BillGrid::Code; c < m_grid->columnCount(); ++c)
            m_grid->setText(r, c, QStringLiteral("0"));
        m_rows.remove(r);
    }
    m_updating = false;
    recompute();
}

// Each picked goods goes into the last row if that row's code is empty, or else into a new row;
// when the rules refuse a new row, the import stops. After each fill another empty line is
// appended, so a blank line stays at the end when the rules allow it. The cursor goes to the
// quantity of the first imported line; if none was imported, first stays -1 and moveTo ignores it.
void BillLines::import(const QList<PickedGoods> &goods, const QString &warehouse)
{
    int first = -1;
    for (const PickedGoods &p : goods) {
        int row = m_grid->rowCount() - 1;
        if (!m_grid->text(row, BillGrid::Code).trimmed().isEmpty()) {
            if (!appendLine())
                break;
            row = m_grid->rowCount() - 1;
        }
        if (first < 0)
            first = row;
        m_updating = true;
        m_grid->setText(row, BillGrid::Code, p.code);
        m_grid->setText(row, BillGrid::Unit, p.baseUnit);
        m_grid->setText(row, BillGrid::Quantity, QStringLiteral("1"));
        m_grid->setText(row, BillGrid::Warehouse, warehouse);
        m_grid->setText(row, BillGrid::Discount, m_rules->defaultDiscount());
        m_grid->setText(row, BillGrid::Price, priceText(p.price));
        m_grid->setText(row, BillGrid::Name, p.name);
        m_updating = false;
        // fillRow may replace the price and discount just written, following the rules.
        fillRow(row, p.code);
        appendLine();
    }
    recompute();
    m_unitHint->clear();
    m_grid->setFocus();
    moveTo(first, BillGrid::Quantity);
}

// A negative row means row 0. After the fill, the cache holds the new code, so enterKey does no
// second lookup and moves on from the code as an Enter would.
void BillLines::takeGoods(int row, const QString &code)
{
    if (row < 0)
        row = 0;
    m_grid->setFocus();
    fillRow(row, code);
    moveTo(row, BillGrid::Code);
    enterKey(row, BillGrid::Code);
}

bool BillLines::appendLine()
{
    // The rules may cap the number of lines; false means no line was added.
    if (!m_rules->mayAppendLine(m_grid->rowCount()))
        return false;
    m_grid->appendLine();
    return true;
}

// ---------------------------------------------------------------- keys

bool BillLines::key(QKeyEvent *e, bool inEditor)
{
    // The current cell, not the widget that got the event, decides what a key does. true consumes
    // the key; false leaves it to the grid or the editor.
    const int row = m_grid->currentRow();
    const int col = m_grid->currentColumn();
    const int key = e->key();
    // A lone modifier press returns before m_unitKeyRow is reset, so a Shift pressed between a
    // unit key and Enter keeps that state.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
        return false;
    if (m_rules->ownKey(e))
        return true;
    const QString text = e->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // A unit key moved the cursor on to the quantity: an Enter straight after it confirms the unit
    // and leaves the cursor there for the quantity.
    const bool afterUnitKey = m_unitKeyRow == row && col == BillGrid::Quantity && !inEditor;
    // Reset on every other key, so only the very next key after a unit key counts.
    m_unitKeyRow = -1;
    // While not editing, Delete and plain printable keys are consumed so nothing changes; Home
    // jumps to the code; other keys such as the arrows reach the grid for moving.
    if (!m_grid->editing()) {
        if (key == Qt::Key_Delete || (printable && !ctrl))
            return true;
        if (key == Qt::Key_Home && !ctrl) {
            moveTo(row, BillGrid::Code);
            return true;
        }
        return false;
    }
    if (row < 0 || col < 0)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (afterUnitKey)
            return true;
        // A cell other than the code is checked by the rules with the editor's text if one is
        // open, else with the cell's; a refused value cancels the editor and keeps the cursor in
        // place.
        if (col != BillGrid::Code) {
            auto *editor = inEditor ? qobject_cast<QLineEdit *>(m_grid->openEditor()) : nullptr;
            if (!m_rules->cellFits(row, col, editor ? editor->text() : m_grid->text(row, col))) {
                m_grid->cancelOpenEditor();
                moveTo(row, col);
                return true;
            }
        }
        // cellTyped runs only after a value typed in a non-code editor was committed and the
        // cursor moved on.
        const bool typed = inEditor && col != BillGrid::Code;
        if (inEditor)
            m_grid->commitOpenEditor();
        enterKey(row, col);
        if (typed)
            m_rules->cellTyped(row, col);
        return true;
    }
    case Qt::Key_Home:
        // Inside an editor, or with Ctrl, Home keeps its default meaning.
        if (inEditor || ctrl)
            return false;
        moveTo(row, BillGrid::Code);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Inside an editor the arrows move the text cursor.
        if (inEditor)
            return false;
        // Along the columns shown, never left of the code.
        const int next = col == BillGrid::Code && key == Qt::Key_Left ? -1 : m_grid->shownNeighbour(col, key == Qt::Key_Left ? -1 : 1);
        // At either end next is -1 and nothing moves, yet the key is still consumed so the grid
        // does not move on its own.
        if (next > 0)
            moveTo(row, next);
        return true;
    }
    case Qt::Key_End:
        if (inEditor || ctrl)
            return false;
        moveTo(row, m_grid->lastShownColumn());
        return true;
    case Qt::Key_F3:
        // Commits first so the picker gets the code just typed.
        if (inEditor)
            m_grid->commitOpenEditor();
        emit goodsPickerWanted(m_grid->text(row, BillGrid::Code).trimmed());
        return true;
    case Qt::Key_Escape:
        // Left to the grid, which closes an open editor without saving.
        return false;
    case Qt::Key_Delete:
        // Delete on the code blanks the whole line. On a typing column the rules allow to clear,
        // it empties the cell, or inside an editor it lets the line edit delete a character.
        // Anywhere else it is consumed.
        if (col == BillGrid::Code) {
            m_grid->cancelOpenEditor();
            blankLine(row);
            return true;
        }
        if (m_grid->typingColumn(col) && m_rules->mayClear(col)) {
            if (inEditor)
                return false;
            m_grid->setText(row, col, QString());
            return true;
        }
        return true;
    case Qt::Key_Backspace:
        // Consumed only outside an editor on a column that takes no typing.
        return !(inEditor || m_grid->typingColumn(col));
    case Qt::Key_Space:
        // Space on the code copies the code of the line above, into the editor when one is open;
        // on the first line it does nothing. On any other column it is consumed, so a space never
        // opens an editor.
        if (col == BillGrid::Code) {
            if (row > 0) {
                const QString above = m_grid->text(row - 1, BillGrid::Code);
                if (auto *editor = qobject_cast<QLineEdit *>(m_grid->openEditor()))
                    editor->setText(above);
                else
                    m_grid->setText(row, BillGrid::Code, above);
            }
            return true;
        }
        return true;
    default:
        break;
    }
    // From here on only printable keys without Ctrl are left. On the code the key passes to the
    // grid, which opens an editor with it.
    if (!printable || ctrl)
        return false;
    const QChar ch = text.at(0);
    if (col == BillGrid::Code)
        return false;
    // A digit 1 to 9 in the unit cell is written there and the cursor moves to the quantity;
    // cellEntered then resolves it through applyUnitKey because m_unitTypedRow is set. Other keys
    // in the unit cell are consumed. Example: pressing 2 writes "2" and moves on, and applyUnitKey
    // turns it into the second unit name.
    if (col == BillGrid::Unit) {
        if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9')) {
            m_grid->setText(row, BillGrid::Unit, QString(ch));
            m_unitTypedRow = row;
            moveTo(row, BillGrid::Quantity);
        }
        return true;
    }
    if (!m_grid->typingColumn(col))
        return true;
    if (col == BillGrid::Note)
        return false; // the note takes any text
    // Other characters are consumed in number columns; a digit or point is allowed only if the
    // cell still holds a number with it.
    if (!(ch.isDigit() || ch == QLatin1Char('.')))
        return true;
    return !numberKeyFits(col, ch, inEditor);
}

// Outside an editor the key will open a fresh editor, so the text is the character alone. Inside
// one, it is inserted at the cursor in place of any selection. Example: "1.5" with the cursor at
// the end plus "." gives "1.5.", which is refused with a warning naming the column's title.
bool BillLines::numberKeyFits(int column, QChar ch, bool inEditor)
{
    // What the cell would hold with the key: a key that opens the cell starts it afresh.
    QString text(ch);
    if (auto *editor = qobject_cast<QLineEdit *>(m_grid->openEditor()); editor && inEditor) {
        text = editor->text();
        int at = editor->cursorPosition();
        if (editor->hasSelectedText()) {
            at = editor->selectionStart();
            text.remove(at, editor->selectedText().size());
        }
        text.insert(at, ch);
    }
    if (BillGrid::typedNumber(text))
        return true;
    // Refused here rather than turned into another number: the cell keeps what it holds.
    Messages::warning(QStringLiteral("[%1]只能输入数字和一个小数点!").arg(m_d.gridTitles.value(column - 1)));
    return false;
}

// On the code, text that differs from the cached code is looked up. A match moves the cursor to
// the unit, not to the next input column; no match leaves the cursor where it is. An empty code,
// or one already cached, moves on like any other column.
void BillLines::enterKey(int row, int column)
{
    if (column == BillGrid::Code) {
        const QString text = m_grid->text(row, BillGrid::Code).trimmed();
        const RowState *known = m_rows.contains(row) ? &m_rows[row] : nullptr;
        if (!text.isEmpty() && !(known && known->code == text)) {
            if (!lookupGoods(row, text))
                return;
            moveTo(row, BillGrid::Unit);
            return;
        }
    }
    if (column == BillGrid::Discount || column == BillGrid::Price)
        recompute();
    // An empty warehouse takes the picker's current entry when the cursor leaves the warehouse
    // column.
    if (column == BillGrid::Warehouse && m_warehouses && m_grid->text(row, BillGrid::Warehouse).trimmed().isEmpty()
        && m_warehouses->currentItem())
        m_grid->setText(row, BillGrid::Warehouse, m_warehouses->currentName());
    const int next = nextInputColumn(column);
    // Past the last input column the cursor goes to the next line's code, adding a line when on
    // the last one. If the rules refuse the line, row + 1 is out of range and moveTo does nothing.
    if (next < 0) {
        if (row == m_grid->rowCount() - 1)
            appendLine();
        moveTo(row + 1, BillGrid::Code);
        return;
    }
    moveTo(row, next);
}

// Example: from Code the result is normally Unit. Read-only columns are passed over, and reaching
// Amount ends the line, so columns shown after Amount are never input stops.
int BillLines::nextInputColumn(int column) const
{
    // Columns shown in order, passing those that only show what is filled in; the amount ends the line.
    for (int next = m_grid->shownNeighbour(column, 1); next > 0; next = m_grid->shownNeighbour(next, 1)) {
        if (next == BillGrid::Amount)
            return -1;
        if (!m_grid->columnReadOnly(next))
            return next;
    }
    return -1;
}

void BillLines::moveTo(int row, int column)
{
    // Out-of-range rows are ignored, which covers -1 and a row past the end.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_grid->setCurrentCell(row, column);
    m_grid->scrollToItem(m_grid->item(row, column));
}

void BillLines::cellEntered(int row, int column, int previousRow, int previousColumn)
{
    // setCurrentCell calls made below fire this signal again; m_moving makes those calls return at
    // once.
    if (m_moving || row < 0)
        return;
    m_moving = true;
    m_unitKeyRow = -1;
    // The delegate paints the current cell itself, so the viewport is repainted to move the
    // highlight.
    m_grid->viewport()->update();
    if (previousRow != row)
        m_unitHint->clear();
    if (m_warehouses && column != BillGrid::Warehouse && m_warehouses->isVisible()) {
        // An arrow key the picker passed on moved the cursor: the keyboard goes with it, not to
        // the next box of the form.
        const bool hadKeyboard = m_warehouses->hasFocus();
        m_warehouses->hide();
        if (hadKeyboard)
            m_grid->setFocus();
    }
    if (m_grid->editing()) {
        // Entering the unit fills an empty or "0" warehouse with the picker's current entry.
        if (column == BillGrid::Unit && m_warehouses) {
            const QString w = m_grid->text(row, BillGrid::Warehouse).trimmed();
            if ((w.isEmpty() || w == QLatin1String("0")) && m_warehouses->currentItem())
                m_grid->setText(row, BillGrid::Warehouse, m_warehouses->currentName());
        }
        // The unit key is resolved only when the cursor came from the unit cell of the same line
        // after a digit was typed there. A refusal sends the cursor back to the unit while
        // m_moving still blocks this handler from running again.
        if (column == BillGrid::Quantity && previousRow == row && previousColumn == BillGrid::Unit && m_unitTypedRow == row) {
            if (applyUnitKey(row))
                m_unitKeyRow = row;
            else
                m_grid->setCurrentCell(row, BillGrid::Unit);
        }
        m_unitTypedRow = -1;
        // The setup names the column where a line is checked. Reaching it recomputes and asks the
        // rules; a refusal skips the warehouse picker. If that column is Warehouse, the picker
        // opens there.
        if (column == m_setup.amountColumn) {
            recompute();
            if (!m_rules->checkLine(row)) {
                recompute();
                placeFloating();
                m_moving = false;
                return;
            }
            if (column == BillGrid::Warehouse && m_warehouses)
                showWarehousePicker(row);
        }
    }
    placeFloating();
    m_moving = false;
}

// A digit 1 to 3 selects the matching name split from 换算数. Example: "2" gives the second name when
// there are at least two. A digit left unresolved, or a line with no goods, shows a message,
// restores the previous unit and returns false, so the cursor goes back to the unit. A name
// outside the packing also restores the unit but returns true, so the cursor stays at the
// quantity.
bool BillLines::applyUnitKey(int row)
{
    RowState *st = rowState(row);
    QString unit = m_grid->text(row, BillGrid::Unit).trimmed();
    const QString previous = st ? st->unit : QString();
    if (unit.size() == 1 && unit.at(0) >= QLatin1Char('1') && unit.at(0) <= QLatin1Char('3') && st) {
        const int index = unit.at(0).digitValue() - 1;
        if (index < st->goods.unitNames.size())
            unit = st->goods.unitNames.at(index);
    }
    if (!st || (unit.size() == 1 && unit.at(0).isDigit())) {
        Messages::info(kNoUnitText);
        m_grid->setText(row, BillGrid::Unit, previous);
        return false;
    }
    if (!st->goods.units.packing.contains(unit)) {
        Messages::info(kNoUnitText);
        m_grid->setText(row, BillGrid::Unit, previous);
        return true;
    }
    m_grid->setText(row, BillGrid::Unit, unit);
    // The price follows the unit: the base price times the unit's factor. Example: a base price of
    // 2.5 with a factor of 12 shows 30.00 at two decimals.
    m_grid->setText(row, BillGrid::Price, priceText(st->basePrice * st->goods.units.factor(unit)));
    st->unit = unit;
    recomputeRow(row);
    return true;
}

// Number cells become "0.00" and text cells, including any added columns, are emptied. The cache
// entry and the unit hint go with them. With the code empty, read and recompute then skip the
// line.
void BillLines::blankLine(int row)
{
    m_updating = true;
    for (int c : {BillGrid::Quantity, BillGrid::Discount, BillGrid::Price, BillGrid::Amount})
        m_grid->setText(row, c, QStringLiteral("0.00"));
    for (int c : {BillGrid::Code, BillGrid::Unit, BillGrid::Warehouse, BillGrid::Name, BillGrid::Note})
        m_grid->setText(row, c, QString());
    for (int c = BillGrid::kColumns; c < m_grid->columnCount(); ++c)
        m_grid->setText(row, c, QString());
    m_updating = false;
    m_rows.remove(row);
    m_unitHint->clear();
    recompute();
}

// ---------------------------------------------------------------- amounts

bool BillLines::lineNumbers(int row, double *quantity, double *discount, double *price, QString *badColumn) const
{
    const struct
    {
        int column;
        double *value;
    } cells[] = {{BillGrid::Quantity, quantity}, {BillGrid::Discount, discount}, {BillGrid::Price, price}};
    for (const auto &c : cells) {
        if (!BillGrid::parseNumber(m_grid->text(row, c.column), c.value)) {
            *badColumn = m_d.gridTitles.value(c.column - 1);
            return false;
        }
    }
    return true;
}

// Lines without a code are left alone. Discount and price are rewritten in their display formats,
// an empty quantity becomes "0", and the amount is discount × price × quantity rounded to money.
// Example: quantity 3, price 2.50, discount 0.9 gives 6.75. m_updating is restored to its earlier
// value because callers may already have set it.
void BillLines::recomputeRow(int row)
{
    if (m_grid->text(row, BillGrid::Code).trimmed().isEmpty())
        return;
    double quantity = 0;
    double discount = 0;
    double price = 0;
    QString bad;
    if (!lineNumbers(row, &quantity, &discount, &price, &bad))
        return; // a malformed cell is reported when the bill is saved
    const bool was = m_updating;
    m_updating = true;
    m_grid->setText(row, BillGrid::Discount, moneyText(discount));
    m_grid->setText(row, BillGrid::Price, priceText(price));
    if (quantity == 0)
        m_grid->setText(row, BillGrid::Quantity, QStringLiteral("0"));
    m_grid->setText(row, BillGrid::Amount, moneyText(discount * (price * quantity)));
    m_updating = was;
}

void BillLines::recompute()
{
    // Each line with a code is recomputed and its rounded cents are added; a line whose amount
    // cannot be read adds nothing. The total is emitted on every call, even when it did not
    // change.
    qint64 total = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        recomputeRow(r);
        if (m_grid->text(r, BillGrid::Code).trimmed().isEmpty())
            continue;
        double amount = 0;
        if (BillGrid::parseNumber(m_grid->text(r, BillGrid::Amount), &amount))
            total += cents(amount);
    }
    m_total = double(total) / 100.0;
    emit totalChanged(m_total);
}

// ---------------------------------------------------------------- goods of a line

BillGoods BillLines::readGoods(const QString &code) const
{
    BillGoods g;
    // Session::run may throw Error, which the callers catch. The values are read by their position
    // in the select list. No matching active goods leaves found false.
    QSqlQuery q = Session::current().run(QStringLiteral("select 编码,条码,品名,单位,大包装,小包装,柜组,换算数,进价,批价,售价 from 商品 "
                                                        "where 编码=? and ")
                                             + kActiveGoods,
                                         {code});
    if (!q.next())
        return g;
    g.found = true;
    g.code = q.value(0).toString();
    g.barcode = q.value(1).toString();
    g.name = q.value(2).toString();
    g.units.exists = true;
    g.units.baseUnitText = q.value(3).toString();
    g.units.bigUnit = q.value(4).toString();
    g.units.perBig = q.value(5).toDouble();
    g.units.packing = q.value(6).toString();
    g.units.names = q.value(7).toString();
    g.units.cost = q.value(8).toDouble();
    g.wholesale = q.value(9).toDouble();
    g.retail = q.value(10).toDouble();
    // The unit names are split once here, so key handling and the hint need no further reads.
    g.unitNames = splitUnitNames(g.units.names);
    return g;
}

// The cache is trusted only while the cell still holds the cached code; otherwise the goods are
// read again and a database error counts as not found. The base price is the shown price divided
// by the unit's factor when both are positive, otherwise the rules' starting price, otherwise 0.
// Example: a shown price of 30 with a factor of 12 gives 2.5. Inserting replaces any older entry
// for the row.
BillLines::RowState *BillLines::rowState(int row)
{
    const QString code = m_grid->text(row, BillGrid::Code).trimmed();
    if (code.isEmpty())
        return nullptr;
    auto it = m_rows.find(row);
    if (it != m_rows.end() && it->code == code)
        return &*it;
    // A line that was loaded or typed over: read its goods now.
    BillGoods g;
    try {
        g = readGoods(code);
    } catch (const Error &) {
    }
    if (!g.found)
        return nullptr;
    RowState st;
    st.code = code;
    st.goods = g;
    st.unit = m_grid->text(row, BillGrid::Unit).trimmed();
    double price = 0;
    const double factor = g.units.factor(st.unit);
    st.basePrice = BillGrid::parseNumber(m_grid->text(row, BillGrid::Price), &price) && price > 0 && factor > 0
        ? price / factor
        : m_rules->startingPrice(g).value_or(0);
    return &*m_rows.insert(row, st);
}

// The exact code is tried first, and a search runs only when it finds nothing. Exactly one code
// fills the line. None, or several, asks for the goods picker with the typed text and returns
// false, so the cursor stays on the code. A database error is shown and also returns false.
bool BillLines::lookupGoods(int row, const QString &text)
{
    QStringList codes;
    try {
        Session &s = Session::current();
        QSqlQuery exact = s.run(QStringLiteral("select 编码 from 商品 where 编码=? and ") + kActiveGoods, {text});
        while (exact.next())
            codes << exact.value(0).toString();
        if (codes.isEmpty()) {
            QSqlQuery found = SearchGoods(s, text, 2); // one goods or a choice
            while (found.next())
                codes << found.value(0).toString();
            codes.removeDuplicates();
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
        return false;
    }
    if (codes.size() == 1) {
        fillRow(row, codes.first());
        return true;
    }
    emit goodsPickerWanted(text);
    return false;
}

// Unknown goods return false and leave the line unchanged. The unit is the leading part of the
// base unit text that gbkLeft gives for 2. The price comes from the rules, or else the price
// already shown is kept as the base price. A fixed discount from the rules wins; otherwise a
// positive discount already shown stays, or the default is written. Callers such as import ignore
// the result.
bool BillLines::fillRow(int row, const QString &code)
{
    BillGoods g;
    try {
        g = readGoods(code);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return false;
    }
    if (!g.found)
        return false;
    RowState st;
    st.code = g.code;
    st.goods = g;
    st.unit = gbkLeft(g.units.baseUnitText.trimmed(), 2);
    const std::optional<double> price = m_rules->startingPrice(g);
    double shown = 0;
    if (price)
        st.basePrice = *price;
    else if (BillGrid::parseNumber(m_grid->text(row, BillGrid::Price), &shown))
        st.basePrice = shown; // the line keeps its price
    const bool was = m_updating;
    m_updating = true;
    m_grid->setText(row, BillGrid::Code, g.code);
    m_grid->setText(row, BillGrid::Name, g.name);
    m_grid->setText(row, BillGrid::Unit, st.unit);
    if (price)
        m_grid->setText(row, BillGrid::Price, priceText(st.basePrice));
    const QString fixed = m_rules->fixedDiscount();
    double discount = 0;
    if (!fixed.isEmpty())
        m_grid->setText(row, BillGrid::Discount, fixed);
    else if (!BillGrid::parseNumber(m_grid->text(row, BillGrid::Discount), &discount) || discount <= 0)
        m_grid->setText(row, BillGrid::Discount, m_rules->defaultDiscount());
    m_updating = was;
    m_rows.insert(row, st);
    m_rules->lineFilled(row);
    showUnitHint(row);
    return true;
}

// ---------------------------------------------------------------- floating widgets

void BillLines::showUnitHint(int row)
{
    // Uses only the cached row state, so showing the hint never reads the database.
    const RowState *st = m_rows.contains(row) ? &m_rows[row] : nullptr;
    if (!st || st->goods.unitNames.isEmpty()) {
        m_unitHint->clear();
        return;
    }
    const QStringList &names = st->goods.unitNames;
    QString hint = m_d.unitHintPrefix + names.at(0);
    if (names.size() > 1)
        hint += QStringLiteral("/  按2为 ") + names.at(1);
    if (names.size() > 2)
        hint += QStringLiteral("/  按3为 ") + names.at(2);
    m_unitHint->setText(hint);
}

void BillLines::placeFloating()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (m_findGoods) {
        // The find button sits at the right end of the row.
        const QRect name = m_grid->visualItemRect(m_grid->item(row, BillGrid::Name));
        // The button shows only while editing with the cursor on the code. It is right-aligned in
        // the viewport but never left of the Name cell's left edge.
        const bool showFind = m_grid->editing() && m_grid->currentColumn() == BillGrid::Code;
        m_findGoods->setVisible(showFind);
        if (showFind) {
            m_findGoods->resize(m_findGoods->sizeHint().width(), name.height());
            m_findGoods->move(std::max(name.left(), m_grid->viewport()->width() - m_findGoods->width()), name.top());
            m_findGoods->raise();
        }
    }
    // The picker follows the current line's warehouse cell; the viewport height is passed along
    // with the cell's rectangle.
    if (m_warehouses && m_warehouses->isVisible())
        m_warehouses->placeAt(m_grid->visualItemRect(m_grid->item(row, BillGrid::Warehouse)), m_grid->viewport()->height());
}

void BillLines::hideFloating()
{
    if (m_warehouses)
        m_warehouses->hide();
    m_unitHint->clear();
    if (m_findGoods)
        m_findGoods->hide();
}

void BillLines::showWarehousePicker(int row)
{
    if (!m_grid->editing())
        return;
    // An empty cell first takes the picker's current entry, then the picker selects the name in
    // the cell and takes the keyboard.
    if (m_grid->text(row, BillGrid::Warehouse).trimmed().isEmpty() && m_warehouses->currentItem())
        m_grid->setText(row, BillGrid::Warehouse, m_warehouses->currentName());
    m_warehouses->choose(m_grid->text(row, BillGrid::Warehouse).trimmed());
    m_warehouses->show();
    placeFloating();
    m_warehouses->setFocus();
}

void BillLines::takeWarehouse(bool moveOn)
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_warehouses->currentItem())
        return;
    // When the rules refuse the warehouse, the cell and the picker's selection are cleared and the
    // picker keeps the keyboard, so another choice can be made.
    if (!m_rules->mayTakeWarehouse(row, m_warehouses->currentName())) {
        m_grid->setText(row, BillGrid::Warehouse, QString());
        m_warehouses->setCurrentRow(-1);
        m_warehouses->setFocus();
        return;
    }
    m_grid->setText(row, BillGrid::Warehouse, m_warehouses->currentName());
    // Moving on hides the picker and continues to the next input column. When the warehouse is the
    // last input column, enterKey runs instead, so the cursor goes to the next line.
    if (moveOn) {
        m_warehouses->hide();
        m_grid->setFocus();
        const int next = nextInputColumn(BillGrid::Warehouse);
        if (next < 0)
            enterKey(row, BillGrid::Warehouse);
        else
            moveTo(row, next);
    }
}

bool BillLines::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the hint clears it and is consumed there.
    if (watched == m_unitHint && event->type() == QEvent::MouseButtonPress) {
        m_unitHint->clear();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavomi
