/*
 * Builds the customer-side bill form on DocumentForm and supplies its per-bill hooks. The
 * constructor rearranges the shared header grid and adds the salesperson list, the price-class
 * display and the history-price checkbox; shipments also get the zero-stock switch, the debt
 * display and the collect button. Taking a customer runs readCustomer for the price class and
 * settlement account and then refreshes the debt, and startingPrice prices each new line with that
 * class. The zero-stock box decides whether checkLine and checkBeforeSave enforce stock; where it
 * is absent, no stock check runs.
 */
#include "ui/documents/sales_form.h"

#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/messages.h"
#include "common/session.h"
#include "documents/sales_rules.h"
#include "ini_file.h"
#include "ui/app/form_registry.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/bill_toolbar.h"
#include "ui/documents/goods_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace tavomi {

SalesBillForm::SalesBillForm(const docs::BillDescriptor &descriptor, QWidget *parent)
    : DocumentForm(descriptor, parent)
{
    QGridLayout *header = headerLayout();
    // The summary and the extra note are not typed on customer bills.
    for (int c : {2, 3, 4, 5})
        if (QLayoutItem *item = header->itemAtPosition(1, c))
            if (item->widget())
                item->widget()->hide();
    extraEdit()->setObjectName(QStringLiteral("Edit_extra"));

    auto label = [this](const QString &text) { return new QLabel(text, this); };
    m_salesperson = new QComboBox(this);
    m_salesperson->setObjectName(QStringLiteral("ComboBox1"));
    m_salesperson->setEditable(true);
    // The empty first entry is what memberCleared selects with index 0.
    m_salesperson->addItem(QString());
    header->addWidget(label(QStringLiteral("业务员")), 2, 0);
    header->addWidget(m_salesperson, 2, 1);
    header->addWidget(label(QStringLiteral("结账方式")), 2, 2);
    header->addWidget(accountBox(), 2, 3);
    accountBox()->show();
    remarkBox()->setEditable(true);
    header->addWidget(label(QStringLiteral("备注")), 2, 4);
    header->addWidget(remarkBox(), 2, 5);
    remarkBox()->show();

    auto *row = new QHBoxLayout;
    m_classShown = new QLineEdit(this);
    m_classShown->setObjectName(QStringLiteral("Edit13"));
    m_classShown->setReadOnly(true);
    m_classShown->setToolTip(QStringLiteral("客户售价性质"));
    m_classShown->setMaximumWidth(90);
    m_classShown->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_classShown);
    m_useMemory = new QCheckBox(QStringLiteral("使用客户历史售价"), this);
    m_useMemory->setObjectName(QStringLiteral("CheckBox4"));
    m_useMemory->setChecked(true);
    m_useMemory->setFocusPolicy(Qt::NoFocus);
    m_useMemory->setToolTip(isShipment() ? QStringLiteral("使用上次给客户开的价格或者\n你给客户另外定的价格,不使用则按统一价")
                                         : QStringLiteral("你上次卖给客户的价格"));
    row->addWidget(m_useMemory);
    m_noWarehouseWarning = new QCheckBox(QStringLiteral("仓库不存在,系统不警告"), this);
    m_noWarehouseWarning->setObjectName(QStringLiteral("CheckBox3"));
    m_noWarehouseWarning->setChecked(true);
    m_noWarehouseWarning->hide();
    // Cash settlement on save comes with the cash tender dialog; until then it stays off.
    m_cashSettle = new QCheckBox(QStringLiteral("本单现金收款"), this);
    m_cashSettle->setObjectName(QStringLiteral("CheckBox5"));
    m_cashSettle->setChecked(false);
    m_cashSettle->setEnabled(false);
    m_cashSettle->hide();
    // Only shipments create m_zeroStock, m_debt and m_collect; on other sales bills they stay
    // null, which stockChecked, refreshDebt, partnerNotFound and memberEnabled test for.
    if (isShipment()) {
        m_zeroStock = new QCheckBox(QStringLiteral("允许零库存销售"), this);
        m_zeroStock->setObjectName(QStringLiteral("lkcxs"));
        m_zeroStock->setChecked(true);
        m_zeroStock->setFocusPolicy(Qt::NoFocus);
        row->addWidget(m_zeroStock);
        row->addStretch(1);
        row->addWidget(label(QStringLiteral("合计欠款金额")));
        m_debt = new QLineEdit(QStringLiteral("0.00"), this);
        m_debt->setObjectName(QStringLiteral("Edit14"));
        m_debt->setReadOnly(true);
        m_debt->setFocusPolicy(Qt::NoFocus);
        m_debt->setMaximumWidth(110);
        m_debt->setAlignment(Qt::AlignRight);
        m_debt->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
        row->addWidget(m_debt);
        m_collect = new QPushButton(QStringLiteral("我要收款"), this);
        m_collect->setObjectName(QStringLiteral("LbSpeedButton1"));
        m_collect->setAutoDefault(false);
        m_collect->setFocusPolicy(Qt::NoFocus);
        connect(m_collect, &QPushButton::clicked, this, [this] { collectFromCustomer(); });
        row->addWidget(m_collect);
    } else {
        row->addStretch(1);
    }
    header->addWidget(label(QStringLiteral("售价性质")), 3, 0);
    header->addLayout(row, 3, 1, 1, 5);

    priceChangeBox()->setText(QStringLiteral("售价更改"));
    // The goods picker is told whether the current user holds the 可查看商品进价 right.
    goodsPicker()->useSalesLayout(hasRight(Session::current(), QStringLiteral("可查看商品进价")));
    // The form filters the code field's keys itself so that Enter can take a customer by exact
    // code; see eventFilter.
    partnerCodeEdit()->installEventFilter(this);
    // The report title is the company header every bill prints: it is edited with the company data.
    toolbar()->designMenu()->addAction(QStringLiteral("设计报表标题"), this,
                                       [this] { FormRegistry::open(QStringLiteral("Tfrm_reprot"), this); });

    Session &s = Session::current();
    try {
        QSqlQuery q = s.run(QStringLiteral("select 业务员姓名 from 业务员 order by 业务员姓名"));
        while (q.next())
            m_salesperson->addItem(q.value(0).toString());
    } catch (const Error &) {
        // The salesperson list is optional.
    }
    if (isShipment()) {
        // The discount is kept as the trimmed text only when it parses to a positive number:
        // "0.95" is kept, while "abc", "0" or "-1" leave 1.00.
        const QString discount = IniFile::read(kBdchangeIni, QStringLiteral("销售出货默认折扣"), QStringLiteral("1")).trimmed();
        bool ok = false;
        const double value = discount.toDouble(&ok);
        if (ok && value > 0)
            m_defaultDiscount = discount;
    }
    // Header members start disabled until the form enters editing.
    memberEnabled(false);
}

