/*
 * Report dialog driven entirely by a ReportDef. The constructor builds a toolbar, a filter panel
 * holding only the filters the definition has, and either a DataGrid, optionally split with a
 * ReportChart, or, for preview reports, a template design menu. run collects the filters into
 * ReportParams through params and calls runReport. It shows the result in the grid, as a query or
 * as an analysis result that also feeds the chart, or as a paged template preview. Filters can
 * rerun the report on change, with text fields waiting for a typing pause. The code treats members
 * of absent filters as null.
 */
#include "ui/reports/report_form.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "reports/chart_data.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/common/form_helpers.h"
#include "ui/common/paged_preview.h"
#include "ui/common/report_designer.h"
#include "ui/common/wait_note.h"
#include "ui/finance/finance_common.h"
#include "ui/masterdata/partner_picker.h"
#include "ui/reports/goods_quick_search.h"
#include "ui/reports/report_chart.h"
#include "ui/reports/report_print.h"
#include "ui/reports/result_source.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace tavomi {

using namespace reports;

namespace {

// A pause in typing before a text filter runs the report again.
constexpr int kTypingPauseMs = 300;

// Text columns are at least as wide as the sample name, other columns at least 80 px, and every
// column at least its title plus 24 px. A number column whose title measures 100 px gets 124.
QList<GridColumn> gridColumns(const QList<ReportColumn> &columns)
{
    // Wide enough for the title, and for names of a dozen characters.
    const QFontMetrics metrics(QApplication::font());
    QList<GridColumn> out;
    for (const ReportColumn &c : columns) {
        GridColumn g;
        g.field = c.field;
        g.title = c.title;
        // Only Amount and Number get their own formats; every other kind shows as text.
        g.format = c.kind == ValueKind::Amount ? GridFormat::Amount : c.kind == ValueKind::Number ? GridFormat::Number : GridFormat::Text;
        g.visible = !c.hidden;
        g.sum = c.sum;
        const int least = c.kind == ValueKind::Text ? metrics.horizontalAdvance(QStringLiteral("商场直接客户名称")) : 80;
        g.width = std::max(least, metrics.horizontalAdvance(c.title) + 24);
        out << g;
    }
    return out;
}

// Distinct non-empty values of a customer column, after an empty entry (no filter).
void fillDistinct(QComboBox *combo, const QString &column)
{
    // Index 0 is the empty entry, which params passes on as empty text.
    combo->addItem(QString());
    try {
        // The column name is put into the SQL text itself, since it cannot be a bound value; only
        // fixed column names are passed here.
        QSqlQuery q = Session::current().run(
            QStringLiteral("select distinct %1 from 客户 where %1 is not null and %1<>'' order by %1").arg(column));
        while (q.next())
            combo->addItem(q.value(0).toString());
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

QComboBox *combo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumWidth(120);
    return c;
}

QRadioButton *radio(QWidget *parent, const QString &name, const QString &text, bool checked = false)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(name);
    r->setChecked(checked);
    return r;
}

QGroupBox *group(QWidget *parent, const QString &title, const QList<QRadioButton *> &buttons)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QHBoxLayout(box);
    // Exclusivity is kept per box, so the cost, type and sort groups on one row each keep their
    // own checked button.
    auto *exclusive = new QButtonGroup(box);
    for (QRadioButton *b : buttons) {
        layout->addWidget(b);
        exclusive->addButton(b);
    }
    return box;
}

} // namespace

ReportForm::ReportForm(const ReportDef &def, QWidget *parent)
    : QDialog(parent)
    , m_def(def)
{
    setObjectName(def.form);
    setWindowTitle(def.caption);
    const bool grid = def.output == ReportDef::Output::Grid;
    // Preview reports need only the filter panel, so their window is smaller.
    resize(grid ? 1180 : 760, grid ? 700 : 330);
    auto *layout = new QVBoxLayout(this);

    // The toolbar.
    auto *bar = new QHBoxLayout;
    auto *close = makeButton(this, QStringLiteral("closeButton"), QStringLiteral("退出管理"));
    m_runButton = makeButton(this, QStringLiteral("runButton"), def.runText);
    // Enter on widgets that eventFilter does not watch runs the report through this default
    // button.
    m_runButton->setDefault(true);
    bar->addWidget(close);
    bar->addWidget(m_runButton);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_runButton, &QPushButton::clicked, this, &ReportForm::run);
    // Only grid reports with a type choice get "打印预览", since printPreview builds its template from
    // the grid's rows.
    if (grid && def.has(TypeChoice)) {
        auto *preview = makeButton(this, QStringLiteral("previewButton"), QStringLiteral("打印预览"));
        connect(preview, &QPushButton::clicked, this, &ReportForm::printPreview);
        bar->addWidget(preview);
    }
    if (grid) {
        auto *exportButton = makeButton(this, QStringLiteral("exportButton"), QStringLiteral("导出EXCEL"));
        connect(exportButton, &QPushButton::clicked, this, &ReportForm::exportGrid);
        bar->addWidget(exportButton);
    } else {
        auto *design = new QToolButton(this);
        design->setObjectName(QStringLiteral("designButton"));
        design->setText(QStringLiteral("▲ |编辑报表格式"));
        design->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(design);
        // Each menu entry designs the detail or the summary template, whatever type is selected on
        // the form.
        menu->addAction(QStringLiteral("设计明细表"), this, [this] { designTemplate(true); });
        menu->addAction(QStringLiteral("设计汇总表"), this, [this] { designTemplate(false); });
        design->setMenu(menu);
        bar->addWidget(design);
    }
    bar->addStretch(1);
    layout->addLayout(bar);

    // The heading is created only here; typeChanged fills its text for the selected type.
    if (def.has(TypeChoice) && grid) {
        m_heading = new QLabel(this);
        m_heading->setObjectName(QStringLiteral("heading"));
        m_heading->setAlignment(Qt::AlignCenter);
        QFont f = m_heading->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        m_heading->setFont(f);
        layout->addWidget(m_heading);
    }
    buildPanel(layout);

    if (grid) {
        m_grid = new DataGrid(this);
        m_grid->setObjectName(QStringLiteral("DBGrid1"));
        // params reads the panel built just above, so the first columns match the type checked by
        // default.
        m_grid->setColumns(gridColumns(def.columnsFor(params().detail)));
        if (def.chart.enabled()) {
            auto *split = new QSplitter(Qt::Horizontal, this);
            split->addWidget(m_grid);
            m_chart = new ReportChart(split);
            split->addWidget(m_chart);
            split->setStretchFactor(0, 3);
            split->setStretchFactor(1, 2);
            layout->addWidget(split, 1);
        } else {
            layout->addWidget(m_grid, 1);
        }
    } else {
        layout->addStretch(1);
    }
    if (m_goods) {
        // m_goods exists only when the definition has GoodsFilter, so the search panel does too.
        // The find button wired in buildPanel can be clicked only after this line has run.
        m_goodsSearch = new GoodsQuickSearch(this);
        connect(m_goodsSearch, &GoodsQuickSearch::chosen, this, [this](const QString &name) {
            m_goods->setText(name);
            m_goods->setFocus();
        });
    }
    // typeChanged runs before connectReruns creates m_typing. That works only because no report
    // has run yet; run calls m_typing->stop().
    typeChanged();
    connectReruns();
}

