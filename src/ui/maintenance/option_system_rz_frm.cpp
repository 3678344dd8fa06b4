/*
 * Builds the operation-log dialog. The date, work-number and category conditions feed a
 * parameterised query whose rows fill a DataGrid, and those rows can be exported to Excel. A
 * separate panel, hidden at first, has its own date range, category and work number; it deletes
 * the matching log rows and then refreshes the grid. The delete button only opens that panel, and
 * it is enabled only once query() has found rows. m_notice is shown around the blocking query, and
 * every list box ends with kAllChoice and opens on it.
 */
#include "ui/maintenance/option_system_rz_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "maintenance/operation_log.h"
#include "ui/common/data_grid.h"
#include "ui/finance/finance_common.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavomi {

using maintenance::kAllChoice;

namespace {

// Selects the last item, which every caller here makes kAllChoice, so a fresh list filters
// nothing. For example, the categories {重要, 一般, kAllChoice} give a count of 3, so the box opens at
// index 2.
QComboBox *choiceList(QWidget *parent, const QString &objectName, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(objectName);
    c->addItems(items);
    c->setCurrentIndex(c->count() - 1); // 全部
    c->setMinimumContentsLength(6);
    return c;
}

// Setting the buddy ties the caption to its widget for keyboard focus; the caption and the widget
// are added side by side in the same row.
void addRow(QHBoxLayout *row, QWidget *parent, const QString &caption, QWidget *widget)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(widget);
    row->addWidget(label);
    row->addWidget(widget);
}

// The whole text of a log cell: a long 操作内容 is cut in the grid.
class WholeCellText : public QObject
{
public:
    // The filter is parented to the view, so it is deleted with it. It is installed on the
    // viewport because the table's tooltip events are delivered there, not to the view itself.
    explicit WholeCellText(QTableView *view)
        : QObject(view)
        , m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event other than a tooltip request passes through unchanged.
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        auto *help = static_cast<QHelpEvent *>(event);
        // A point outside every cell gives an invalid index whose data converts to an empty
        // string, so any tooltip still on screen is hidden instead.
        const QString text = m_view->indexAt(help->pos()).data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, m_view->viewport());
        // Returning true consumes the event, so the view's own tooltip handling never runs.
        return true;
    }

private:
    QTableView *m_view;
};

} // namespace

