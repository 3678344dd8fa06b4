/*
 * Walks the user through importing spreadsheet rows on three stacked pages: choose the columns to
 * import, open a workbook and pick a sheet, then preview and import. An ImportRule supplies
 * captions, offered and preset columns and performs the import. The wizard owns the rows of the
 * chosen sheet: they are read once on a worker thread, and the sheet grid, the preview and the
 * import all take them from m_rows. In the preview, chosen caption i shows sheet column i. After
 * the import, a summary reports the counts and can save the refused rows to a new workbook for
 * correction.
 */
#include "ui/masterdata/import_wizard.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "imports/member_imports.h"
#include "masterdata/category_service.h"
#include "spreadsheet/xlsx_export.h"
#include "ui/common/data_grid.h"
#include "ui/masterdata/background_read.h"
#include "ui/masterdata/splebei_new_frm.h"
#include "ui/masterdata/tree_check_frm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavomi {

namespace {

// Rows the sheet panel and the preview show; the import takes them all.
constexpr int kShownRows = 200;
// Lines of refused rows and remarks the summary lists before it says how many more there are.
constexpr int kSummaryLines = 10;

// When set, this is called instead of the file dialog to get a path; it is shared by every wizard
// in the process.
std::function<QString()> g_openChooser;

QTableWidget *makeGrid(QWidget *parent, const QString &name)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(name);
    // Read-only grids that select whole rows; they only display sheet and preview data.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void fillGrid(QTableWidget *grid, const QStringList &titles, const QList<QStringList> &rows, const QList<int> &numbers)
{
    grid->clear();
    grid->setColumnCount(int(titles.size()));
    grid->setRowCount(int(rows.size()));
    grid->setHorizontalHeaderLabels(titles);
    QStringList numberLabels;
    for (int n : numbers)
        numberLabels << QString::number(n);
    // Row headers show the sheet's own row numbers, not grid positions.
    grid->setVerticalHeaderLabels(numberLabels);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < titles.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows.at(r).value(c)));
    grid->resizeColumnsToContents();
}

// Column letters for a title row that leaves a column without a title: A, B, … Z, AA …
QString columnLetters(int column)
{
    QString out;
    // Bijective base 26. Column 0 gives A and column 25 gives Z. Column 27 starts with c=28, which
    // gives B, then c=27/26=1 puts A in front, giving AB.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}

} // namespace

void ImportWizard::setOpenFileChooser(std::function<QString()> chooser)
{
    // Global, so it stays in force for later wizards until it is replaced with an empty function.
    g_openChooser = std::move(chooser);
}

ImportWizard::ImportWizard(std::unique_ptr<imports::ImportRule> rule, QWidget *parent)
    : QDialog(parent)
    , m_rule(std::move(rule))
{
    // Every member reads the rule's descriptor, so a null rule breaks a precondition.
    Q_ASSERT(m_rule);
    setObjectName(m_rule->descriptor().formName);
    setWindowTitle(m_rule->descriptor().caption);
    // buildUi must come first: removeAll fills m_chosen with the preset columns, and showStep
    // needs the pages.
    buildUi();
    removeAll();
    showStep(1);
}

ImportWizard::~ImportWizard() = default;

void ImportWizard::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    // Page order gives the step numbers: column panel 1, sheet panel 2, preview 3.
    m_pages->addWidget(buildColumnPanel());
    m_pages->addWidget(buildSheetPanel());
    m_pages->addWidget(buildPreviewPanel());
    layout->addWidget(m_pages, 1);
    resize(820, 540);
}

namespace {

QPushButton *addButton(QWidget *page, QBoxLayout *row, QList<QPushButton *> &all, const QString &text,
                       const QString &hint = QString())
{
    auto *b = new QPushButton(text, page);
    // Auto-default is off, so only the forward button that showStep marks as default reacts to
    // Enter. Every button is recorded so button() can find it by text.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    row->addWidget(b);
    all << b;
    return b;
}

} // namespace