void ReportForm::buildPanel(QLayout *layout)
{
    auto row = [layout] {
        auto *line = new QHBoxLayout;
        // Assumes the layout is a box layout; the constructor passes a QVBoxLayout.
        static_cast<QBoxLayout *>(layout)->addLayout(line);
        return line;
    };
    auto caption = [this](QHBoxLayout *line, const QString &text, QWidget *w) {
        if (!text.isEmpty())
            line->addWidget(new QLabel(text, this));
        line->addWidget(w);
        // Every captioned filter gets the form's key filter, so Enter moves to the next field.
        w->installEventFilter(this);
    };

    QHBoxLayout *first = row();
    const QDate today = Clock::now().date();
    // The default range is the last 30 days through today.
    m_from = makeDateEdit(this, QStringLiteral("dt1"), today.addDays(-30));
    m_to = makeDateEdit(this, QStringLiteral("dt2"), today);
    caption(first, m_def.fromCaption, m_from);
    caption(first, m_def.toCaption, m_to);
    if (m_def.has(GoodsFilter)) {
        m_goods = makeEdit(this, QStringLiteral("Edit1"));
        m_goods->setMinimumWidth(180);
        // Definitions with a bracket message warn in refuseBrackets instead of showing this
        // tooltip.
        if (m_def.bracketText.isEmpty())
            m_goods->setToolTip(QStringLiteral("支持模糊查找,不能含有大括号'[']'哦"));
        caption(first, m_def.goodsCaption, m_goods);
        auto *find = makeButton(this, QStringLiteral("findGoods"), QStringLiteral("查找商品"));
        connect(find, &QPushButton::clicked, this, [this] { m_goodsSearch->open(m_goods); });
        first->addWidget(find);
    }
    if (m_def.has(WarehouseFilter)) {
        m_warehouse = combo(this, QStringLiteral("ComboBox2"));
        m_warehouse->addItem(QString());
        // The empty entry comes first, so clearing the box means all warehouses.
        FillPlaceCombo(Session::current(), 0, m_warehouse);
        caption(first, m_def.warehouseCaption, m_warehouse);
        if (m_def.bracketText.isEmpty())
            m_warehouse->setToolTip(QStringLiteral("要汇总全部仓库,清空本框即可"));
    }
    first->addStretch(1);

    if (m_def.has(PartnerFilter) || m_def.has(PartnerSubset)) {
        QHBoxLayout *line = row();
        // With a subset the radio buttons choose all or some partners, and the partner field and
        // its button sit in a box that is visible only while "some" is checked.
        const bool subset = m_def.has(PartnerSubset);
        m_partner = makeEdit(this, subset ? QStringLiteral("Edit4") : QStringLiteral("Edit3"));
        m_partner->setMinimumWidth(180);
        auto *find = makeButton(this, QStringLiteral("findPartner"), m_def.findPartnerText);
        connect(find, &QPushButton::clicked, this, &ReportForm::choosePartner);
        if (subset) {
            m_allPartners = radio(this, QStringLiteral("allPartners"), m_def.allPartnersText, true);
            m_somePartners = radio(this, QStringLiteral("somePartners"), m_def.somePartnersText);
            line->addWidget(group(this, m_def.subsetTitle, {m_allPartners, m_somePartners}));
            m_partnerBox = new QWidget(this);
            auto *box = new QHBoxLayout(m_partnerBox);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(new QLabel(m_def.partnerCaption, m_partnerBox));
            // Reparenting into the box makes hiding the box hide them. The key filter is installed
            // here by hand because caption is not used on this path.
            m_partner->setParent(m_partnerBox);
            find->setParent(m_partnerBox);
            box->addWidget(m_partner);
            box->addWidget(find);
            m_partner->installEventFilter(this);
            line->addWidget(m_partnerBox);
            m_partnerBox->setVisible(false);
            connect(m_somePartners, &QRadioButton::toggled, this, [this](bool on) {
                m_partnerBox->setVisible(on);
                if (on)
                    m_partner->setFocus();
            });
        } else {
            caption(line, m_def.partnerCaption, m_partner);
            line->addWidget(find);
        }
        line->addStretch(1);
    }

    if (m_def.has(SalespersonFilter) || m_def.has(AreaFilter) || m_def.has(StreetFilter)) {
        QHBoxLayout *line = row();
        if (m_def.has(SalespersonFilter)) {
            m_salesperson = combo(this, QStringLiteral("ComboBox3"));
            m_salesperson->addItem(QString());
            FillPlaceCombo(Session::current(), 1, m_salesperson);
            caption(line, QStringLiteral("业务员"), m_salesperson);
        }
        if (m_def.has(AreaFilter)) {
            m_area = combo(this, QStringLiteral("ComboBox1"));
            fillDistinct(m_area, QStringLiteral("所处片区"));
            caption(line, QStringLiteral("所处片区"), m_area);
        }
        if (m_def.has(StreetFilter)) {
            m_street = combo(this, QStringLiteral("ComboBox2"));
            fillDistinct(m_street, QStringLiteral("所处街区"));
            caption(line, QStringLiteral("所处街区"), m_street);
        }
        line->addStretch(1);
    }

    if (m_def.has(CostFilter) || m_def.has(TypeChoice) || m_def.has(SortChoice)) {
        QHBoxLayout *line = row();
        if (m_def.has(CostFilter)) {
            m_fifo = radio(this, QStringLiteral("fifo"), QStringLiteral("采用先进先出算法"), true);
            m_weighted = radio(this, QStringLiteral("weighted"), QStringLiteral("采用加权平均算法"));
            line->addWidget(group(this, QStringLiteral("成本核算方法"), {m_fifo, m_weighted}));
        }
        if (m_def.has(TypeChoice)) {
            // The document reports start on the detail, the order reports on the summary.
            const bool detailFirst = m_def.output == ReportDef::Output::Preview;
            m_detail = radio(this, QStringLiteral("rb1"), m_def.detailType.choice, detailFirst);
            m_summary = radio(this, QStringLiteral("rb2"), m_def.summaryType.choice, !detailFirst);
            line->addWidget(group(this, QStringLiteral("报表类型"), {m_detail, m_summary}));
            // One toggled signal fires for both directions of the switch, since the pair is
            // exclusive.
            connect(m_detail, &QRadioButton::toggled, this, &ReportForm::typeChanged);
        }
        if (m_def.has(SortChoice)) {
            QList<QRadioButton *> buttons;
            for (int i = 0; i < m_def.sortChoices.size(); ++i) {
                QRadioButton *b = radio(this, QStringLiteral("sort%1").arg(i), m_def.sortChoices.at(i), i == 0);
                // clicked, unlike toggled, is not emitted by chooseSort's setChecked, so choosing
                // a sort does not loop back here.
                connect(b, &QRadioButton::clicked, this, [this, i] { chooseSort(i); });
                buttons << b;
            }
            m_sortChoices = buttons;
            line->addWidget(group(this, QStringLiteral("排序"), buttons));
        }
        line->addStretch(1);
    }
}