Tfrm_option_system_rz::Tfrm_option_system_rz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_option_system_rz"));
    setWindowTitle(QStringLiteral("系统操作日志查询"));
    resize(1000, 600);
    Session &session = Session::current();
    const QDate today = Clock::now().date();
    QStringList workNumbers;
    // A failed lookup only warns. The dialog still opens, and kAllChoice is then the only work
    // number offered.
    try {
        workNumbers = maintenance::logWorkNumbers(session);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    workNumbers << kAllChoice;
    const QStringList categories = {QStringLiteral("重要"), QStringLiteral("一般"), kAllChoice};

    auto *exit = makeButton(this, QStringLiteral("ToolButton1"), QStringLiteral("退出管理"));
    auto *refresh = makeButton(this, QStringLiteral("ToolButton2"), QStringLiteral("刷新下面条件记录"));
    auto *exportButton = makeButton(this, QStringLiteral("ToolButton3"), QStringLiteral("导出EXCEL"));
    m_delete = makeButton(this, QStringLiteral("ToolButton4"), QStringLiteral("删除日志"));
    // Stays disabled until query() returns at least one row.
    m_delete->setEnabled(false);
    // Only refresh is a default button, so Enter in any condition field runs the query rather than
    // whichever button last had focus.
    for (QPushButton *b : {exit, refresh, exportButton, m_delete})
        b->setAutoDefault(false);
    refresh->setDefault(true);

    // The query range opens on the last 30 days, today included.
    m_from = makeDateEdit(this, QStringLiteral("DateTimePicker1"), today.addDays(-30));
    m_to = makeDateEdit(this, QStringLiteral("DateTimePicker2"), today);
    m_workNumber = choiceList(this, QStringLiteral("ComboBox1"), workNumbers);
    m_category = choiceList(this, QStringLiteral("ComboBox2"), categories);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The first string of each entry is the field name that the rest of the class matches on.
    // query() sorts on 排序, and the double-click handler looks for 操作内容.
    m_grid->setColumns({{QStringLiteral("日期"), QStringLiteral("操作日期")},
                        {QStringLiteral("时间"), QStringLiteral("操作时间")},
                        {QStringLiteral("操作电脑名"), QStringLiteral("操作所使用的电脑名"), GridFormat::Text, true, false, 140},
                        {QStringLiteral("操作内容"), QStringLiteral("操作内容"), GridFormat::Text, true, false, 300},
                        {QStringLiteral("操作员"), QStringLiteral("操作员姓名")},
                        {QStringLiteral("工号"), QStringLiteral("操作员工号")},
                        {QStringLiteral("性质"), QStringLiteral("操作重要性")},
                        {QStringLiteral("排序"), QString(), GridFormat::Text, false}});
    // Every cell shows its whole text as a tooltip, and 操作内容 in a box on a double click.
    new WholeCellText(m_grid->view());
    // The handler compares the field of the clicked column, so only 操作内容 opens a box, showing the
    // whole text the grid cuts off.
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_grid->columns().value(index.column()).field == QStringLiteral("操作内容"))
            Messages::info(index.data(Qt::DisplayRole).toString(), QStringLiteral("操作内容"));
    });
    m_notice = new QLabel(QStringLiteral("正在处理数据 请稍后......"), this);
    m_notice->setObjectName(QStringLiteral("Panel1"));
    m_notice->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid #a0a0a0; padding: 4px"));
    m_notice->hide();

    m_panel = new QGroupBox(QStringLiteral("删除日志选项"), this);
    m_panel->setObjectName(QStringLiteral("GroupBox2"));
    m_deleteFrom = makeDateEdit(m_panel, QStringLiteral("DateTimePicker3"), today.addDays(-30));
    // The delete range defaults to 30 through 10 days ago, so the most recent entries fall outside
    // it unless the user moves the dates.
    m_deleteTo = makeDateEdit(m_panel, QStringLiteral("DateTimePicker4"), today.addDays(-10));
    m_deleteCategory = choiceList(m_panel, QStringLiteral("ComboBox3"), categories);
    m_deleteWorkNumber = choiceList(m_panel, QStringLiteral("ComboBox4"), workNumbers);
    auto *remove = makeButton(m_panel, QStringLiteral("BitBtn1"), QStringLiteral("删 除"));
    auto *hide = makeButton(m_panel, QStringLiteral("BitBtn2"), QStringLiteral("取 消"));
    remove->setAutoDefault(false);
    hide->setAutoDefault(false);
    auto *panelRow = new QHBoxLayout(m_panel);
    addRow(panelRow, m_panel, QStringLiteral("删除日期范围："), m_deleteFrom);
    addRow(panelRow, m_panel, QStringLiteral("至"), m_deleteTo);
    addRow(panelRow, m_panel, QStringLiteral("操作性质："), m_deleteCategory);
    addRow(panelRow, m_panel, QStringLiteral("操作员工号："), m_deleteWorkNumber);
    panelRow->addStretch(1);
    panelRow->addWidget(remove);
    panelRow->addWidget(hide);
    m_panel->hide();

    auto *layout = new QVBoxLayout(this);
    auto *toolbar = new QHBoxLayout;
    for (QPushButton *b : {exit, refresh, exportButton, m_delete})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    layout->addLayout(toolbar);
    auto *conditions = new QHBoxLayout;
    addRow(conditions, this, QStringLiteral("操作日期："), m_from);
    addRow(conditions, this, QStringLiteral("至"), m_to);
    addRow(conditions, this, QStringLiteral("操作员工号："), m_workNumber);
    addRow(conditions, this, QStringLiteral("操作性质："), m_category);
    conditions->addStretch(1);
    layout->addLayout(conditions);
    layout->addWidget(m_panel);
    layout->addWidget(m_notice);
    layout->addWidget(m_grid, 1);

    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(refresh, &QPushButton::clicked, this, &Tfrm_option_system_rz::query);
    connect(exportButton, &QPushButton::clicked, this, &Tfrm_option_system_rz::exportRows);
    // Opening the panel deletes nothing; rows are removed only when the panel's 删 除 button calls
    // deleteRows().
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_panel->show();
        m_deleteFrom->setFocus();
    });
    connect(remove, &QPushButton::clicked, this, &Tfrm_option_system_rz::deleteRows);
    connect(hide, &QPushButton::clicked, m_panel, &QWidget::hide);
    // Tab runs through the query conditions to the refresh button, and the start date has focus
    // when the dialog opens.
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_workNumber);
    setTabOrder(m_workNumber, m_category);
    setTabOrder(m_category, refresh);
    m_from->setFocus();
}