QWidget *ImportWizard::buildColumnPanel()
{
    const imports::ImportDescriptor &d = m_rule->descriptor();
    auto *page = new QWidget(this);
    m_columnLayout = new QVBoxLayout(page);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *availableLabel = new QLabel(QStringLiteral("<%1>表的全部列").arg(d.listName), page);
    m_available = new QListWidget(page);
    m_available->setObjectName(QStringLiteral("ListBox1"));
    for (const imports::ImportColumn &c : d.offered)
        m_available->addItem(c.caption);
    // The first offered column starts selected, so Enter or the add button works at once.
    m_available->setCurrentRow(0);
    availableLabel->setBuddy(m_available);
    left->addWidget(availableLabel);
    left->addWidget(m_available, 1);

    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    QPushButton *all = addButton(page, arrows, m_buttons, QStringLiteral(">>"), QStringLiteral("全部选中"));
    QPushButton *one = addButton(page, arrows, m_buttons, d.addText, QStringLiteral("选中当前选择的"));
    QPushButton *drop = addButton(page, arrows, m_buttons, d.removeText, QStringLiteral("取消当前选择的"));
    QPushButton *none = addButton(page, arrows, m_buttons, QStringLiteral("<<"), QStringLiteral("全部取消"));
    // The bulk buttons always exist but are shown only when the descriptor allows them.
    all->setVisible(d.bulkButtons);
    none->setVisible(d.bulkButtons);
    arrows->addStretch();
    connect(all, &QPushButton::clicked, this, [this] { addAll(); });
    connect(one, &QPushButton::clicked, this, [this] { addCurrent(); });
    connect(drop, &QPushButton::clicked, this, [this] { removeCurrent(); });
    connect(none, &QPushButton::clicked, this, [this] { removeAll(); });

    auto *right = new QVBoxLayout;
    auto *chosenLabel = new QLabel(QStringLiteral("<%1>表要导入的列").arg(d.listName), page);
    m_chosen = new QListWidget(page);
    m_chosen->setObjectName(QStringLiteral("ListBox2"));
    chosenLabel->setBuddy(m_chosen);
    right->addWidget(chosenLabel);
    right->addWidget(m_chosen, 1);

    auto *note = new QLabel(d.note, page);
    note->setWordWrap(true);
    note->setMaximumWidth(220);

    lists->addLayout(left, 1);
    lists->addLayout(arrows);
    lists->addLayout(right, 1);
    lists->addWidget(note);
    m_columnLayout->addLayout(lists, 1);

    // Double click or Enter on an available column chooses it; a double click or Delete on a
    // chosen one takes it back.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { addCurrent(); });
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this] { removeCurrent(); });
    // The filter turns Enter on the available list and Delete on the chosen list into add and
    // remove.
    m_available->installEventFilter(this);
    m_chosen->installEventFilter(this);

    auto *nav = new QHBoxLayout;
    nav->addStretch();
    QPushButton *prev = addButton(page, nav, m_buttons, QStringLiteral("上一步"));
    // Step 1 has nowhere to go back to.
    prev->setEnabled(false);
    connect(addButton(page, nav, m_buttons, QStringLiteral("下一步>>")), &QPushButton::clicked, this, [this] { next(); });
    connect(addButton(page, nav, m_buttons, QStringLiteral("取消")), &QPushButton::clicked, this, [this] { reject(); });
    m_columnLayout->addLayout(nav);
    return page;
}

QWidget *ImportWizard::buildSheetPanel()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *fileRow = new QHBoxLayout;
    connect(addButton(page, fileRow, m_buttons, QStringLiteral("打开Excel 文件...")), &QPushButton::clicked, this,
            [this] { openFile(); });
    m_fileLabel = new QLabel(page);
    fileRow->addWidget(m_fileLabel, 1);
    layout->addLayout(fileRow);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *sheetsLabel = new QLabel(QStringLiteral("选择Excel文件工作表："), page);
    m_sheets = new QListWidget(page);
    m_sheets->setObjectName(QStringLiteral("ListBox3"));
    m_sheets->setMaximumWidth(200);
    sheetsLabel->setBuddy(m_sheets);
    // Both a click and keyboard activation reread the sheet, even the one already shown.
    connect(m_sheets, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseSheet(item->text()); });
    connect(m_sheets, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { chooseSheet(item->text()); });
    left->addWidget(sheetsLabel);
    left->addWidget(m_sheets, 1);
    auto *right = new QVBoxLayout;
    auto *gridLabel = new QLabel(QStringLiteral("当前打开的Excel 文件工作表数据"), page);
    m_sheetGrid = makeGrid(page, QStringLiteral("DBGrid1"));
    m_sheetInfo = new QLabel(page);
    m_sheetInfo->setObjectName(QStringLiteral("SheetInfo"));
    right->addWidget(gridLabel);
    right->addWidget(m_sheetGrid, 1);
    right->addWidget(m_sheetInfo);
    body->addLayout(left);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto *nav = new QHBoxLayout;
    nav->addStretch();
    connect(addButton(page, nav, m_buttons, QStringLiteral("<<上一步")), &QPushButton::clicked, this, [this] { back(); });
    connect(addButton(page, nav, m_buttons, QStringLiteral("下一步>>")), &QPushButton::clicked, this, [this] { next(); });
    connect(addButton(page, nav, m_buttons, QStringLiteral("取消")), &QPushButton::clicked, this, [this] { reject(); });
    layout->addLayout(nav);
    return page;
}

QWidget *ImportWizard::buildPreviewPanel()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("导入资料后的预览效果"), page));
    m_preview = makeGrid(page, QStringLiteral("DBGrid2"));
    layout->addWidget(m_preview, 1);
    auto *nav = new QHBoxLayout;
    nav->addStretch();
    connect(addButton(page, nav, m_buttons, QStringLiteral("确定导入")), &QPushButton::clicked, this, [this] { startImport(); });
    connect(addButton(page, nav, m_buttons, QStringLiteral("<<上一步")), &QPushButton::clicked, this, [this] { back(); });
    connect(addButton(page, nav, m_buttons, QStringLiteral("取消")), &QPushButton::clicked, this, [this] { reject(); });
    layout->addLayout(nav);
    return page;
}

int ImportWizard::step() const
{
    return m_pages->currentIndex() + 1;
}

QPushButton *ImportWizard::button(const QString &text) const
{
    QWidget *page = m_pages->currentWidget();
    // Several pages share texts such as 下一步>> and 取消, so only buttons on the current page match;
    // the result is null when none does.
    for (QPushButton *b : m_buttons)
        if (b->text() == text && b->parentWidget() == page)
            return b;
    return nullptr;
}

void ImportWizard::showStep(int step)
{
    m_pages->setCurrentIndex(step - 1);
    // Enter moves on: the panel's forward button is the default one.
    for (QPushButton *b : m_buttons)
        b->setDefault(false);
    QPushButton *forward = button(step == 3 ? QStringLiteral("确定导入") : QStringLiteral("下一步>>"));
    if (forward)
        forward->setDefault(true);
    if (step == 1)
        m_available->setFocus();
    else if (step == 2)
        (m_book ? static_cast<QWidget *>(m_sheets) : static_cast<QWidget *>(button(QStringLiteral("打开Excel 文件..."))))->setFocus();
    else if (forward)
        forward->setFocus();
}

bool ImportWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == m_available && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            addCurrent();
            return true;
        }
        if (watched == m_chosen && key == Qt::Key_Delete) {
            removeCurrent();
            return true;
        }
    }
    // Other keys and events keep their normal handling.
    return QDialog::eventFilter(watched, event);
}

QStringList ImportWizard::chosenCaptions() const
{
    QStringList out;
    for (int i = 0; i < m_chosen->count(); ++i)
        out << m_chosen->item(i)->text();
    return out;
}

void ImportWizard::addAll()
{
    m_chosen->clear();
    // Copies every offered caption in list order, replacing any earlier choice and its order.
    for (int i = 0; i < m_available->count(); ++i)
        m_chosen->addItem(m_available->item(i)->text());
    // Columns always imported stay, even when the available list does not hold them.
    for (const QString &p : m_rule->descriptor().preset)
        if (m_chosen->findItems(p, Qt::MatchExactly).isEmpty())
            m_chosen->addItem(p);
}

