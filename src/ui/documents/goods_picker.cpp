/*
 * A floating panel over the bill form for finding goods and handing them to the item grid. Opening
 * it or typing in the search box fills a list of at most kRows goods; Enter or a double click
 * emits taken with one goods' code, while clicks, Ctrl+clicks and Space collect ticked goods that
 * importRequested asks the owner to import. Ticks live in m_ticked, keyed by code, and markTicks
 * redraws them after every search or tick, so a tick survives a new search. useSalesLayout changes
 * the columns and which price a tick records; ticks made before it keep the cost price. Escape
 * hides the panel and emits dismissed.
 */
#include "ui/documents/goods_picker.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ui/common/form_helpers.h"
#include "ui/documents/bill_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavomi {

// Shares the form's limit, so the picker and the form agree on how many rows one search lists.
const int GoodsPicker::kRows = kGoodsPickerRows;

namespace {

// List columns: a tick, then 编码,条码,品名,批价,售价,单位,进价.
enum Column { Tick = 0, Code = 1, Barcode = 2, Name = 3, Wholesale = 4, Retail = 5, Unit = 6, Cost = 7 };

} // namespace

// Ticks record the 进价 column until useSalesLayout switches them to 售价.
GoodsPicker::GoodsPicker(int priceDecimals, QWidget *form)
    : QFrame(form)
    , m_priceDecimals(priceDecimals)
    , m_tickedPrice(Cost)
{
    setObjectName(QStringLiteral("Panel4"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找商品"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit12"));
    // The filter turns Enter, "@", Down and Escape in this box into picker actions.
    m_search->installEventFilter(this);
    // textEdited fires only for user typing, not for setText, so each keystroke searches but
    // open() must search itself.
    connect(m_search, &QLineEdit::textEdited, this, &GoodsPicker::search);
    top->addWidget(m_search, 1);
    auto *find = new QPushButton(QStringLiteral("开始查找"), this);
    find->setObjectName(QStringLiteral("BitBtn3"));
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this] {
        search(m_search->text());
        m_list->setFocus();
    });
    top->addWidget(find);
    auto *import = new QPushButton(QStringLiteral("<<导入商品"), this);
    import->setObjectName(QStringLiteral("LbSpeedButton2"));
    import->setAutoDefault(false);
    import->setToolTip(QStringLiteral("按住Ctrl点选(或按空格勾选)多个商品后导入 (Insert)"));
    connect(import, &QPushButton::clicked, this, &GoodsPicker::importRequested);
    top->addWidget(import);
    layout->addLayout(top);
    // Shown by a search that finds more rows than the list takes.
    m_more = new QLabel(QStringLiteral("只列出前%1种商品,请输入更多字符缩小查找范围").arg(kRows), this);
    m_more->setObjectName(QStringLiteral("goodsMore"));
    m_more->hide();
    layout->addWidget(m_more);
    // Eight columns, in the order of the Column enum.
    m_list = new QTableWidget(0, 8, this);
    m_list->setObjectName(QStringLiteral("DBGrid2"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("选"), QStringLiteral("编码"), QStringLiteral("条码"), QStringLiteral("品名"),
                                       QStringLiteral("批价"), QStringLiteral("售价"), QStringLiteral("单位"), QStringLiteral("进价")});
    m_list->verticalHeader()->hide();
    m_list->setColumnWidth(Tick, 26);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row is selected at a time; choosing several goes through the ticks.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Mouse presses reach the viewport, not the table, so both need the filter: the table for
    // keys, the viewport for clicks.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { take(row); });
    layout->addWidget(m_list, 1);
    hide();
}

void GoodsPicker::useSalesLayout(bool showCost)
{
    // Only headers move, so the logical Column indices still address the items; retail is moved to
    // stand before wholesale.
    m_list->horizontalHeaderItem(Barcode)->setText(QStringLiteral("速记码"));
    m_list->horizontalHeader()->moveSection(m_list->horizontalHeader()->visualIndex(Retail),
                                            m_list->horizontalHeader()->visualIndex(Wholesale));
    m_list->setColumnHidden(Unit, true);
    m_list->setColumnHidden(Cost, !showCost);
    m_tickedPrice = Retail;
}

QString GoodsPicker::priceText(double value) const
{
    // Fixed decimals, e.g. 2 decimals turn 12.5 into "12.50".
    return QString::number(value, 'f', m_priceDecimals);
}

void GoodsPicker::open(const QString &text, const QRect &area)
{
    // The panel sits on the bottom edge of area, 30 px in: an area of 900×600 at the origin gives
    // height 400, top 199 and width min(860, 720) = 720.
    const int height = std::max(200, area.height() * 2 / 3);
    setGeometry(area.left() + 30, area.bottom() - height, std::min(area.width() - 40, 720), height);
    show();
    raise();
    // setText does not emit textEdited, hence the explicit search.
    m_search->setText(text);
    search(text);
    m_search->setFocus();
}

