// What the scan box takes: barcodes and their quantity, goods picked from the list, command codes and keys.

#include "ui/sales/sell_pos_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/text_utils.h"
#include "ui/app/form_registry.h"
#include "ui/documents/bill_grid.h"
#include "ui/sales/goods_pick_dialog.h"
#include "ui/sales/pos_grid.h"
#include "ui/sales/sell_pos_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace tavomi {

namespace {

// True only for a key press of Return or the keypad Enter. Key releases and every other event type
// give false, so the filter acts once per press.
bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ------------------------------------------------------------------ scanning and goods

void Tfrm_sell_pos::scan(const QString &text)
{
    // Surrounding blanks are dropped. An empty or all-blank scan does nothing at all, not even a
    // message.
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    std::optional<sales::ScannedGoods> goods;
    // A lookup Error is shown as a warning and then handled like an unknown barcode, so the box is
    // cleared and the not-registered message follows as well.
    try {
        goods = m_counter.goodsByBarcode(code);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    if (!goods) {
        // The rejected code goes at once, so that the box is empty for the next scan even while
        // the message is still up.
        m_scan->clear();
        Messages::plain(QStringLiteral("此商品条形码还未登记!"));
        focusScan();
        return;
    }
    // takeMultiplier runs first so the multiplier box holds a usable positive number or 1 before
    // it is read. A bad entry is reset rather than blocking the scan.
    takeMultiplier();
    double quantity = 1;
    amountFromText(m_multiplier->text(), &quantity);
    // Goods already on the bill in its base unit is counted up rather than given a second line.
    // For example, a line holding 2 scanned with a multiplier of 3 becomes 5, and the cursor goes
    // to that line's Code cell.
    int shown = m_pos->rowInBaseUnit(goods->code);
    if (shown >= 0) {
        m_pos->setQuantity(shown, m_pos->quantity(shown) + quantity);
        m_pos->moveTo(shown, BillGrid::Code);
    } else {
        // Otherwise the goods takes a free line. When that line is the grid's last, an empty line
        // is appended so the cursor can move below it. If fillRow fails, shown stays negative and
        // the display is left alone.
        const int row = m_pos->freeRow();
        if (m_pos->fillRow(row, goods->code)) {
            m_pos->setQuantity(row, quantity);
            if (row == m_grid->rowCount() - 1)
                m_grid->appendLine();
            m_pos->moveTo(row + 1, BillGrid::Code);
            shown = row;
        }
    }
    // The multiplier counts for one scan; the next goods is one again.
    m_multiplier->setText(QStringLiteral("1"));
    // The customer display gets the line's price and the bill total. This happens only when a
    // display is connected, a line was touched and its price cell parses as a number.
    double price = 0;
    if (m_display.connected() && shown >= 0 && BillGrid::parseNumber(m_grid->text(shown, BillGrid::Price), &price))
        showOnDisplay(receipt::display::price(price, m_pos->total()));
    focusScan();
}

void Tfrm_sell_pos::takeMultiplier()
{
    // An empty box is reset to 1 silently. A quantity above kMaxAmount is reset with the too-large
    // message. Text that does not read as a quantity, or reads as zero or less, is reset with the
    // below-zero message. A valid positive entry is left as typed.
    const QString t = m_multiplier->text().trimmed();
    double v = 0;
    if (t.isEmpty()) {
        m_multiplier->setText(QStringLiteral("1"));
    } else if (readQuantity(t, &v) == QuantityText::TooLarge) {
        Messages::plain(QStringLiteral("数量不能大于%1!").arg(numberText(kMaxAmount)));
        m_multiplier->setText(QStringLiteral("1"));
    } else if (readQuantity(t, &v) != QuantityText::Ok || v <= 0) {
        Messages::plain(QStringLiteral("数量不能小于零!"));
        m_multiplier->setText(QStringLiteral("1"));
    }
}

void Tfrm_sell_pos::addPicked(int row, const QString &text)
{
    // When a runner has been set through setDialogRunner, it takes the picker instead of exec, so
    // no modal loop blocks.
    PosGoodsPicker picker(text, this);
    if (dialogRunner())
        dialogRunner()(picker);
    else
        picker.exec();
    const QStringList codes = picker.chosen();
    m_grid->setFocus();
    if (codes.isEmpty())
        return;
    // One goods goes into the line it was looked for from; marked goods are added with quantity 1.
    const bool here = row >= 0 && row < m_grid->rowCount()
        && (m_grid->text(row, BillGrid::Code).trimmed().isEmpty() || m_grid->text(row, BillGrid::Code).trimmed() == text.trimmed());
    // A single pick leaves its quantity as fillRow set it and puts the cursor in its Unit cell.
    // With several picks, each gets quantity 1 and the cursor ends in the next free line's Code
    // cell.
    if (codes.size() == 1) {
        const int at = here ? row : m_pos->freeRow();
        if (m_pos->fillRow(at, codes.first()))
            m_pos->moveTo(at, BillGrid::Unit);
        return;
    }
    for (int i = 0; i < codes.size(); ++i) {
        const int at = i == 0 && here ? row : m_pos->freeRow();
        if (m_pos->fillRow(at, codes.at(i)))
            m_pos->setQuantity(at, 1);
    }
    m_pos->moveTo(m_pos->freeRow(), BillGrid::Code);
}

// ------------------------------------------------------------------ the scan box's codes and keys

bool Tfrm_sell_pos::commandCode(const QString &text)
{
    // Text matching none of these codes returns false, and the caller then scans it as a barcode.
    const QString t = text.trimmed();
    if (t == QLatin1String("//")) {
        m_scan->clear();
        tender();
    } else if (t == QLatin1String("\\\\")) {
        newSale();
    } else if (t == QLatin1String(">>")) {
        openGoods();
    } else if (t == QLatin1String("<<")) {
        // "<<" turns member pricing on if it is off and opens Tfrm_hyxx with POS and Edit1 as
        // arguments. It then looks up the card if the card box is not blank, otherwise it focuses
        // that box.
        m_scan->clear();
        if (!m_memberBox->isChecked()) {
            m_memberBox->setChecked(true);
            memberTicked(true);
        }
        FormRegistry::open(QStringLiteral("Tfrm_hyxx"), this, {QStringLiteral("POS"), QStringLiteral("Edit1")});
        if (!m_card->text().trimmed().isEmpty())
            lookupMember();
        else
            m_card->setFocus();
        return true;
    } else if (t == QLatin1String("[[")) {
        m_memberBox->setChecked(false);
        memberTicked(false);
    } else if (t.startsWith(QLatin1String("[["))) {
        m_scan->clear();
        m_memberBox->setChecked(true);
        memberTicked(true);
        m_card->setText(t.mid(2));
        lookupMember();
        return true;
    } else if (t == QLatin1String("==")) {
        m_scan->clear();
        reject();
        return true;
    } else if (t == QLatin1String("]]")) {
        m_scan->clear();
        m_multiplier->setFocus();
        m_multiplier->selectAll();
        return true;
    } else {
        return false;
    }
    // Only "//", the backslash pair, ">>" and the bare "[[" reach afterCommand. The other codes
    // return early without it.
    afterCommand();
    return true;
}

bool Tfrm_sell_pos::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the scan box or the grid while members buy at their discount needs the member first.
    if (event->type() == QEvent::FocusIn && (watched == m_scan || watched == m_grid) && !m_inFocusCheck
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason && m_memberBox->isChecked()
        && m_memberName->text().trimmed().isEmpty()) {
        // The check is deferred with a zero-delay timer so it runs after the focus change has
        // finished, and only if the scan box or grid still has focus. The flag keeps further
        // FocusIn events from queuing more checks meanwhile. Focus that returns because the window
        // was reactivated is ignored.
        m_inFocusCheck = true;
        QTimer::singleShot(0, this, [this] {
            if (m_memberBox->isChecked() && m_memberName->text().trimmed().isEmpty()
                && (QApplication::focusWidget() == m_scan || QApplication::focusWidget() == m_grid))
                memberReady();
            m_inFocusCheck = false;
        });
    }
    if (event->type() == QEvent::KeyPress && watched == m_scan) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+A starts a new sale and Ctrl+S tenders, like the backslash and "//" codes.
        // Consuming the key keeps the line edit from acting on it as well.
        if (key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_S)) {
            if (key->key() == Qt::Key_A)
                newSale();
            else
                tender();
            afterCommand();
            return true;
        }
    }
    // Enter is consumed in each of these boxes, so the dialog does not also act on it. All other
    // objects and keys pass on to QDialog.
    if (isEnter(event)) {
        if (watched == m_scan) {
            const QString text = m_scan->text();
            if (!commandCode(text))
                scan(text);
            return true;
        }
        if (watched == m_multiplier) {
            takeMultiplier();
            focusScan();
            return true;
        }
        if (watched == m_card) {
            if (!m_card->text().trimmed().isEmpty())
                lookupMember();
            return true;
        }
        if (watched == m_invoice || watched == m_memberName) {
            focusScan();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavomi
