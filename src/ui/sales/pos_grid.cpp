/*
 * Implements the front counter's line rules as BillLineRules hooks, plus the helpers the scanner
 * uses to place goods on rows. The constructor takes titles from the PosSale bill descriptor, sets
 * column widths, and locks price and discount. It then builds the shared BillLines and forwards
 * its total and goods-picker requests as this object's own signals. A discount is checked twice
 * against the (0,1] range: once per cell as it is typed in cellFits, and again per line when the
 * lines are read in lineFits. Ctrl+A and Ctrl+S commit the open editor before signalling, so the
 * counter acts on what was typed.
 */
#include "ui/sales/pos_grid.h"

#include "common/helpers.h"
#include "common/messages.h"
#include "common/text_utils.h"
#include "documents/bill_descriptor.h"
#include "ui/documents/bill_grid.h"

#include <QKeyEvent>
#include <QLabel>

namespace tavomi {

namespace {

// Shared by the cell check and the line check; the line check puts its row number in front.
const QString kDiscountRangeText = QStringLiteral("折扣必须大于0并且不能大于1(如0.85)!");

// A discount is the share of the price the customer pays.
bool discountInRange(double discount)
{
    // Worked example: 0.85 and 1 pass, while 0, a negative value and 1.2 fail; 1 means the full
    // price.
    return discount > 0 && discount <= 1;
}

} // namespace

PosGrid::PosGrid(BillGrid *grid, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
{
    // The descriptor supplies the grid titles here and is also handed to BillLines below.
    const docs::BillDescriptor &d = docs::bill(docs::BillKind::PosSale);
    m_grid->setTitles(d.gridTitles);
    m_grid->setColumnWidth(BillGrid::Code, 130);
    m_grid->setColumnWidth(BillGrid::Quantity, 80);
    m_grid->setColumnWidth(BillGrid::Price, 90);
    m_grid->setColumnWidth(BillGrid::Amount, 110);
    // Price and discount start locked; only a later setMayChangePrices(true) opens them for
    // typing.
    setMayChangePrices(false);
    m_grid->setEditing(true);

    BillLinesSetup setup;
    setup.priceDecimals = 2;
    setup.amountColumn = BillGrid::Discount; // no warehouse column: the amount is due on reaching the discount
    setup.findButton = false;                // the counter has its own 查找产品 beside the grid
    m_lines = new BillLines(d, m_grid, nullptr, this, setup);
    // The total arrives as a number and leaves as text formatted by numberText.
    connect(m_lines, &BillLines::totalChanged, this, [this](double total) { emit totalChanged(numberText(total)); });
    // The current row goes with the text, so whatever the picker chooses lands on the row where
    // Enter was pressed.
    connect(m_lines, &BillLines::goodsPickerWanted, this, [this](const QString &text) { emit pickGoods(m_grid->currentRow(), text); });
}

void PosGrid::setMayChangePrices(bool on)
{
    m_grid->setPriceEditable(on);
    // The price is opened through the grid's own price switch, while the discount is opened by
    // unlocking its column; both follow the same flag.
    m_grid->setColumnLocked(BillGrid::Discount, !on);
}

QString PosGrid::defaultDiscount() const
{
    // A value of 1.00 is the full price, used when fixedDiscount gives nothing.
    return QStringLiteral("1.00");
}

QString PosGrid::fixedDiscount() const
{
    // With no source set, or a source returning empty, the line falls back to defaultDiscount.
    return m_discountSource ? m_discountSource() : QString();
}

bool PosGrid::checkLine(int row)
{
    Q_UNUSED(row);
    // Every line is accepted here; the discount range is enforced in cellFits and lineFits
    // instead.
    return true;
}

bool PosGrid::mayAppendLine(int rows)
{
    Q_UNUSED(rows);
    // There is no limit on the number of rows.
    return true;
}

bool PosGrid::mayClear(int column) const
{
    // Clearing a cell works on every column except the discount, so a discount can only be
    // overtyped.
    return column != BillGrid::Discount;
}

bool PosGrid::cellFits(int row, int column, const QString &text)
{
    Q_UNUSED(row);
    double discount = 0;
    // Other columns pass without parsing. For the discount, "0.85" passes, while "abc" or "1.5"
    // shows the range message and is refused.
    if (column != BillGrid::Discount || (BillGrid::parseNumber(text, &discount) && discountInRange(discount)))
        return true;
    Messages::plain(kDiscountRangeText);
    return false;
}

bool PosGrid::lineFits(const docs::BillLine &line)
{
    if (discountInRange(line.discount))
        return true;
    // For example, a line whose row is 3 shows "第3行: " followed by the range text.
    Messages::plain(QStringLiteral("第%1行: ").arg(line.row) + kDiscountRangeText);
    return false;
}

bool PosGrid::ownKey(QKeyEvent *event)
{
    // Only the Control bit is tested, so Ctrl+Shift+A is taken as well. Any other key returns
    // false and keeps its normal handling.
    if (!(event->modifiers() & Qt::ControlModifier) || (event->key() != Qt::Key_A && event->key() != Qt::Key_S))
        return false;
    // Committing first puts the half-typed value into the grid before the counter starts a new
    // sale or tenders.
    m_grid->commitOpenEditor();
    if (event->key() == Qt::Key_A)
        emit newSaleKey();
    else
        emit tenderKey();
    return true;
}

void PosGrid::cellTyped(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    // Fires for any typed cell; the row and column are not looked at.
    emit lineEdited();
}

void PosGrid::clear()
{
    m_lines->clear();
    m_grid->setEditing(true);
    // Recomputing brings the amounts and total in line with the emptied lines before the cursor
    // returns to the first code.
    recompute();
    moveTo(0, BillGrid::Code);
}

void PosGrid::showLines(const QList<docs::BillLine> &lines)
{
    m_grid->setEditing(true);
    m_lines->show(lines);
    moveTo(0, BillGrid::Code);
}

QList<docs::BillLine> PosGrid::lines(bool *ok) const
{
    QList<docs::BillLine> out;
    *ok = m_lines->read(&out);
    return *ok ? out : QList<docs::BillLine>();
}

bool PosGrid::hasGoods() const
{
    // A row counts as goods once its code is non-blank after trimming; every other column is
    // ignored.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (!m_grid->text(r, BillGrid::Code).trimmed().isEmpty())
            return true;
    return false;
}

int PosGrid::rowInBaseUnit(const QString &code)
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->text(r, BillGrid::Code).trimmed() != code)
            continue;
        // A row whose code has no goods behind it is skipped.
        const BillGoods *goods = m_lines->goods(r);
        // The unit shown is compared with the base unit text cut by gbkLeft to 2; the first row
        // matching both code and unit wins.
        if (goods && m_grid->text(r, BillGrid::Unit).trimmed() == gbkLeft(goods->units.baseUnitText.trimmed(), 2))
            return r;
    }
    return -1;
}

int PosGrid::freeRow()
{
    const int current = m_grid->currentRow();
    // The current row is preferred only when its code is blank; otherwise the first blank row is
    // used, else a new one.
    if (current >= 0 && m_grid->text(current, BillGrid::Code).trimmed().isEmpty())
        return current;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->text(r, BillGrid::Code).trimmed().isEmpty())
            return r;
    return m_grid->appendLine();
}

void PosGrid::setQuantity(int row, double quantity)
{
    // Recomputing right after writing updates this line's amount and the total.
    m_grid->setText(row, BillGrid::Quantity, numberText(quantity));
    recompute();
}

double PosGrid::quantity(int row) const
{
    double q = 0;
    // A parse failure leaves q at 0, so a blank or malformed quantity reads as 0.
    BillGrid::parseNumber(m_grid->text(row, BillGrid::Quantity), &q);
    return q;
}

} // namespace tavomi
