/*
 * Shows the stock alarm list, the goods outside their stock limits, for all warehouses or for one.
 * The warehouse box and the three filter radios feed stockAlarmQuery, whose SQL and bound values
 * go to the DataGrid. Changing the warehouse or pressing refresh logs the query and reruns it.
 * Switching a filter on reruns it without logging. Print refreshes first so the report matches
 * current data, and export writes out the grid's rows.
 */
#include "ui/stock/kcbj_frm.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/session.h"
#include "ui/common/data_grid.h"
#include "ui/common/form_helpers.h"
#include "ui/finance/finance_common.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace tavomi {

using namespace stock;

Tfrm_kcbj::Tfrm_kcbj(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_kcbj"));
    setWindowTitle(QStringLiteral("库存报警管理"));
    resize(1000, 620);
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("ComboBox1"));
    // The all-warehouses entry goes first, so index 0 selects it and the places from
    // FillPlaceCombo follow it.
    m_warehouse->addItem(kAllWarehouses);
    FillPlaceCombo(Session::current(), 0, m_warehouse);
    // This runs before currentIndexChanged is connected, so it triggers no refresh. The
    // constructor's closing refresh loads the list once.
    m_warehouse->setCurrentIndex(0);

    auto *filters = new QGroupBox(QStringLiteral("过滤区"), this);
    auto *filterLine = new QHBoxLayout(filters);
    // None is chosen at first: the list as computed.
    auto *group = new QButtonGroup(this);
    const QStringList texts = {QStringLiteral("显示超过库存上限"), QStringLiteral("显示低于库存下限"), QStringLiteral("显示全部")};
    for (int i = 0; i < texts.size(); ++i) {
        auto *r = new QRadioButton(texts.at(i), filters);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(r);
        filterLine->addWidget(r);
        m_filters << r;
        // Only the radio being switched on reruns the query. The one switching off also emits
        // toggled(false), and ignoring that avoids a second query.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                runQuery();
        });
    }

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns({{QStringLiteral("编码"), QStringLiteral("编码"), GridFormat::Text, true, false, 110},
                        {QStringLiteral("名称"), QStringLiteral("名称"), GridFormat::Text, true, false, 200},
                        {QStringLiteral("单位"), QStringLiteral("单位")},
                        {QStringLiteral("当前库存"), QStringLiteral("当前库存")},
                        {QStringLiteral("库存上限"), QStringLiteral("库存上限")},
                        {QStringLiteral("库存下限"), QStringLiteral("库存下限")},
                        {QStringLiteral("超过库存上限"), QStringLiteral("超过库存上限"), GridFormat::Text, true, false, 110},
                        {QStringLiteral("低于库存下限"), QStringLiteral("低于库存下限"), GridFormat::Text, true, false, 110}});
    // Every listed goods is out of its limits: yellow with red text.
    m_grid->setRowColors([](const QSqlRecord &) { return RowColors{QColor(255, 255, 0), QColor(255, 0, 0)}; });
    // The list opens sorted by name, ascending.
    m_grid->sortBy(QStringLiteral("名称"), Qt::AscendingOrder);

    auto *close = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("退出管理"));
    auto *refreshButton = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("刷新下面条件记录"));
    auto *printButton = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("打印预览"));
    auto *exportButton = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("导出EXCEL"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("请选择仓库："), this));
    top->addWidget(m_warehouse);
    top->addWidget(filters);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    auto *tools = new QHBoxLayout;
    for (QPushButton *b : {refreshButton, printButton, exportButton})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(close);
    layout->addLayout(tools);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(refreshButton, &QPushButton::clicked, this, &Tfrm_kcbj::refresh);
    connect(printButton, &QPushButton::clicked, this, &Tfrm_kcbj::print);
    connect(exportButton, &QPushButton::clicked, this, &Tfrm_kcbj::exportList);
    connect(m_warehouse, &QComboBox::currentIndexChanged, this, &Tfrm_kcbj::refresh);
    refresh();
}

// m_filters follows the order of the texts list: 0 is over the upper limit, 1 under the lower, 2
// all. None has no radio and gives nullptr.
QRadioButton *Tfrm_kcbj::filterOption(AlarmFilter f) const
{
    switch (f) {
    case AlarmFilter::Over:
        return m_filters.at(0);
    case AlarmFilter::Under:
        return m_filters.at(1);
    case AlarmFilter::All:
        return m_filters.at(2);
    case AlarmFilter::None:
        break;
    }
    return nullptr;
}

AlarmFilter Tfrm_kcbj::filter() const
{
    // Only the three filters with radios are asked for here, so the null return for None is never
    // dereferenced.
    for (AlarmFilter f : {AlarmFilter::Over, AlarmFilter::Under, AlarmFilter::All})
        if (filterOption(f)->isChecked())
            return f;
    return AlarmFilter::None;
}

void Tfrm_kcbj::refresh()
{
    try {
        // A failed log entry is only warned about; the query still runs.
        logAction(Session::current(), kLogGeneral, QStringLiteral("库存报警查询"));
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    runQuery();
}

void Tfrm_kcbj::runQuery()
{
    Session &s = Session::current();
    try {
        // The warehouse goes in as its shown text, the all-warehouses entry included. An Error
        // from building or running the query is shown as a warning.
        const StockSql q = stockAlarmQuery(s, m_warehouse->currentText(), filter());
        m_grid->setQuery(q.sql, q.values);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void Tfrm_kcbj::print()
{
    // Refreshing first logs the query and reloads the grid, so the report prints current stock.
    // The last argument is the message for an empty list.
    refresh();
    printGridReport(this, m_grid, QStringLiteral("zcfrf/kcbj1_report.frf"), QStringLiteral("库存报警信息报表"), QString(), QString(),
                    QStringLiteral("当前没有记录可打印！"));
}

void Tfrm_kcbj::exportList()
{
    // Writes out the rows the grid holds under the current warehouse, filter and sort.
    exportGridRows(m_grid, QStringLiteral("库存报警"));
}

} // namespace tavomi