void GoodsPicker::search(const QString &text)
{
    // Every search starts from an empty list and a hidden overflow label.
    m_list->setRowCount(0);
    m_more->hide();
    Session &s = Session::current();
    const QString t = text.trimmed();
    const QString select = QStringLiteral("select 编码,条码,品名,批价,售价,进价,单位 from 商品 where ");
    // Columns of the rows read: 编码,条码,品名,批价,售价,进价,单位 (the order SearchGoods gives).
    // A first letter can match tens of thousands of goods: the list holds the first kRows and
    // says so, and typing on narrows it.
    auto add = [this](QSqlQuery &q) {
        // Rows are gathered until the list and the batch reach kRows; queries ask for kRows + 1,
        // so a row beyond that shows the label and stops reading. With kRows 100, 100 rows are
        // listed and the 101st only shows the label.
        QList<QStringList> rows;
        while (q.next()) {
            if (m_list->rowCount() + rows.size() >= kRows) {
                m_more->show();
                break;
            }
            // The query gives 进价 before 单位, the list wants 单位 before 进价, so indexes 6 and 5 are
            // swapped; the three prices are formatted.
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), priceText(q.value(3).toDouble()),
                         priceText(q.value(4).toDouble()), q.value(6).toString(), priceText(q.value(5).toDouble())});
        }
        // Rows are appended after those already listed, so a second query adds to the first.
        int r = m_list->rowCount();
        m_list->setRowCount(r + int(rows.size()));
        for (const QStringList &row : std::as_const(rows)) {
            // The tick cell gets an empty item so markTicks can set its text.
            m_list->setItem(r, Tick, ReadOnlyItem(QString()));
            for (int c = 0; c < row.size(); ++c)
                m_list->setItem(r, c + 1, ReadOnlyItem(row.at(c)));
            for (int c : {Wholesale, Retail, Cost})
                m_list->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ++r;
        }
    };
    try {
        if (t.isEmpty()) {
            // No text: the first active goods by code.
            QSqlQuery q = s.run(select + kActiveGoods + QStringLiteral(" order by 编码 limit %1").arg(kRows + 1));
            add(q);
        } else {
            // An exact code match first; only when it finds nothing does SearchGoods run with the
            // same row limit.
            QSqlQuery q = s.run(select + QStringLiteral("编码=? and ") + kActiveGoods, {t});
            add(q);
            if (m_list->rowCount() == 0) {
                QSqlQuery found = SearchGoods(s, t, kRows + 1);
                add(found);
            }
        }
    } catch (const Error &e) {
        // On failure the ticks are not redrawn and no row becomes current.
        Messages::warning(e.message());
        return;
    }
    markTicks();
    // Putting the first row current lets Enter take it straight away.
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(0, Code);
}

void GoodsPicker::take(int row)
{
    // currentRow() is -1 when the list is empty, hence the range check.
    if (row < 0 || row >= m_list->rowCount())
        return;
    const QString code = m_list->item(row, Code)->text();
    // The panel hides before taken is emitted.
    hide();
    emit taken(code);
}

void GoodsPicker::tick(int row, bool add)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    PickedGoods p;
    p.code = m_list->item(row, Code)->text();
    p.name = m_list->item(row, Name)->text();
    p.baseUnit = gbkLeft(m_list->item(row, Unit)->text().trimmed(), 2);
    BillGrid::parseNumber(m_list->item(row, m_tickedPrice)->text(), &p.price);
    // A plain click replaces all ticks with this goods; an added tick toggles. Ticked {A, B}:
    // Ctrl+click on B leaves {A}, a plain click on C leaves {C}.
    if (!add) {
        m_ticked = {p};
    } else {
        const auto it = std::find_if(m_ticked.begin(), m_ticked.end(), [&](const PickedGoods &x) { return x.code == p.code; });
        if (it != m_ticked.end())
            m_ticked.erase(it);
        else
            m_ticked.append(p);
    }
    markTicks();
}

void GoodsPicker::clearTicks()
{
    m_ticked.clear();
    markTicks();
}

void GoodsPicker::markTicks()
{
    for (int r = 0; r < m_list->rowCount(); ++r) {
        // Rows are matched to ticks by code, so the same goods found by another search shows
        // ticked.
        const QString code = m_list->item(r, Code)->text();
        const bool ticked = std::any_of(m_ticked.cbegin(), m_ticked.cend(), [&](const PickedGoods &p) { return p.code == code; });
        m_list->item(r, Tick)->setText(ticked ? QStringLiteral("√") : QString());
    }
}

bool GoodsPicker::eventFilter(QObject *watched, QEvent *event)
{
    // A press on a row ticks it, toggling with Ctrl; returning false lets the table still select
    // the row and see double clicks.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_list->viewport()) {
            const auto *me = static_cast<QMouseEvent *>(event);
            const int row = m_list->rowAt(me->position().toPoint().y());
            if (row >= 0)
                tick(row, me->modifiers() & Qt::ControlModifier);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    const int key = ke->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Escape in the box or the list closes the panel and tells the owner.
    if (key == Qt::Key_Escape && (watched == m_search || watched == m_list)) {
        hide();
        emit dismissed();
        return true;
    }
    if (watched == m_search) {
        // Enter or a typed "@" searches and moves to the list; Down moves there without searching;
        // other keys go on into the box.
        if (enter || ke->text() == QLatin1String("@")) {
            search(m_search->text());
            m_list->setFocus();
            return true;
        }
        if (key == Qt::Key_Down) {
            m_list->setFocus();
            return true;
        }
        return false;
    }
    if (watched == m_list) {
        // In the list Enter takes the current row, Space toggles its tick and Insert asks for the
        // import of the ticked goods.
        if (enter) {
            take(m_list->currentRow());
            return true;
        }
        if (key == Qt::Key_Space) {
            tick(m_list->currentRow(), true);
            return true;
        }
        if (key == Qt::Key_Insert) {
            emit importRequested();
            return true;
        }
        return false;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace tavomi
