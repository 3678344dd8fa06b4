/*
 * A dialog that lists active goods (淘汰否 not '是') for typed text and hands back the codes taken.
 * search rebuilds the table on each edit, trying an exact 编码 match first and SearchGoods only when
 * that finds nothing, and never lists more than kGoodsPickerRows. m_marked keeps the Ctrl+clicked
 * codes across searches and shows them as √ in column 0. takeCurrent or takeMarked fills m_chosen
 * and accepts. The event filter on the box and the list turns Enter and Down into a search and
 * Enter in the list into taking the current row.
 */
#include "ui/sales/goods_pick_dialog.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"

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

namespace {

// Cells can be selected but not edited; number cells are right-aligned.
QTableWidgetItem *cellItem(const QString &text, bool number = false)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

} // namespace

PosGoodsPicker::PosGoodsPicker(const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PosGoodsPicker"));
    setWindowTitle(QStringLiteral("查找商品"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找:"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit12"));
    m_search->setPlaceholderText(QStringLiteral("输入编码、速记码或品名"));
    // The filter lets eventFilter catch Enter and Down typed in the box.
    m_search->installEventFilter(this);
    top->addWidget(m_search, 1);
    auto *import = new QPushButton(QStringLiteral("<<导入商品"), this);
    import->setObjectName(QStringLiteral("LbSpeedButton2"));
    import->setAutoDefault(false);
    import->setToolTip(QStringLiteral("按住Ctrl键点选多个商品后导入"));
    top->addWidget(import);
    layout->addLayout(top);

    m_list = new QTableWidget(0, 6, this);
    m_list->setObjectName(QStringLiteral("DBGrid2"));
    m_list->setHorizontalHeaderLabels({QString(), QStringLiteral("编码"), QStringLiteral("速记码"), QStringLiteral("品名"),
                                       QStringLiteral("售价"), QStringLiteral("批价")});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnWidth(0, 24);
    m_list->setColumnWidth(1, 110);
    m_list->setColumnWidth(2, 90);
    m_list->setColumnWidth(3, 220);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);
    // Shown by search only when the query had more rows than the cap.
    m_more = new QLabel(QStringLiteral("只列出前%1种商品，请输入更多文字缩小范围").arg(kGoodsPickerRows), this);
    m_more->hide();
    layout->addWidget(m_more);

    // textEdited fires only on typing, not on setText, so the constructor runs the first search
    // itself.
    connect(m_search, &QLineEdit::textEdited, this, &PosGoodsPicker::search);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int, int) { takeCurrent(); });
    // A plain click only selects the row; with Ctrl held the row's mark is toggled.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            toggleMark(row);
    });
    connect(import, &QPushButton::clicked, this, &PosGoodsPicker::takeMarked);
    resize(680, 420);
    m_search->setText(text);
    search(text);
}

void PosGoodsPicker::search(const QString &text)
{
    m_list->setRowCount(0);
    m_more->hide();
    Session &s = Session::current();
    const QString t = text.trimmed();
    // The queries ask for one row past the cap, and that extra row only shows the label; e.g. with
    // a cap of 100, limit 101 lists 100 rows and a 101st shows m_more.
    auto add = [this](QSqlQuery &q) {
        while (q.next()) {
            if (m_list->rowCount() >= kGoodsPickerRows) {
                m_more->show();
                return;
            }
            const int r = m_list->rowCount();
            m_list->insertRow(r);
            const QString code = q.value(0).toString();
            // Codes marked in an earlier search show their √ again, so marks survive a new search.
            m_list->setItem(r, 0, cellItem(m_marked.contains(code) ? QStringLiteral("√") : QString()));
            m_list->setItem(r, 1, cellItem(code));
            m_list->setItem(r, 2, cellItem(q.value(1).toString()));
            m_list->setItem(r, 3, cellItem(q.value(2).toString()));
            // The table order differs from the select order: column 4 (售价) takes query value 4 and
            // column 5 (批价) value 3.
            m_list->setItem(r, 4, cellItem(QString::number(q.value(4).toDouble(), 'f', 2), true));
            m_list->setItem(r, 5, cellItem(QString::number(q.value(3).toDouble(), 'f', 2), true));
        }
    };
    // Columns read: 编码,条码,品名,批价,售价 (the order the shared goods search gives).
    const QString select = QStringLiteral("select 编码,条码,品名,批价,售价 from 商品 where (淘汰否 is null or 淘汰否<>'是') ");
    try {
        if (t.isEmpty()) {
            // Empty text lists the first goods by code.
            QSqlQuery q = s.run(select + QStringLiteral("order by 编码 limit %1").arg(kGoodsPickerRows + 1));
            add(q);
        } else {
            // An exact code is tried first; only when it finds nothing does the wider SearchGoods
            // run, with the same cap plus one.
            QSqlQuery q = s.run(select + QStringLiteral("and 编码=?"), {t});
            add(q);
            if (m_list->rowCount() == 0) {
                QSqlQuery found = SearchGoods(s, t, kGoodsPickerRows + 1);
                add(found);
            }
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    // Selecting the first row lets Enter in the list take it at once.
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(0, 1);
}

void PosGoodsPicker::toggleMark(int row)
{
    const QString code = m_list->item(row, 1)->text();
    // removeAll returns how many it removed; zero means the code was not marked, so it is
    // appended, and marks keep their click order.
    if (m_marked.removeAll(code) == 0)
        m_marked << code;
    m_list->item(row, 0)->setText(m_marked.contains(code) ? QStringLiteral("√") : QString());
}

void PosGoodsPicker::takeCurrent()
{
    // An empty list has no current row and leaves the dialog open.
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    m_chosen = {m_list->item(row, 1)->text()};
    accept();
}

void PosGoodsPicker::takeMarked()
{
    // With nothing marked the button does nothing and the dialog stays open.
    if (m_marked.isEmpty())
        return;
    m_chosen = m_marked;
    accept();
}

bool PosGoodsPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter or Down reruns the search with the box's text and moves to the list; returning
        // true consumes the key.
        if (watched == m_search && (enter || key == Qt::Key_Down)) {
            search(m_search->text());
            m_list->setFocus();
            return true;
        }
        if (watched == m_list && enter) {
            takeCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavomi
