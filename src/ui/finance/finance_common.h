#pragma once

#include "report/report_data.h"
#include "ui/common/data_grid.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tavomi {

// The row colours of the money lists: settled and audited rows purple on yellow, rows waiting for
// the audit of their money purple on aqua, a negative amount owed in red; the ledger draws a
// negative balance red on the tooltip colour.
inline const QColor kPurpleText(128, 0, 128);
inline const RowColors kYellowRow{QColor(255, 255, 0), kPurpleText};
inline const RowColors kAquaRow{QColor(0, 255, 255), kPurpleText};
inline const RowColors kNegativeRow{QColor(), QColor(255, 0, 0)};
inline const RowColors kNegativeBalanceRow{QColor(255, 255, 225), QColor(255, 0, 0)};
// Rows whose flag column holds 1 (audited) are purple on yellow.
RowColoring auditedRowColors(const QString &flagColumn);

// Small pieces the money forms share.
QDateEdit *makeDateEdit(QWidget *parent, const QString &objectName, const QDate &date = {});
QLineEdit *makeEdit(QWidget *parent, const QString &objectName, const QString &text = {});
QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &text);
// The toolbar of the audited money lists (other income and expense, bank transfers), BitBtn1…8.
struct AuditedListButtons
{
    QPushButton *close, *refresh, *add, *modify, *remove, *print, *exportButton, *audit;
};
AuditedListButtons makeAuditedListButtons(QWidget *form);
// Amount fields: digits, one decimal point (and a leading minus where allowed).
void setAmountInput(QLineEdit *edit, bool allowMinus = false);
QString dateText(const QDateEdit *edit);
// The grid's whole result as the data set "list" with the two date functions of list reports.
report::ReportData gridReportData(const DataGrid *grid, const QString &title, const QString &from, const QString &to);
// "打印预览" of a list: the message when it has no rows, else the template filled with every row
// (a long list prints straight from its rows, page by page, without the template).
void printGridReport(QWidget *parent, const DataGrid *grid, const QString &templatePath, const QString &title,
                     const QString &from = {}, const QString &to = {},
                     const QString &emptyText = QStringLiteral("当前没有记录可打印！"));
// "导出EXCEL" of a list: the message when it has no rows, else the export under the title.
void exportGridRows(DataGrid *grid, const QString &title);
// One filter of a list form: its caption (none for a button or a count label) and its widget.
struct ListFilter
{
    QString caption;
    QWidget *widget;
};
// Lays out a list form: its rows of filters, the grid, and the toolbar (the buttons, then the
// close button at the right end).
void layOutList(QDialog *form, const QList<QList<ListFilter>> &filterRows, DataGrid *grid, const QList<QPushButton *> &buttons,
                QPushButton *close);
// Runs refresh whenever one of the filters changes (text, date, choice or radio button).
void refreshOnChange(QObject *form, const QList<QWidget *> &filters, const std::function<void()> &refresh);
// Switches a list to another view: columns, colours, sort and statement in one step, so the new
// columns never run against the last view's statement. Throws Error as DataGrid::setQuery does.
void showGridView(DataGrid *grid, const QList<GridColumn> &columns, const QString &sortField, Qt::SortOrder order,
                  const QString &sql, const QVariantList &values = {}, const RowColoring &colors = {});
// The 经手人 list (FillListCombo 0) with the logged-in user's name offered in it, so a new company
// can save before its list is kept.
void fillHandlerCombo(QComboBox *combo);
// Chooses the logged-in user's name in a 经手人 list filled by fillHandlerCombo.
void chooseLoggedInHandler(QComboBox *combo);
// A required list that has nothing to choose from: which list it is and the button that fills it.
struct RequiredList
{
    QComboBox *combo;
    QString listName;   // 经手人, 其它支出项目 …
    QString buttonText; // 增加经手人> …
};
// The message for the first of the lists left unchosen because it holds nothing; empty when
// every such list has something to choose (the engine's own checks then apply).
QString emptyListText(const QList<RequiredList> &lists);
// " and column like ? escape ..." with the text bound as found literally anywhere, or nothing for an empty filter.
void addContains(QString &sql, QVariantList &values, const QString &column, const QString &text);

} // namespace tavomi
