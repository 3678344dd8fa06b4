/*
 * Runs the shop counter as a dialog. The constructor reads rights and the POS setup, and startUp,
 * deferred until the first show, closes the counter unless a collection account and a warehouse
 * are set. The sale on screen is the grid plus header fields: saveSale writes it through
 * m_counter, reads it back into m_saved and keeps the stored stamp in m_loaded, which later saves,
 * the tender and voidSale pass back. snapshot compared with m_snapshot tells whether the screen
 * differs from what was last loaded or saved, so hold, recall and exit save or ask before a sale
 * is left. tender saves first, books through the cash dialog's callback, then writes and prints
 * the receipt and starts a new sale.
 */
#include "ui/sales/sell_pos_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "documents/bill_descriptor.h"
#include "masterdata/member_discount.h"
#include "receipt/receipt_printer.h"
#include "ui/app/form_registry.h"
#include "ui/common/form_helpers.h"
#include "ui/common/report_view.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/bill_print.h"
#include "ui/sales/pos_grid.h"
#include "ui/sales/pos_receipt.h"
#include "ui/sales/sell_pos_parts.h"
#include "ui/sales/xjshouk_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace tavomi {

namespace {

// Shown by defaultsReady; the next one by memberReady.
const QString kDefaultsMissing = QStringLiteral("请先设置好POS销售默认参数!");
const QString kCardFirst = QStringLiteral("请输入会员的卡号!");

} // namespace

void Tfrm_sell_pos::setDialogRunner(DialogRunner runner)
{
    // While the runner is empty, tender falls back to a modal exec() of the cash dialog.
    dialogRunner() = std::move(runner);
}

// The warehouse and account are trimmed here, but startUp later replaces the account with the one
// from the POS setup.
Tfrm_sell_pos::Tfrm_sell_pos(const QString &warehouse, const QString &account, QWidget *parent)
    : QDialog(parent)
    , m_counter(Session::current(), LoginIdentity::current().salesSite)
    , m_warehouse(warehouse.trimmed())
    , m_account(account.trimmed())
{
    setObjectName(QStringLiteral("Tfrm_sell_pos"));
    setWindowTitle(QStringLiteral("商场POS销售"));
    // Must come first: the lines below use m_pos and m_salesperson, which buildUi creates.
    buildUi();
    Session &s = Session::current();
    // A thrown Error skips the remaining steps of this block, but the dialog still opens and gets
    // a fresh sale below.
    try {
        m_mayViewAllSites = hasRight(s, QStringLiteral("查看所有站点数据"));
        m_pos->setMayChangePrices(hasRight(s, QStringLiteral("业务员销售明细")));
        m_printReceipt = sales::readPosSetup(s).printReceipt;
        m_counter.ensureWalkInCustomer();
        FillPlaceCombo(s, 1, m_salesperson);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    refreshTicks();
    newSale();
}

Tfrm_sell_pos::~Tfrm_sell_pos() = default;
// startUp is queued with a zero timer so it runs once the dialog is on screen; m_started limits it
// to the first show, so hiding and showing again does not repeat the checks.
void Tfrm_sell_pos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &Tfrm_sell_pos::startUp);
    }
}

