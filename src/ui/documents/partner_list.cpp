/*
 * A pop-up list of suppliers, customers or borrowers shown under a name edit. Typing in the edit,
 * or pressing Enter there while editing is allowed, searches both code and name for the text and
 * shows the matches just below the edit. Taking a row writes its code and name into the two edits
 * and emits taken. One event filter on both the edit and the list moves focus between them and
 * hides the list on Escape or when focus leaves it.
 */
#include "ui/documents/partner_list.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ui/common/form_helpers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavomi {

PartnerList::Source PartnerList::source(docs::PartnerKind kind)
{
    // Customers and walk-ins share one table and add two extra columns. Kind None gives an empty
    // source, whose empty table makes search hide the list without querying.
    switch (kind) {
    case docs::PartnerKind::Supplier:
        return {QStringLiteral("供应商"), QStringLiteral("编码"), QStringLiteral("公司名"), QStringLiteral("供商名称"), QStringLiteral("供商编号"), {}, {},
                QStringLiteral("供应商")};
    case docs::PartnerKind::Customer:
    case docs::PartnerKind::WalkIn:
        return {QStringLiteral("客户"), QStringLiteral("编码"), QStringLiteral("公司名"), QStringLiteral("客户名称"), QStringLiteral("客户编码"),
                {QStringLiteral("联系人"), QStringLiteral("电话一")}, {QStringLiteral("联系人"), QStringLiteral("电话")},
                QStringLiteral("客户")};
    case docs::PartnerKind::Borrower:
        return {QStringLiteral("借货人表"), QStringLiteral("编码"), QStringLiteral("联系人"), QStringLiteral("借货人名"), QStringLiteral("借货人编号"), {}, {},
                QStringLiteral("借货人")};
    case docs::PartnerKind::None:
        break;
    }
    return {};
}

PartnerList::PartnerList(docs::PartnerKind kind, QLineEdit *nameEdit, QLineEdit *codeEdit, std::function<bool()> editing,
                             QWidget *form)
    : QFrame(form)
    , m_source(source(kind))
    , m_name(nameEdit)
    , m_code(codeEdit)
    , m_editing(std::move(editing))
{
    setObjectName(QStringLiteral("Panel2"));
    setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    // The list has the code and name columns, then one column per extra column of the source,
    // titled by the source's captions.
    m_list = new QTableWidget(0, 2 + int(m_source.moreColumns.size()), this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setHorizontalHeaderLabels(QStringList{QStringLiteral("编码"), m_source.nameColumn} + m_source.moreCaptions);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->installEventFilter(this);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { take(row); });
    layout->addWidget(m_list);
    hide();
    m_name->installEventFilter(this);
    // textEdited fires only on user edits, not on the setText calls in take, so taking a row does
    // not start a new search.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_editing())
            search(text);
    });
}

void PartnerList::search(const QString &text)
{
    m_list->setRowCount(0);
    // Blank text, or a source with no table, hides the list without a query.
    if (text.trimmed().isEmpty() || m_source.table.isEmpty()) {
        hide();
        return;
    }
    Session &s = Session::current();
    const QString pattern = containsPattern(text.trimmed());
    try {
        const QString more = m_source.moreColumns.isEmpty() ? QString() : QLatin1Char(',') + m_source.moreColumns.join(QLatin1Char(','));
        // Both placeholders are bound to the same pattern, so a row matches when its code or its
        // name contains the text. The selected columns follow the list's column order: code, name,
        // then the extras.
        QSqlQuery q = s.run(QStringLiteral("select %1,%2%5 from %3 where %1 %4 or %2 %4 order by %1")
                                .arg(m_source.codeColumn, m_source.nameColumn, m_source.table,
                                     likeOperator(s) + QStringLiteral(" ?") + kLikeEscape, more),
                            {pattern, pattern});
        const int columns = m_list->columnCount();
        while (q.next()) {
            const int r = m_list->rowCount();
            m_list->insertRow(r);
            for (int c = 0; c < columns; ++c)
                m_list->setItem(r, c, ReadOnlyItem(q.value(c).toString()));
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    QWidget *form = parentWidget();
    const QPoint below = m_name->mapTo(form, QPoint(0, m_name->height()));
    // The list is placed just below the edit in the form's coordinates. It is as wide as the edit
    // but at least 320 pixels, and 180 pixels tall.
    setGeometry(below.x(), below.y(), std::max(m_name->width(), 320), 180);
    show();
    raise();
    // The first match is made current so that Enter in the list takes it.
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(0, 0);
}

void PartnerList::take(int row)
{
    // Guards against currentRow() being -1 when the list has no current row.
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_code->setText(m_list->item(row, 0)->text());
    m_name->setText(m_list->item(row, 1)->text());
    hide();
    emit taken();
}

bool PartnerList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == m_list) {
        // Losing focus hides the list unless the focus went back to the name edit. Returning false
        // lets the list still handle the event.
        if (!m_name->hasFocus())
            hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_name) {
        // Enter resolves the text directly: a single match is taken at once, several matches move
        // focus into the list, and none emits notFound.
        if (enter && m_editing()) {
            search(m_name->text());
            if (m_list->rowCount() == 1)
                take(0);
            else if (m_list->rowCount() > 1)
                m_list->setFocus();
            else
                emit notFound();
            return true;
        }
        // Down and Escape are consumed only while the list is shown. Otherwise the edit handles
        // them as usual.
        if (key == Qt::Key_Down && isVisible()) {
            m_list->setFocus();
            return true;
        }
        if (key == Qt::Key_Escape && isVisible()) {
            hide();
            return true;
        }
        return false;
    }
    if (watched == m_list) {
        if (enter) {
            take(m_list->currentRow());
            return true;
        }
        // Escape in the list hides it and returns focus to the name edit, whose text is left as it
        // was.
        if (key == Qt::Key_Escape) {
            hide();
            m_name->setFocus();
            return true;
        }
        return false;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace tavomi