void ImportWizard::addCurrent()
{
    QListWidgetItem *item = m_available->currentItem();
    // A caption that is already chosen is not added twice.
    if (!item || !m_chosen->findItems(item->text(), Qt::MatchExactly).isEmpty())
        return;
    m_chosen->addItem(item->text());
    m_chosen->setCurrentRow(m_chosen->count() - 1);
}

void ImportWizard::removeCurrent()
{
    QListWidgetItem *item = m_chosen->currentItem();
    if (!item)
        return;
    // Preset columns cannot be removed; the descriptor's text explains why.
    if (m_rule->descriptor().preset.contains(item->text())) {
        Messages::info(m_rule->descriptor().presetText);
        return;
    }
    delete m_chosen->takeItem(m_chosen->row(item));
}

void ImportWizard::removeAll()
{
    m_chosen->clear();
    // Even removing everything leaves the preset columns in place.
    m_chosen->addItems(m_rule->descriptor().preset);
}

void ImportWizard::next()
{
    if (step() == 1) {
        // columnPanelDone is the hook a subclass uses to demand more input before step 2.
        if (columnPanelDone())
            showStep(2);
        return;
    }
    if (step() != 2)
        return;
    if (!m_book || m_rows.isEmpty()) {
        Messages::info(QStringLiteral("当前无数据可导入!"));
        return;
    }
    // Choosing more columns than the sheet has is refused. For example, 5 chosen against 4 sheet
    // columns sends the user back to step 1.
    if (m_columnCount < chosenCaptions().size()) {
        Messages::info(QStringLiteral("你选择要导入的列数量和现在选择的excel表格文件列数不对称!"));
        showStep(1);
        return;
    }
    fillPreview();
    showStep(3);
}

void ImportWizard::back()
{
    if (step() > 1)
        showStep(step() - 1);
}

void ImportWizard::openFile()
{
    // An empty path from the injected chooser counts as cancelled too.
    const QString path = g_openChooser ? g_openChooser()
                                       : QFileDialog::getOpenFileName(this, QStringLiteral("请选择相应的Excel文件"), QString(),
                                                                      spreadsheet::workbookFileFilter());
    // A cancelled dialog keeps the workbook chosen before.
    if (!path.isEmpty())
        openWorkbook(path);
}

bool ImportWizard::openWorkbook(const QString &path)
{
    // Loaded into locals first, so a failure or a cancel leaves the previously opened workbook in
    // place.
    std::unique_ptr<spreadsheet::WorkbookReader> book;
    QStringList names;
    try {
        const bool opened = runInBackground(
            this, QStringLiteral("正在打开工作簿…"), QString(),
            [&](BackgroundJob &) {
                book = spreadsheet::openWorkbook(path);
                names = book->sheetNames();
            },
            m_readObserver);
        // Cancelled while opening: nothing changes.
        if (!opened)
            return false;
    } catch (const Error &e) {
        Messages::warning(QStringLiteral("打开excel 表出错\n") + e.message());
        return false;
    }
    if (names.isEmpty()) {
        Messages::warning(QStringLiteral("打开excel 表出错\n工作簿中没有工作表"));
        return false;
    }
    // Sheet names are sorted, and the first one is read at once.
    names.sort();
    m_book = std::move(book);
    m_file = path;
    m_fileLabel->setText(path);
    m_sheets->clear();
    m_sheets->addItems(names);
    m_sheets->setCurrentRow(0);
    // Cleared before reading, so if reading the first sheet fails or is cancelled, next() finds no
    // rows instead of rows from the old workbook.
    m_sheet.clear();
    m_rows.clear();
    const bool shown = chooseSheet(names.first());
    m_sheets->setFocus();
    return shown;
}

// The sheet is read whole, once, on a worker thread (a large one takes a while, and "取消" stops
// it); the grid, the preview and the import all take its rows from here.
bool ImportWizard::chooseSheet(const QString &name)
{
    if (!m_book)
        return false;
    QStringList header;
    QList<spreadsheet::SheetRow> rows;
    int lastRead = 0;
    try {
        const bool read = runInBackground(
            this, QStringLiteral("正在读取工作表 %1…").arg(name), QStringLiteral("行"),
            [&](BackgroundJob &job) {
                std::unique_ptr<spreadsheet::SheetCursor> cursor = m_book->openSheet(name);
                spreadsheet::SheetRow row;
                // The first row is taken as column titles and is not part of rows.
                if (cursor->next(row)) {
                    header = row.cells;
                    lastRead = row.number;
                }
                // cancelled is checked before each row, so cancelling stops after the row in hand.
                // The row count goes to job.done for the progress label.
                while (!job.cancelled && cursor->next(row)) {
                    lastRead = row.number;
                    rows << row;
                    job.done = int(rows.size());
                }
            },
            m_readObserver);
        if (!read)
            return false;   // cancelled: the wizard keeps what it showed
    } catch (const Error &e) {
        // lastRead is the last row number reached before the error, so the message tells where
        // reading stopped; 0 means not even the title row was read.
        const QString where = lastRead > 0 ? QStringLiteral("(读到第%1行之后)").arg(lastRead) : QString();
        Messages::warning(QStringLiteral("打开文件出错!\n") + e.message() + where);
        return false;
    }
    // Only a complete read replaces the sheet name, header and rows.
    m_sheet = name;
    m_header = header;
    m_rows = std::move(rows);
    m_columnCount = int(header.size());
    QList<QStringList> cells;
    QList<int> numbers;
    for (qsizetype i = 0; i < m_rows.size() && i < kShownRows; ++i) {
        const spreadsheet::SheetRow &r = m_rows.at(i);
        // The column count is the widest of the title row and the shown rows. For example, a title
        // row of 3 cells and a row of 5 cells gives 5 columns, the last two titled D and E.
        m_columnCount = std::max(m_columnCount, int(r.cells.size()));
        cells << r.cells;
        numbers << r.number;
    }
    QStringList titles;
    for (int c = 0; c < m_columnCount; ++c)
        titles << (header.value(c).trimmed().isEmpty() ? columnLetters(c) : header.value(c));
    fillGrid(m_sheetGrid, titles, cells, numbers);
    QString info;
    if (!m_rows.isEmpty())
        info = QStringLiteral("工作表有%1行资料(第一行是列名)").arg(m_rows.size());
    if (m_rows.size() > kShownRows)
        info += QStringLiteral(",这里显示前%1行").arg(kShownRows);
    m_sheetInfo->setText(info);
    return true;
}

void ImportWizard::fillPreview()
{
    const QStringList chosen = chosenCaptions();
    QList<QStringList> cells;
    QList<int> numbers;
    for (qsizetype i = 0; i < m_rows.size() && i < kShownRows; ++i) {
        const spreadsheet::SheetRow &r = m_rows.at(i);
        QStringList mapped;
        // Caption i takes cell i of the row, trimmed; missing cells come out empty.
        for (int i = 0; i < chosen.size(); ++i)
            mapped << r.cells.value(i).trimmed();
        cells << mapped;
        numbers << r.number;
    }
    fillGrid(m_preview, chosen, cells, numbers);
}

void ImportWizard::startImport()
{
    QPushButton *go = button(QStringLiteral("确定导入"));
    // The button is disabled while the import runs, since processEvents in the progress callback
    // could deliver a second click.
    if (!go || !go->isEnabled() || !m_book)
        return;
    go->setEnabled(false);
    qsizetype at = 0;
    // Feeds every row read from the sheet, not only the 200 shown; at advances on each call until
    // the rows run out.
    const imports::RowSource rows = [this, &at](imports::SourceRow &out) {
        if (at >= m_rows.size())
            return false;
        const spreadsheet::SheetRow &r = m_rows.at(at++);
        out.number = r.number;
        out.cells = r.cells;
        return true;
    };

    const imports::ImportDescriptor &d = m_rule->descriptor();
    const int total = int(m_rows.size());
    QProgressDialog progress(QStringLiteral("正在导入%1…").arg(d.listName), QStringLiteral("取消"), 0, total, this);
    progress.setObjectName(QStringLiteral("ProgressDialog"));
    progress.setWindowTitle(d.caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QElapsedTimer shown;
    shown.start();
    // The observer hears every call. The label, the bar and event processing run on the first call
    // and then at most once per 100 ms, so long imports stay responsive without repainting for
    // each row.
    const imports::ImportProgress onProgress = [&](int processed) {
        if (m_progressObserver)
            m_progressObserver(&progress, processed);
        if (processed == 0 || shown.elapsed() >= 100) {
            progress.setLabelText(QStringLiteral("正在导入%1: 已处理 %2 行").arg(d.listName).arg(processed));
            // A processed count beyond total is clamped to the end of the bar.
            progress.setValue(total > 0 ? std::min(processed, total) : 0);
            QCoreApplication::processEvents();
            shown.restart();
        }
        // Returns false once 取消 has been pressed.
        return !progress.wasCanceled();
    };
    try {
        m_result = imports::runImport(Session::current(), *m_rule, chosenCaptions(), rows, onProgress, m_batchRows);
    } catch (const Error &e) {
        progress.close();
        Messages::warning(e.message());
        go->setEnabled(true);
        return;
    }
    progress.close();
    // The summary is shown before the wizard closes as accepted.
    showSummary();
    accept();
}

void ImportWizard::showSummary()
{
    const imports::ImportResult &r = m_result;
    QString head;
    // The cancelled case is checked first; its text tells the user that rows saved before
    // cancelling stay saved.
    if (r.cancelled)
        head = QStringLiteral("导入已取消,取消之前导入的资料已经保存。");
    else if (r.refused.isEmpty() && r.notes.isEmpty())
        head = QStringLiteral("导入成功!");
    else
        head = QStringLiteral("导入完成,请看下面的说明。");
    QStringList lines = {head, QStringLiteral("导入%1条,已存在而跳过%2条,未导入%3条。")
                                   .arg(r.imported)
                                   .arg(r.skipped)
                                   .arg(r.refused.size())};
    auto list = [&lines](const QStringList &items, const QString &title) {
        if (items.isEmpty())
            return;
        lines << title;
        // At most kSummaryLines entries are listed: with 25 entries, the list shows 10 and then
        // ……共25条.
        for (int i = 0; i < items.size() && i < kSummaryLines; ++i)
            lines << items.at(i);
        if (items.size() > kSummaryLines)
            lines << QStringLiteral("……共%1条").arg(items.size());
    };
    QStringList refused;
    for (const imports::RefusedRow &x : r.refused)
        refused << QStringLiteral("第%1行：%2").arg(x.number).arg(x.reason);
    list(r.notes, QStringLiteral("说明:"));
    list(refused, QStringLiteral("未导入的行:"));
    // Only a run that was not cancelled and has no refusals or notes gets an information box;
    // anything else is shown as a warning.
    if (r.refused.isEmpty() && !r.cancelled && r.notes.isEmpty())
        Messages::info(lines.join(QLatin1Char('\n')));
    else
        Messages::warning(lines.join(QLatin1Char('\n')));
    // Saving is offered only when rows were refused.
    if (!r.refused.isEmpty()
        && Messages::question(m_rule->descriptor().caption, QStringLiteral("是否把未导入的行和原因保存为Excel文件?改正后可以再次导入。")))
        saveRefusedRows();
}

void ImportWizard::saveRefusedRows()
{
    const QString file = chooseExportFile(this, m_rule->descriptor().listName + QStringLiteral("未导入"));
    if (file.isEmpty())
        return;
    // The width is the widest of the title row and every refused row, so no refused cell is cut
    // off.
    int width = int(m_header.size());
    for (const imports::RefusedRow &x : m_result.refused)
        width = std::max(width, int(x.cells.size()));
    QStringList titles;
    for (int c = 0; c < width; ++c)
        titles << m_header.value(c);
    // The reason and the original row number go after the data columns.
    titles << QStringLiteral("未导入原因") << QStringLiteral("原行号");
    int next = 0;
    // The writer pulls rows through the callback until it returns false; an empty error string
    // means the file was written.
    const QString error = spreadsheet::writeXlsx(file, m_rule->descriptor().listName, titles, [&](QVariantList &row) {
        if (next >= m_result.refused.size())
            return false;
        const imports::RefusedRow &x = m_result.refused.at(next++);
        for (int c = 0; c < width; ++c)
            row << x.cells.value(c);
        row << x.reason << x.number;
        return true;
    });
    if (error.isEmpty())
        Messages::info(QStringLiteral("保存成功!"));
    else
        Messages::warning(error);
}

// --- goods ------------------------------------------------------------------------------

Tfrm_spzlpump::Tfrm_spzlpump(QWidget *parent)
    : ImportWizard(imports::makeImportRule(QStringLiteral("Tfrm_spzlpump")), parent)
{
    // The category row goes at the top of the column panel, above the column lists.
    QWidget *page = columnPanelLayout()->parentWidget();
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("品类*"), page);
    m_category = new QComboBox(page);
    m_category->setObjectName(QStringLiteral("ComboBox1"));
    m_category->setMinimumWidth(220);
    label->setBuddy(m_category);
    auto *add = new QPushButton(QStringLiteral("增加品类>"), page);
    add->setAutoDefault(false);
    auto *tree = new QPushButton(QStringLiteral("树状选择>"), page);
    tree->setAutoDefault(false);
    tree->setToolTip(QStringLiteral("当类别多时，可以使用这个来方便选择"));
    connect(add, &QPushButton::clicked, this, [this] { addCategory(); });
    connect(tree, &QPushButton::clicked, this, [this] { pickCategory(); });
    row->addWidget(label);
    row->addWidget(m_category, 1);
    row->addWidget(add);
    row->addWidget(tree);
    row->addStretch();
    columnPanelLayout()->insertLayout(0, row);
    fillCategories();
    // Tab moves from the category box into the available columns, and the box gets focus first.
    setTabOrder(m_category, availableList());
    m_category->setFocus();
}

