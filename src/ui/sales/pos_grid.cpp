#include "ui/sales/pos_grid.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ui/documents/bill_grid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace tavomi {

namespace {

const QString kNoUnitText = QStringLiteral("此产品没有定义此单位！");
const QString kDiscountRangeText = QStringLiteral("折扣必须大于0并且不能大于1(如0.85)!");

// A discount is the share of the price the customer pays.
bool discountInRange(double discount)
{
    return discount > 0 && discount <= 1;
}

QString twoDecimals(double value)
{
    return QString::number(roundMoney(value), 'f', 2);
}

qint64 cents(double value)
{
    return qint64(std::llround(roundMoney(value) * 100));
}

// The unit names of 换算数: two bytes of the double-byte encoding each, at most three.
QStringList unitNamesOf(const QString &names)
{
    QStringList out;
    QString rest = names.trimmed();
    while (!rest.isEmpty() && out.size() < 3) {
        QString unit = gbkLeft(rest, 2);
        if (unit.isEmpty())
            unit = rest.left(1);
        out << unit;
        rest = rest.mid(unit.size());
    }
    return out;
}

} // namespace

PosGrid::PosGrid(BillGrid *grid, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
{
    m_grid->setTitles({QStringLiteral("速记码"), QStringLiteral("单位"), QStringLiteral("数量"), QString(), QStringLiteral("折扣"),
                       QStringLiteral("售价"), QStringLiteral("实收金额"), QStringLiteral("品名规格")});
    m_grid->setColumnHidden(BillGrid::Warehouse, true);
    m_grid->setColumnWidth(BillGrid::Code, 130);
    m_grid->setColumnWidth(BillGrid::Quantity, 80);
    m_grid->setColumnWidth(BillGrid::Price, 90);
    m_grid->setColumnWidth(BillGrid::Amount, 110);
    m_grid->setPriceEditable(false);
    m_grid->setEditing(true);
    m_grid->setKeyHandler([this](QKeyEvent *e, bool inEditor) { return gridKey(e, inEditor); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, &PosGrid::cellEntered);

    m_unitHint = new QLabel(m_grid->viewport());
    m_unitHint->setObjectName(QStringLiteral("Panel6"));
    m_unitHint->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #a0a0a0; padding: 1px 4px; }"));
    m_unitHint->hide();
}

void PosGrid::setMayChangePrices(bool on)
{
    m_mayChangePrices = on;
    m_grid->setPriceEditable(on);
}

bool PosGrid::typingAllowed(int column) const
{
    switch (column) {
    case BillGrid::Code:
    case BillGrid::Quantity:
        return true;
    case BillGrid::Discount:
    case BillGrid::Price:
        return m_mayChangePrices;
    default:
        return false;
    }
}

int PosGrid::nextColumn(int column) const
{
    const int next = column + 1;
    return next == BillGrid::Warehouse ? next + 1 : next;
}

int PosGrid::previousColumn(int column) const
{
    const int prior = std::max(int(BillGrid::Code), column - 1);
    return prior == BillGrid::Warehouse ? prior - 1 : prior;
}

void PosGrid::clear()
{
    m_rows.clear();
    m_unitHint->hide();
    m_grid->clearLines();
    m_grid->setEditing(true);
    recompute();
    moveTo(0, BillGrid::Code);
}

void PosGrid::showLines(const QList<docs::BillLine> &lines)
{
    clear();
    const bool was = m_moving;
    m_moving = true;
    // All rows at once: one layout of the grid instead of one per line.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(std::max(1, int(lines.size())));
    int row = 0;
    for (const docs::BillLine &l : lines) {
        m_grid->setText(row, BillGrid::RowNo, QString::number(row + 1));
        m_grid->setText(row, BillGrid::Code, l.code);
        m_grid->setText(row, BillGrid::Unit, l.unit);
        m_grid->setText(row, BillGrid::Quantity, numberText(l.quantity));
        m_grid->setText(row, BillGrid::Discount, twoDecimals(l.discount));
        m_grid->setText(row, BillGrid::Price, twoDecimals(l.price));
        m_grid->setText(row, BillGrid::Amount, twoDecimals(l.amount));
        m_grid->setText(row, BillGrid::Name, l.name);
        ++row;
    }
    m_moving = was;
    recompute();
    m_grid->setUpdatesEnabled(true);
}

QList<docs::BillLine> PosGrid::lines(bool *ok) const
{
    *ok = true;
    QList<docs::BillLine> out;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const QString code = m_grid->text(r, BillGrid::Code).trimmed();
        if (code.isEmpty())
            continue;
        docs::BillLine l;
        l.row = r + 1;
        l.code = code;
        l.unit = m_grid->text(r, BillGrid::Unit).trimmed();
        l.name = m_grid->text(r, BillGrid::Name);
        if (!BillGrid::parseNumber(m_grid->text(r, BillGrid::Quantity), &l.quantity) || !BillGrid::parseNumber(m_grid->text(r, BillGrid::Discount), &l.discount)
            || !BillGrid::parseNumber(m_grid->text(r, BillGrid::Price), &l.price)) {
            Messages::warning(QStringLiteral("第%1行的数字不正确!").arg(r + 1));
            *ok = false;
            return {};
        }
        if (!discountInRange(l.discount)) {
            Messages::plain(QStringLiteral("第%1行: ").arg(r + 1) + kDiscountRangeText);
            *ok = false;
            return {};
        }
        out.append(l);
    }
    return out;
}

bool PosGrid::hasGoods() const
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (!m_grid->text(r, BillGrid::Code).trimmed().isEmpty())
            return true;
    return false;
}