// Reads the POS setup and, when its account is empty, opens the defaults form and reads it again.
// If the first read throws, setup stays default-constructed.
void Tfrm_sell_pos::startUp()
{
    Session &s = Session::current();
    sales::PosSetup setup;
    try {
        setup = sales::readPosSetup(s);
        if (setup.account.isEmpty()) {
            Messages::plain(QStringLiteral("请先设置收款去向!"));
            FormRegistry::open(QStringLiteral("Tfrm_Default"), this);
            setup = sales::readPosSetup(s);
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_printReceipt = setup.printReceipt;
    // The setup's account wins even over a non-empty account given to the constructor; the
    // warehouse argument is kept unless it is empty, e.g. argument "" and setup "A" gives "A".
    m_account = setup.account;
    if (m_warehouse.isEmpty())
        m_warehouse = setup.warehouse;
    // The setup's own warehouse must be non-empty even when the constructor supplied one. The
    // close is queued so it happens after startUp returns.
    if (m_account.isEmpty() || setup.warehouse.isEmpty() || m_warehouse.isEmpty()) {
        Messages::plain(QStringLiteral("收款去向或仓库为空，不能进行POS操作!"));
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    refreshTicks();
    focusScan();
}

// Guard used by tender and hold; the values come from the constructor and startUp.
bool Tfrm_sell_pos::defaultsReady()
{
    if (!m_warehouse.isEmpty() && !m_account.isEmpty())
        return true;
    Messages::plain(kDefaultsMissing);
    return false;
}

// Rereads both the printer settings and the POS setup, so the ticks follow changes saved by other
// forms. The display port is empty while the display is switched off, and non-numeric baud text
// gives toInt() 0.
void Tfrm_sell_pos::refreshTicks()
{
    const receipt::PrinterSettings s = receipt::PrinterSettings::read();
    try {
        m_printReceipt = sales::readPosSetup(Session::current()).printReceipt;
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_tickPrint->setChecked(m_printReceipt);
    m_tickDrawer->setChecked(s.cashDrawer);
    m_tickStamp->setChecked(s.stampSpace);
    m_tickDisplay->setChecked(s.customerDisplay);
    m_display.setPort(s.customerDisplay ? s.displayPort : QString(), s.displayBaud.toInt());
}

void Tfrm_sell_pos::showOnDisplay(const QByteArray &screen)
{
    // An empty string from show means the screen reached the display.
    const QString why = m_display.show(screen);
    if (!why.isEmpty())
        Messages::warning(why, QStringLiteral("顾客显示屏"));
}

void Tfrm_sell_pos::setReceiptPrinting(bool on)
{
    // m_printReceipt changes only when the setting was stored; the tick is then reset to it, so a
    // failed write puts the tick back.
    try {
        sales::setReceiptPrinting(Session::current(), on);
        m_printReceipt = on;
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_tickPrint->setChecked(m_printReceipt);
    focusScan();
}

// Runs after each function key and the grid's tender key. When a failed member check has put focus
// on the card or name field, it stays there.
void Tfrm_sell_pos::afterCommand()
{
    if (!isVisible())
        return;
    QWidget *at = QApplication::focusWidget();
    if (at == m_card || at == m_memberName)
        return;
    focusScan();
}

void Tfrm_sell_pos::focusScan()
{
    m_scan->clear();
    m_scan->setFocus();
}

// The label is kept current by PosGrid's totalChanged signal.
QString Tfrm_sell_pos::totalText() const
{
    return m_total->text();
}

// ------------------------------------------------------------------ the sale

void Tfrm_sell_pos::newSale()
{
    m_invoice->clear();
    m_salesperson->setCurrentIndex(-1);
    m_salesperson->setEditText(QString());
    try {
        // If numbering fails, m_number keeps the previous sale's number.
        m_number = m_counter.newNumber();
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_modify = false;
    // No stored version: the next save creates a sale, and voidSale skips the store.
    m_loaded.reset();
    m_date = Clock::today();
    m_time = Clock::timeText();
    m_writeOff = 0;
    m_summary = docs::bill(docs::BillKind::PosSale).summaryDefault;
    m_remark.clear();
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    m_timeEdit->setText(m_time);
    m_state->setText(QStringLiteral("未审核"));
    m_pos->clear();
    // A sale belongs to its own customer: the member of the last one does not carry over.
    m_memberBox->setChecked(false);
    memberTicked(false);
    reopenHeld();
    // Taken after everything is cleared, so an empty screen counts as unchanged and exit, hold and
    // recall ask nothing.
    m_snapshot = snapshot();
    // The customer reads the cash and change of the sale just tendered until the next scan.
    if (!m_showingChange)
        showOnDisplay(receipt::display::greeting());
    // Consumed here: only the newSale right after a tender skips the greeting.
    m_showingChange = false;
    focusScan();
}

void Tfrm_sell_pos::reopenHeld()
{
    try {
        // With m_mayViewAllSites the list covers every site's held sales; the current number, if
        // held, is selected.
        m_held = m_counter.heldSales(m_mayViewAllSites);
    } catch (const Error &e) {
        Messages::warning(e.message());
        m_held.clear();
    }
    m_heldList->clear();
    m_heldList->addItems(m_held);
    const int at = m_held.indexOf(m_number);
    if (at >= 0)
        m_heldList->setCurrentRow(at);
}

// Only the invoice, salesperson, card and five editable columns of each line are compared. The
// parts are joined with a separator character so that text moving from one field to the next still
// compares unequal.
QString Tfrm_sell_pos::snapshot() const
{
    QStringList parts = {m_invoice->text(), m_salesperson->currentText(), m_card->text()};
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c : {BillGrid::Code, BillGrid::Unit, BillGrid::Quantity, BillGrid::Discount, BillGrid::Price})
            parts << m_grid->text(r, c);
    return parts.join(QChar(0x1f));
}

bool Tfrm_sell_pos::saveSale()
{
    bool ok = false;
    docs::Bill b;
    // ok turns false when PosGrid rejects the lines; nothing is saved then.
    b.lines = m_pos->lines(&ok);
    if (!ok)
        return false;
    docs::BillHeader &h = b.header;
    h.number = m_number;
    // The member's card is stored as the order number; showSale reads it back from there.
    h.orderNumber = m_card->text().trimmed();
    h.remark = m_remark;
    h.summary = m_summary;
    h.writeOff = m_writeOff;
    h.invoiceNumber = m_invoice->text().trimmed();
    h.date = m_date;
    h.time = m_time;
    h.operatorName = LoginIdentity::current().userName;
    h.salesperson = m_salesperson->currentText().trimmed();
    docs::BillStore::SaveResult result;
    try {
        // m_modify and m_loaded tell the store whether this is a new sale or an update of the
        // version loaded.
        result = m_counter.save(b, m_modify, m_warehouse, m_loaded);
    } catch (const Error &e) {
        Messages::error(e.message());
        return false;
    }
    if (result.discarded) {
        Messages::plain(QStringLiteral("本单没有有效的商品,没有保存!"));
        newSale();
        return false;
    }
    // The store may give a new sale its number; from here on the sale is an update of the stamp
    // returned.
    m_number = result.number;
    m_modify = true;
    m_loaded = result.stamp;
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    // What was stored is what is tendered and shown: a goods retired since it was scanned is gone.
    try {
        m_saved = m_counter.load(m_number);
    } catch (const Error &e) {
        Messages::error(e.message());
        return false;
    }
    m_pos->showLines(m_saved.lines);
    // A sale of up to nine rows gets a blank row to type into, e.g. three rows put the cursor on
    // the new fourth; twelve rows put it on row 12.
    if (m_grid->rowCount() <= 9)
        m_pos->moveTo(m_grid->appendLine(), BillGrid::Code);
    else
        m_pos->moveTo(m_grid->rowCount() - 1, BillGrid::Code);
    // Taken from the reloaded lines, so the screen just saved counts as unchanged.
    m_snapshot = snapshot();
    if (result.dropped > 0)
        Messages::plain(QStringLiteral("有%1行商品已经停用,没有保存,本单金额为%2!").arg(result.dropped).arg(numberText(m_saved.header.total)));
    // The receipt of every saved sale; it is printed once the sale is tendered.
    const QString why = pos::writeReceiptFile(pos::saleReceipt(m_saved, memberDiscountText()));
    if (!why.isEmpty())
        Messages::warning(why, QStringLiteral("小票打印"));
    // A saved, untendered sale appears in the held list.
    reopenHeld();
    return true;
}

void Tfrm_sell_pos::showSale(const docs::Bill &bill)
{
    const docs::BillHeader &h = bill.header;
    m_number = h.number;
    m_modify = true;
    // The stamp of the header loaded is what the next save or void passes back.
    m_loaded = docs::BillStamp::of(h);
    m_salesperson->setEditText(h.salesperson);
    m_invoice->setText(h.invoiceNumber);
    m_summary = h.summary.isEmpty() ? docs::bill(docs::BillKind::PosSale).summaryDefault : h.summary;
    m_remark = h.remark;
    m_writeOff = h.writeOff;
    m_state->setText(h.audited == 1 ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    // Date and time become the current ones, not the stored sale's.
    m_date = Clock::today();
    m_time = Clock::timeText();
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    m_timeEdit->setText(m_time);
    clearMember();
    if (!h.orderNumber.trimmed().isEmpty()) {
        // The sale's member: its card, looked up again for the name and discount.
        m_memberBox->setChecked(true);
        memberTicked(true);
        m_card->setText(h.orderNumber.trimmed());
        // A lookup error is ignored; name and level stay empty, so the next save stops in
        // memberNameReady.
        try {
            if (const auto member = m_counter.findMember(m_card->text()))
                showMember(*member);
        } catch (const Error &) {
        }
    }
    m_pos->showLines(bill.lines);
    // Room for one more line while the sale is short; else the cursor goes to its last line.
    if (m_grid->rowCount() <= 9)
        m_pos->moveTo(m_grid->appendLine(), BillGrid::Code);
    else
        m_pos->moveTo(m_grid->rowCount() - 1, BillGrid::Code);
    reopenHeld();
    m_snapshot = snapshot();
}

void Tfrm_sell_pos::tender()
{
    if (!defaultsReady())
        return;
    // The open cell editor is committed first so a value still being typed counts in the total.
    m_grid->commitOpenEditor();
    m_pos->recompute();
    // A sale with a zero or negative total is cleared without being saved; one already held stays
    // in the store.
    if (m_pos->total() <= 0) {
        newSale();
        return;
    }
    if (!memberNameReady() || !saveSale())
        return;
    const QString number = m_number;
    const QString memberName = m_memberName->text().trimmed();
    const docs::Bill sale = m_saved;
    // Due is what the tender books: the stored total less the write-off.
    const double due = roundMoney(roundMoney(sale.header.total) - roundMoney(sale.header.writeOff));
    showOnDisplay(receipt::display::total(due));
    Tfrm_xjshouk dialog(this);
    dialog.setAmountDue(due);
    dialog.setAccount(m_account);
    const docs::BillStore::Loaded saved = m_loaded;
    // The callback books the sale from inside the dialog, using copies made before it opened; it
    // returns the collection code.
    dialog.setBooking([&] { return m_counter.tender(number, m_account, memberName, saved).collectionCode; });
    dialog.setPrintPreview([this] { printBill(); });
    if (dialogRunner())
        dialogRunner()(dialog);
    else
        dialog.exec();
    if (dialog.confirmed()) {
        // The sale is booked; the receipt now shows the cash and the change. A file or printer
        // fault is reported and never books the sale again; the printer gets this sale's bytes.
        const QByteArray printed = pos::saleReceipt(sale, memberDiscountText(), sales::ReceiptTender{dialog.paid(), roundMoney(dialog.paid() - due)});
        QStringList faults;
        faults << pos::writeReceiptFile(printed);
        try {
            // The print switch is read again, as it may have changed while the dialog was open; a
            // failed read keeps the last value.
            m_printReceipt = sales::readPosSetup(Session::current()).printReceipt;
        } catch (const Error &) {
        }
        if (m_printReceipt)
            faults << pos::printReceipt(printed);
        // The file and printer calls return an empty string on success; only real faults are
        // joined into the warning.
        faults.removeAll(QString());
        if (!faults.isEmpty())
            Messages::warning(faults.join(QLatin1Char('\n')), QStringLiteral("小票打印"));
        refreshTicks();
        showOnDisplay(receipt::display::change(dialog.paid(), dialog.paid() - due));
        m_showingChange = true;
        newSale();
    } else {
        // The sale stays held; it comes back for editing.
        recallNumber(number);
    }
    // currentRow() is -1 when no row is current; the cursor then goes to row 0.
    m_pos->moveTo(std::max(0, m_grid->currentRow()), BillGrid::Code);
}

void Tfrm_sell_pos::hold()
{
    if (!defaultsReady())
        return;
    m_grid->commitOpenEditor();
    m_pos->recompute();
    // Only a sale with a positive total is saved; otherwise the screen is cleared and nothing is
    // held.
    if (m_pos->total() > 0 && (!memberNameReady() || !saveSale()))
        return;
    newSale();
}

void Tfrm_sell_pos::recall(int step)
{
    m_grid->commitOpenEditor();
    m_pos->recompute();
    // What is on the screen is held first, so that switching sales loses nothing typed.
    if (changed() && m_pos->hasGoods() && m_pos->total() > 0 && (!memberNameReady() || !saveSale()))
        return;
    reopenHeld();
    if (m_held.isEmpty()) {
        newSale();
        return;
    }
    const int at = m_held.indexOf(m_number);
    // Off the list, F11 takes the last held sale and F12 the first; on it the step is clamped,
    // e.g. held A, B, C with C current and +1 gives C again.
    const int target = at < 0 ? (step < 0 ? int(m_held.size()) - 1 : 0) : std::clamp(at + step, 0, int(m_held.size()) - 1);
    recallNumber(m_held.at(target));
}

void Tfrm_sell_pos::recallNumber(const QString &number)
{
    // Switching to another sale saves a changed screen first; reloading the same number does not.
    if (number != m_number && changed() && m_pos->hasGoods()) {
        m_pos->recompute();
        if (m_pos->total() > 0 && (!memberNameReady() || !saveSale()))
            return;
    }
    try {
        showSale(m_counter.load(number));
    } catch (const Error &e) {
        Messages::warning(e.message());
        // A sale that cannot be loaded leaves a fresh screen rather than the old one.
        newSale();
    }
}

void Tfrm_sell_pos::voidSale()
{
    if (!Messages::questionDestructive(QStringLiteral("提示"), QStringLiteral("确实要作废本单据吗？")))
        return;
    try {
        // A sale never saved has no stamp and is only cleared; a void that fails leaves the sale
        // on the screen.
        if (m_loaded)
            m_counter.voidSale(m_number, m_loaded);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    newSale();
}

void Tfrm_sell_pos::openGoods()
{
    FormRegistry::open(QStringLiteral("Tfrm_spzl"), this);
}

void Tfrm_sell_pos::openPrinterSettings()
{
    FormRegistry::open(QStringLiteral("Tfrm_printer_set"), this);
    // The ticks are reread once open returns, to pick up changes saved there.
    refreshTicks();
}

void Tfrm_sell_pos::printBill()
{
    const docs::BillDescriptor &d = docs::bill(docs::BillKind::PosSale);
    try {
        // Prints from the stored sale by its number, not from the screen; tender passes this as
        // the cash dialog's print preview.
        ShowReportFile(this, d.printTemplate, billPrintData(d, m_number));
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void Tfrm_sell_pos::reject()
{
    // Asks only when the grid has goods that differ from the last load or save.
    if (m_pos->hasGoods() && changed()
        && !Messages::questionDestructive(QStringLiteral("提示"), QStringLiteral("本单还没有收银,确实要退出收银吗？")))
        return;
    QDialog::reject();
}

// ------------------------------------------------------------------ members

void Tfrm_sell_pos::clearMember()
{
    // m_memberShare is left as it is; the grid's discount source ignores it while the discount
    // field is empty.
    for (QLineEdit *e : {m_card, m_memberName, m_level, m_discount})
        e->clear();
}

void Tfrm_sell_pos::memberTicked(bool on)
{
    // The fields are cleared on both tick and untick, so a member never carries over into or out
    // of member mode.
    clearMember();
    for (QLineEdit *e : {m_card, m_memberName, m_level, m_discount}) {
        e->setEnabled(on);
        e->setStyleSheet(on ? QStringLiteral("QLineEdit { background: white; }") : QStringLiteral("QLineEdit { background: #e0e0e0; }"));
    }
    m_memberBrowser->setVisible(on);
    // Focus moves only while the dialog is shown; buildUi calls this before that.
    if (on && isVisible())
        m_card->setFocus();
}

void Tfrm_sell_pos::showMember(const sales::Member &member)
{
    m_memberName->setText(member.name);
    m_level->setText(member.level);
    // The share is kept for the grid's lines; the field shows its 折 form from memberZheOfShare
    // with two decimals.
    m_memberShare = member.discount;
    m_discount->setText(QString::number(memberZheOfShare(member.discount), 'f', 2));
}

QString Tfrm_sell_pos::memberDiscountText() const
{
    // Unticked, the receipt carries no member discount.
    return m_memberBox->isChecked() ? m_discount->text().trimmed() : QString();
}

void Tfrm_sell_pos::lookupMember()
{
    std::optional<sales::Member> member;
    try {
        member = m_counter.findMember(m_card->text());
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    // Not found: the details are cleared but the card text stays, with focus, for correction.
    if (!member) {
        Messages::plain(QStringLiteral("没有找到此会员!"));
        for (QLineEdit *e : {m_memberName, m_level, m_discount})
            e->clear();
        m_card->setFocus();
        return;
    }
    // The card is replaced with the stored card as the counter returns it.
    m_card->setText(member->card);
    showMember(*member);
    focusScan();
}

bool Tfrm_sell_pos::memberReady()
{
    // Passes when member mode is off or a name has been looked up or typed.
    if (!m_memberBox->isChecked() || !m_memberName->text().trimmed().isEmpty())
        return true;
    Messages::plain(kCardFirst);
    m_card->setFocus();
    return false;
}

bool Tfrm_sell_pos::memberNameReady()
{
    // Passes on a name or a level, so a found member with an empty name still passes through its
    // level.
    if (!m_memberBox->isChecked() || !m_memberName->text().trimmed().isEmpty() || !m_level->text().trimmed().isEmpty())
        return true;
    Messages::plain(QStringLiteral("请输入会员姓名!"));
    m_memberName->setFocus();
    return false;
}

} // namespace tavomi
