/*
 * Builds the stock take form on DocumentForm. The header's place box lists the warehouse picker's
 * names and must be confirmed before the grid is enabled, and two added columns show each line's
 * book quantity and amount. billStarted locks the grid and asks for the warehouse; takeWarehouse,
 * reached by Enter through eventFilter or by picking from the list, checks the name, locks the box
 * and opens the grid. When a line is filled its book figures are read from StockLedger for that
 * warehouse, and after saving billSaved writes back the book figures and the note the save
 * produced.
 */
#include "ui/documents/kcpd_modi_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "documents/stock_ledger.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/warehouse_picker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>

namespace tavomi {

Tfrm_kcpd_modi::Tfrm_kcpd_modi(QWidget *parent)
    : DocumentForm(docs::bill(docs::BillKind::StockTake), parent)
{
    QGridLayout *header = headerLayout();
    // The header holds the counted warehouse, a remark and the scan field (附加说明).
    hideHeaderCells(1, {0, 1, 2, 3});
    QComboBox *place = placeBox();
    place->setEditable(true);
    // The box is editable so a name can be typed, but NoInsert keeps typed text out of the list,
    // so findText in takeWarehouse matches only listed warehouses.
    place->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < warehousePicker()->count(); ++i)
        place->addItem(warehousePicker()->item(i)->text());
    place->setCurrentIndex(-1);
    // The combo box hands its keys to its line edit directly: Enter is caught on the box.
    place->installEventFilter(this);
    place->lineEdit()->installEventFilter(this);
    // activated fires only when the user picks an entry, not when the code changes the index.
    connect(place, &QComboBox::activated, this, [this] { takeWarehouse(); });
    header->addWidget(new QLabel(QStringLiteral("盘点仓库"), this), 1, 0);
    header->addWidget(place, 1, 1);
    place->show();
    remarkBox()->setEditable(true);
    header->addWidget(new QLabel(QStringLiteral("备 注"), this), 1, 2);
    header->addWidget(remarkBox(), 1, 3);
    remarkBox()->show();
    extraEdit()->setMaxLength(13);
    extraEdit()->setToolTip(QStringLiteral("光标位于输入框时开始扫描"));

    BillGrid *g = grid();
    m_book = g->addColumn(QStringLiteral("帐面数量"), BillGrid::Name);
    m_bookAmount = g->addColumn(QStringLiteral("帐面金额"), m_book);
    // Price and Note cannot be typed: Note receives the gain or loss that billSaved writes back.
    g->setColumnReadOnly(BillGrid::Price, true);
    g->setColumnReadOnly(BillGrid::Note, true);
    g->setColumnWidth(BillGrid::Name, 160);
    memberEnabled(false);
}

bool Tfrm_kcpd_modi::mayAppendLine(int rows)
{
    // rows is the current line count; appending is allowed only while it is below kMaxLines, so a
    // bill stops at 32 lines.
    if (rows < kMaxLines)
        return true;
    Messages::info(QStringLiteral("对不起,已经到了33行了,你不能再输入数据！"));
    return false;
}

void Tfrm_kcpd_modi::billStarted()
{
    // Nothing is counted before the warehouse is known.
    m_warehouseChosen = false;
    // Index and edit text are both cleared so no earlier warehouse lingers in the editable box.
    placeBox()->setCurrentIndex(-1);
    placeBox()->setEditText(QString());
    placeBox()->setEnabled(true);
    // The grid stays disabled until takeWarehouse accepts a warehouse.
    grid()->setEnabled(false);
    Messages::info(QStringLiteral("请先选择您要盘点的仓库!"));
    placeBox()->setFocus();
}

bool Tfrm_kcpd_modi::takeWarehouse()
{
    const QString name = placeBox()->currentText().trimmed();
    // The trimmed text must match a list entry exactly: a partial or unknown name fails and its
    // text is selected for retyping.
    if (placeBox()->findText(name, Qt::MatchExactly) < 0) {
        Messages::info(QStringLiteral("此货位不存在!"));
        placeBox()->setFocus();
        placeBox()->lineEdit()->selectAll();
        return false;
    }
    // Setting the index from the match makes the box show the listed entry itself.
    placeBox()->setCurrentIndex(placeBox()->findText(name, Qt::MatchExactly));
    m_warehouseChosen = true;
    placeBox()->setEnabled(false);
    grid()->setEnabled(true);
    grid()->setFocus();
    // Moves to the Code column of the current row, or of row 0 when there is no current row
    // (currentRow -1).
    lines()->moveTo(std::max(0, grid()->currentRow()), BillGrid::Code);
    return true;
}

bool Tfrm_kcpd_modi::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == placeBox() || watched == placeBox()->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is taken only while editing and before a warehouse is chosen; returning true keeps
        // the combo box from also acting on the key. Every other event goes to DocumentForm's own
        // filter.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isEditing() && !m_warehouseChosen) {
            takeWarehouse();
            return true;
        }
    }
    return DocumentForm::eventFilter(watched, event);
}

void Tfrm_kcpd_modi::memberEnabled(bool on)
{
    remarkBox()->setEnabled(on);
    // The warehouse of a saved count stays; a new count chooses it first (billStarted).
    placeBox()->setEnabled(false);
    // Locking the members re-enables the grid that billStarted disabled, so it is not left
    // disabled after editing ends.
    if (!on)
        grid()->setEnabled(true);
    // A bill opened for modification already has its warehouse, so Enter in the place box no
    // longer counts as choosing one.
    if (on && isModifying())
        m_warehouseChosen = true;
}

void Tfrm_kcpd_modi::showBook(int row, const QString &code, double quantity, double amount)
{
    QString unit;
    // The base unit is looked up only for display; if the lookup throws, the unit stays empty and
    // the number shows alone.
    try {
        unit = docs::StockLedger(Session::current()).units(code).baseUnit();
    } catch (const Error &) {
        unit.clear();
    }
    // The number is what is kept; the base unit is only shown beside it.
    grid()->setText(row, m_book, numberText(quantity) + unit);
    // The amount goes through roundMoney and always shows with two decimals.
    grid()->setText(row, m_bookAmount, QString::number(roundMoney(amount), 'f', 2));
}

void Tfrm_kcpd_modi::lineToGrid(int row, const docs::BillLine &line)
{
    showBook(row, line.code, line.bookQuantity, line.bookAmount);
}

void Tfrm_kcpd_modi::lineFilled(int row)
{
    // Reads the on-hand quantity and amount of this goods in the chosen warehouse; on error it
    // warns and leaves the row's book cells untouched.
    const QString code = grid()->text(row, BillGrid::Code).trimmed();
    QPair<double, double> book{0, 0};
    try {
        book = docs::StockLedger(Session::current()).onHand(placeBox()->currentText().trimmed(), code);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    showBook(row, code, book.first, book.second);
}

void Tfrm_kcpd_modi::billSaved(const docs::Bill &bill)
{
    // The book and the gain or loss as the save worked them out.
    for (const docs::BillLine &line : bill.lines) {
        // line.row counts from 1 while grid rows count from 0; lines whose row falls outside the
        // grid are skipped.
        const int row = line.row - 1;
        if (row < 0 || row >= grid()->rowCount())
            continue;
        showBook(row, line.code, line.bookQuantity, line.bookAmount);
        grid()->setText(row, BillGrid::Note, line.note);
    }
}

} // namespace tavomi