void Tfrm_spzlpump::fillCategories()
{
    // Reloading keeps the current selection by text; if that entry is gone, findText gives -1 and
    // nothing is selected.
    const QString keep = m_category->currentText();
    m_category->clear();
    try {
        m_category->addItems(categoryEntries(Session::current()));
    } catch (const Error &e) {
        // A failed load is reported and leaves the list empty.
        Messages::warning(e.message());
    }
    m_category->setCurrentIndex(m_category->findText(keep));
}

void Tfrm_spzlpump::addCategory()
{
    Tfrm_splebei_new editor(this);
    editor.exec();
    // Reloaded whether or not the editor saved anything, so a new category appears at once.
    fillCategories();
}

void Tfrm_spzlpump::pickCategory()
{
    Tfrm_tree_check picker(this);
    if (picker.exec() == QDialog::Accepted)
        chooseCategory(picker.chosenEntry());
}

bool Tfrm_spzlpump::chooseCategory(const QString &entry)
{
    // An entry missing from the list triggers one reload, which picks up categories added since
    // the last fill.
    if (m_category->findText(entry) < 0)
        fillCategories();
    const int at = m_category->findText(entry);
    if (at >= 0)
        m_category->setCurrentIndex(at);
    return at >= 0;
}

bool Tfrm_spzlpump::columnPanelDone()
{
    // No selection, or an entry without a code, keeps the user on step 1 with focus back on the
    // category box.
    const QString code = m_category->currentIndex() >= 0 ? categoryCodeOfEntry(m_category->currentText()) : QString();
    if (code.isEmpty()) {
        Messages::info(imports::kChooseCategoryText);
        m_category->setFocus();
        return false;
    }
    // The cast requires the rule made for Tfrm_spzlpump to be a GoodsImportRule. The chosen code
    // is stored on it before step 2 opens.
    static_cast<imports::GoodsImportRule &>(rule()).setCategoryCode(code);
    return true;
}

} // namespace tavomi