void PosGrid::moveTo(int row, int column)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    m_grid->setCurrentCell(row, column);
    m_grid->scrollToItem(m_grid->item(row, column));
}

bool PosGrid::gridKey(QKeyEvent *e, bool inEditor)
{
    const int row = m_grid->currentRow();
    const int col = m_grid->currentColumn();
    const int key = e->key();
    const QString text = e->text();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (ctrl && (key == Qt::Key_A || key == Qt::Key_S)) {
        if (inEditor)
            m_grid->commitOpenEditor();
        if (key == Qt::Key_A)
            emit newSaleKey();
        else
            emit tenderKey();
        return true;
    }
    if (row < 0 || col < 0)
        return false;
    // An editor opened by a double click on a cell the cashier may not change is closed again.
    if (inEditor && !typingAllowed(col)) {
        m_grid->cancelOpenEditor();
        inEditor = false;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (col == BillGrid::Discount && !discountFits(row, inEditor))
            return true;
        const bool edited = inEditor && col != BillGrid::Code;
        if (inEditor)
            m_grid->commitOpenEditor();
        m_typedRow = -1;
        enterKey(row, col);
        if (edited)
            emit lineEdited();
        return true;
    }
    case Qt::Key_Home:
        if (inEditor || ctrl)
            return false;
        moveTo(row, BillGrid::Code);
        return true;
    case Qt::Key_End:
        if (inEditor || ctrl)
            return false;
        moveTo(row, BillGrid::Name);
        return true;
    case Qt::Key_Left:
        if (inEditor)
            return false;
        moveTo(row, previousColumn(col));
        return true;
    case Qt::Key_Right:
        if (inEditor)
            return false;
        moveTo(row, std::min(int(BillGrid::Name), nextColumn(col)));
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    case Qt::Key_Delete:
        if (col == BillGrid::Code) {
            m_grid->cancelOpenEditor();
            blankLine(row);
            return true;
        }
        // Never in the discount column; in the price column only for those who may change prices.
        if (col == BillGrid::Quantity || (col == BillGrid::Price && m_mayChangePrices)) {
            if (inEditor)
                return false;
            m_grid->setText(row, col, QString());
            return true;
        }
        return true;
    case Qt::Key_Backspace:
        return !typingAllowed(col);
    case Qt::Key_Space:
        if (col == BillGrid::Code && row > 0) {
            const QString above = m_grid->text(row - 1, BillGrid::Code);
            if (auto *editor = qobject_cast<QLineEdit *>(m_grid->openEditor()))
                editor->setText(above);
            else
                m_grid->setText(row, BillGrid::Code, above);
        }
        return true;
    default:
        break;
    }
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (!printable || ctrl)
        return false;
    const QChar ch = text.at(0);
    // Typing over a number cell replaces what it held.
    const bool number = ch.isDigit() || ch == QLatin1Char('.');
    if (!inEditor && number && typingAllowed(col) && col != BillGrid::Code) {
        m_typedRow = row;
        m_typedColumn = col;
        m_typedOver = m_grid->text(row, col);
        m_grid->setText(row, col, QString());
    }
    switch (col) {
    case BillGrid::Code:
        return false;
    case BillGrid::Unit:
        if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9')) {
            m_grid->setText(row, BillGrid::Unit, QString(ch));
            m_unitTypedRow = row;
            moveTo(row, BillGrid::Quantity);
        }
        return true;
    case BillGrid::Quantity:
        return !(ch.isDigit() || ch == QLatin1Char('.'));
    case BillGrid::Discount:
    case BillGrid::Price:
        return !(m_mayChangePrices && (ch.isDigit() || ch == QLatin1Char('.')));
    default:
        return true; // amount and name take no keys but Enter
    }
}

