// What the bill form does with a saved bill: walking the unaudited bills, showing a bill the
// lookup hands over, audit, un-audit, delete and print.

#include "ui/documents/document_form.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "ui/common/report_view.h"
#include "ui/documents/bill_forms.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/bill_print.h"
#include "ui/documents/lookup_form.h"

#include <QLineEdit>
#include <QToolButton>

namespace tavomi {

using docs::Bill;

namespace {

// The caption of the delete confirmation.
const QString kCloseCaption = QStringLiteral("进销存软件");

} // namespace

// ---------------------------------------------------------------- the unaudited bills

void DocumentForm::reopenList()
{
    // A bill located in audit or un-audit mode stops setting the mode once the unaudited list is
    // read again.
    if (m_viewMode == kModeAudit || m_viewMode == kModeUnaudit)
        m_viewMode = kModeNormal;
    try {
        m_list = m_store.unauditedNumbers();
    } catch (const Error &e) {
        // On failure the list is empty, so the position below becomes -1.
        m_list.clear();
        Messages::warning(e.message());
    }
    // Only sets the position; the caller decides which bill to show.
    m_listPos = m_list.isEmpty() ? -1 : 0;
}

void DocumentForm::showBills(const QStringList &numbers)
{
    m_list = numbers;
    showListBill(0);
}

void DocumentForm::showListBill(int position)
{
    hidePickers();
    // No bills: nothing is loaded, the toolbar takes its Closed state and TBO16C is turned off as
    // well.
    if (m_list.isEmpty()) {
        m_listPos = -1;
        applyToolbar(ToolbarEvent::Closed);
        button(QStringLiteral("TBO16C"))->setEnabled(false);
        return;
    }
    // Walking past either end stays on the end bill: with 3 bills at position 2, nextBill asks for
    // 3, the clamp gives 2 and the same bill is loaded again.
    m_listPos = std::clamp(position, 0, int(m_list.size()) - 1);
    loadBill(m_list.at(m_listPos));
}

void DocumentForm::firstBill()
{
    showListBill(0);
}

void DocumentForm::priorBill()
{
    // At position 0 this asks for -1, which the clamp turns into 0.
    showListBill(m_listPos - 1);
}

void DocumentForm::nextBill()
{
    showListBill(m_listPos + 1);
}

void DocumentForm::lastBill()
{
    showListBill(int(m_list.size()) - 1);
}

bool DocumentForm::loadBill(const QString &number)
{
    hidePickers();
    m_grid->setEditing(false);
    Bill b;
    try {
        // A bill that fails to load clears the stamp and the totals.
        b = m_store.load(number);
    } catch (const Error &e) {
        m_loaded.reset();
        // Nothing of a bill that did not load may be modified or audited.
        Messages::warning(e.message());
        m_total->clear();
        m_quantityTotal->clear();
        applyToolbar(ToolbarEvent::Loaded);
        m_toolbar->disable({"TBO18C", "TBO17C", "TBO19C", "TBO16C", "TBO88C"});
        return false;
    }
    showBill(b);
    // The stamp goes with the number to the store's remove, audit, checkUnaudit and unaudit.
    m_loaded = docs::BillStamp::of(b.header);
    setHeaderEnabled(false);
    applyToolbar(ToolbarEvent::Loaded);
    if (b.header.audited == 1) {
        // An audited bill is only shown; the lookup form reprints it.
        m_toolbar->disable({"TBO18C", "TBO19C", "TBO17C", "TBO16C"});
    }
    // The cursor goes to the first line's code cell.
    m_grid->setCurrentCell(0, BillGrid::Code);
    return true;
}

void DocumentForm::openLookup()
{
    BillLookupForm *lookup = createBillLookup(m_d.lookupForm, this);
    // No lookup form for this bill type: nothing happens.
    if (!lookup)
        return;
    // The dialog deletes itself when closed; open() shows it window-modal and returns at once.
    lookup->setAttribute(Qt::WA_DeleteOnClose);
    connect(lookup, &BillLookupForm::handedOver, this, &DocumentForm::locate);
    connect(lookup, &BillLookupForm::handOverFailed, this, [this] { button(QStringLiteral("TBO18C"))->setEnabled(false); });
    lookup->open();
}

void DocumentForm::locate(const QString &number, const QString &mode)
{
    // A bill being entered is not replaced.
    if (isEditing()) {
        Messages::info(QStringLiteral("请先保存或放弃正在录入的单据!"));
        return;
    }
    m_viewMode = mode;
    // The navigation buttons then stay on the one located bill.
    m_list = {number};
    m_listPos = 0;
    // Un-audit mode shows TBO88C in place of TBO17C; the other modes show TBO17C.
    const bool unaudit = mode == kModeUnaudit;
    button(QStringLiteral("TBO17C"))->setVisible(!unaudit);
    button(QStringLiteral("TBO88C"))->setVisible(unaudit);
    // When the load fails, its own button states stand and the flag is not checked.
    if (!loadBill(number))
        return;
    checkLocatedFlag();
}

void DocumentForm::checkLocatedFlag()
{
    // The handed-over mode must agree with the stored flag: only an audited bill is un-audited
    // and only an unaudited one audited.
    const bool audited = m_auditState->text() == QStringLiteral("已审核");
    if (m_viewMode == kModeUnaudit) {
        m_toolbar->disable({"TBO18C", "TBO19C", "TBO16C", "TBO17C"});
        button(QStringLiteral("TBO88C"))->setEnabled(audited);
        if (!audited)
            Messages::warning(QStringLiteral("单据[%1]还没有审核，不能反审核!").arg(m_number));
    } else if (audited) {
        Messages::warning(QStringLiteral("审核单据，不能修改！"));
    }
}

// ---------------------------------------------------------------- delete, audit, un-audit

void DocumentForm::deleteBill()
{
    // Nothing shown: nothing to delete.
    if (m_number.isEmpty())
        return;
    if (!Messages::questionDestructive(kCloseCaption, QStringLiteral("确定要删除本单据吗？")))
        return;
    try {
        m_store.remove(m_number, m_loaded);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    Messages::info(QStringLiteral("删除成功!"));
    // After deleting, the unaudited list is read again and its last bill shown, or the empty
    // state.
    reopenList();
    lastBill();
}

void DocumentForm::auditBill()
{
    if (m_number.isEmpty())
        return;
    if (!hasRight(Session::current(), QStringLiteral("审核单据"))) {
        Messages::warning(kNoRightText);
        return;
    }
    if (!mayAudit())
        return;
    // A blank write-off becomes "0", even when a check below stops the audit.
    if (m_writeOff->text().trimmed().isEmpty())
        m_writeOff->setText(QStringLiteral("0"));
    const QString first = m_grid->text(0, BillGrid::Code).trimmed();
    // A grid with a single row and no code, or a first code of "0", has nothing to audit.
    if ((m_grid->rowCount() == 1 && first.isEmpty()) || first == QLatin1String("0")) {
        Messages::info(QStringLiteral("没有记录可审核!"));
        return;
    }
    // The question is asked only when the descriptor gives its text.
    if (!m_d.auditConfirmText.isEmpty() && !Messages::question(QStringLiteral("单据审核"), m_d.auditConfirmText))
        return;
    QString message;
    try {
        message = m_store.audit(m_number, m_loaded);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    // The store's own message is shown, then the header is marked audited with today's date.
    Messages::info(message);
    m_auditState->setText(QStringLiteral("已审核"));
    m_date->setText(Clock::today());
    applyToolbar(ToolbarEvent::Closed);
    button(QStringLiteral("TBO16C"))->setEnabled(false);
    // The list is read again but nothing is loaded, so the audited bill stays on screen.
    reopenList();
}

void DocumentForm::unauditBill()
{
    // Un-auditing is allowed only for a bill located in un-audit mode.
    if (m_viewMode != kModeUnaudit || m_number.isEmpty())
        return;
    try {
        // The store's refusal comes before the question is asked.
        m_store.checkUnaudit(m_number, m_loaded);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    const bool receivable = m_d.money == docs::MoneyStep::Receivable || m_d.money == docs::MoneyStep::NegativeReceivable
        || m_d.money == docs::MoneyStep::SettledReceivable;
    // The descriptor's text wins; otherwise the three receivable steps warn of receivables and the
    // rest of payables.
    const QString question = !m_d.unauditConfirmText.isEmpty() ? m_d.unauditConfirmText
        : receivable ? QStringLiteral("真的要反审单据吗？(如果存在相应的应收款也会被同时删除)")
                     : QStringLiteral("真的要反审单据吗？(如果存在相应的应付款也会被同时删除)");
    if (!Messages::question(QStringLiteral("单据反审"), question))
        return;
    try {
        m_store.unaudit(m_number, m_loaded);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    Messages::info(QStringLiteral("反审核成功!"));
    // After a successful un-audit the form closes as accepted.
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------- print

report::ReportData DocumentForm::printData(const QString &number) const
{
    // Members override this to hand the template other data.
    return billPrintData(m_d, number);
}

void DocumentForm::printBill()
{
    if (m_number.isEmpty() || !mayPrint())
        return;
    report::ReportData data;
    try {
        data = printData(m_number);
    } catch (const Error &) {
        return; // printing is best effort
    }
    ShowReportFile(this, m_d.printTemplate, data);
}

} // namespace tavomi
