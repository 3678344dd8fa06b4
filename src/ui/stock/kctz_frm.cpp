/*
 * Adjusts the stock count of one goods in one warehouse, in three steps. Tfrm_kctz_chick_chose
 * picks the warehouse and opens the list form through FormRegistry with the warehouse name.
 * Tfrm_kctz_chick lists that warehouse's stock and opens Tfrm_kctz_new with the warehouse and
 * goods code, after a right check and a log entry. That happens from its button or from an
 * activated row. Tfrm_kctz_new reads the goods' name, unit and current quantity, takes the new
 * quantity and has StockAdjuster write it. After FormRegistry::open returns, the list requeries
 * and reselects the same row index.
 */
#include "ui/stock/kctz_frm.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "stock/stock_adjust.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/common/form_helpers.h"
#include "ui/finance/finance_common.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace tavomi {

using namespace stock;

// ---------------------------------------------------------------- chooser

Tfrm_kctz_chick_chose::Tfrm_kctz_chick_chose(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_kctz_chick_chose"));
    setWindowTitle(QStringLiteral("库存调整"));
    auto *group = new QGroupBox(QStringLiteral("调整仓库选择"), this);
    m_list = new QComboBox(group);
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    FillPlaceCombo(Session::current(), 0, m_list);
    // With no places the box gets no selection. confirm then sees empty text and opens nothing.
    m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
    auto *line = new QHBoxLayout(group);
    line->addWidget(new QLabel(QStringLiteral("请选择仓库："), group));
    line->addWidget(m_list, 1);
    auto *ok = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    auto *cancel = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Tfrm_kctz_chick_chose::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_kctz_chick_chose::confirm()
{
    // confirm does not close the chooser itself; it only opens the list form with the warehouse
    // name as its one argument.
    const QString warehouse = m_list->currentText();
    if (!warehouse.isEmpty())
        FormRegistry::open(QStringLiteral("Tfrm_kctz_chick"), this, {warehouse});
}

// ---------------------------------------------------------------- list

Tfrm_kctz_chick::Tfrm_kctz_chick(const QString &warehouse, QWidget *parent)
    : StockListForm(warehouse, parent)
{
    setObjectName(QStringLiteral("Tfrm_kctz_chick"));
    setWindowTitle(QStringLiteral("库存调整管理"));
    m_modify = makeButton(this, QStringLiteral("BitBtn7"), QStringLiteral("修改库存"));
    addToolButton(m_modify);
    grid()->view()->setToolTip(QStringLiteral("双击可以修改库存数量"));
    connect(m_modify, &QPushButton::clicked, this, &Tfrm_kctz_chick::modifyStock);
}

void Tfrm_kctz_chick::rowActivated(int)
{
    modifyStock();
}

void Tfrm_kctz_chick::modifyStock()
{
    // The checks run in order: a current row, then the 库存调整 right, then the log entry. Each
    // failure stops before the dialog opens.
    if (grid()->currentRow() < 0) {
        Messages::info(QStringLiteral("当前没有记录可以修改!"));
        return;
    }
    Session &s = Session::current();
    if (!hasRight(s, QStringLiteral("库存调整"))) {
        Messages::info(kNoRightText);
        return;
    }
    const QString code = grid()->currentValue(QStringLiteral("编码")).toString();
    const int row = grid()->currentRow();
    // The action is logged as an important entry naming the goods. If logging throws, the adjust
    // dialog is not opened.
    try {
        logAction(s, kLogImportant, QStringLiteral("执行库存调整操作!,调整的商品是: ") + grid()->currentValue(QStringLiteral("品名")).toString());
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    FormRegistry::open(QStringLiteral("Tfrm_kctz_new"), this, {warehouse(), code});
    // The list is requeried whatever the dialog's result. The same row index is reselected only
    // while it is below the new row count.
    runQuery();
    if (row < grid()->model()->rowCount())
        grid()->view()->selectRow(row);
}

// ---------------------------------------------------------------- dialog

Tfrm_kctz_new::Tfrm_kctz_new(const QString &warehouse, const QString &code, QWidget *parent)
    : QDialog(parent)
    , m_warehouse(warehouse)
    , m_code(code)
{
    setObjectName(QStringLiteral("Tfrm_kctz_new"));
    setWindowTitle(QStringLiteral("库存调整"));
    QString name;
    QString unit;
    double quantity = 0;
    try {
        Session &s = Session::current();
        // The stock table depends on the warehouse, and the code is bound as a value. With no
        // matching row, name and unit stay empty and the quantity 0. A query Error is warned about
        // and the dialog still opens with those values.
        QSqlQuery q = s.run(QStringLiteral("select 商品.品名,商品.单位,k.数量 from %1 k join 商品 on 商品.编码=k.编码 where k.编码=?")
                                .arg(stockTableName(s, warehouse)),
                            {code});
        if (q.next()) {
            name = q.value(0).toString();
            unit = gbkLeft(q.value(1).toString().trimmed(), 2);
            quantity = q.value(2).toDouble();
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    // The read-only boxes take no focus, so Tab and the initial focus go to the adjust quantity.
    auto readOnly = [this](const QString &objectName, const QString &text) {
        QLineEdit *e = makeEdit(this, objectName, text);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    auto *title = new QLabel(QStringLiteral("当前调整仓库：") + warehouse, this);
    title->setObjectName(QStringLiteral("Label1"));
    m_quantity = makeEdit(this, QStringLiteral("Edit4"));
    setAmountInput(m_quantity);
    auto *ok = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    auto *cancel = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("商品编码"), this), 1, 0);
    grid->addWidget(readOnly(QStringLiteral("Edit1"), code), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("商品名称"), this), 2, 0);
    // A long name shows from its start, as wide as it needs (within reason), whole in its tooltip.
    QLineEdit *nameEdit = readOnly(QStringLiteral("Edit2"), name);
    nameEdit->setCursorPosition(0);
    nameEdit->setToolTip(name);
    // A name measuring 300 pixels gets a minimum width of 324; one measuring 600 is held to 480.
    nameEdit->setMinimumWidth(qMin(480, nameEdit->fontMetrics().horizontalAdvance(name) + 24));
    grid->addWidget(nameEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("库存数量"), this), 3, 0);
    grid->addWidget(readOnly(QStringLiteral("Edit3"), numberText(quantity)), 3, 1);
    grid->addWidget(new QLabel(unit, this), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("调整数量"), this), 4, 0);
    grid->addWidget(m_quantity, 4, 1);
    grid->addWidget(new QLabel(unit, this), 4, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &Tfrm_kctz_new::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the quantity box confirms, the same as the OK button.
    connect(m_quantity, &QLineEdit::returnPressed, this, &Tfrm_kctz_new::confirm);
    m_quantity->setFocus();
}

void Tfrm_kctz_new::confirm()
{
    double quantity = 0;
    // An empty box means zero, but only after the user agrees to the destructive question;
    // quantity then stays 0.
    if (m_quantity->text().trimmed().isEmpty()) {
        if (!Messages::questionDestructive(QStringLiteral("库存调整"), QStringLiteral("库存调整为零(0)吗？")))
            return;
    } else {
        QString problem;
        // Non-empty text must pass parseQuantity, whose problem text is shown on failure. The box
        // is refocused with its text selected for retyping.
        if (!StockAdjuster::parseQuantity(m_quantity->text(), &quantity, &problem)) {
            Messages::warning(problem);
            m_quantity->setFocus();
            m_quantity->selectAll();
            return;
        }
    }
    try {
        // An Error from the adjustment leaves the dialog open, so another quantity can be tried or
        // the dialog cancelled.
        StockAdjuster(Session::current()).adjust(m_warehouse, m_code, quantity);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    // The confirmation message is shown before accepting, so the list requeries only after the
    // user has seen it.
    Messages::info(kAdjustedText, QStringLiteral("修改库存"));
    accept();
}

} // namespace tavomi