bool PosGrid::discountFits(int row, bool inEditor)
{
    auto *editor = inEditor ? qobject_cast<QLineEdit *>(m_grid->openEditor()) : nullptr;
    const QString text = editor ? editor->text() : m_grid->text(row, BillGrid::Discount);
    double discount = 0;
    if (BillGrid::parseNumber(text, &discount) && discountInRange(discount))
        return true;
    m_grid->cancelOpenEditor();
    if (m_typedRow == row && m_typedColumn == BillGrid::Discount)
        m_grid->setText(row, BillGrid::Discount, m_typedOver);
    m_typedRow = -1;
    Messages::plain(kDiscountRangeText);
    moveTo(row, BillGrid::Discount);
    return false;
}

void PosGrid::enterKey(int row, int column)
{
    if (column == BillGrid::Code) {
        const QString text = m_grid->text(row, BillGrid::Code).trimmed();
        const RowState *known = m_rows.contains(row) ? &m_rows[row] : nullptr;
        if (!text.isEmpty() && !(known && known->goods.code == text)) {
            if (lookupGoods(row, text))
                moveTo(row, BillGrid::Unit);
            return;
        }
    }
    if (column == BillGrid::Discount || column == BillGrid::Price)
        recompute();
    const int next = nextColumn(column);
    if (next >= BillGrid::Amount) {
        if (row == m_grid->rowCount() - 1)
            m_grid->appendLine();
        moveTo(row + 1, BillGrid::Code);
        return;
    }
    moveTo(row, next);
}

void PosGrid::cellEntered(int row, int column, int previousRow, int previousColumn)
{
    if (m_moving || row < 0)
        return;
    m_moving = true;
    m_grid->viewport()->update();
    if (previousRow != row)
        m_unitHint->hide();
    if (column == BillGrid::Quantity && previousRow == row && previousColumn == BillGrid::Unit && m_unitTypedRow == row) {
        if (!applyUnitKey(row))
            m_grid->setCurrentCell(row, BillGrid::Unit);
    }
    m_unitTypedRow = -1;
    // The line amount is worked out when the cursor reaches the discount.
    if (column == BillGrid::Discount) {
        recomputeRow(row);
        recompute();
    }
    placeUnitHint();
    m_moving = false;
}

bool PosGrid::applyUnitKey(int row)
{
    RowState *st = rowState(row);
    QString unit = m_grid->text(row, BillGrid::Unit).trimmed();
    const QString previous = st ? st->unit : QString();
    if (st && unit.size() == 1 && unit.at(0) >= QLatin1Char('1') && unit.at(0) <= QLatin1Char('3')) {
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
    m_grid->setText(row, BillGrid::Price, twoDecimals(st->basePrice * st->goods.units.factor(unit)));
    st->unit = unit;
    recompute();
    return true;
}

void PosGrid::blankLine(int row)
{
    const bool was = m_moving;
    m_moving = true;
    for (int c : {BillGrid::Quantity, BillGrid::Discount, BillGrid::Price, BillGrid::Amount})
        m_grid->setText(row, c, QStringLiteral("0.00"));
    for (int c : {BillGrid::Code, BillGrid::Unit, BillGrid::Name})
        m_grid->setText(row, c, QString());
    m_moving = was;
    m_rows.remove(row);
    m_unitHint->hide();
    recompute();
}

void PosGrid::recomputeRow(int row)
{
    if (m_grid->text(row, BillGrid::Code).trimmed().isEmpty())
        return;
    double quantity = 0;
    double discount = 0;
    double price = 0;
    if (!BillGrid::parseNumber(m_grid->text(row, BillGrid::Quantity), &quantity) || !BillGrid::parseNumber(m_grid->text(row, BillGrid::Discount), &discount)
        || !BillGrid::parseNumber(m_grid->text(row, BillGrid::Price), &price))
        return; // a malformed cell is reported when the sale is saved
    m_grid->setText(row, BillGrid::Discount, twoDecimals(discount));
    m_grid->setText(row, BillGrid::Price, twoDecimals(price));
    if (quantity == 0)
        m_grid->setText(row, BillGrid::Quantity, QStringLiteral("0"));
    m_grid->setText(row, BillGrid::Amount, twoDecimals(discount * (price * quantity)));
}

void PosGrid::recompute()
{
    qint64 total = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->text(r, BillGrid::Code).trimmed().isEmpty())
            continue;
        recomputeRow(r);
        double amount = 0;
        if (BillGrid::parseNumber(m_grid->text(r, BillGrid::Amount), &amount))
            total += cents(amount);
    }
    m_total = double(total) / 100.0;
    emit totalChanged(numberText(m_total));
}

bool PosGrid::readGoods(const QString &code, Goods *g) const
{
    QSqlQuery &q = Session::current().runCached(QStringLiteral("select 编码,品名,单位,大包装,小包装,柜组,换算数,进价,售价 from 商品 "
                                                               "where 编码=? and (淘汰否 is null or 淘汰否<>'是')"),
                                                {code});
    if (!q.next()) {
        q.finish();
        return false;
    }
    g->code = q.value(0).toString();
    g->name = q.value(1).toString();
    g->units.exists = true;
    g->units.baseUnitText = q.value(2).toString();
    g->units.bigUnit = q.value(3).toString();
    g->units.perBig = q.value(4).toDouble();
    g->units.packing = q.value(5).toString();
    g->units.names = q.value(6).toString();
    g->units.cost = q.value(7).toDouble();
    g->retail = q.value(8).toDouble();
    q.finish();
    g->unitNames = unitNamesOf(g->units.names);
    return true;
}

PosGrid::RowState *PosGrid::rowState(int row)
{
    const QString code = m_grid->text(row, BillGrid::Code).trimmed();
    if (code.isEmpty())
        return nullptr;
    auto it = m_rows.find(row);
    if (it != m_rows.end() && it->goods.code == code)
        return &*it;
    // A line that was loaded: read its goods now.
    RowState st;
    try {
        if (!readGoods(code, &st.goods))
            return nullptr;
    } catch (const Error &) {
        return nullptr;
    }
    st.unit = m_grid->text(row, BillGrid::Unit).trimmed();
    double price = 0;
    const double factor = st.goods.units.factor(st.unit);
    st.basePrice = BillGrid::parseNumber(m_grid->text(row, BillGrid::Price), &price) && price > 0 && factor > 0 ? price / factor : st.goods.retail;
    return &*m_rows.insert(row, st);
}

