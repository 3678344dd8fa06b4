/*
 * Builds the stock transfer form on top of DocumentForm. The header keeps only an editable remark,
 * and the grid gains a destination warehouse column served by a second WarehousePicker placed over
 * the grid's viewport. Entering or clicking that column while the grid is editing shows the
 * picker, and taking a warehouse writes its name into the cell; a name equal to the line's source
 * is refused. The base form calls back through mayTakeWarehouse for the source side, through
 * lineFromGrid and lineToGrid to move the destination between grid and bill line, and through
 * checkBeforeSave before saving.
 */
#include "ui/documents/kcdb_frm.h"

#include "common/messages.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/warehouse_picker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>

namespace tavomi {

namespace {

// The two warnings differ by side: kSameOut is shown when the source picked equals the destination
// already on the line, kSameIn when the destination picked equals the source.
const QString kSameOut = QStringLiteral("警告!调出仓库不能等于调入仓库!");
const QString kSameIn = QStringLiteral("警告!调入仓库不能等于调出仓库!");

} // namespace

Tfrm_kcdb::Tfrm_kcdb(QWidget *parent)
    : DocumentForm(docs::bill(docs::BillKind::StockTransfer), parent)
{
    // The header's second row holds only the remark.
    QGridLayout *header = headerLayout();
    // Hiding cells 0 to 5 of header row 1 frees that row so the remark label and box can take its
    // columns 0 and 1.
    hideHeaderCells(1, {0, 1, 2, 3, 4, 5});
    remarkBox()->setEditable(true);
    remarkBox()->addItems({QStringLiteral("作为废品处理"), QStringLiteral("补货"), QStringLiteral("其它")});
    header->addWidget(new QLabel(QStringLiteral("备 注："), this), 1, 0);
    header->addWidget(remarkBox(), 1, 1);
    remarkBox()->show();

    BillGrid *g = grid();
    // m_in keeps the index of the added column; every later read, write and check of the
    // destination goes through it.
    m_in = g->addColumn(QStringLiteral("调入仓库"), BillGrid::Warehouse);
    g->setColumnWidth(m_in, 100);
    // Enter stops on it as on the source: its picker takes the warehouse (nothing is typed there).
    g->setColumnReadOnly(m_in, false);
    // The transfer price is the goods' cost price.
    g->setColumnReadOnly(BillGrid::Price, true);
    // The picker is a child of the grid's viewport, so the cell rectangle from visualItemRect can
    // be used for placeAt without mapping coordinates.
    m_inPicker = new WarehousePicker(QString(), g->viewport());
    m_inPicker->setObjectName(QStringLiteral("Panel10_in"));
    connect(m_inPicker, &WarehousePicker::taken, this, &Tfrm_kcdb::takeIn);
    // Esc gives focus back to the grid and leaves the cell as it was.
    connect(m_inPicker, &WarehousePicker::dismissed, g, [g] { g->setFocus(); });
    // currentCellChanged covers arriving at the cell by keyboard or Enter; the cellClicked handler
    // below covers a click on the cell that is already current, which changes no current cell.
    connect(g, &QTableWidget::currentCellChanged, this, [this](int row, int column) { cellEntered(row, column); });
    connect(g, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == m_in && grid()->editing())
            showInPicker(row);
    });
    // Starts with the members disabled, which also keeps the destination picker hidden.
    memberEnabled(false);
}

void Tfrm_kcdb::cellEntered(int row, int column)
{
    // Any move off the destination column, or any move while the grid is not editing, hides the
    // picker.
    if (column != m_in || !grid()->editing()) {
        m_inPicker->hide();
        return;
    }
    showInPicker(row);
}

void Tfrm_kcdb::showInPicker(int row)
{
    const QString source = grid()->text(row, BillGrid::Warehouse).trimmed();
    // An empty cell takes the warehouse the last line entered, unless the goods leave from there.
    if (grid()->text(row, m_in).trimmed().isEmpty() && m_inPicker->currentItem() && m_inPicker->currentName() != source)
        grid()->setText(row, m_in, m_inPicker->currentName());
    // choose selects the cell's present name in the picker, so reopening a filled cell shows its
    // value as the selection.
    m_inPicker->choose(grid()->text(row, m_in).trimmed());
    m_inPicker->show();
    // Placed after show, against the cell's rectangle and bounded by the viewport's height.
    m_inPicker->placeAt(grid()->visualItemRect(grid()->item(row, m_in)), grid()->viewport()->height());
    m_inPicker->setFocus();
}

void Tfrm_kcdb::takeIn(bool moveOn)
{
    const int row = grid()->currentRow();
    // Nothing happens with no current row or no warehouse selected in the picker.
    if (row < 0 || !m_inPicker->currentItem())
        return;
    // Example: a line leaving 仓库A cannot enter 仓库A; the cell is emptied, the picker's selection
    // cleared and focus kept in the picker so another can be chosen.
    if (m_inPicker->currentName() == grid()->text(row, BillGrid::Warehouse).trimmed()) {
        Messages::warning(kSameIn);
        grid()->setText(row, m_in, QString());
        m_inPicker->setCurrentRow(-1);
        m_inPicker->setFocus();
        return;
    }
    grid()->setText(row, m_in, m_inPicker->currentName());
    // Only with moveOn does the picker close and the line go on through lines()->enter at the
    // destination column; otherwise the name is written and the picker stays open.
    if (moveOn) {
        m_inPicker->hide();
        grid()->setFocus();
        lines()->enter(row, m_in);
    }
}

// Called before a source warehouse is taken into row; false refuses it. The name is refused only
// when it equals the trimmed destination already in that row.
bool Tfrm_kcdb::mayTakeWarehouse(int row, const QString &name)
{
    if (name != grid()->text(row, m_in).trimmed())
        return true;
    Messages::warning(kSameOut);
    return false;
}

void Tfrm_kcdb::lineFromGrid(int row, docs::BillLine &line) const
{
    // Only the destination warehouse, trimmed, is written into the bill line here.
    line.warehouseIn = grid()->text(row, m_in).trimmed();
}

void Tfrm_kcdb::lineToGrid(int row, const docs::BillLine &line)
{
    grid()->setText(row, m_in, line.warehouseIn);
}

void Tfrm_kcdb::memberCleared()
{
    // Index -1 together with empty edit text clears both the selection and anything typed in the
    // editable box.
    remarkBox()->setCurrentIndex(-1);
    remarkBox()->setEditText(QString());
}

void Tfrm_kcdb::memberEnabled(bool on)
{
    remarkBox()->setEnabled(on);
    // Disabling also hides an open destination picker so it cannot be used while the members are
    // locked.
    if (!on)
        m_inPicker->hide();
}

bool Tfrm_kcdb::checkBeforeSave(const docs::Bill &bill)
{
    // Every source must hold what the bill takes from it of each goods, over all its lines.
    return billHasStock(bill);
}

} // namespace tavomi