void Tfrm_option_system_rz::query()
{
    m_notice->show();
    // repaint() draws the notice at once. The query blocks the event loop, so after a plain show()
    // the notice would not appear until the query ended.
    m_notice->repaint();
    // Dates go in as text and the combo texts as they read, kAllChoice included. logQuery turns
    // the filter into SQL and fills values with its bound parameters.
    maintenance::LogFilter filter{dateText(m_from), dateText(m_to), m_workNumber->currentText(), m_category->currentText()};
    try {
        QVariantList values;
        const QString sql = maintenance::logQuery(Session::current(), filter, &values);
        // The ascending sort on 排序 is applied only while no sort field is set, so a sort the user
        // chose in the grid survives a refresh.
        if (m_grid->sortField().isEmpty())
            m_grid->sortBy(QStringLiteral("排序"), Qt::AscendingOrder);
        m_grid->setQuery(sql, values);
    } catch (const Error &e) {
        // The notice is hidden on every exit path, before any message box appears.
        m_notice->hide();
        Messages::warning(e.message());
        return;
    }
    m_notice->hide();
    // Finding no rows warns but leaves the delete button as it was, which is enabled if an earlier
    // query found rows.
    if (m_grid->totalRows() == 0) {
        Messages::warning(QStringLiteral("没有查到此日期范围内符合的日志操作"), QStringLiteral("日志查询"));
        return;
    }
    m_delete->setEnabled(true);
}

void Tfrm_option_system_rz::exportRows()
{
    // Relies on the row count of the last query, so with no query yet, or none found, nothing is
    // exported.
    if (m_grid->totalRows() == 0) {
        Messages::info(QStringLiteral("当前无数据可导出!"));
        return;
    }
    ExportGridToExcel(QStringLiteral("系统操作日志查询"), m_grid);
}

void Tfrm_option_system_rz::deleteRows()
{
    // The filter comes from the panel's own fields, not from the query conditions above, so it can
    // remove rows the grid does not show.
    const maintenance::LogFilter filter{dateText(m_deleteFrom), dateText(m_deleteTo), m_deleteWorkNumber->currentText(),
                                        m_deleteCategory->currentText()};
    int removed = 0;
    try {
        removed = maintenance::deleteLogRows(Session::current(), filter);
        // Re-runs the grid's current query so the removed rows disappear. A failure here also
        // lands in the warning and skips the success message.
        m_grid->refresh();
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    // The count comes from deleteLogRows; for example, 12 removed rows read 共删除12条日志。. The panel
    // closes only after success, so after a failure the chosen options stay for another try.
    Messages::info(QStringLiteral("删除日志成功!") + QStringLiteral("共删除%1条日志。").arg(removed));
    m_panel->hide();
}

} // namespace tavomi