bool PosGrid::lookupGoods(int row, const QString &text)
{
    QStringList codes;
    try {
        Session &s = Session::current();
        QSqlQuery exact = s.run(QStringLiteral("select 编码 from 商品 where 编码=? and (淘汰否 is null or 淘汰否<>'是')"), {text});
        while (exact.next())
            codes << exact.value(0).toString();
        if (codes.isEmpty()) {
            QSqlQuery found = SearchGoods(s, text, 2); // one goods, or a choice
            while (found.next())
                codes << found.value(0).toString();
            codes.removeDuplicates();
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
        return false;
    }
    if (codes.size() == 1)
        return fillRow(row, codes.first());
    emit pickGoods(row, text);
    return false;
}

bool PosGrid::fillRow(int row, const QString &code)
{
    RowState st;
    try {
        if (!readGoods(code, &st.goods))
            return false;
    } catch (const Error &e) {
        Messages::warning(e.message());
        return false;
    }
    st.unit = gbkLeft(st.goods.units.baseUnitText.trimmed(), 2);
    st.basePrice = st.goods.retail;
    const bool was = m_moving;
    m_moving = true;
    m_grid->setText(row, BillGrid::Code, st.goods.code);
    m_grid->setText(row, BillGrid::Name, st.goods.name);
    m_grid->setText(row, BillGrid::Unit, st.unit);
    m_grid->setText(row, BillGrid::Price, twoDecimals(st.basePrice));
    const QString memberDiscount = m_discountSource ? m_discountSource() : QString();
    double discount = 0;
    if (!memberDiscount.isEmpty())
        m_grid->setText(row, BillGrid::Discount, memberDiscount);
    else if (!BillGrid::parseNumber(m_grid->text(row, BillGrid::Discount), &discount) || discount <= 0)
        m_grid->setText(row, BillGrid::Discount, QStringLiteral("1.00"));
    m_moving = was;
    m_rows.insert(row, st);
    showUnitHint(row);
    return true;
}

int PosGrid::rowInBaseUnit(const QString &code)
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (m_grid->text(r, BillGrid::Code).trimmed() != code)
            continue;
        const RowState *st = rowState(r);
        if (st && m_grid->text(r, BillGrid::Unit).trimmed() == gbkLeft(st->goods.units.baseUnitText.trimmed(), 2))
            return r;
    }
    return -1;
}

int PosGrid::freeRow()
{
    const int current = m_grid->currentRow();
    if (current >= 0 && m_grid->text(current, BillGrid::Code).trimmed().isEmpty())
        return current;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->text(r, BillGrid::Code).trimmed().isEmpty())
            return r;
    return m_grid->appendLine();
}

void PosGrid::setQuantity(int row, double quantity)
{
    m_grid->setText(row, BillGrid::Quantity, numberText(quantity));
    recompute();
}

double PosGrid::quantity(int row) const
{
    double q = 0;
    BillGrid::parseNumber(m_grid->text(row, BillGrid::Quantity), &q);
    return q;
}

void PosGrid::showUnitHint(int row)
{
    const auto it = m_rows.constFind(row);
    if (it == m_rows.constEnd() || it->goods.unitNames.isEmpty()) {
        m_unitHint->hide();
        return;
    }
    const QStringList &names = it->goods.unitNames;
    QString hint = QStringLiteral("单位转换:按1为 ") + names.at(0);
    if (names.size() > 1)
        hint += QStringLiteral("/  按2为 ") + names.at(1);
    if (names.size() > 2)
        hint += QStringLiteral("/  按3为 ") + names.at(2);
    m_unitHint->setText(hint);
    m_unitHint->adjustSize();
    m_unitHint->show();
    m_unitHint->raise();
    placeUnitHint();
}

void PosGrid::placeUnitHint()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_unitHint->isVisible())
        return;
    const QRect name = m_grid->visualItemRect(m_grid->item(row, BillGrid::Name));
    m_unitHint->move(name.left() + 2, name.top() + (name.height() - m_unitHint->height()) / 2);
}

} // namespace tavomi