bool SalesBillForm::isShipment() const
{
    return descriptor().kind == docs::BillKind::SalesShipment;
}

// Stock is checked only on shipments, and only while 允许零库存销售 is unchecked.
bool SalesBillForm::stockChecked() const
{
    return m_zeroStock && !m_zeroStock->isChecked();
}

std::optional<double> SalesBillForm::startingPrice(const Goods &goods) const
{
    try {
        // The customer code is passed untrimmed, the price class is whatever the last readCustomer
        // call found, and the last argument is the state of 使用客户历史售价. A database error is shown
        // and gives no starting price.
        return docs::salesPrice(Session::current(), goods.code, partnerCodeEdit()->text(), m_priceClass, m_useMemory->isChecked());
    } catch (const Error &e) {
        Messages::warning(e.message());
        return std::nullopt;
    }
}

QString SalesBillForm::defaultDiscount() const
{
    return m_defaultDiscount;
}

void SalesBillForm::readCustomer(const QString &code, bool setAccount)
{
    // The class is cleared first, so an unknown code or a database error leaves both it and Edit13
    // empty.
    m_priceClass.clear();
    try {
        QSqlQuery q = Session::current().run(QStringLiteral("select 性质,结账方式 from 客户 where 编码=?"), {code.trimmed()});
        if (q.next()) {
            m_priceClass = q.value(0).toString().trimmed();
            if (setAccount) {
                QString account = q.value(1).toString().trimmed();
                // With setAccount, a blank settlement account falls back to 现金, and an account not
                // yet in the combo box is added before it is selected.
                if (account.isEmpty())
                    account = QStringLiteral("现金");
                if (accountBox()->findText(account) < 0)
                    accountBox()->addItem(account);
                accountBox()->setCurrentText(account);
            }
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_classShown->setText(m_priceClass);
}

void SalesBillForm::takeCustomerByCode()
{
    // The trimmed code is looked up exactly. With no match, only the message shows and both fields
    // keep their text; with a match, the trimmed code is written back, the name filled in, and
    // partnerTaken runs as for a pick from the list.
    const QString code = partnerCodeEdit()->text().trimmed();
    QString name;
    try {
        QSqlQuery q = Session::current().run(QStringLiteral("select 公司名 from 客户 where 编码=?"), {code});
        if (!q.next()) {
            Messages::info(QStringLiteral("没有此客户资料!"));
            return;
        }
        name = q.value(0).toString();
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    partnerCodeEdit()->setText(code);
    partnerNameEdit()->setText(name);
    partnerTaken();
}

bool SalesBillForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is consumed only while editing; other keys, and all keys outside editing, go on to
    // DocumentForm.
    if (watched == partnerCodeEdit() && event->type() == QEvent::KeyPress && isEditing()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeCustomerByCode();
            return true;
        }
    }
    return DocumentForm::eventFilter(watched, event);
}

bool SalesBillForm::mayPrint()
{
    // Both the customer code and the name must be non-blank after trimming.
    if (!partnerCodeEdit()->text().trimmed().isEmpty() && !partnerNameEdit()->text().trimmed().isEmpty())
        return true;
    Messages::info(QStringLiteral("对不起你客户资料没有正确输入，不能打印!"));
    return false;
}

void SalesBillForm::refreshDebt()
{
    // Non-shipment bills have no debt display.
    if (!m_debt)
        return;
    double debt = 0;
    try {
        // The debt is looked up by customer name, not code; a blank name or a database error shows
        // 0.00.
        if (!partnerNameEdit()->text().trimmed().isEmpty())
            debt = docs::customerDebt(Session::current(), partnerNameEdit()->text());
    } catch (const Error &) {
        debt = 0;
    }
    m_debt->setText(QString::number(debt, 'f', 2));
}

void SalesBillForm::collectFromCustomer()
{
    refreshDebt();
    // The displayed debt is compared in whole cents, so 0.00 counts as no debt while 0.01 opens
    // collection.
    if (qRound64(m_debt->text().toDouble() * 100) == 0) {
        Messages::info(QStringLiteral("此客户没有欠款!"));
        return;
    }
    // The right is checked after the debt, so a customer without debt gets the no-debt message
    // even when the user lacks the right.
    if (!hasRight(Session::current(), QStringLiteral("销售收款管理"))) {
        Messages::warning(kNoRightText);
        return;
    }
    // The new-collection dialog for this customer, then the collections list.
    FormRegistry::open(QStringLiteral("Tfrm_xsskgl_addsk"), this, {partnerNameEdit()->text().trimmed()});
    FormRegistry::open(QStringLiteral("Tfrm_xsskgl"), this);
    refreshDebt();
}

void SalesBillForm::partnerTaken()
{
    // Taking a customer also sets the settlement account from the customer record, unlike
    // memberFromBill, which passes false.
    readCustomer(partnerCodeEdit()->text(), true);
    refreshDebt();
}

void SalesBillForm::partnerNotFound()
{
    // Every customer-derived value is cleared along with both fields, so no stale price class
    // reaches startingPrice.
    Messages::info(QStringLiteral("没有此客户资料!"));
    partnerNameEdit()->clear();
    partnerCodeEdit()->clear();
    m_priceClass.clear();
    m_classShown->clear();
    if (m_debt)
        m_debt->setText(QStringLiteral("0.00"));
    partnerNameEdit()->setFocus();
}

bool SalesBillForm::checkLine(int row)
{
    // Rows without a goods code pass, as do all rows when stock is not checked.
    if (!stockChecked() || grid()->text(row, BillGrid::Code).trimmed().isEmpty())
        return true;
    bool ok = false;
    // The whole bill is rebuilt from the form; if that fails, the line is refused.
    const docs::Bill b = billFromForm(&ok);
    if (!ok)
        return false;
    for (int i = 0; i < b.lines.size(); ++i) {
        // Bill lines are matched by row + 1 against the zero-based grid row: grid row 0 matches
        // the bill line whose row is 1. A row with no matching bill line passes.
        if (b.lines.at(i).row != row + 1)
            continue;
        QString message;
        try {
            // A negative result means no shortage; otherwise message holds the text that
            // refuseShortage shows for the row.
            if (store().stockShortage(b, i, &message) < 0)
                return true;
        } catch (const Error &e) {
            Messages::warning(e.message());
            return false;
        }
        refuseShortage(row, message);
        return false;
    }
    return true;
}

bool SalesBillForm::checkBeforeSave(const docs::Bill &bill)
{
    // With stock checking on, saving also requires billHasStock over the whole bill.
    return !stockChecked() || billHasStock(bill);
}

void SalesBillForm::memberCleared()
{
    m_priceClass.clear();
    m_classShown->clear();
    // Index 0 is the empty entry added in the constructor; the edit text is cleared too, because
    // the combo box is editable and may hold a typed name.
    m_salesperson->setCurrentIndex(0);
    m_salesperson->setEditText(QString());
    if (m_debt)
        m_debt->setText(QStringLiteral("0.00"));
    remarkBox()->setEditText(QString());
}

void SalesBillForm::memberEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(m_salesperson), static_cast<QWidget *>(accountBox()),
                       static_cast<QWidget *>(remarkBox()), static_cast<QWidget *>(m_useMemory)})
        w->setEnabled(on);
    if (m_zeroStock)
        m_zeroStock->setEnabled(on);
}

void SalesBillForm::memberToBill(docs::BillHeader &header) const
{
    // The visible text is saved, so a typed salesperson that is not in the list is stored as well.
    header.salesperson = m_salesperson->currentText();
}

void SalesBillForm::memberFromOrder(const docs::BillHeader &header)
{
    // Copying from an order carries only the salesperson; the price class and debt are not read
    // again here.
    m_salesperson->setEditText(header.salesperson);
}

void SalesBillForm::memberFromBill(const docs::BillHeader &header)
{
    m_salesperson->setEditText(header.salesperson);
    // A loaded bill gets its customer's price class again without its stored settlement account
    // being replaced.
    readCustomer(header.partnerCode, false);
    refreshDebt();
}

} // namespace tavomi
