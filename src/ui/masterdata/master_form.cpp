/*
 * Runs a generic master-data editing dialog driven by a MasterFormDescriptor: entry boxes built
 * from the descriptor's fields sit above a DataGrid that lists the table, with a row of command
 * buttons above both. Each list, search, save and delete builds a fresh MasterTableStore from the
 * current session; the store produces the SQL and the grid runs it. m_boxes is parallel to
 * m_desc.fields, so index i means the same field in both, while rows that are saved, searched or
 * deleted follow the order of table->columns. m_mode switches between Browse and Search, and only
 * Search lets box edits re-run the search. Store and grid failures arrive as Error exceptions and
 * are shown as warnings.
 */
#include "ui/masterdata/master_form.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "masterdata/basic_lists.h"
#include "masterdata/field_error.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/common/form_helpers.h"
#include "ui/common/report_view.h"
#include "ui/common/save_key.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace tavomi {

MasterDataForm::MasterDataForm(const MasterFormDescriptor &descriptor, QWidget *parent)
    : QDialog(parent)
    , m_desc(descriptor)
{
    // Every store call dereferences the table definition, so a descriptor without one cannot work.
    Q_ASSERT(m_desc.table);
    setObjectName(m_desc.objectName);
    setWindowTitle(m_desc.caption);
    buildUi();
    // The form opens locked, with its boxes disabled until New or Search opens them.
    setBoxesEnabled(false, false);
    // A failed first listing is reported as a warning and does not stop the dialog from being
    // built.
    try {
        list(QString());
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

MasterTableStore MasterDataForm::store() const
{
    // A new store on each call, so it uses whichever session is current at the time of the call.
    return MasterTableStore(Session::current(), *m_desc.table);
}

QPushButton *MasterDataForm::addToolButton(const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text, this);
    // Without auto-default, Enter pressed in the dialog does not trigger this button as the
    // default one, so Enter in a box reaches onReturn instead.
    b->setAutoDefault(false);
    b->setToolTip(hint.isEmpty() ? text : hint);
    // The stretch added first stays last: inserting at count()-1 puts each new button after the
    // earlier ones and before the stretch, so buttons line up left to right in call order,
    // including those member forms add later.
    m_buttonRow->insertWidget(m_buttonRow->count() - 1, b);
    m_buttons << b;
    return b;
}

void MasterDataForm::buildUi()
{
    m_layout = new QVBoxLayout(this);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch();
    // Adds a button through addToolButton, gives it the optional shortcut and appends the
    // shortcut's native text to its tooltip, e.g. the hint followed by " (Ctrl+N)".
    auto addButton = [&](const QString &text, const QString &hint, const QKeySequence &key, auto slot) {
        QPushButton *b = addToolButton(text, hint);
        if (!key.isEmpty()) {
            b->setShortcut(key);
            b->setToolTip(b->toolTip() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        }
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // Exit, New, Delete and Save are unconditional; each optional button below appears only when
    // its caption is set, except import, which depends on importForm.
    addButton(m_desc.exitText, QString(), QKeySequence(), [this] { reject(); });
    addButton(m_desc.newText, m_desc.newHint, QKeySequence(Qt::CTRL | Qt::Key_N), [this] { newRecord(); });
    addButton(m_desc.deleteText, m_desc.deleteHint, QKeySequence(Qt::CTRL | Qt::Key_D), [this] { removeCurrent(); });
    addSaveKey(addButton(m_desc.saveText, m_desc.saveHint, QKeySequence(), [this] { save(); }));
    if (!m_desc.searchText.isEmpty())
        addButton(m_desc.searchText, m_desc.searchHint, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { startSearch(); });
    if (!m_desc.sortText.isEmpty())
        addButton(m_desc.sortText, QString(), QKeySequence(), [this] { sortList(); });
    if (!m_desc.exportText.isEmpty())
        addButton(m_desc.exportText, QString(), QKeySequence(), [this] { exportList(); });
    if (!m_desc.importForm.isEmpty())
        addButton(m_desc.importText, m_desc.importHint, QKeySequence(), [this] { importRows(); });
    if (!m_desc.printText.isEmpty())
        addButton(m_desc.printText, QString(), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printList(); });
    m_layout->addLayout(m_buttonRow);

    auto *boxes = new QGridLayout;
    // More than six fields use three label/box pairs per grid row, otherwise two. Each pair takes
    // two layout columns: with 7 fields (three per row), field 4 lands on row 1, label in column 2
    // and box in column 3.
    const int perRow = m_desc.fields.size() > 6 ? 3 : 2;
    for (int i = 0; i < m_desc.fields.size(); ++i) {
        const MasterFieldDescriptor &f = m_desc.fields.at(i);
        auto *label = new QLabel(f.caption, this);
        QWidget *widget = nullptr;
        if (!f.choices.isEmpty()) {
            auto *combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
            combo->addItems(f.choices);
            // No entry is chosen at first, so text() reads the list as empty.
            combo->setCurrentIndex(-1);
            widget = combo;
        } else {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
            // Only text boxes take Enter; drop-down lists never reach onReturn.
            connect(edit, &QLineEdit::returnPressed, this, [this, i] { onReturn(i); });
            // With liveSearch on, an empty liveSearchColumns makes every text box live.
            const bool live = m_desc.liveSearch && (m_desc.liveSearchColumns.isEmpty() || m_desc.liveSearchColumns.contains(f.column));
            if (live)
                connect(edit, &QLineEdit::textEdited, this, [this] {
                    // Outside search mode, typing is ordinary editing.
                    if (m_mode == Mode::Search)
                        runSearch();
                });
            widget = edit;
        }
        label->setBuddy(widget);
        boxes->addWidget(label, i / perRow, (i % perRow) * 2);
        boxes->addWidget(widget, i / perRow, (i % perRow) * 2 + 1);
        // Appended in field order, which keeps m_boxes parallel to m_desc.fields.
        m_boxes << widget;
    }
    // Only the box columns stretch; label columns keep their natural width.
    for (int c = 0; c < perRow; ++c)
        boxes->setColumnStretch(c * 2 + 1, 1);
    m_layout->addLayout(boxes);

    if (!m_desc.deleteToggleText.isEmpty()) {
        m_deleteToggle = new QCheckBox(m_desc.deleteToggleText, this);
        // Checked from the start, so deletes ask for confirmation until the user unchecks it.
        m_deleteToggle->setChecked(true);
        m_layout->addWidget(m_deleteToggle);
    }

    QList<GridColumn> columns;
    for (const MasterFieldDescriptor &f : m_desc.fields) {
        GridColumn c;
        c.field = f.column;
        c.title = f.gridTitle.isEmpty() ? f.column : f.gridTitle;
        // Hidden columns are still part of the grid, so rowAt and loadRow can read them.
        c.visible = f.inGrid;
        columns << c;
    }
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumns(columns);
    QTableView *view = m_grid->view();
    // The grid is read-only; changes go through the boxes and save().
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setDefaultSectionSize(22);
    connect(view, &QTableView::clicked, this, [this](const QModelIndex &index) { loadRow(index.row()); });
    // Current-row changes load the boxes only while the grid has focus, so keyboard moves in the
    // grid follow into the boxes, but changes made while another widget has focus leave the typed
    // values alone.
    connect(m_grid, &DataGrid::currentRowChanged, this, [this](int row) {
        if (m_grid->view()->hasFocus())
            loadRow(row);
    });
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { rowActivated(index.row()); });
    m_layout->addWidget(m_grid, 1);
    resize(860, 560);
}

QTableView *MasterDataForm::grid() const
{
    return m_grid->view();
}

QWidget *MasterDataForm::editor(int index) const
{
    // Out-of-range indexes give null.
    return index >= 0 && index < m_boxes.size() ? m_boxes.at(index) : nullptr;
}

QLineEdit *MasterDataForm::box(const QString &column) const
{
    // The first field with the column wins; null when the column has no field or its widget is a
    // drop-down list.
    for (int i = 0; i < m_desc.fields.size(); ++i)
        if (m_desc.fields.at(i).column == column)
            return qobject_cast<QLineEdit *>(m_boxes.at(i));
    return nullptr;
}

QComboBox *MasterDataForm::choice(const QString &column) const
{
    // Null when the column has no field or its widget is a text box.
    for (int i = 0; i < m_desc.fields.size(); ++i)
        if (m_desc.fields.at(i).column == column)
            return qobject_cast<QComboBox *>(m_boxes.at(i));
    return nullptr;
}

QString MasterDataForm::text(const QString &column) const
{
    if (QLineEdit *e = box(column))
        return e->text();
    // A list with no chosen entry reads as empty, not as its first item.
    if (QComboBox *c = choice(column))
        return c->currentIndex() >= 0 ? c->currentText() : QString();
    return QString();
}

void MasterDataForm::setText(const QString &column, const QString &value)
{
    // Drop-down lists are matched on the trimmed value; a value not in the list clears the choice,
    // since findText gives -1.
    if (QLineEdit *e = box(column))
        e->setText(value);
    else if (QComboBox *c = choice(column))
        c->setCurrentIndex(c->findText(value.trimmed()));
}

QPushButton *MasterDataForm::button(const QString &text) const
{
    // Matches on caption, so two equal captions find the first button; shortcuts change only the
    // tooltip, not the text.
    for (QPushButton *b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

int MasterDataForm::rowCount() const
{
    return m_grid->totalRows();
}

QString MasterDataForm::cell(int row, const QString &column) const
{
    return m_grid->value(row, column).toString();
}

int MasterDataForm::currentRow() const
{
    return m_grid->currentRow();
}

void MasterDataForm::selectRow(int row)
{
    // Loads explicitly because the currentRowChanged handler ignores changes while the grid lacks
    // focus.
    m_grid->view()->selectRow(row);
    loadRow(row);
}

void MasterDataForm::showQuery(const QString &sql, const QVariantList &values)
{
    m_grid->setQuery(sql, values);
}

void MasterDataForm::list(const QString &orderBy)
{
    // An empty orderBy lists unsorted; errors propagate to the caller, which reports them.
    showQuery(store().listSql(orderBy), {});
}

void MasterDataForm::relist()
{
    // Uses the table definition's list order.
    list(m_desc.table->listOrder);
}

void MasterDataForm::setBoxesEnabled(bool enabled, bool empty)
{
    // The state code passed on is 0 when locked, 1 when opened empty and 2 when opened keeping the
    // contents.
    SetEditsState(this, enabled ? (empty ? 1 : 2) : 0);
    if (m_desc.saveFollowsBoxes)
        if (QPushButton *saveButton = button(m_desc.saveText))
            saveButton->setEnabled(enabled);
    // Drop-down lists are enabled here and cleared only when opening empty.
    for (QWidget *w : m_boxes) {
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            c->setEnabled(enabled);
            if (enabled && empty)
                c->setCurrentIndex(-1);
        }
    }
}

MasterRow MasterDataForm::typedRow() const
{
    MasterRow row;
    // In table-column order, not field order; a column without a box reads as an empty string.
    for (const MasterColumn &c : m_desc.table->columns)
        row << text(c.name).trimmed();
    return row;
}

MasterRow MasterDataForm::rowAt(int row) const
{
    MasterRow out;
    // Raw grid values, untrimmed, in table-column order; the save's lookup and the delete use this
    // row.
    for (const MasterColumn &c : m_desc.table->columns)
        out << cell(row, c.name);
    return out;
}

void MasterDataForm::loadRow(int row)
{
    // Rows outside the loaded model, including -1 for no row, are ignored.
    if (row < 0 || row >= m_grid->model()->rowCount())
        return;
    // Loading a row ends search mode, so later edits in the boxes do not re-run the search.
    m_mode = Mode::Browse;
    for (int i = 0; i < m_desc.fields.size(); ++i)
        setText(m_desc.fields.at(i).column, cell(row, m_desc.fields.at(i).column).trimmed());
}

void MasterDataForm::clearBoxes()
{
    for (QWidget *w : m_boxes) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentIndex(-1);
    }
}

void MasterDataForm::newRecord()
{
    // New also ends search mode before clearing and opening the boxes.
    m_mode = Mode::Browse;
    setBoxesEnabled(true, true);
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
}

void MasterDataForm::lockBoxes()
{
    m_mode = Mode::Browse;
    setBoxesEnabled(false, false);
}

void MasterDataForm::startSearch()
{
    // The first box being enabled stands for the whole set being open.
    const bool open = !m_boxes.isEmpty() && m_boxes.first()->isEnabled();
    m_mode = Mode::Search;
    if (!m_desc.liveSearch && open) {
        // Searched on the button only: search by what has been typed.
        runSearch();
        return;
    }
    // Otherwise the boxes open empty and the search runs at once with every text empty.
    setBoxesEnabled(true, true);
    runSearch();
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
}

void MasterDataForm::runSearch()
{
    // Texts go untrimmed in table-column order; searchSql fills values with the parameters its SQL
    // binds.
    MasterRow texts;
    for (const MasterColumn &c : m_desc.table->columns)
        texts << text(c.name);
    try {
        QVariantList values;
        const QString sql = store().searchSql(texts, values);
        showQuery(sql, values);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void MasterDataForm::sortList()
{
    try {
        // Re-lists all rows in the table's list order, replacing any search result in the grid.
        list(m_desc.table->listOrder);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

bool MasterDataForm::sortBy(const QString &column, Qt::SortOrder order)
{
    // Only columns of the table definition are accepted.
    if (m_desc.table->indexOf(column) < 0)
        return false;
    try {
        m_grid->sortBy(column, order);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    // True only if the grid switched to that column; a failed sort leaves the earlier field and
    // gives false.
    return m_grid->sortField() == column;
}

bool MasterDataForm::listSortedBy(const QString &column, Qt::SortOrder order)
{
    if (m_desc.table->indexOf(column) < 0)
        return false;
    try {
        // Lists every row first, so these sorts never apply to a filtered search result.
        list(QString());
    } catch (const Error &e) {
        Messages::warning(e.message());
        return false;
    }
    return sortBy(column, order);
}

void MasterDataForm::exportList()
{
    // With no rows, a message is shown instead of exporting.
    if (m_grid->totalRows() == 0) {
        Messages::info(QStringLiteral("当前无数据可导出!"));
        return;
    }
    ExportGridToExcel(m_desc.exportName, m_grid);
}

void MasterDataForm::importRows()
{
    // The list is read again right after open returns, so imported rows can appear.
    FormRegistry::open(m_desc.importForm, this);
    try {
        relist();
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void MasterDataForm::printList()
{
    Session &s = Session::current();
    // An empty printRight needs no permission.
    if (!m_desc.printRight.isEmpty() && !hasRight(s, m_desc.printRight)) {
        Messages::warning(kNoRightText);
        return;
    }
    try {
        if (!m_desc.printLog.isEmpty())
            logCommand(s, kLogGeneral, m_desc.printLog);
        report::ReportData data;
        data.title = m_desc.printTitle;
        // The first data set is one row of company name, phone, fax and address.
        const CompanyData company = readCompanyData(s);
        data.sets.append({QStringLiteral("company"),
                          {QStringLiteral("公司名"), QStringLiteral("销售电话"), QStringLiteral("传真"), QStringLiteral("地址")},
                          {{company.name, company.phone, company.fax, company.address}}});
        // The listed rows (the current list or search, in the grid's order), printed columns only.
        QStringList columns = m_desc.printColumns;
        // With no printColumns configured, the grid's visible columns are printed in field order.
        if (columns.isEmpty())
            for (const MasterFieldDescriptor &f : m_desc.fields)
                if (f.inGrid)
                    columns << f.column;
        report::DataSet rows{QStringLiteral("list"), {}, {}};
        for (const QString &column : columns) {
            QString title = column;
            // The title is the gridTitle of the field with that column, else the column name
            // itself.
            for (const MasterFieldDescriptor &f : m_desc.fields)
                if (f.column == column && !f.gridTitle.isEmpty())
                    title = f.gridTitle;
            rows.columns << title;
        }
        // Re-runs the grid's own SQL with its ordering and bound values, so the print follows the
        // current list or search in the grid's order.
        QSqlQuery q = s.run(m_grid->orderedQuery(), m_grid->queryValues());
        while (q.next()) {
            QVariantList row;
            for (const QString &column : columns)
                row << q.value(column).toString().trimmed();
            rows.rows.append(row);
        }
        data.sets.append(rows);
        ShowReportFile(this, m_desc.printTemplate, data);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void MasterDataForm::onReturn(int index)
{
    // Enter in the enterSavesColumn box saves; elsewhere focus moves to the next enabled box with
    // its text selected, and Enter in the last enabled box does nothing.
    if (m_desc.fields.at(index).column == m_desc.enterSavesColumn) {
        save();
        return;
    }
    for (int i = index + 1; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i)->isEnabled()) {
            m_boxes.at(i)->setFocus();
            if (auto *e = qobject_cast<QLineEdit *>(m_boxes.at(i)))
                e->selectAll();
            return;
        }
    }
}

void MasterDataForm::save()
{
    // Saving with locked boxes first opens them empty as New does; the row read next then comes
    // from the emptied boxes.
    if (!m_boxes.isEmpty() && !m_boxes.first()->isEnabled())
        newRecord();
    m_mode = Mode::Browse;
    const MasterRow row = typedRow();
    for (int i = 0; i < m_desc.table->columns.size(); ++i) {
        // The first required column left empty stops the save with one message and puts focus on
        // the first box, not on the empty one.
        if (m_desc.table->columns.at(i).required && row.at(i).isEmpty()) {
            Messages::info(m_desc.requiredMissingText);
            if (!m_boxes.isEmpty())
                m_boxes.first()->setFocus();
            return;
        }
    }
    // The selected grid row is read before any store call, because relist replaces the grid's
    // rows.
    const int selected = currentRow();
    const MasterRow selectedRow = selected >= 0 ? rowAt(selected) : MasterRow();
    MasterTableStore s = store();
    // A FieldError moves focus to its box if that box is enabled; a missing-right error, or an
    // empty saveFailedText, shows the error text alone; otherwise saveFailedText is put before it.
    auto failed = [this](const Error &e) {
        if (auto *fe = dynamic_cast<const FieldError *>(&e)) {
            Messages::warning(fe->message());
            for (int i = 0; i < m_desc.fields.size(); ++i)
                if (m_desc.fields.at(i).column == fe->column() && m_boxes.at(i)->isEnabled())
                    m_boxes.at(i)->setFocus();
        } else if (e.message() == kNoRightText || m_desc.saveFailedText.isEmpty()) {
            Messages::warning(e.message());
        } else {
            Messages::warning(m_desc.saveFailedText + QLatin1Char('\n') + e.message());
        }
    };
    try {
        // Number checks run before any lookup, so a row failing them never reaches find, insert or
        // update.
        s.checkNumbers(row);
    } catch (const Error &e) {
        failed(e);
        return;
    }
    try {
        // lookupKey lets a form find the stored row through the selected grid row; without one the
        // typed row itself is the key.
        MasterRow key = m_desc.lookupKey ? m_desc.lookupKey(row, selectedRow) : row;
        bool found = s.find(key);
        if (!found && key != row && s.find(row)) {
            // The typed pair itself is stored already: change that row rather than add a twin.
            key = row;
            found = true;
        }
        // Not found means insert. An empty question skips confirmation; a declined one ends the
        // save with nothing written and the boxes unchanged.
        if (!found) {
            if (!m_desc.insertQuestion.isEmpty() && !Messages::question(m_desc.insertCaption, m_desc.insertQuestion))
                return;
            try {
                s.insert(row);
            } catch (const Error &e) {
                failed(e);
                return;
            }
            if (!m_desc.insertedText.isEmpty())
                Messages::info(m_desc.insertedText);
        } else {
            if (!m_desc.updateQuestion.isEmpty() && !Messages::question(m_desc.updateCaption, m_desc.updateQuestion))
                return;
            try {
                // Changes the stored row that matches key to the typed values.
                s.update(row, key);
            } catch (const Error &e) {
                failed(e);
                return;
            }
            if (!m_desc.updatedText.isEmpty())
                Messages::info(m_desc.updatedText);
        }
        // After a successful write the list is read again, then the boxes are locked or reopened
        // empty depending on lockAfterSave.
        relist();
        if (m_desc.lockAfterSave)
            setBoxesEnabled(false, false);
        else
            newRecord();
    } catch (const Error &e) {
        // Errors from find or relist land here and are shown without saveFailedText.
        Messages::warning(e.message());
    }
}

void MasterDataForm::removeCurrent()
{
    const int current = currentRow();
    // With no current row nothing is deleted; the message is optional.
    if (current < 0) {
        if (!m_desc.nothingToDeleteText.isEmpty())
            Messages::info(m_desc.nothingToDeleteText);
        return;
    }
    // Deletes by the grid row's values, not by what is typed in the boxes.
    const MasterRow row = rowAt(current);
    // Without a toggle the form asks; with one, it asks only while the toggle is checked.
    const bool ask = !m_deleteToggle || m_deleteToggle->isChecked();
    if (ask && !m_desc.deleteQuestion.isEmpty() && !Messages::questionDestructive(m_desc.deleteCaption, m_desc.deleteQuestion))
        return;
    try {
        store().remove(row);
    } catch (const Error &e) {
        // Same message rule as the save, with deleteFailedText as the prefix.
        if (e.message() == kNoRightText || m_desc.deleteFailedText.isEmpty())
            Messages::warning(e.message());
        else
            Messages::warning(m_desc.deleteFailedText + QLatin1Char('\n') + e.message());
        return;
    }
    if (!m_desc.deletedText.isEmpty())
        Messages::info(m_desc.deletedText);
    // A failed re-list after a successful delete is reported on its own, and the boxes are still
    // reopened empty.
    try {
        relist();
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    newRecord();
}

} // namespace tavomi
