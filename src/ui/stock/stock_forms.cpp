/*
 * Builds the stock query windows. A chooser opens either the company-total list or one warehouse's
 * list through the form registry. Both lists are StockListForm dialogs that rebuild their SQL from
 * the filter radios, the valuation choice, the supplier and the goods name whenever an input
 * changes. The total window adds a hidden panel that a double click fills with the goods' stock in
 * each warehouse, and the goods picker fills in the name filter. The filter radios are kept in
 * StockFilter order, so an enumerator's value doubles as their index.
 */
#include "ui/stock/stock_forms.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/common/form_helpers.h"
#include "ui/finance/finance_common.h"
#include "ui/masterdata/partner_picker.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavomi {

using namespace stock;

namespace {

const QString kExportTitle = QStringLiteral("库存查询");

// Builds a read-only table with one column per title, single-row selection and no row header;
// callers add the rows.
QTableWidget *makeTable(QWidget *parent, const QString &objectName, const QStringList &titles)
{
    auto *t = new QTableWidget(0, int(titles.size()), parent);
    t->setObjectName(objectName);
    t->setHorizontalHeaderLabels(titles);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Number cells are only right-aligned here; the caller has already formatted the text.
QTableWidgetItem *cell(const QString &text, bool number = false)
{
    auto *item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// ---------------------------------------------------------------- chooser

Tfrm_kcloc_chose::Tfrm_kcloc_chose(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_kcloc_chose"));
    setWindowTitle(QStringLiteral("库存查询"));
    auto *group = new QGroupBox(QStringLiteral("查询类型选择"), this);
    m_total = new QRadioButton(QStringLiteral("查询汇总库存"), group);
    m_total->setObjectName(QStringLiteral("RadioButton1"));
    m_warehouse = new QRadioButton(QStringLiteral("查询仓库明细"), group);
    m_warehouse->setObjectName(QStringLiteral("RadioButton2"));
    m_total->setChecked(true);
    m_list = new QComboBox(group);
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    // The combo lists the session's warehouses; with none, the index is set to -1 so currentText
    // is empty.
    FillPlaceCombo(Session::current(), 0, m_list);
    m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
    // Hidden until the warehouse option is chosen; the toggled connection below ties its
    // visibility to that radio.
    m_list->hide();
    auto *inner = new QVBoxLayout(group);
    inner->addWidget(m_total);
    auto *line = new QHBoxLayout;
    line->addWidget(m_warehouse);
    line->addWidget(m_list, 1);
    inner->addLayout(line);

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
    connect(m_warehouse, &QRadioButton::toggled, m_list, &QWidget::setVisible);
    connect(ok, &QPushButton::clicked, this, &Tfrm_kcloc_chose::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_kcloc_chose::confirm()
{
    // The total window needs no argument, while the warehouse window gets the warehouse name as
    // its first registry argument.
    if (m_total->isChecked()) {
        FormRegistry::open(QStringLiteral("Tfrm_sskc"), this);
        return;
    }
    const QString warehouse = m_list->currentText();
    // With no warehouse chosen, nothing opens and the chooser stays up.
    if (!warehouse.isEmpty())
        FormRegistry::open(QStringLiteral("Tfrm_sskc_sub"), this, {warehouse});
}

// ---------------------------------------------------------------- stock list

StockListForm::StockListForm(const QString &warehouse, QWidget *parent)
    : QDialog(parent)
    , m_warehouseName(warehouse)
{
    setWindowTitle(QStringLiteral("库存查询管理"));
    resize(1100, 660);

    auto *filters = new QGroupBox(QStringLiteral("商品过滤区"), this);
    auto *filterLine = new QHBoxLayout(filters);
    auto *filterGroup = new QButtonGroup(this);
    const QStringList filterTexts = {QStringLiteral("零库存"), QStringLiteral("小于0库存"), QStringLiteral("大于0库存"),
                                     QStringLiteral("全部"), QStringLiteral("商品")};
    // Radios are appended in StockFilter order and named RadioButton1 to RadioButton5, so
    // filterOption and options can index m_filters by the enumerator's value.
    for (int i = 0; i < filterTexts.size(); ++i) {
        auto *r = new QRadioButton(filterTexts.at(i), filters);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        filterGroup->addButton(r);
        filterLine->addWidget(r);
        m_filters << r;
    }
    // The positive-stock filter starts checked; this happens before the toggled connections exist,
    // so no query runs yet.
    m_filters.at(int(StockFilter::Positive))->setChecked(true);

    auto *valuation = new QGroupBox(QStringLiteral("成本核算方法"), this);
    auto *valuationLine = new QHBoxLayout(valuation);
    auto *booked = new QRadioButton(QStringLiteral("采用先进先出算法"), valuation);
    booked->setObjectName(QStringLiteral("RadioButton6"));
    m_weighted = new QRadioButton(QStringLiteral("采用加权平均算法"), valuation);
    m_weighted->setObjectName(QStringLiteral("RadioButton7"));
    // Booked valuation is the default; only m_weighted is kept because options reads the choice
    // from it alone.
    booked->setChecked(true);
    auto *valuationGroup = new QButtonGroup(this);
    valuationGroup->addButton(booked);
    valuationGroup->addButton(m_weighted);
    valuationLine->addWidget(booked);
    valuationLine->addWidget(m_weighted);

    m_supplier = makeEdit(this, QStringLiteral("Edit1"));
    auto *findSupplier = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("查找供应商"));
    m_goodsLabel = new QLabel(QStringLiteral("商品名称"), this);
    m_goods = makeEdit(this, QStringLiteral("Edit2"));
    m_findGoods = makeButton(this, QStringLiteral("BitBtn5"), QStringLiteral("查找商品"));
    // The goods-name widgets show only while the goods filter is checked, through the toggled
    // connection below.
    for (QWidget *w : {static_cast<QWidget *>(m_goodsLabel), static_cast<QWidget *>(m_goods), static_cast<QWidget *>(m_findGoods)})
        w->hide();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({{QStringLiteral("编码"), QStringLiteral("编码"), GridFormat::Text, true, false, 110},
                        {QStringLiteral("备注"), QStringLiteral("条形码"), GridFormat::Text, true, false, 120},
                        {QStringLiteral("品名"), QStringLiteral("品名"), GridFormat::Text, true, false, 200},
                        {QStringLiteral("单位"), QStringLiteral("单位")},
                        {QStringLiteral("数量"), QStringLiteral("当前库存"), GridFormat::Number, true, true},
                        {QStringLiteral("加权价"), QStringLiteral("加权价"), GridFormat::Amount, false},
                        {QStringLiteral("金额"), QStringLiteral("金额"), GridFormat::Amount, true, true},
                        {QStringLiteral("进价"), QStringLiteral("进价"), GridFormat::Amount},
                        {QStringLiteral("批价"), QStringLiteral("批价"), GridFormat::Amount},
                        {QStringLiteral("售价"), QStringLiteral("售价"), GridFormat::Amount},
                        {QStringLiteral("公司名"), QStringLiteral("供应商"), GridFormat::Text, true, false, 160}});
    // Rows are keyed on 编码, the value Tfrm_sskc reads back on a double click.
    m_grid->setRowKey(QStringLiteral("编码"));
    m_grid->sortBy(QStringLiteral("品名"), Qt::AscendingOrder);

    auto *close = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("退出管理"));
    auto *refresh = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("刷新下面条件记录"));
    auto *exportButton = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("导出EXCEL"));

    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    groups->addWidget(filters);
    groups->addWidget(valuation);
    groups->addStretch(1);
    layout->addLayout(groups);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("供应商"), this));
    search->addWidget(m_supplier);
    search->addWidget(findSupplier);
    search->addSpacing(20);
    search->addWidget(m_goodsLabel);
    search->addWidget(m_goods);
    search->addWidget(m_findGoods);
    search->addStretch(1);
    layout->addLayout(search);
    layout->addWidget(m_grid, 1);
    // The toolbar is its own widget so addToolButton can reach its layout, which holds refresh,
    // export, a stretch and close in that order.
    m_toolbar = new QWidget(this);
    auto *tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(refresh);
    tools->addWidget(exportButton);
    tools->addStretch(1);
    tools->addWidget(close);
    layout->addWidget(m_toolbar);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(refresh, &QPushButton::clicked, this, &StockListForm::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &StockListForm::exportList);
    connect(findSupplier, &QPushButton::clicked, this,
            [this] { FormRegistry::open(QStringLiteral("Tfrm_gyshz_check"), this, pickerTargets(QString(), QStringLiteral("Edit1"))); });
    // The supplier search stays disabled unless a form named Tfrm_gyshz_check is registered.
    findSupplier->setEnabled(FormRegistry::contains(QStringLiteral("Tfrm_gyshz_check")));
    connect(m_findGoods, &QPushButton::clicked, this, &StockListForm::chooseGoods);
    connect(m_filters.at(int(StockFilter::Goods)), &QRadioButton::toggled, this, [this](bool on) {
        m_goodsLabel->setVisible(on);
        m_goods->setVisible(on);
        m_findGoods->setVisible(on);
    });
    connect(m_grid, &DataGrid::activated, this, [this](int row) { rowActivated(row); });
    // The radio buttons of a group toggle together: one signal per change is enough.
    QList<QWidget *> triggers = {m_supplier, m_goods, m_weighted};
    for (QRadioButton *r : m_filters)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                runQuery();
        });
    // The edits and the weighted radio run the query through refreshOnChange; the booked radio
    // needs no entry because m_weighted toggles whenever it does.
    refreshOnChange(this, triggers, [this] { runQuery(); });
    // The first query runs inside the base constructor, before any subclass constructor body.
    runQuery();
}

