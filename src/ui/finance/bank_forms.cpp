/*
 * Three dialogs for money moved between bank accounts. BankAccessForm lists rows of 存取款表 filtered
 * by date range, account, transfer side, audit state and remark. It opens BankAddDialog to add or
 * modify a transfer, sends delete and audit to finance::Transfers, and requeries after each
 * action. BankAddDialog loads one transfer by its number, where an empty number means a new one,
 * checks its lists and hands the fields to Transfers::save. BankLedgerForm shows either ledger
 * movements with running balances or the opening and current balance of every account; rows whose
 * 审核状态 is '1' cannot be modified or deleted from the list.
 */
#include "ui/finance/bank_forms.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "finance/transfers.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/common/form_helpers.h"
#include "ui/common/report_view.h"
#include "ui/finance/finance_common.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace tavomi {

using namespace finance;

namespace {

// runQuery compares the account text against this value to mean "no account filter", so the entry
// inserted into the combo must be this same string.
const QString kAll = QStringLiteral("全部");

// Fills the combo from FillListCombo list 1, the same list the add dialog uses for its 转出 and 转入
// accounts. It can put kAll in front, then selects the first entry so a list starts unfiltered.
void fillAccounts(QComboBox *combo, bool withAll)
{
    FillListCombo(Session::current(), 1, combo);
    if (withAll)
        combo->insertItem(0, kAll);
    combo->setCurrentIndex(0);
}

// The account filter of the two lists: every account, "全部" first.
QComboBox *accountFilter(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("ComboBox1"));
    fillAccounts(combo, true);
    return combo;
}

// Two exclusive choices, the first one chosen.
std::pair<QRadioButton *, QRadioButton *> choicePair(QWidget *parent, const QString &first, const QString &second)
{
    auto *a = new QRadioButton(first, parent);
    auto *b = new QRadioButton(second, parent);
    a->setChecked(true);
    // The group is parented to the form, so the form owns it and it makes the pair exclusive; the
    // first button is checked as the default.
    auto *group = new QButtonGroup(parent);
    group->addButton(a);
    group->addButton(b);
    return {a, b};
}

} // namespace

// ---------------------------------------------------------------- transfers list