void ReportForm::connectReruns()
{
    m_typing = new QTimer(this);
    // Single-shot and restarted on each keystroke, so run fires 300 ms after the last change.
    // Three characters typed 100 ms apart give one run, 300 ms after the third.
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, &ReportForm::run);
    auto typed = [this] { m_typing->start(); };
    if (m_goods && m_def.rerunsOn(GoodsFilter))
        connect(m_goods, &QLineEdit::textChanged, this, typed);
    if (m_partner && m_def.rerunsOn(PartnerText))
        connect(m_partner, &QLineEdit::textChanged, this, typed);
    const QList<QPair<QComboBox *, Filter>> combos = {
        {m_warehouse, WarehouseFilter}, {m_salesperson, SalespersonFilter}, {m_area, AreaFilter}, {m_street, StreetFilter}};
    // Combos for filters the definition lacks are null and are skipped.
    for (const auto &[box, filter] : combos)
        if (box && m_def.rerunsOn(filter))
            connect(box, &QComboBox::currentIndexChanged, this, &ReportForm::run);
    // toggled fires when weighted is checked and when it is unchecked, so switching in either
    // direction reruns once.
    if (m_weighted && m_def.rerunsOn(CostFilter))
        connect(m_weighted, &QRadioButton::toggled, this, &ReportForm::run);
}

ReportParams ReportForm::params() const
{
    // Starting from m_sort keeps the fields set by chooseSort; everything else is read fresh from
    // the panel.
    ReportParams p = m_sort;
    p.from = dateText(m_from);
    p.to = dateText(m_to);
    if (m_goods)
        p.goods = m_goods->text().trimmed();
    if (m_partner)
        p.partner = m_partner->text().trimmed();
    p.somePartners = m_somePartners && m_somePartners->isChecked();
    if (m_warehouse)
        p.warehouse = m_warehouse->currentText().trimmed();
    if (m_salesperson)
        p.salesperson = m_salesperson->currentText().trimmed();
    if (m_area)
        p.area = m_area->currentText().trimmed();
    if (m_street)
        p.street = m_street->currentText().trimmed();
    // Weighted cost applies only when that button exists and is checked; otherwise the basis is
    // Recorded.
    p.cost = m_weighted && m_weighted->isChecked() ? CostBasis::Weighted : CostBasis::Recorded;
    // Without a type choice the report counts as detail.
    p.detail = m_detail ? m_detail->isChecked() : true;
    return p;
}

bool ReportForm::refuseBrackets()
{
    // The check applies only when the definition has a bracket message and there is a goods field.
    if (!m_goods || m_def.bracketText.isEmpty() || !hasBracket(m_goods->text()))
        return false;
    Messages::warning(m_def.bracketText, m_def.bracketTitle.isEmpty() ? QStringLiteral("操作提示") : m_def.bracketTitle);
    return true;
}

