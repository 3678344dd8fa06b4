/*
 * Shared pieces of the finance forms: widget factories that set fixed object names, colouring of
 * audited rows, list layout and filter wiring, switching a grid's view, and printing or exporting
 * a grid's rows. It also has helpers for the 经手人 list, empty-list messages and contains filters.
 * The functions keep no state of their own; where they need context they read the current Session
 * and LoginIdentity.
 */
#include "ui/finance/finance_common.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/session.h"
#include "common/messages.h"
#include "ui/common/data_grid.h"
#include "ui/common/form_helpers.h"
#include "ui/common/list_report.h"
#include "ui/common/report_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tavomi {

RowColoring auditedRowColors(const QString &flagColumn)
{
    return [flagColumn](const QSqlRecord &r) {
        // The flag is trimmed first, so a padded value such as "1 " still counts as audited.
        return r.value(flagColumn).toString().trimmed() == QLatin1String("1") ? kYellowRow : RowColors();
    };
}

QDateEdit *makeDateEdit(QWidget *parent, const QString &objectName, const QDate &date)
{
    // An invalid or default date opens the editor on today's date from Clock.
    auto *e = new QDateEdit(date.isValid() ? date : Clock::now().date(), parent);
    e->setObjectName(objectName);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QString::fromLatin1(kDateFormat));
    return e;
}

QLineEdit *makeEdit(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(objectName);
    return e;
}

QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // Turning autoDefault off means focusing a button does not make it the default, so Enter in an
    // edit does not click it.
    b->setAutoDefault(false);
    return b;
}

AuditedListButtons makeAuditedListButtons(QWidget *form)
{
    // The braces initialise the members in declaration order: close is BitBtn1 and audit is
    // BitBtn8, so reordering the struct would swap the buttons.
    return {makeButton(form, QStringLiteral("BitBtn1"), QStringLiteral("退出管理")),
            makeButton(form, QStringLiteral("BitBtn2"), QStringLiteral("刷新下面条件记录")),
            makeButton(form, QStringLiteral("BitBtn3"), QStringLiteral("新增单据")),
            makeButton(form, QStringLiteral("BitBtn4"), QStringLiteral("修改单据")),
            makeButton(form, QStringLiteral("BitBtn5"), QStringLiteral("删除当前记录")),
            makeButton(form, QStringLiteral("BitBtn6"), QStringLiteral("打印预览")),
            makeButton(form, QStringLiteral("BitBtn7"), QStringLiteral("导出EXCEL")),
            makeButton(form, QStringLiteral("BitBtn8"), QStringLiteral("审核记录"))};
}