BankAccessForm::BankAccessForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_bank_access"));
    setWindowTitle(QStringLiteral("银行存取款管理"));
    resize(1000, 600);
    m_from = makeDateEdit(this, QStringLiteral("dt1"));
    m_to = makeDateEdit(this, QStringLiteral("dt2"));
    m_account = accountFilter(this);
    QRadioButton *in = nullptr;
    // Only the 转出 button is kept: runQuery reads m_out->isChecked(), and because the pair is
    // exclusive, unchecked means 转入.
    std::tie(m_out, in) = choicePair(this, QStringLiteral("转出"), QStringLiteral("转入"));
    m_audited = new QComboBox(this);
    m_audited->setObjectName(QStringLiteral("ComboBox2"));
    // The order matters because runQuery goes by index: 0 adds no condition, 1 keeps rows whose
    // 审核状态 differs from '1', and 2 keeps rows equal to '1'.
    m_audited->addItems({kAll, QStringLiteral("未审核"), QStringLiteral("已审核")});
    m_remark = makeEdit(this, QStringLiteral("Edit1"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({{QStringLiteral("单据"), QStringLiteral("单据")},
                        {QStringLiteral("金额"), QStringLiteral("金额"), GridFormat::Amount, true, true},
                        {QStringLiteral("日期"), QStringLiteral("日期")},
                        {QStringLiteral("相关单据"), QStringLiteral("相关单据")},
                        {QStringLiteral("转出帐户"), QStringLiteral("转出帐户")},
                        {QStringLiteral("转入帐户"), QStringLiteral("转入帐户")},
                        {QStringLiteral("经手人"), QStringLiteral("经手人")},
                        {QStringLiteral("审核状态"), QStringLiteral("审核状态")},
                        {QStringLiteral("操作员"), QStringLiteral("操作员")},
                        {QStringLiteral("备注"), QStringLiteral("备注")}});
    // Rows whose 审核状态, trimmed, is "1" are drawn purple on yellow, so audited transfers stand out.
    m_grid->setRowColors(auditedRowColors(QStringLiteral("审核状态")));
    m_grid->sortBy(QStringLiteral("单据"), Qt::AscendingOrder);

    // The close button of the set goes to layOutList, which connects it to reject; m_audit is kept
    // so its visibility can follow the current row.
    const AuditedListButtons b = makeAuditedListButtons(this);
    m_audit = b.audit;
    // The 转入 button has no caption and comes right after the captioned 转出 button, so the two read
    // as one 转账类型 filter.
    layOutList(this,
               {{{QStringLiteral("日期"), m_from}, {QStringLiteral("至"), m_to}, {QStringLiteral("账户"), m_account},
                 {QStringLiteral("转账类型"), m_out}, {{}, in}, {QStringLiteral("审核标志"), m_audited}, {QStringLiteral("备注"), m_remark}}},
               m_grid, {b.refresh, b.add, b.modify, b.remove, m_audit, b.print, b.exportButton}, b.close);

    connect(b.refresh, &QPushButton::clicked, this, &BankAccessForm::runQuery);
    connect(b.add, &QPushButton::clicked, this, &BankAccessForm::addTransfer);
    connect(b.modify, &QPushButton::clicked, this, &BankAccessForm::modifyTransfer);
    // Activating a row acts as 修改单据, including the refusal for audited rows.
    connect(m_grid, &DataGrid::activated, this, [this](int) { modifyTransfer(); });
    connect(b.remove, &QPushButton::clicked, this, &BankAccessForm::deleteTransfer);
    connect(m_audit, &QPushButton::clicked, this, &BankAccessForm::auditTransfer);
    // Clicking a row re-evaluates the audit button.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateAuditButton(); });
    // Prints straight from the template whatever the row count, whereas printGridReport would
    // switch to a plain list report above 5000 rows.
    connect(b.print, &QPushButton::clicked, this, [this] {
        if (m_grid->totalRows() == 0) {
            Messages::info(QStringLiteral("当前没有记录可打印！"));
            return;
        }
        try {
            // gridReportData reruns the grid's ordered statement, so the report holds every
            // filtered row in the current sort, not just the rows on screen.
            ShowReportFile(this, QStringLiteral("zcfrf/bank_report1.frf"),
                           gridReportData(m_grid, QStringLiteral("银行存取款管理"), dateText(m_from), dateText(m_to)));
        } catch (const Error &e) {
            Messages::warning(e.message());
        }
    });
    connect(b.exportButton, &QPushButton::clicked, this, [this] {
        if (m_grid->totalRows() == 0) {
            Messages::info(QStringLiteral("当前无数据可导出!"));
            return;
        }
        ExportGridToExcel(QStringLiteral("银行存取款"), m_grid);
    });
    // The radio buttons toggle together: one of them is enough.
    refreshOnChange(this, {m_from, m_to, m_account, m_out, m_audited, m_remark}, [this] { runQuery(); });
    // Fills the list once when the dialog opens, with both dates set to today by makeDateEdit.
    runQuery();
}

// Appends a condition with a ? placeholder for each active filter and binds the values in
// placeholder order, then reloads the grid and re-evaluates the audit button.
void BankAccessForm::runQuery()
{
    // Both bounds are inclusive, and the dates are bound as text in kDateFormat, the same text
    // BankAddDialog::save stores.
    QString sql = QStringLiteral("select 单据,金额,日期,相关单据,转出帐户,转入帐户,经手人,审核状态,操作员,备注 from 存取款表 where 日期>=? and 日期<=?");
    QVariantList values = {dateText(m_from), dateText(m_to)};
    // Adds a contains condition only for a remark that is not blank; its placeholder comes after
    // the two dates, which matches the order of values.
    addContains(sql, values, QStringLiteral("备注"), m_remark->text());
    const QString account = m_account->currentText();
    // An empty account or 全部 adds nothing. Otherwise the radio button picks the side that must
    // match: with 转出 checked and account A chosen, only transfers out of A are listed.
    if (!account.isEmpty() && account != kAll) {
        sql += m_out->isChecked() ? QStringLiteral(" and 转出帐户=?") : QStringLiteral(" and 转入帐户=?");
        values << account;
    }
    if (m_audited->currentIndex() == 1)
        sql += QStringLiteral(" and 审核状态<>'1'");
    else if (m_audited->currentIndex() == 2)
        sql += QStringLiteral(" and 审核状态='1'");
    // A failed query is reported as a warning and not thrown further, and the audit button is
    // still re-evaluated afterwards.
    try {
        m_grid->setQuery(sql, values);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    updateAuditButton();
}

void BankAccessForm::updateAuditButton()
{
    // Hidden when no row is current or the current row is audited, so 审核记录 only shows for a row
    // that can still be audited.
    m_audit->setVisible(m_grid->currentRow() >= 0 && m_grid->currentValue(QStringLiteral("审核状态")).toString() != QStringLiteral("1"));
}

void BankAccessForm::addTransfer()
{
    // An empty number opens the dialog for a new transfer. The list is requeried whether the
    // dialog was saved or cancelled.
    BankAddDialog dialog(QString(), this);
    dialog.exec();
    runQuery();
}

void BankAccessForm::modifyTransfer()
{
    if (m_grid->currentRow() < 0)
        return;
    // The audit state is taken from the grid's current row as it was last loaded.
    if (m_grid->currentValue(QStringLiteral("审核状态")).toString() == QStringLiteral("1")) {
        Messages::info(QStringLiteral("审核记录，不能修改!"));
        return;
    }
    BankAddDialog dialog(m_grid->currentValue(QStringLiteral("单据")).toString(), this);
    dialog.exec();
    runQuery();
}

void BankAccessForm::deleteTransfer()
{
    if (m_grid->currentRow() < 0)
        return;
    const QString number = m_grid->currentValue(QStringLiteral("单据")).toString();
    if (m_grid->currentValue(QStringLiteral("审核状态")).toString() == QStringLiteral("1")) {
        Messages::info(QStringLiteral("审核单据，不能删除!"));
        return;
    }
    // Declining the confirmation returns without touching the record or requerying.
    if (!Messages::questionDestructive(QStringLiteral("记录删除"), QStringLiteral("确实要删除当前选择的记录吗")))
        return;
    try {
        // Transfers removes the record by its number for the current session; an Error is shown as
        // a warning, and the list is requeried in both cases.
        Transfers(Session::current()).remove(number);
        Messages::info(QStringLiteral("删除成功!"));
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    runQuery();
}

void BankAccessForm::auditTransfer()
{
    // The right is checked before anything else, so a user without it gets only the no-right
    // message, even when no row is chosen.
    if (!hasRight(Session::current(), QStringLiteral("审核单据"))) {
        Messages::info(kNoRightText);
        return;
    }
    if (m_grid->currentRow() < 0) {
        Messages::info(QStringLiteral("当前无记录可审核"));
        return;
    }
    try {
        // The audit goes by bill number. An error is shown as plain information, and the requery
        // that follows re-evaluates the audit button.
        Transfers(Session::current()).audit(m_grid->currentValue(QStringLiteral("单据")).toString());
    } catch (const Error &e) {
        Messages::info(e.message());
    }
    runQuery();
}

// ---------------------------------------------------------------- one transfer

BankAddDialog::BankAddDialog(const QString &number, QWidget *parent)
    : QDialog(parent)
    , m_number(number)
{
    setObjectName(QStringLiteral("Tfrm_bank_add"));
    setWindowTitle(QStringLiteral("新增存取款"));
    m_date = makeDateEdit(this, QStringLiteral("dt1"));
    m_amount = makeEdit(this, QStringLiteral("Edit3"));
    setAmountInput(m_amount);
    m_from = new QComboBox(this);
    m_from->setObjectName(QStringLiteral("ComboBox1"));
    m_to = new QComboBox(this);
    m_to->setObjectName(QStringLiteral("ComboBox2"));
    m_handler = new QComboBox(this);
    m_handler->setObjectName(QStringLiteral("ComboBox3"));
    m_reference = makeEdit(this, QStringLiteral("Edit1"));
    m_remark = makeEdit(this, QStringLiteral("Edit2"));
    // The lists are filled before the stored transfer is loaded below, so choose() can find the
    // stored names in them.
    fillLists();
    // Only a new transfer preselects the logged-in user as 经手人; an existing transfer takes its
    // stored handler below.
    if (number.isEmpty())
        chooseLoggedInHandler(m_handler);
    auto *addAccount = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("增加账户>>"));
    auto *addHandler = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("增加经手人>"));
    auto *saveButton = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存单据"));
    auto *close = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("退出管理"));

    auto *grid = new QGridLayout(this);
    const QList<QPair<QString, QWidget *>> fields = {{QStringLiteral("业务日期"), m_date},  {QStringLiteral("金额"), m_amount},
                                                     {QStringLiteral("转出账户"), m_from},  {QStringLiteral("转入账户"), m_to},
                                                     {QStringLiteral("经手人"), m_handler}, {QStringLiteral("相关单据号"), m_reference},
                                                     {QStringLiteral("备注"), m_remark}};
    for (int i = 0; i < fields.size(); ++i) {
        grid->addWidget(new QLabel(fields.at(i).first, this), i, 0);
        grid->addWidget(fields.at(i).second, i, 1);
    }
    // The two add buttons sit in column 2 next to rows 2 (转出账户) and 4 (经手人), the rows whose lists
    // they refill.
    grid->addWidget(addAccount, 2, 2);
    grid->addWidget(addHandler, 4, 2);
    // fields has 7 entries, so Save and Exit go on row 7, under the last field.
    grid->addWidget(saveButton, fields.size(), 0);
    grid->addWidget(close, fields.size(), 1);

    // Both add buttons need the right 银行账户信息增加, even the one for 经手人. After FormRegistry::open
    // returns on the requested page, fillLists reloads all three combos and keeps their current
    // choices.
    auto openLists = [this](const QString &page) {
        if (!hasRight(Session::current(), QStringLiteral("银行账户信息增加"))) {
            Messages::info(kNoRightText);
            return;
        }
        FormRegistry::open(QStringLiteral("Tfrm_jczlsz"), this, {page});
        fillLists();
    };
    // Both buttons are disabled when no Tfrm_jczlsz form is registered, because openLists would
    // have nothing to open.
    addAccount->setEnabled(FormRegistry::contains(QStringLiteral("Tfrm_jczlsz")));
    addHandler->setEnabled(addAccount->isEnabled());
    connect(addAccount, &QPushButton::clicked, this, [openLists] { openLists(QStringLiteral("银行账户资料")); });
    connect(addHandler, &QPushButton::clicked, this, [openLists] { openLists(QStringLiteral("经手人")); });
    connect(saveButton, &QPushButton::clicked, this, &BankAddDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (!number.isEmpty()) {
        try {
            // If no row has this number, the fields keep their defaults and a later save still
            // passes m_number on to Transfers.
            QSqlQuery q = Session::current().run(QStringLiteral("select 日期,金额,转出帐户,转入帐户,经手人,相关单据,备注 from 存取款表 where 单据=?"), {number});
            if (q.next()) {
                m_date->setDate(QDate::fromString(q.value(0).toString(), QString::fromLatin1(kDateFormat)));
                m_amount->setText(q.value(1).toString());
                // A stored name the list no longer holds (or never held: the user offered as 经手人)
                // is kept as it is.
                auto choose = [](QComboBox *c, const QString &value) {
                    // Example: a stored account that is no longer in the list is appended and
                    // chosen. An empty stored value adds nothing, and findText then finds no item,
                    // leaving nothing chosen.
                    if (c->findText(value) < 0 && !value.isEmpty())
                        c->addItem(value);
                    c->setCurrentIndex(c->findText(value));
                };
                choose(m_from, q.value(2).toString());
                choose(m_to, q.value(3).toString());
                choose(m_handler, q.value(4).toString());
                m_reference->setText(q.value(5).toString());
                m_remark->setText(q.value(6).toString());
            }
        } catch (const Error &e) {
            Messages::warning(e.message());
        }
    }
}

// Remembers the three current texts, refills the lists, then chooses those texts again. A text the
// refilled list lacks gives index -1, which means no choice, so a name added by choose() stays
// only if the new list holds it.
void BankAddDialog::fillLists()
{
    const QString from = m_from->currentText();
    const QString to = m_to->currentText();
    const QString handler = m_handler->currentText();
    FillListCombo(Session::current(), 1, m_from);
    FillListCombo(Session::current(), 1, m_to);
    fillHandlerCombo(m_handler);
    m_from->setCurrentIndex(m_from->findText(from));
    m_to->setCurrentIndex(m_to->findText(to));
    m_handler->setCurrentIndex(m_handler->findText(handler));
}

void BankAddDialog::save()
{
    // An empty list is named with the button that fills it (the engine would only say "not filled");
    // with no account at all the two sides are not "the same account".
    QString empty = emptyListText({{m_from, QStringLiteral("银行账户"), QStringLiteral("增加账户>>")}});
    // The 经手人 check runs only when the account list is filled and the two accounts differ; when
    // both sides are the same account, the case goes on to Transfers::save.
    if (empty.isEmpty() && m_from->currentText() != m_to->currentText())
        empty = emptyListText({{m_handler, QStringLiteral("经手人"), QStringLiteral("增加经手人>")}});
    if (!empty.isEmpty()) {
        Messages::info(empty);
        return;
    }
    Transfer t;
    t.number = m_number;
    t.date = dateText(m_date);
    // The amount is passed as typed. setAmountInput only limits the characters, so an empty text
    // or a lone "." still reaches Transfers::save.
    t.amountText = m_amount->text();
    t.from = m_from->currentText();
    t.to = m_to->currentText();
    t.handler = m_handler->currentText();
    t.reference = m_reference->text();
    t.remark = m_remark->text();
    try {
        // On an Error the dialog stays open with its inputs kept, so the user can correct them and
        // save again.
        Transfers(Session::current()).save(t);
    } catch (const Error &e) {
        Messages::info(e.message());
        return;
    }
    // m_number decides between the add and modify messages; after a successful save the dialog
    // closes with accept.
    Messages::info(m_number.isEmpty() ? QStringLiteral("增加成功!") : QStringLiteral("修改成功!"));
    accept();
}

// ---------------------------------------------------------------- ledger

BankLedgerForm::BankLedgerForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_bank_xjl"));
    setWindowTitle(QStringLiteral("银行现金流查询"));
    resize(1000, 600);
    m_from = makeDateEdit(this, QStringLiteral("dt1"));
    m_to = makeDateEdit(this, QStringLiteral("dt2"));
    m_account = accountFilter(this);
    // choicePair checks 明细账 first, so the ledger opens in detail view.
    std::tie(m_detail, m_balances) = choicePair(this, QStringLiteral("明细账"), QStringLiteral("余额账"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_print = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("打印预览"));
    m_export = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("导出EXCEL"));
    auto *close = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("退出"));
    layOutList(this,
               {{{QStringLiteral("日期"), m_from}, {QStringLiteral("至"), m_to}, {QStringLiteral("账户"), m_account},
                 {QStringLiteral("查询类型"), m_detail}, {{}, m_balances}}},
               m_grid, {m_print, m_export}, close);
    // The report title follows the view: 银行现金流查询 for detail, 银行帐户余额 for balances.
    connect(m_print, &QPushButton::clicked, this, [this] {
        printGridReport(this, m_grid, QStringLiteral("zcfrf/bank_report2.frf"),
                        m_detail->isChecked() ? QStringLiteral("银行现金流查询") : QStringLiteral("银行帐户余额"), dateText(m_from),
                        dateText(m_to));
    });
    connect(m_export, &QPushButton::clicked, this, [this] {
        exportGridRows(m_grid, m_detail->isChecked() ? QStringLiteral("银行现金流") : QStringLiteral("银行帐户余额"));
    });
    // Only m_detail is watched, because toggling either radio button of the exclusive pair toggles
    // it too.
    refreshOnChange(this, {m_from, m_to, m_account, m_detail}, [this] { runQuery(); });
    runQuery();
}