void ReportForm::run()
{
    // Stops a pending typing rerun so that a click does not run the report a second time.
    m_typing->stop();
    if (refuseBrackets())
        return;
    ++m_runs;
    // m_ran is set even if the run then fails; typeChanged and exportGrid both check it.
    m_ran = true;
    try {
        Session &s = Session::current();
        std::optional<WaitNote> note;
        // The wait note lives in an optional so it can be closed before the preview or a message
        // box appears.
        if (!m_def.waitText.isEmpty())
            note.emplace(this, m_def.waitText);
        if (m_grid)
            m_grid->clear(); // let go of the last result before it is made again
        const ReportRun rows = runReport(s, m_def, params());
        if (m_def.output == ReportDef::Output::Preview) {
            note.reset();
            // Preview reports have no grid, so they return before the grid steps below.
            showPreview(rows);
            return;
        }
        showGridRows(rows);
        note.reset();
        // The empty-result message appears only when the definition provides one.
        if (m_grid->totalRows() == 0 && !m_def.emptyText.isEmpty())
            Messages::info(m_def.emptyText, m_def.emptyTitle.isEmpty() ? QStringLiteral("操作提示") : m_def.emptyTitle);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void ReportForm::showGridRows(const ReportRun &run)
{
    const ReportParams p = params();
    // Columns are reset on every run, because the type may have changed since the last one.
    m_grid->setColumns(gridColumns(m_def.columnsFor(p.detail)));
    if (run.isAnalysis()) {
        // The rows stay where the analysis added them up; the grid and the chart read them there.
        m_grid->setSource(std::make_shared<ResultSource>(run.result));
        if (m_chart)
            m_chart->setData(chartData(m_def, *run.result));
        return;
    }
    // The grid receives the SQL text and bound values and runs them itself; kept chooses the
    // row-order setting.
    m_grid->setQuery(run.rows.sql, run.rows.values, run.rows.kept ? RowOrder::Repeatable : RowOrder::Unknown);
}

void ReportForm::showPreview(const Query &rows)
{
    Session &s = Session::current();
    std::unique_ptr<TemplatePagedReport> report = makePagedReport(s, m_def, params(), rows);
    // The first page is checked so that an empty result gives the message instead of a blank
    // preview.
    if (!report->reach(0) || report->rowsOnPage(0) == 0) {
        Messages::info(m_def.emptyText, m_def.emptyTitle.isEmpty() ? QStringLiteral("操作提示") : m_def.emptyTitle);
        return;
    }
    if (!report->note().isEmpty())
        Messages::warning(report->note());
    ShowPagedReport(this, *report);
}

void ReportForm::printPreview()
{
    // Running first makes the grid match the current filters. The preview is then built from the
    // grid's ordered query, so it follows the grid's order.
    run();
    if (!m_grid || m_grid->totalRows() == 0) {
        Messages::info(QStringLiteral("当前没有记录可打印！"));
        return;
    }
    try {
        Session &s = Session::current();
        std::unique_ptr<TemplatePagedReport> report =
            makePagedReport(s, m_def, params(), {m_grid->orderedQuery(), m_grid->queryValues()});
        if (!report->note().isEmpty())
            Messages::warning(report->note());
        ShowPagedReport(this, *report);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void ReportForm::exportGrid()
{
    // Export needs at least one run and rows in the grid.
    if (!m_grid || !m_ran || m_grid->totalRows() == 0) {
        Messages::info(QStringLiteral("当前无数据可导出!"));
        return;
    }
    // The current type's export title is used, falling back to the definition's title when empty.
    const QString title = m_def.type(params().detail).exportTitle;
    ExportGridToExcel(title.isEmpty() ? m_def.exportTitle : title, m_grid);
}

void ReportForm::designTemplate(bool detail)
{
    try {
        Session &s = Session::current();
        ReportParams p = params();
        // The report runs with the requested type, whatever the radio shows, so the designer gets
        // sample data that fit that template.
        p.detail = detail;
        const report::ReportData data = designerData(s, m_def, p, runReport(s, m_def, p));
        DesignReportFile(this, m_def.type(detail).templatePath, data);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void ReportForm::chooseSort(int choice)
{
    reports::chooseSort(m_sort, choice);
    // Out-of-range choices still go to reports::chooseSort; only the radio update is skipped.
    if (choice >= 0 && choice < m_sortChoices.size())
        m_sortChoices.at(choice)->setChecked(true);
}

void ReportForm::typeChanged()
{
    const bool detail = params().detail;
    if (m_heading)
        m_heading->setText(m_def.type(detail).heading);
    if (m_grid) {
        // The grid is emptied and its columns reset for the new type. It is filled again only if a
        // report has already run.
        m_grid->clear();
        m_grid->setColumns(gridColumns(m_def.columnsFor(detail)));
        if (m_ran)
            run();
    }
}

void ReportForm::choosePartner()
{
    // The customer or supplier browser is opened by form name according to the definition's
    // partner side.
    const QString picker = m_def.partner == PartnerSide::Customer ? QStringLiteral("Tfrm_check_khzl") : QStringLiteral("Tfrm_gyshz_check");
    // The browser writes the name it takes into our partner field (it has no code field here).
    FormRegistry::open(picker, this, pickerTargets(QString(), m_partner->objectName()));
}

bool ReportForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a filter moves on to the next one (the last one reaches the run button).
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The key is consumed, so Enter in a filter never fires the default run button; only
        // widgets get this handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QWidget *>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavomi
