/*
 * Floating goods search panel laid over a report form. open places it below an anchor widget,
 * clears the text and lists the hits for an empty query. search, run by the button or by Enter in
 * the text field, refills the table from reports::quickSearchGoods and moves focus to the first
 * row. choose hides the panel and emits chosen with the row's 品名 cell. Keys come through
 * eventFilter, installed on both the field and the table. An application-wide focusChanged hook
 * hides the panel once focus lands outside it, and the panel stays hidden until open.
 */
#include "ui/reports/goods_quick_search.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "reports/goods_search.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavomi {

GoodsQuickSearch::GoodsQuickSearch(QWidget *form)
    : QFrame(form)
{
    setObjectName(QStringLiteral("GoodsQuickSearch"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The frame paints its own background, so the form widgets it covers do not show through.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("可输入[编码],[条码],[品名]任意一种查询"), this));
    auto *line = new QHBoxLayout;
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("searchText"));
    auto *find = new QPushButton(QStringLiteral("开始查找"), this);
    find->setObjectName(QStringLiteral("searchButton"));
    find->setAutoDefault(false);
    line->addWidget(m_text, 1);
    line->addWidget(find);
    layout->addLayout(line);
    // fill writes the columns in the order code, name, wholesale, retail, and choose reads column
    // 1 as the name.
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("searchGrid"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("品名"), QStringLiteral("批价"), QStringLiteral("售价")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    connect(find, &QPushButton::clicked, this, &GoodsQuickSearch::search);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    // Both children share one filter, so Esc behaves the same in either, while Enter searches or
    // chooses depending on which child has focus.
    m_table->installEventFilter(this);
    m_text->installEventFilter(this);
    // Leaving the panel hides it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // now is null when focus leaves the application, and that case keeps the panel shown.
        // isAncestorOf lets focus move between the field and the table without hiding it.
        if (isVisible() && now && !isAncestorOf(now))
            hide();
    });
    resize(560, 320);
    hide();
}

void GoodsQuickSearch::open(QWidget *anchor)
{
    QWidget *form = parentWidget();
    // The anchor's bottom-left corner is mapped into form coordinates, so the panel opens just
    // under it; with no anchor it opens at the form's top-left. mapTo needs the form to be an
    // ancestor of the anchor.
    QPoint at = anchor ? anchor->mapTo(form, QPoint(0, anchor->height())) : QPoint(0, 0);
    // Clamps x so the right edge stays inside the form. With form width 800, panel 560 and anchor
    // x 400, x becomes min(400, 240) = 240. A form narrower than the panel gives x 0.
    at.setX(std::min(at.x(), std::max(0, form->width() - width())));
    move(at);
    raise();
    show();
    m_text->clear();
    // An empty query lists what quickSearchGoods returns without a filter, at most
    // kGoodsPickerRows rows.
    fill(QString());
    m_text->setFocus();
}

void GoodsQuickSearch::search()
{
    fill(m_text->text());
    if (m_table->rowCount() > 0) {
        // With focus on the table, the next Enter goes to eventFilter's table branch and takes the
        // selected first row.
        m_table->setFocus();
        m_table->selectRow(0);
    }
}

void GoodsQuickSearch::fill(const QString &text)
{
    QList<reports::GoodsHit> hits;
    try {
        hits = reports::quickSearchGoods(Session::current(), text, kGoodsPickerRows);
    } catch (const Error &e) {
        // On failure hits stays empty, so the table below is cleared to zero rows.
        Messages::warning(e.message());
    }
    m_table->setRowCount(int(hits.size()));
    for (int r = 0; r < hits.size(); ++r) {
        const reports::GoodsHit &h = hits.at(r);
        // Null prices show blank; others show two decimals, so 3.5 reads "3.50".
        const QStringList cells = {h.code, h.name, h.wholesale.isNull() ? QString() : QString::number(h.wholesale.toDouble(), 'f', 2),
                                   h.retail.isNull() ? QString() : QString::number(h.retail.toDouble(), 'f', 2)};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

void GoodsQuickSearch::choose(int row)
{
    // Enter on a table with no current row passes -1, which ends here.
    if (row < 0 || row >= m_table->rowCount())
        return;
    // The name is read before hiding; the panel is already hidden when receivers of chosen run.
    const QString name = m_table->item(row, 1)->text();
    hide();
    Q_EMIT chosen(name);
}

bool GoodsQuickSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            hide();
            // Consuming Esc keeps it from reaching the dialog, where it would reject and close the
            // whole form.
            return true;
        }
        // Enter stays in the panel (it is not the form's run button).
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // In the table Enter takes the current row; in the text field it runs the search.
            if (watched == m_table)
                choose(m_table->currentRow());
            else
                search();
            return true;
        }
    }
    // Every other event goes on to the normal handling.
    return QFrame::eventFilter(watched, event);
}

} // namespace tavomi