QRadioButton *StockListForm::filterOption(StockFilter filter) const
{
    return m_filters.at(int(filter));
}

StockQueryOptions StockListForm::options() const
{
    StockQueryOptions o;
    o.warehouse = m_warehouseName;
    // Radios in one QButtonGroup are exclusive, so at most one index matches; if none is checked,
    // the filter keeps StockQueryOptions' default.
    for (int i = 0; i < m_filters.size(); ++i)
        if (m_filters.at(i)->isChecked())
            o.filter = StockFilter(i);
    o.valuation = m_weighted->isChecked() ? Valuation::Weighted : Valuation::Booked;
    o.supplier = m_supplier->text();
    // Only the goods name is trimmed; the supplier text is passed as typed.
    o.goodsName = m_goods->text().trimmed();
    return o;
}

void StockListForm::runQuery()
{
    try {
        // The SQL and its bound values are rebuilt from the current controls on each call; if
        // stockQuery throws, neither grid call runs and the error becomes a warning.
        const StockSql q = stockQuery(Session::current(), options());
        // The weighted price column is shown only while weighted valuation is chosen.
        m_grid->setColumnVisible(QStringLiteral("加权价"), m_weighted->isChecked());
        m_grid->setQuery(q.sql, q.values);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void StockListForm::exportList()
{
    // Querying again first makes the exported rows match the filters as they are now, not as they
    // were at the last refresh.
    runQuery();
    exportGridRows(m_grid, kExportTitle);
}

void StockListForm::addToolButton(QPushButton *button)
{
    // Index 1 puts the button just after refresh and before export, the stretch and close; of two
    // added buttons, the later one lands before the earlier.
    static_cast<QHBoxLayout *>(m_toolbar->layout())->insertWidget(1, button);
}

// Plain list windows do nothing on a double click; Tfrm_sskc and the adjustment list override
// this.
void StockListForm::rowActivated(int)
{
}

void StockListForm::chooseGoods()
{
    // The picker is modal, and the goods filter changes only when a name is accepted.
    GoodsNamePicker picker(this);
    if (picker.exec() == QDialog::Accepted)
        m_goods->setText(picker.chosenName());
}

// ---------------------------------------------------------------- total and warehouse windows

Tfrm_sskc::Tfrm_sskc(QWidget *parent)
    : StockListForm(QString(), parent)
{
    setObjectName(QStringLiteral("Tfrm_sskc"));
    // The per-warehouse panel is built once, hidden, and refilled by each showWarehouses call.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_table = makeTable(m_panel, QStringLiteral("grid1"),
                        {QStringLiteral("店内码"), QStringLiteral("条形码"), QStringLiteral("品名规格"), QStringLiteral("库存数量"),
                         QStringLiteral("库存金额"), QStringLiteral("所在仓库区")});
    auto *closePanel = makeButton(m_panel, QStringLiteral("BitBtn6"), QStringLiteral("关 闭"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->addWidget(m_table, 1);
    auto *line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(closePanel);
    panelLayout->addLayout(line);
    m_panel->setMinimumHeight(220);
    m_panel->hide();
    // The panel takes the place just above the toolbar.
    static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->count() - 1, m_panel);
    connect(closePanel, &QPushButton::clicked, m_panel, &QWidget::hide);
    grid()->view()->setToolTip(QStringLiteral("双击可以查看各仓库的库存"));
}

void Tfrm_sskc::rowActivated(int row)
{
    const QString code = grid()->value(row, QStringLiteral("编码")).toString();
    // An empty code, for example from a row without one, opens nothing.
    if (!code.isEmpty())
        showWarehouses(code);
}

void Tfrm_sskc::showWarehouses(const QString &code)
{
    QList<WarehouseStock> rows;
    try {
        rows = stockByWarehouse(Session::current(), code);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    // Setting the row count first drops the previous goods' extra rows, then each remaining row is
    // overwritten cell by cell.
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const WarehouseStock &w = rows.at(r);
        m_table->setItem(r, 0, cell(w.code));
        m_table->setItem(r, 1, cell(w.barcode));
        m_table->setItem(r, 2, cell(w.name));
        // Rows whose found flag is false still show code, name and warehouse, but blank quantity
        // and amount rather than zero.
        m_table->setItem(r, 3, cell(w.found ? numberText(w.quantity) : QString(), true));
        m_table->setItem(r, 4, cell(w.found ? formatGridValue(w.amount, GridFormat::Amount) : QString(), true));
        m_table->setItem(r, 5, cell(w.warehouse));
    }
    m_panel->show();
    m_table->setFocus();
}

Tfrm_sskc_sub::Tfrm_sskc_sub(const QString &warehouse, QWidget *parent)
    : StockListForm(warehouse, parent)
{
    setObjectName(QStringLiteral("Tfrm_sskc_sub"));
    // For warehouse 一号仓, the title reads 库存查询管理 当前仓库：[一号仓].
    setWindowTitle(QStringLiteral("库存查询管理 当前仓库：[") + warehouse + QStringLiteral("]"));
}

// ---------------------------------------------------------------- goods picker

GoodsNamePicker::GoodsNamePicker(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_check_sp"));
    setWindowTitle(QStringLiteral("查找商品"));
    resize(640, 420);
    m_search = makeEdit(this, QStringLiteral("Edit1"));
    m_search->setToolTip(QStringLiteral("输入编码、条码或品名的一部分"));
    // kGoodsPickerRows is both the number of rows shown and the number in this notice.
    m_more = new QLabel(QStringLiteral("只列出前%1种商品,请输入更多字符缩小查找范围").arg(kGoodsPickerRows), this);
    m_more->hide();
    m_table = makeTable(this, QStringLiteral("DBGrid1"),
                        {QStringLiteral("编码"), QStringLiteral("条码"), QStringLiteral("品名"), QStringLiteral("批价"), QStringLiteral("售价")});
    auto *layout = new QVBoxLayout(this);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("查找商品"), this));
    line->addWidget(m_search, 1);
    layout->addLayout(line);
    layout->addWidget(m_more);
    layout->addWidget(m_table, 1);
    connect(m_search, &QLineEdit::textChanged, this, &GoodsNamePicker::search);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { take(row); });
    // Both widgets are filtered so Enter takes the current row from either, and Down moves from
    // the edit into the table.
    m_search->installEventFilter(this);
    m_table->installEventFilter(this);
    // An empty search lists the first goods before anything is typed.
    search(QString());
}

void GoodsNamePicker::search(const QString &text)
{
    // Clearing first means a failed search leaves an empty table rather than the previous results.
    m_table->setRowCount(0);
    try {
        // One row beyond the limit is asked for, so the loop can tell whether more goods match.
        QSqlQuery q = SearchGoods(Session::current(), text.trimmed(), kGoodsPickerRows + 1);
        int row = 0;
        // next() runs before the row check, so once N rows are shown it still advances onto an
        // N+1th record if one exists. With N+1 matches the query ends on a valid record and the
        // notice shows; with N matches next() fails and the query is no longer valid.
        while (q.next() && row < kGoodsPickerRows) {
            m_table->insertRow(row);
            m_table->setItem(row, 0, cell(q.value(0).toString()));
            m_table->setItem(row, 1, cell(q.value(1).toString()));
            m_table->setItem(row, 2, cell(q.value(2).toString()));
            m_table->setItem(row, 3, cell(formatGridValue(q.value(3), GridFormat::Amount), true));
            m_table->setItem(row, 4, cell(formatGridValue(q.value(4), GridFormat::Amount), true));
            ++row;
        }
        m_more->setVisible(q.isActive() && q.isValid());
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    // Selecting row 0 lets Enter take the first match straight away.
    if (m_table->rowCount() > 0)
        m_table->selectRow(0);
}

void GoodsNamePicker::take(int row)
{
    // currentRow is -1 when nothing is selected, and an empty table has no rows; both cases return
    // without accepting.
    if (row < 0 || row >= m_table->rowCount())
        return;
    // Column 2 holds 品名, the value chosenName hands back.
    m_chosen = m_table->item(row, 2)->text();
    accept();
}

bool GoodsNamePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter from either watched widget takes the table's current row; it is consumed so
            // the dialog's default-button handling never sees it.
            take(m_table->currentRow());
            return true;
        }
        // Down leaves the search edit only when there is a row to land on.
        if (watched == m_search && key == Qt::Key_Down && m_table->rowCount() > 0) {
            m_table->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavomi
