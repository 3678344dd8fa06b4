/*
 * Builds the three dialogs shared by other-income and other-expense records: a filtered list with
 * audit controls, a dialog for one record, and a detail-or-summary query. Each dialog holds a
 * reference to one of two static OtherMoneyForms bundles, which supply window names, captions,
 * templates and the descriptor handed to OtherMoney, so the same code serves both sides. Database
 * work goes through OtherMoney, and any Error it throws is shown in a message box while the form
 * stays open. The list opens the dialog modally and requeries after it closes, whatever the
 * outcome.
 */
#include "ui/finance/other_money_forms.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/common/enter_chain.h"
#include "ui/common/form_helpers.h"
#include "ui/finance/finance_common.h"
#include "ui/masterdata/partner_picker.h"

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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <tuple>

namespace tavomi {

using namespace finance;

namespace {

// Text of the first filter entry, meaning no restriction; itemFilter and the list's audit-state
// combo both put it at index 0.
const QString kAll = QStringLiteral("全部");

// Income bundle: itemSelector 2 picks the income item list in FillListCombo, and itemPage is the
// page argument openLists passes when adding items.
OtherMoneyForms makeIncomeForms()
{
    OtherMoneyForms f;
    f.d = &otherIncome();
    f.listForm = QStringLiteral("Tfrm_other_money_input");
    f.listCaption = QStringLiteral("其它费用收入管理");
    f.dialogForm = QStringLiteral("Tfrm_other_money_inadd");
    f.dialogCaption = QStringLiteral("新增其它费用收入");
    f.queryForm = QStringLiteral("Tfrm_other_input_loc");
    f.queryCaption = QStringLiteral("其它费用收入查询");
    f.amountLabel = QStringLiteral("收款金额");
    f.itemSelector = 2;
    f.itemPage = QStringLiteral("其它收入项目");
    f.listTemplate = QStringLiteral("zcfrf/other_fy_report1.frf");
    f.listExport = QStringLiteral("其它费用收入");
    f.queryTemplate = QStringLiteral("zcfrf/other_fysl_report1.frf");
    f.queryExport = QStringLiteral("其它费用收入查询");
    return f;
}

// Expense counterpart of makeIncomeForms, with the same fields: selector 3 and the expense names,
// captions and report templates.
OtherMoneyForms makeExpenseForms()
{
    OtherMoneyForms f;
    f.d = &otherExpense();
    f.listForm = QStringLiteral("Tfrm_other_money_out");
    f.listCaption = QStringLiteral("其它费用支出管理");
    f.dialogForm = QStringLiteral("Tfrm_other_money_outadd");
    f.dialogCaption = QStringLiteral("新增其它费用支出");
    f.queryForm = QStringLiteral("Tfrm_other_out_loc");
    f.queryCaption = QStringLiteral("其它费用支出查询");
    f.amountLabel = QStringLiteral("付款金额");
    f.itemSelector = 3;
    f.itemPage = QStringLiteral("其它支出项目");
    f.listTemplate = QStringLiteral("zcfrf/other_fy_report2.frf");
    f.listExport = QStringLiteral("其它费用支出");
    f.queryTemplate = QStringLiteral("zcfrf/other_fysl_report2.frf");
    f.queryExport = QStringLiteral("其它费用支出查询");
    return f;
}

// The item filter of both forms: "全部" first, then every item.
QComboBox *itemFilter(QWidget *parent, int selector)
{
    // Filling before inserting keeps 全部 at index 0, ahead of every item; the current text, 全部
    // included, is what the list and detail queries receive.
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("ComboBox1"));
    FillListCombo(Session::current(), selector, combo);
    combo->insertItem(0, kAll);
    combo->setCurrentIndex(0);
    return combo;
}

QComboBox *listCombo(QWidget *parent, const QString &objectName)
{
    // Bare combo carrying only an object name, which the caller fills; the name is what
    // OtherMoneyDialog::combo looks it up by.
    auto *combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    return combo;
}

bool audited(const QVariant &state)
{
    // A record counts as audited only when its 审核状态 value, once trimmed, is exactly "1": " 1" is
    // audited, while "0" or a null variant is not.
    return state.toString().trimmed() == QStringLiteral("1");
}

} // namespace

const OtherMoneyForms &otherIncomeForms()
{
    // Built once, on the first call, and kept for the program's lifetime; the forms store it by
    // reference in m_f, so it must outlive them, and a function-local static does.
    static const OtherMoneyForms f = makeIncomeForms();
    return f;
}

const OtherMoneyForms &otherExpenseForms()
{
    // Same single static instance as otherIncomeForms, for the expense side.
    static const OtherMoneyForms f = makeExpenseForms();
    return f;
}

// ---------------------------------------------------------------- list

OtherMoneyListForm::OtherMoneyListForm(const OtherMoneyForms &forms, QWidget *parent)
    : QDialog(parent)
    , m_f(forms)
{
    // The descriptor's date, item, account and method column names serve both as grid columns and
    // as filter labels, which is how one constructor serves both income and expense.
    const OtherMoneyDescriptor &d = *m_f.d;
    setObjectName(m_f.listForm);
    setWindowTitle(m_f.listCaption);
    resize(1100, 640);
    m_from = makeDateEdit(this, QStringLiteral("dt1"));
    m_to = makeDateEdit(this, QStringLiteral("dt2"));
    m_item = itemFilter(this, m_f.itemSelector);
    m_state = listCombo(this, QStringLiteral("ComboBox2"));
    // runQuery reads this combo by index, not by text, so the order 全部, 未审核, 已审核 must stay as it
    // is.
    m_state->addItems({kAll, QStringLiteral("未审核"), QStringLiteral("已审核")});
    m_remark = makeEdit(this, QStringLiteral("Edit1"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // 审核状态 must stay among the columns: the row colours, updateAuditButtons and the modify, delete
    // and audit guards all read it from the current row.
    m_grid->setColumns({{QStringLiteral("编码"), QStringLiteral("编码"), GridFormat::Text, true, false, 150},
                        {QStringLiteral("金额"), QStringLiteral("金额"), GridFormat::Amount, true, true},
                        {d.dateColumn, d.dateColumn},
                        {QStringLiteral("相关单据"), QStringLiteral("相关单据")},
                        {d.itemColumn, d.itemColumn},
                        {d.accountColumn, d.accountColumn},
                        {d.methodColumn, d.methodColumn},
                        {QStringLiteral("审核状态"), QStringLiteral("审核状态")},
                        {QStringLiteral("经手人"), QStringLiteral("经手人")},
                        {QStringLiteral("付款客户"), QStringLiteral("付款客户")},
                        {QStringLiteral("操作员"), QStringLiteral("操作员")},
                        {QStringLiteral("备注"), QStringLiteral("备注")}});
    m_grid->setRowColors(auditedRowColors(QStringLiteral("审核状态")));
    m_grid->sortBy(QStringLiteral("编码"), Qt::AscendingOrder);

    const AuditedListButtons b = makeAuditedListButtons(this);
    m_audit = b.audit;
    // The shared set supplies the audit button with the others, and the un-audit button is made
    // here to sit beside it in the button row.
    m_unaudit = makeButton(this, QStringLiteral("BitBtn9"), QStringLiteral("反审核记录"));
    layOutList(this,
               {{{d.dateColumn, m_from}, {QStringLiteral("至"), m_to}, {d.itemColumn, m_item}, {QStringLiteral("审核标志"), m_state},
                 {QStringLiteral("备注"), m_remark}}},
               m_grid, {b.refresh, b.add, b.modify, b.remove, m_audit, m_unaudit, b.print, b.exportButton}, b.close);

    connect(b.refresh, &QPushButton::clicked, this, &OtherMoneyListForm::runQuery);
    connect(b.add, &QPushButton::clicked, this, &OtherMoneyListForm::addRecord);
    connect(b.modify, &QPushButton::clicked, this, &OtherMoneyListForm::modifyRecord);
    // Activating a row opens it for editing, behind the same no-row and audited guards as the
    // modify button.
    connect(m_grid, &DataGrid::activated, this, [this](int) { modifyRecord(); });
    connect(b.remove, &QPushButton::clicked, this, &OtherMoneyListForm::deleteRecord);
    connect(m_audit, &QPushButton::clicked, this, &OtherMoneyListForm::auditRecord);
    connect(m_unaudit, &QPushButton::clicked, this, &OtherMoneyListForm::unauditRecord);
    // Moving to another row switches which of audit and un-audit is visible.
    connect(m_grid, &DataGrid::currentRowChanged, this, [this] { updateAuditButtons(); });
    connect(b.print, &QPushButton::clicked, this, [this] {
        // Print requeries first, so the report is built from fresh data under the current filters
        // rather than from whatever the grid last held.
        runQuery();
        printGridReport(this, m_grid, m_f.listTemplate, m_f.listCaption, dateText(m_from), dateText(m_to));
    });
    connect(b.exportButton, &QPushButton::clicked, this, [this] { exportGridRows(m_grid, m_f.listExport); });
    // Any filter change requeries at once; the runQuery call that follows fills the grid before
    // the form is first shown.
    refreshOnChange(this, {m_from, m_to, m_item, m_state, m_remark}, [this] { runQuery(); });
    runQuery();
}

void OtherMoneyListForm::runQuery()
{
    // Index 1 maps to unaudited and 2 to audited; anything else, including 0 for 全部, maps to all.
    const AuditState state = m_state->currentIndex() == 1 ? AuditState::Unaudited
        : m_state->currentIndex() == 2                    ? AuditState::Audited
                                                          : AuditState::All;
    try {
        QVariantList values;
        // listQuery returns the SQL and fills values with its bound parameters; on an Error the
        // warning is shown and the selection and button steps below still run.
        const QString sql = OtherMoney(Session::current(), *m_f.d)
                                .listQuery(dateText(m_from), dateText(m_to), m_item->currentText(), state, m_remark->text(), &values);
        m_grid->setQuery(sql, values);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    // When no row is current but rows exist, the first row is selected so that the audit buttons
    // have a record to act on.
    if (m_grid->currentRow() < 0 && m_grid->totalRows() > 0)
        m_grid->view()->selectRow(0);
    updateAuditButtons();
}

void OtherMoneyListForm::updateAuditButtons()
{
    // When a row is current exactly one button shows, audit for an unaudited row and un-audit for
    // an audited one; with no row both are hidden.
    const bool row = m_grid->currentRow() >= 0;
    const bool done = audited(m_grid->currentValue(QStringLiteral("审核状态")));
    m_audit->setVisible(row && !done);
    m_unaudit->setVisible(row && done);
}

void OtherMoneyListForm::addRecord()
{
    // An empty code opens the dialog for a new record; the list is requeried whether the dialog
    // saved or was closed.
    OtherMoneyDialog dialog(m_f, QString(), this);
    dialog.exec();
    runQuery();
}

void OtherMoneyListForm::modifyRecord()
{
    if (m_grid->currentRow() < 0)
        return;
    // Audited records are refused before the dialog is built, using the status cached in the grid
    // rather than a fresh read.
    if (audited(m_grid->currentValue(QStringLiteral("审核状态")))) {
        Messages::info(kOtherAuditedModifyText);
        return;
    }
    OtherMoneyDialog dialog(m_f, m_grid->currentValue(QStringLiteral("编码")).toString(), this);
    dialog.exec();
    runQuery();
}

void OtherMoneyListForm::deleteRecord()
{
    // Checks run in order (a current row, not audited, then confirmation); the requery runs after
    // success or failure alike, so the grid matches the database.
    if (m_grid->currentRow() < 0)
        return;
    if (audited(m_grid->currentValue(QStringLiteral("审核状态")))) {
        Messages::info(kOtherAuditedDeleteText);
        return;
    }
    if (!Messages::questionDestructive(QStringLiteral("记录删除"), QStringLiteral("确实要删除当前选择的记录吗")))
        return;
    try {
        OtherMoney(Session::current(), *m_f.d).remove(m_grid->currentValue(QStringLiteral("编码")).toString());
        Messages::info(QStringLiteral("删除成功!"));
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    runQuery();
}

void OtherMoneyListForm::auditRecord()
{
    post(true);
}

void OtherMoneyListForm::unauditRecord()
{
    post(false);
}

void OtherMoneyListForm::post(bool audit)
{
    // The right is checked before the row, so a user without 审核单据 or 反审单据 gets the message even
    // when the grid is empty.
    if (!hasRight(Session::current(), audit ? QStringLiteral("审核单据") : QStringLiteral("反审单据"))) {
        Messages::info(kNoRightText);
        return;
    }
    if (m_grid->currentRow() < 0)
        return;
    const QString code = m_grid->currentValue(QStringLiteral("编码")).toString();
    // The row index is kept because runQuery reloads the grid. After the reload the same position
    // is selected again if it still exists: row 4 of a grid that now has 6 rows is reselected, but
    // row 5 of a grid that now has 5 rows is not.
    const int row = m_grid->currentRow();
    try {
        OtherMoney money(Session::current(), *m_f.d);
        if (audit)
            money.audit(code);
        else
            money.unaudit(code);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    runQuery();
    if (row < m_grid->model()->rowCount())
        m_grid->view()->selectRow(row);
    updateAuditButtons();
}

// ---------------------------------------------------------------- one record

OtherMoneyDialog::OtherMoneyDialog(const OtherMoneyForms &forms, const QString &code, QWidget *parent)
    : QDialog(parent)
    , m_f(forms)
    , m_code(code)
{
    // An empty m_code means a new record; otherwise the record is read by 编码 at the end of the
    // constructor. The lists are filled before that, so loaded values can be matched against their
    // entries.
    const OtherMoneyDescriptor &d = *m_f.d;
    setObjectName(m_f.dialogForm);
    setWindowTitle(m_f.dialogCaption);
    m_date = makeDateEdit(this, QStringLiteral("dt1"));
    m_amount = makeEdit(this, QStringLiteral("Edit3"));
    setAmountInput(m_amount);
    m_item = listCombo(this, QStringLiteral("ComboBox1"));
    m_account = listCombo(this, QStringLiteral("ComboBox2"));
    m_handler = listCombo(this, QStringLiteral("ComboBox3"));
    m_method = listCombo(this, QStringLiteral("ComboBox4"));
    m_reference = makeEdit(this, QStringLiteral("Edit1"));
    m_remark = makeEdit(this, QStringLiteral("Edit2"));
    m_customer = makeEdit(this, QStringLiteral("Edit4"));
    fillLists();

    auto *addAccount = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("增加账户>>"));
    auto *addMethod = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("增加方式>>"));
    auto *addItem = makeButton(this, QStringLiteral("BitBtn5"), QStringLiteral("增加项目>>"));
    auto *addHandler = makeButton(this, QStringLiteral("BitBtn6"), QStringLiteral("增加经手人>"));
    auto *chooseCustomer = makeButton(this, QStringLiteral("BitBtn7"), QStringLiteral("选择客户>"));
    auto *chooseSupplier = makeButton(this, QStringLiteral("BitBtn8"), QStringLiteral("选择供商>"));
    auto *saveButton = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存单据"));
    auto *close = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("退出管理"));

    // The four lists that must be chosen carry a red star.
    auto marked = [this](const QString &text) {
        return new QLabel(text + QStringLiteral("<font color=\"red\">*</font>"), this);
    };
    auto *grid = new QGridLayout(this);
    const QList<std::tuple<QLabel *, QWidget *, QPushButton *>> rows = {
        {new QLabel(d.dateColumn, this), m_date, nullptr},
        {new QLabel(m_f.amountLabel, this), m_amount, nullptr},
        {marked(d.itemColumn), m_item, addItem},
        {marked(d.accountColumn), m_account, addAccount},
        {marked(QStringLiteral("经手人")), m_handler, addHandler},
        {marked(d.methodColumn), m_method, addMethod},
        {new QLabel(QStringLiteral("相关单据号"), this), m_reference, nullptr},
        {new QLabel(QStringLiteral("备注"), this), m_remark, nullptr},
        {new QLabel(QStringLiteral("客户"), this), m_customer, chooseCustomer},
    };
    // Each row puts a label, a field and an optional button in columns 0 to 2, and a null button
    // leaves column 2 empty.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(std::get<0>(rows.at(i)), i, 0);
        grid->addWidget(std::get<1>(rows.at(i)), i, 1);
        if (std::get<2>(rows.at(i)))
            grid->addWidget(std::get<2>(rows.at(i)), i, 2);
    }
    // The supplier button goes in column 3 of the last row, beside the customer button, since both
    // write into 客户; the customer entry must therefore stay last in rows.
    grid->addWidget(chooseSupplier, int(rows.size()) - 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    // The save and close row spans all four columns below the fields.
    grid->addLayout(buttons, int(rows.size()), 0, 1, 4);

    // The four add buttons all open Tfrm_jczlsz, so they are disabled when that form is not
    // registered.
    const bool lists = FormRegistry::contains(QStringLiteral("Tfrm_jczlsz"));
    for (QPushButton *b : {addAccount, addMethod, addItem, addHandler})
        b->setEnabled(lists);
    connect(addAccount, &QPushButton::clicked, this, [this] { openLists(QStringLiteral("银行账户资料")); });
    connect(addMethod, &QPushButton::clicked, this, [this] { openLists(QStringLiteral("付款方式")); });
    connect(addItem, &QPushButton::clicked, this, [this] { openLists(m_f.itemPage); });
    connect(addHandler, &QPushButton::clicked, this, [this] { openLists(QStringLiteral("经手人")); });
    // The browsers write the chosen name into 客户 (there is no code box).
    connect(chooseCustomer, &QPushButton::clicked, this,
            [this] { FormRegistry::open(QStringLiteral("Tfrm_check_khzl"), this, pickerTargets(QString(), QStringLiteral("Edit4"))); });
    connect(chooseSupplier, &QPushButton::clicked, this,
            [this] { FormRegistry::open(QStringLiteral("Tfrm_gyshz_check"), this, pickerTargets(QString(), QStringLiteral("Edit4"))); });
    // Each picker button is enabled only when its own browser form is registered.
    chooseCustomer->setEnabled(FormRegistry::contains(QStringLiteral("Tfrm_check_khzl")));
    chooseSupplier->setEnabled(FormRegistry::contains(QStringLiteral("Tfrm_gyshz_check")));
    connect(saveButton, &QPushButton::clicked, this, &OtherMoneyDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // EnterChain gets the fields in entry order and a callback that saves; the tab order below
    // follows the same sequence and ends on the save button.
    new EnterChain(this, {m_date, m_amount, m_item, m_account, m_handler, m_method, m_reference, m_remark, m_customer}, [this] { save(); });
    setTabOrder(m_date, m_amount);
    setTabOrder(m_amount, m_item);
    setTabOrder(m_item, m_account);
    setTabOrder(m_account, m_handler);
    setTabOrder(m_handler, m_method);
    setTabOrder(m_method, m_reference);
    setTabOrder(m_reference, m_remark);
    setTabOrder(m_remark, m_customer);
    setTabOrder(m_customer, saveButton);

    // For a new record the logged-in handler is preselected, and focus starts on the amount.
    if (code.isEmpty()) {
        chooseLoggedInHandler(m_handler);
        m_amount->setFocus();
        return;
    }
    try {
        // The columns come back in a fixed order, read by index 0 to 8 below. The descriptor's
        // column and table names are spliced into the text, while the code is bound as a
        // parameter.
        QSqlQuery q = Session::current().run(QStringLiteral("select %1,金额,%2,%3,经手人,%4,相关单据,备注,付款客户 from %5 where 编码=?")
                                                 .arg(d.dateColumn, d.itemColumn, d.accountColumn, d.methodColumn, d.table),
                                             {code});
        if (q.next()) {
            // The stored date is parsed with kDateFormat; text in any other form yields an invalid
            // QDate.
            m_date->setDate(QDate::fromString(q.value(0).toString(), QString::fromLatin1(kDateFormat)));
            m_amount->setText(numberText(q.value(1).toDouble()));
            // A stored value the list no longer holds is kept as it is.
            auto choose = [](QComboBox *c, const QString &value) {
                // An empty stored value is never added. findText then returns -1, unless the list
                // already holds an empty entry, and the combo is left unselected.
                if (c->findText(value) < 0 && !value.isEmpty())
                    c->addItem(value);
                c->setCurrentIndex(c->findText(value));
            };
            choose(m_item, q.value(2).toString());
            choose(m_account, q.value(3).toString());
            choose(m_handler, q.value(4).toString());
            choose(m_method, q.value(5).toString());
            m_reference->setText(q.value(6).toString());
            m_remark->setText(q.value(7).toString());
            m_customer->setText(q.value(8).toString());
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

QComboBox *OtherMoneyDialog::combo(const QString &objectName) const
{
    // combo and edit look up children by object name, such as ComboBox1 or Edit4, as set in the
    // constructor; findChild gives null when no child has that name.
    return findChild<QComboBox *>(objectName);
}

QLineEdit *OtherMoneyDialog::edit(const QString &objectName) const
{
    return findChild<QLineEdit *>(objectName);
}

void OtherMoneyDialog::fillLists()
{
    // Each combo is refilled and its previous text reselected; a value no longer present gives
    // index -1 and leaves the combo blank. The handler list is filled through fillHandlerCombo
    // rather than FillListCombo.
    const QList<QPair<QComboBox *, int>> lists = {{m_item, m_f.itemSelector}, {m_account, 1}, {m_handler, 0}, {m_method, 4}};
    for (const auto &[combo, selector] : lists) {
        const QString chosen = combo->currentText();
        if (combo == m_handler)
            fillHandlerCombo(combo);
        else
            FillListCombo(Session::current(), selector, combo);
        combo->setCurrentIndex(combo->findText(chosen));
    }
}

void OtherMoneyDialog::openLists(const QString &page)
{
    // Every page, not only bank accounts, is guarded by the 银行账户信息增加 right. fillLists runs right
    // after the open call so that new entries can appear while current choices are kept.
    if (!hasRight(Session::current(), QStringLiteral("银行账户信息增加"))) {
        Messages::info(kNoRightText);
        return;
    }
    FormRegistry::open(QStringLiteral("Tfrm_jczlsz"), this, {page});
    fillLists();
}

void OtherMoneyDialog::save()
{
    // A marked list that holds nothing is named with the button that fills it.
    const QString empty = emptyListText({{m_item, m_f.itemPage, QStringLiteral("增加项目>>")},
                                         {m_account, QStringLiteral("银行账户"), QStringLiteral("增加账户>>")},
                                         {m_handler, QStringLiteral("经手人"), QStringLiteral("增加经手人>")},
                                         {m_method, QStringLiteral("付款方式"), QStringLiteral("增加方式>>")}});
    // emptyListText returns a non-empty message when one of the four lists holds nothing, and the
    // save stops there.
    if (!empty.isEmpty()) {
        Messages::info(empty);
        return;
    }
    OtherMoneyRecord r;
    r.code = m_code;
    r.date = dateText(m_date);
    r.item = m_item->currentText();
    // The amount is passed as the typed text. An Error whose message equals kOtherAmountText puts
    // focus back on the amount with its text selected.
    r.amountText = m_amount->text();
    r.method = m_method->currentText();
    r.account = m_account->currentText();
    r.handler = m_handler->currentText();
    r.remark = m_remark->text();
    r.reference = m_reference->text();
    r.customer = m_customer->text();
    // On any Error the message is shown and the dialog stays open for a retry; accept runs only
    // after a successful save.
    try {
        OtherMoney(Session::current(), *m_f.d).save(r);
    } catch (const Error &e) {
        Messages::info(e.message());
        if (e.message() == kOtherAmountText) {
            m_amount->setFocus();
            m_amount->selectAll();
        }
        return;
    }
    // The message follows m_code: empty means the record was added, otherwise it was modified.
    Messages::info(m_code.isEmpty() ? QStringLiteral("增加成功!") : QStringLiteral("修改成功!"));
    accept();
}

// ---------------------------------------------------------------- query

OtherMoneyQueryForm::OtherMoneyQueryForm(const OtherMoneyForms &forms, QWidget *parent)
    : QDialog(parent)
    , m_f(forms)
{
    setObjectName(m_f.queryForm);
    setWindowTitle(m_f.queryCaption);
    resize(1000, 600);
    m_from = makeDateEdit(this, QStringLiteral("dt1"));
    m_to = makeDateEdit(this, QStringLiteral("dt2"));
    m_item = itemFilter(this, m_f.itemSelector);
    m_detail = new QRadioButton(QStringLiteral("明细表"), this);
    m_summary = new QRadioButton(QStringLiteral("汇总表"), this);
    // Opens in detail mode; the exclusive group keeps exactly one of the two buttons checked.
    m_detail->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(m_detail);
    group->addButton(m_summary);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_print = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("打印预览"));
    m_export = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("导出EXCEL"));
    auto *refresh = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("刷新下面条件记录"));
    auto *close = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("退出管理"));
    const OtherMoneyDescriptor &d = *m_f.d;
    layOutList(this,
               {{{d.dateColumn, m_from}, {QStringLiteral("至"), m_to}, {d.itemColumn, m_item}, {QStringLiteral("查询类型"), m_detail},
                 {{}, m_summary}}},
               m_grid, {refresh, m_print, m_export}, close);
    connect(refresh, &QPushButton::clicked, this, &OtherMoneyQueryForm::runQuery);
    connect(m_print, &QPushButton::clicked, this, [this] {
        printGridReport(this, m_grid, m_f.queryTemplate, m_f.queryCaption, dateText(m_from), dateText(m_to));
    });
    connect(m_export, &QPushButton::clicked, this, [this] { exportGridRows(m_grid, m_f.queryExport); });
    // Only m_detail is watched. In the exclusive group, choosing the summary unchecks m_detail, so
    // either switch changes its state.
    refreshOnChange(this, {m_from, m_to, m_item, m_detail}, [this] { runQuery(); });
    runQuery();
}

void OtherMoneyQueryForm::runQuery()
{
    const OtherMoneyDescriptor &d = *m_f.d;
    const bool detail = m_detail->isChecked();
    // Print and export are enabled only while the detail view is shown.
    m_print->setEnabled(detail);
    m_export->setEnabled(detail);
    OtherMoney money(Session::current(), d);
    try {
        if (detail) {
            QVariantList values;
            // Detail view: the dates and the item feed detailQuery, which fills values with its
            // bound parameters; the grid is rebuilt with these columns and sorted by 编码.
            const QString sql = money.detailQuery(dateText(m_from), dateText(m_to), m_item->currentText(), &values);
            showGridView(m_grid,
                         {{QStringLiteral("编码"), QStringLiteral("编码"), GridFormat::Text, true, false, 150},
                          {QStringLiteral("金额"), QStringLiteral("金额"), GridFormat::Amount, true, true},
                          {d.dateColumn, d.dateColumn},
                          {QStringLiteral("相关单据"), QStringLiteral("相关单据")},
                          {d.itemColumn, d.itemColumn},
                          {d.accountColumn, d.accountColumn},
                          {d.methodColumn, d.methodColumn},
                          {QStringLiteral("经手人"), QStringLiteral("经手人")},
                          {QStringLiteral("操作员"), QStringLiteral("操作员")},
                          {QStringLiteral("备注"), QStringLiteral("备注")}},
                         QStringLiteral("编码"), Qt::AscendingOrder, sql, values);
        } else {
            // Summary view: one row per item with an amount column headed 收款金额 on both sides,
            // sorted by the item column; summaryQuery is called here without the date or item
            // filters.
            showGridView(m_grid,
                         {{d.itemColumn, QStringLiteral("项目名称")},
                          {QStringLiteral("金额"), QStringLiteral("收款金额"), GridFormat::Amount, true, true}},
                         d.itemColumn, Qt::AscendingOrder, money.summaryQuery());
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

} // namespace tavomi