void setAmountInput(QLineEdit *edit, bool allowMinus)
{
    // Example: "12.5", "12.", ".5" and "" are accepted, "1.2.3" is not, and a minus is allowed
    // only in front.
    const QString pattern = allowMinus ? QStringLiteral("-?[0-9]*\\.?[0-9]*") : QStringLiteral("[0-9]*\\.?[0-9]*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

QString dateText(const QDateEdit *edit)
{
    return edit->date().toString(QString::fromLatin1(kDateFormat));
}

report::ReportData gridReportData(const DataGrid *grid, const QString &title, const QString &from, const QString &to)
{
    report::ReportData data;
    data.title = title;
    report::DataSet rows;
    rows.name = QStringLiteral("list");
    QList<int> shown;
    // Only visible columns are reported; shown keeps their query positions so each value is
    // formatted by its own column's format.
    for (int i = 0; i < grid->columns().size(); ++i)
        if (grid->columns().at(i).visible) {
            rows.columns << grid->columns().at(i).title;
            shown << i;
        }
    // Reruns the grid's ordered statement with its bound values, so every filtered row is included
    // in the grid's sort. Callers catch the Error this may throw.
    QSqlQuery q = Session::current().run(grid->orderedQuery(), grid->queryValues());
    while (q.next()) {
        QVariantList row;
        for (int i : shown)
            row << formatGridValue(q.value(i), grid->columns().at(i).format);
        rows.rows.append(row);
    }
    data.sets.append(rows);
    data.values.insert(QStringLiteral("getqsrq"), from);
    data.values.insert(QStringLiteral("getzzrq"), to);
    // The dates are set both as values and as functions that ignore their arguments, so templates
    // can use either form.
    data.functions.insert(QStringLiteral("getqsrq"), [from](const QStringList &) { return from; });
    data.functions.insert(QStringLiteral("getzzrq"), [to](const QStringList &) { return to; });
    return data;
}

void printGridReport(QWidget *parent, const DataGrid *grid, const QString &templatePath, const QString &title, const QString &from,
                     const QString &to, const QString &emptyText)
{
    if (grid->totalRows() == 0) {
        Messages::info(emptyText);
        return;
    }
    // Beyond this a filled template takes too long and too much memory to lay out.
    constexpr int kTemplateRows = 5000;
    try {
        // Example: 5001 rows print as the plain list report, while 5000 still fill the template.
        if (grid->totalRows() > kTemplateRows)
            ShowListReport(parent, gridListReport(grid, title));
        else
            ShowReportFile(parent, templatePath, gridReportData(grid, title, from, to));
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void exportGridRows(DataGrid *grid, const QString &title)
{
    if (grid->totalRows() == 0) {
        Messages::info(QStringLiteral("当前无数据可导出!"));
        return;
    }
    ExportGridToExcel(title, grid);
}

void layOutList(QDialog *form, const QList<QList<ListFilter>> &filterRows, DataGrid *grid, const QList<QPushButton *> &buttons,
                QPushButton *close)
{
    auto *layout = new QVBoxLayout(form);
    for (const QList<ListFilter> &row : filterRows) {
        auto *line = new QHBoxLayout;
        for (const ListFilter &f : row) {
            if (!f.caption.isEmpty())
                line->addWidget(new QLabel(f.caption, form));
            line->addWidget(f.widget);
        }
        // The stretch keeps the filters of each row packed on the left.
        line->addStretch(1);
        layout->addLayout(line);
    }
    layout->addWidget(grid, 1);
    auto *toolbar = new QHBoxLayout;
    for (QPushButton *b : buttons)
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    toolbar->addWidget(close);
    layout->addLayout(toolbar);
    QObject::connect(close, &QPushButton::clicked, form, &QDialog::reject);
}

void refreshOnChange(QObject *form, const QList<QWidget *> &filters, const std::function<void()> &refresh)
{
    for (QWidget *w : filters) {
        // Each widget is tried as a line edit, a date edit, a combo and a button, in that order,
        // and a widget of any other type is ignored. toggled fires on both check and uncheck, so
        // watching both buttons of a pair would refresh twice.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            QObject::connect(e, &QLineEdit::textChanged, form, refresh);
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            QObject::connect(d, &QDateEdit::dateChanged, form, refresh);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            QObject::connect(c, &QComboBox::currentIndexChanged, form, refresh);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            QObject::connect(b, &QAbstractButton::toggled, form, refresh);
    }
}

void showGridView(DataGrid *grid, const QList<GridColumn> &columns, const QString &sortField, Qt::SortOrder order,
                  const QString &sql, const QVariantList &values, const RowColoring &colors)
{
    grid->clear(); // the columns and the sort below must not run the last view's statement
    grid->setColumns(columns);
    grid->setRowColors(colors);
    grid->sortBy(sortField, order);
    grid->setQuery(sql, values);
}

void fillHandlerCombo(QComboBox *combo)
{
    FillListCombo(Session::current(), 0, combo);
    const QString me = LoginIdentity::current().userName.trimmed();
    // The user's trimmed name goes first, and only when it is not empty and not already in the
    // list, so it never appears twice.
    if (!me.isEmpty() && combo->findText(me) < 0)
        combo->insertItem(0, me); // first: the one most often chosen
}

void chooseLoggedInHandler(QComboBox *combo)
{
    // Leaves the choice as it was when the name is not in the list.
    const int i = combo->findText(LoginIdentity::current().userName.trimmed());
    if (i >= 0)
        combo->setCurrentIndex(i);
}

QString emptyListText(const QList<RequiredList> &lists)
{
    for (const RequiredList &l : lists)
        if (l.combo->currentText().trimmed().isEmpty() && l.combo->count() == 0)
            return QStringLiteral("%1还没有资料,请先点\"%2\"增加!").arg(l.listName, l.buttonText);
    return {};
}

void addContains(QString &sql, QVariantList &values, const QString &column, const QString &text)
{
    // A blank filter adds neither a condition nor a value, which keeps the placeholders and values
    // aligned.
    if (text.trimmed().isEmpty())
        return;
    // The escape clause from likeEscapeFor follows the placeholder, and the trimmed text is bound
    // as a contains pattern; " ab " matches as "ab".
    sql += QStringLiteral(" and %1 %2 ?").arg(column, likeOperator(Session::current())) + likeEscapeFor(text.trimmed());
    values << containsPattern(text.trimmed());
}

} // namespace tavomi
