/*
 * Maintains the list of sales sites through a dialog with three modes: Browse, Adding and
 * Changing. The first press of 增加 or 修改 enters its mode and relabels the button 保存; a second press
 * saves through addSite or changeSite, then returns to Browse and rebuilds the table. setMode
 * alone decides which widgets are enabled, so the list and delete are off while a record is being
 * entered. The name can be edited only while adding. Cancel leaves a mode, or closes the dialog
 * from Browse.
 */
#include "ui/sales/sell_node_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "sales/sites.h"
#include "ui/common/form_helpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavomi {

Tfrm_sell_node::Tfrm_sell_node(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_sell_node"));
    setWindowTitle(QStringLiteral("销售站点设置"));
    auto *layout = new QVBoxLayout(this);
    // The column order is name, kind, warehouse, remark; reload, loadRow and deletePressed index
    // by it.
    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("站点名称"), QStringLiteral("站点性质"), QStringLiteral("所属仓库"), QStringLiteral("备注")});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table is read-only; all edits go through the fields below it.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);

    auto *form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_name->setMaxLength(8);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addWidget(new QLabel(QStringLiteral("最多可设置4个站点汉字"), this));
    form->addRow(QStringLiteral("站点名称："), nameRow);
    m_kind = new QLineEdit(this);
    m_kind->setObjectName(QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("站点性质："), m_kind);
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("ComboBox1"));
    form->addRow(QStringLiteral("所属仓库："), m_warehouse);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("Edit3"));
    form->addRow(QStringLiteral("备注："), m_remark);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("增加"), this);
    m_change = new QPushButton(QStringLiteral("修改"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_change->setObjectName(QStringLiteral("btnChange"));
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    for (QPushButton *b : {m_add, m_change, m_delete, cancel}) {
        // With auto-default off, Enter in a line edit presses no button; the returnPressed
        // connections below decide what Enter does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    setTabOrder(m_name, m_kind);
    setTabOrder(m_kind, m_warehouse);
    setTabOrder(m_warehouse, m_remark);

    connect(m_add, &QPushButton::clicked, this, &Tfrm_sell_node::addPressed);
    connect(m_change, &QPushButton::clicked, this, &Tfrm_sell_node::changePressed);
    connect(m_delete, &QPushButton::clicked, this, &Tfrm_sell_node::deletePressed);
    connect(cancel, &QPushButton::clicked, this, &Tfrm_sell_node::cancelPressed);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Double-click acts only in Browse: it loads the clicked row and enters Changing.
        if (m_mode != Mode::Browse)
            return;
        loadRow(row);
        changePressed();
    });
    // Enter in a field moves on; in the last one it saves.
    for (QLineEdit *e : {m_name, m_kind})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // In Browse, Enter in the remark does nothing.
    connect(m_remark, &QLineEdit::returnPressed, this, [this] {
        if (m_mode == Mode::Adding)
            addPressed();
        else if (m_mode == Mode::Changing)
            changePressed();
    });

    try {
        // On failure the warning is shown and the dialog still opens, with an empty warehouse
        // list.
        FillPlaceCombo(Session::current(), 0, m_warehouse);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    // No warehouse is selected until a row is loaded or the user picks one.
    m_warehouse->setCurrentIndex(-1);
    reload();
    setMode(Mode::Browse);
    resize(560, 420);
}

void Tfrm_sell_node::reload()
{
    m_list->setRowCount(0);
    // If listing fails, the rows inserted before the error stay shown.
    try {
        for (const sales::Site &s : sales::listSites(Session::current())) {
            const int r = m_list->rowCount();
            m_list->insertRow(r);
            int c = 0;
            for (const QString &v : {s.name, s.kind, s.warehouse, s.remark})
                m_list->setItem(r, c++, new QTableWidgetItem(v));
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    // Selecting the first row gives delete and change a current row to work on.
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(0, 0);
}

void Tfrm_sell_node::loadRow(int row)
{
    // An out-of-range row, such as -1 when nothing is selected, leaves the fields as they are.
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_name->setText(m_list->item(row, 0)->text());
    m_kind->setText(m_list->item(row, 1)->text());
    // findText gives -1 for a warehouse not in the combo, which clears the selection.
    m_warehouse->setCurrentIndex(m_warehouse->findText(m_list->item(row, 2)->text()));
    m_remark->setText(m_list->item(row, 3)->text());
}

void Tfrm_sell_node::setMode(Mode mode)
{
    m_mode = mode;
    const bool entering = mode != Mode::Browse;
    m_add->setText(mode == Mode::Adding ? QStringLiteral("保存") : QStringLiteral("增加"));
    m_change->setText(mode == Mode::Changing ? QStringLiteral("保存") : QStringLiteral("修改"));
    m_add->setEnabled(mode != Mode::Changing);
    m_change->setEnabled(mode != Mode::Adding);
    // Disabling the list and delete while entering keeps the current row fixed until save or
    // cancel.
    m_delete->setEnabled(!entering);
    m_list->setEnabled(!entering);
    // In Changing the name stays read-only, since the record is sent with that name.
    m_name->setEnabled(mode == Mode::Adding);
    for (QWidget *w : {static_cast<QWidget *>(m_kind), static_cast<QWidget *>(m_warehouse), static_cast<QWidget *>(m_remark)})
        w->setEnabled(entering);
}

void Tfrm_sell_node::addPressed()
{
    // The first press only clears the fields and enters Adding; nothing is saved until the next
    // press.
    if (m_mode != Mode::Adding) {
        for (QLineEdit *e : {m_name, m_kind, m_remark})
            e->clear();
        m_warehouse->setCurrentIndex(-1);
        setMode(Mode::Adding);
        m_name->setFocus();
        return;
    }
    try {
        // The warehouse text is empty when none is selected.
        sales::addSite(Session::current(), {m_name->text(), m_kind->text(), m_warehouse->currentText(), m_remark->text()});
    } catch (const Error &e) {
        // On error the dialog stays in Adding with the entries kept, so they can be corrected and
        // saved again.
        Messages::plain(e.message());
        m_name->setFocus();
        return;
    }
    Messages::plain(QStringLiteral("站点增加成功!若要生效，请退出重新登入进销存软件系统!"));
    setMode(Mode::Browse);
    reload();
}

void Tfrm_sell_node::changePressed()
{
    if (m_mode != Mode::Changing) {
        if (m_list->rowCount() == 0) {
            Messages::plain(QStringLiteral("当前没有记录可以修改!"));
            return;
        }
        // Fields are loaded only when the name is blank; a currentRow of -1 becomes row 0. A row
        // already loaded by double-click or selection is kept.
        if (m_name->text().trimmed().isEmpty())
            loadRow(std::max(0, m_list->currentRow()));
        setMode(Mode::Changing);
        m_kind->setFocus();
        return;
    }
    try {
        sales::changeSite(Session::current(), {m_name->text(), m_kind->text(), m_warehouse->currentText(), m_remark->text()});
    } catch (const Error &e) {
        Messages::plain(e.message());
        // On error the dialog stays in Changing with the edits kept.
        return;
    }
    Messages::plain(QStringLiteral("修改成功!"));
    setMode(Mode::Browse);
    reload();
}

void Tfrm_sell_node::deletePressed()
{
    const int row = m_list->currentRow();
    if (m_list->rowCount() == 0 || row < 0) {
        Messages::plain(QStringLiteral("当前没有站点可以供删除!"));
        return;
    }
    // The name comes from the selected table row, not from the name field.
    const QString name = m_list->item(row, 0)->text();
    // Nothing is removed unless the user confirms.
    if (!Messages::questionDestructive(QStringLiteral("提示"), QStringLiteral("确定要删除站点[%1]吗？").arg(name)))
        return;
    try {
        sales::removeSite(Session::current(), name);
    } catch (const Error &e) {
        Messages::plain(e.message());
        return;
    }
    Messages::plain(QStringLiteral("删除成功!"));
    reload();
}

void Tfrm_sell_node::cancelPressed()
{
    if (m_mode == Mode::Browse) {
        reject();
        return;
    }
    setMode(Mode::Browse);
    // Reloading the current row discards what was typed; after an abandoned add, it shows the
    // selected site again.
    loadRow(m_list->currentRow());
}

} // namespace tavomi
