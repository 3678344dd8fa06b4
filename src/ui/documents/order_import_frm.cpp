/*
 * Builds the order import dialog and its two variants. The filter edits, the delivery-date range
 * and the sort choice feed runQuery, which fills the order list. Moving the current order row
 * refills the lines list, and the import button copies the chosen order into the target bill form
 * and closes the dialog. The two subclasses only supply their texts and order kind. runOrderImport
 * picks one of them by form name, fills the filter at index 3 with the partner name and runs the
 * query before showing the dialog modally.
 */
#include "ui/documents/order_import_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "ui/app/form_registry.h"
#include "ui/common/report_view.h"
#include "ui/documents/bill_print.h"
#include "ui/documents/document_form.h"
#include "ui/documents/lookup_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace tavomi {

OrderImportDialog::OrderImportDialog(const OrderImportTexts &texts, docs::BillKind order, DocumentForm *target, QWidget *parent)
    : QDialog(parent)
    , m_t(texts)
    , m_source(docs::orderSource(order))
    , m_target(target)
{
    setObjectName(m_t.formName);
    setWindowTitle(m_t.caption);
    resize(900, 560);
    auto *outer = new QVBoxLayout(this);
    auto *filters = new QGridLayout;
    // Each edit is appended to m_filters in creation order, so index 0 is the bill number and
    // index i+1 is source filter i. runQuery and findPartner depend on that order.
    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        connect(e, &QLineEdit::returnPressed, this, &OrderImportDialog::runQuery);
        m_filters << e;
        return e;
    };
    filters->addWidget(new QLabel(QStringLiteral("单据号"), this), 0, 0);
    filters->addWidget(edit(QStringLiteral("Edit1")), 0, 1);
    for (int i = 0; i < m_source.filters.size(); ++i) {
        // The first source filter sits beside the number on row 0, in columns 2 and 3. Later ones
        // go on row 1 from column 0: i=1 takes columns 0 and 1, and i=2 takes columns 2 and 3.
        filters->addWidget(new QLabel(m_source.filters.at(i).caption, this), i < 1 ? 0 : 1, i < 1 ? 2 : 2 * i - 2);
        filters->addWidget(edit(QStringLiteral("Edit%1").arg(i + 2)), i < 1 ? 0 : 1, i < 1 ? 3 : 2 * i - 1);
    }
    // The default range is the last 30 days up to and including today.
    const QDate today = Clock::now().date();
    m_from = new QDateEdit(today.addDays(-30), this);
    m_from->setObjectName(QStringLiteral("dt1"));
    m_to = new QDateEdit(today, this);
    m_to->setObjectName(QStringLiteral("dt2"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QString::fromLatin1(kDateFormat));
    }
    filters->addWidget(new QLabel(QStringLiteral("交货日期"), this), 0, 4);
    auto *range = new QHBoxLayout;
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(m_to);
    filters->addLayout(range, 0, 5);
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("ComboBox1"));
    // Because of the leading empty item, runQuery passes an empty sort text until a column is
    // picked.
    m_sort->addItem(QString());
    m_sort->addItems(m_source.sortColumns);
    filters->addWidget(new QLabel(QStringLiteral("排序"), this), 1, 4);
    filters->addWidget(m_sort, 1, 5);
    outer->addLayout(filters);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, Return in a filter edit only runs the query through returnPressed
        // and does not also press a button of the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("BitBtn1", QStringLiteral("执行查询")), &QPushButton::clicked, this, &OrderImportDialog::runQuery);
    connect(button("BitBtn2", QStringLiteral("明细打印")), &QPushButton::clicked, this, &OrderImportDialog::printCurrent);
    QPushButton *take = button("BitBtn3", m_t.importText);
    take->setToolTip(m_t.importHint);
    // The dialog closes only when importCurrent reports that something went to the bill. A
    // declined re-import leaves it open.
    connect(take, &QPushButton::clicked, this, [this] {
        if (importCurrent())
            accept();
    });
    connect(button("BitBtn4", m_t.findText), &QPushButton::clicked, this, &OrderImportDialog::findPartner);
    buttons->addStretch(1);
    connect(button("BitBtn5", QStringLiteral("退出")), &QPushButton::clicked, this, &QDialog::reject);
    outer->addLayout(buttons);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_orders = makeBillList(QStringLiteral("DBGrid1"), split);
    m_lines = makeBillList(QStringLiteral("DBGrid2"), split);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);
    connect(m_orders, &QTableWidget::currentCellChanged, this, [this] { showLines(); });
    // A double-click on an order does the same as the import button, including closing on success.
    connect(m_orders, &QTableWidget::cellDoubleClicked, take, &QPushButton::click);
}

// Runs the query from the filters as they stand, selects the first order and shows its lines.
void OrderImportDialog::runQuery()
{
    docs::OrderFilter f;
    f.from = m_from->date().toString(QString::fromLatin1(kDateFormat));
    f.to = m_to->date().toString(QString::fromLatin1(kDateFormat));
    f.number = m_filters.at(0)->text();
    for (int i = 1; i < m_filters.size(); ++i)
        f.texts << m_filters.at(i)->text();
    f.sort = m_sort->currentText();
    // Signals are blocked so that the row-count changes and setCurrentCell below do not each call
    // showLines. It is called once, after the signals are unblocked.
    m_orders->blockSignals(true);
    try {
        QSqlQuery q = docs::openOrders(Session::current(), m_source, f);
        fillBillList(m_orders, m_source.listColumns, q);
    } catch (const Error &e) {
        // On a failed query the list is emptied. The showLines call below then finds no current
        // number and clears the lines too.
        m_orders->setRowCount(0);
        Messages::warning(e.message());
    }
    if (m_orders->rowCount() > 0)
        m_orders->setCurrentCell(0, 0);
    m_orders->blockSignals(false);
    showLines();
}

QString OrderImportDialog::currentNumber() const
{
    const int row = m_orders->currentRow();
    if (row < 0 || row >= m_orders->rowCount())
        return {};
    // The number is read from the cell under the 单号 column, found by its position in listColumns.
    return m_orders->item(row, int(m_source.listColumns.indexOf(QStringLiteral("单号"))))->text();
}

// The lines list is empty when there is no current order or its lines cannot be read.
void OrderImportDialog::showLines()
{
    const QString number = currentNumber();
    if (number.isEmpty()) {
        m_lines->setRowCount(0);
        return;
    }
    try {
        QSqlQuery q = docs::orderLines(Session::current(), m_source, number);
        fillBillList(m_lines, m_source.lineColumns, q);
    } catch (const Error &e) {
        m_lines->setRowCount(0);
        Messages::warning(e.message());
    }
}

bool OrderImportDialog::importCurrent()
{
    const QString number = currentNumber();
    // False means nothing was imported, so the dialog stays open.
    if (number.isEmpty() || !m_target)
        return false;
    // The whole order is read before the bill changes: a failure leaves a new, empty bill.
    docs::Bill order;
    QStringList naming;
    try {
        order = docs::billFromOrder(Session::current(), m_source, number);
        naming = docs::unauditedBillsNaming(Session::current(), m_source, number);
    } catch (const Error &e) {
        Messages::warning(e.message());
        m_target->takeOrder(docs::Bill{});
        return true;
    }
    // If the order already went into unaudited bills, the user must confirm. For example, order 7
    // already in bills 12 and 15 names "12,15" in the question. Declining returns false and the
    // bill stays untouched.
    if (!naming.isEmpty()
        && !Messages::question(m_t.caption, QStringLiteral("订单[%1]已导入未审核的单据[%2],您确实要再次导入吗？").arg(number, naming.join(QLatin1Char(',')))))
        return false;
    m_target->takeOrder(order);
    return true;
}

void OrderImportDialog::printCurrent()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    // The print uses the descriptor of the order's own bill kind and its print template, not the
    // target bill's.
    const docs::BillDescriptor &d = docs::bill(m_source.order);
    report::ReportData data;
    try {
        data = billPrintData(d, number);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    ShowReportFile(this, d.printTemplate, data);
}

void OrderImportDialog::findPartner()
{
    // The picker writes the partner it takes into the partner-name filter.
    const QString before = m_filters.last()->text();
    // The picker is given the last filter's object name as its target. The query reruns only if
    // the picker changed that text, so cancelling the picker costs no query.
    FormRegistry::open(m_t.pickerForm, this, {QString(), m_filters.last()->objectName()});
    if (m_filters.last()->text() != before)
        runQuery();
}

// The texts follow the field order of OrderImportTexts: form name, caption, import button text,
// its hint, find button text and picker form.
Tfrm_khddexcel::Tfrm_khddexcel(DocumentForm *target, QWidget *parent)
    : OrderImportDialog({QStringLiteral("Tfrm_khddexcel"), QStringLiteral("导入客户订单"), QStringLiteral("<导入销售"),
                         QStringLiteral("导入销售开单"), QStringLiteral("查找客户"), QStringLiteral("Tfrm_check_khzl")},
                        docs::BillKind::CustomerOrder, target, parent)
{}

Tfrm_khddexcel_input_excel::Tfrm_khddexcel_input_excel(DocumentForm *target, QWidget *parent)
    : OrderImportDialog({QStringLiteral("Tfrm_khddexcel_input_excel"), QStringLiteral("导入进货订单"), QStringLiteral("<导入进货"),
                         QStringLiteral("导入进货入库"), QStringLiteral("查找供应商"), QStringLiteral("Tfrm_gyshz_check")},
                        docs::BillKind::PurchaseOrder, target, parent)
{}

// An unknown form name returns without showing anything. The dialog is parented to the target and
// is deleted when exec returns.
void runOrderImport(DocumentForm *target, const QString &formName, const QString &partnerName)
{
    std::unique_ptr<OrderImportDialog> dialog;
    if (formName == QStringLiteral("Tfrm_khddexcel"))
        dialog = std::make_unique<Tfrm_khddexcel>(target, target);
    else if (formName == QStringLiteral("Tfrm_khddexcel_input_excel"))
        dialog = std::make_unique<Tfrm_khddexcel_input_excel>(target, target);
    if (!dialog)
        return;
    // The filter at index 3 is set before the first query, so the list opens already narrowed to
    // that partner.
    dialog->filterEdit(3)->setText(partnerName);
    dialog->runQuery();
    dialog->exec();
}

} // namespace tavomi