void BankLedgerForm::runQuery()
{
    const bool detail = m_detail->isChecked();
    try {
        if (detail) {
            QVariantList values;
            // ledgerQuery fills values through the pointer, and those values must go to
            // showGridView with this sql. A 余额 below -0.004 is drawn red, so -0.003 left by
            // rounding stays plain while -0.01 turns red.
            const QString sql = ledgerQuery(m_account->currentText(), dateText(m_from), dateText(m_to), &values);
            // Newest first; the serial orders movements within one second exactly.
            showGridView(m_grid,
                         {{QStringLiteral("编码"), QStringLiteral("编码")},
                          {QStringLiteral("日期"), QStringLiteral("日期")},
                          {QStringLiteral("业务类型"), QStringLiteral("业务类型")},
                          {QStringLiteral("借方发生"), QStringLiteral("借方发生"), GridFormat::Amount, true, true},
                          {QStringLiteral("贷方发生"), QStringLiteral("贷方发生"), GridFormat::Amount, true, true},
                          {QStringLiteral("余额"), QStringLiteral("余额"), GridFormat::Amount, true, true},
                          {QStringLiteral("票据号码"), QStringLiteral("票据号码")},
                          {QStringLiteral("备注"), QStringLiteral("备注")},
                          {QStringLiteral("流水号"), QStringLiteral("流水号"), GridFormat::Text, false}},
                         QStringLiteral("流水号"), Qt::DescendingOrder, sql, values,
                         [](const QSqlRecord &r) { return r.value(QStringLiteral("余额")).toDouble() < -0.004 ? kNegativeBalanceRow : RowColors(); });
        } else {
            // Every account with its opening and current balance, whatever the dates and the account chosen.
            showGridView(m_grid,
                         {{QStringLiteral("账户名称"), QStringLiteral("账户名称")},
                          {QStringLiteral("期初额"), QStringLiteral("帐户初始金额"), GridFormat::Amount, true, true},
                          {QStringLiteral("期未额"), QStringLiteral("帐户余额"), GridFormat::Amount, true, true}},
                         QStringLiteral("账户名称"), Qt::AscendingOrder, QStringLiteral("select 账户名称,期初额,期未额 from 银行帐户表"));
        }
    } catch (const Error &e) {
        // Errors from either view are reported as a warning, and the grid keeps whatever state
        // showGridView left it in.
        Messages::warning(e.message());
    }
}

} // namespace tavomi
