#pragma once

#include "imports/master_import.h"
#include "spreadsheet/sheet_reader.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

namespace tavomi {

// The spreadsheet import wizard of the master data (客户, 供应商, 业务员, 商品): three panels on
// one dialog. 1: the table's columns and the ones to import, in the order of the sheet's
// columns; 2: the workbook and its sheet; 3: a preview of the rows as they will be imported,
// then "确定导入" with a progress dialog, a summary and the refused rows to save.
class ImportWizard : public QDialog
{
    Q_OBJECT
public:
    ImportWizard(std::unique_ptr<imports::ImportRule> rule, QWidget *parent = nullptr);
    ~ImportWizard() override;

    // The commands, as the buttons run them.
    void addAll();
    void addCurrent();
    void removeCurrent();
    void removeAll();
    void next();
    void back();
    // "打开Excel 文件...": the open dialog (or the chooser of the tests), then the first sheet.
    void openFile();
    // Opens the workbook and shows its first sheet (by name); false with a message when it cannot.
    bool openWorkbook(const QString &path);
    bool chooseSheet(const QString &name);
    void startImport();

    int step() const;   // 1, 2 or 3
    QStringList chosenCaptions() const;
    QListWidget *availableList() const { return m_available; }
    QListWidget *chosenList() const { return m_chosen; }
    QListWidget *sheetList() const { return m_sheets; }
    QTableWidget *sheetGrid() const { return m_sheetGrid; }
    QTableWidget *previewGrid() const { return m_preview; }
    // A button of the panel shown now, by its caption.
    QPushButton *button(const QString &text) const;
    const imports::ImportResult &lastResult() const { return m_result; }

    // Test seams: the open dialog's answer, and a look at the progress dialog at every step of
    // the import (the tests press its Cancel there).
    static void setOpenFileChooser(std::function<QString()> chooser);
    void setProgressObserver(std::function<void(QProgressDialog *, int processed)> observer)
    {
        m_progressObserver = std::move(observer);
    }
    void setBatchRows(int rows) { m_batchRows = rows; }
    // A look at the window of a workbook read on the worker thread, at every refresh (the tests
    // press its "取消" there).
    void setReadObserver(std::function<void(QProgressDialog *, int rowsRead)> observer)
    {
        m_readObserver = std::move(observer);
    }

protected:
    imports::ImportRule &rule() const { return *m_rule; }
    // The first panel's layout, for member wizards that add their own controls to it.
    QVBoxLayout *columnPanelLayout() const { return m_columnLayout; }
    // Whether the first panel may be left (the member's own checks, with a message when not).
    virtual bool columnPanelDone() { return true; }

private:
    void buildUi();
    QWidget *buildColumnPanel();
    QWidget *buildSheetPanel();
    QWidget *buildPreviewPanel();
    void showStep(int step);
    void fillPreview();
    void showSummary();
    void saveRefusedRows();
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<imports::ImportRule> m_rule;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QListWidget *m_available = nullptr;
    QListWidget *m_chosen = nullptr;
    QListWidget *m_sheets = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLabel *m_sheetInfo = nullptr;
    QTableWidget *m_sheetGrid = nullptr;
    QTableWidget *m_preview = nullptr;
    QList<QPushButton *> m_buttons;

    QString m_file;
    std::unique_ptr<spreadsheet::WorkbookReader> m_book;
    QString m_sheet;
    QStringList m_header;
    QList<spreadsheet::SheetRow> m_rows;   // the data rows of the chosen sheet, read once
    int m_columnCount = 0;

    imports::ImportResult m_result;
    std::function<void(QProgressDialog *, int)> m_progressObserver;
    std::function<void(QProgressDialog *, int)> m_readObserver;
    int m_batchRows = imports::kImportBatchRows;
};

// The goods import: the first panel also chooses the category whose prefix starts every code.
class Tfrm_spzlpump : public ImportWizard
{
    Q_OBJECT
public:
    explicit Tfrm_spzlpump(QWidget *parent = nullptr);

    QComboBox *categoryList() const { return m_category; }
    void addCategory();
    void pickCategory();
    // Selects the entry 类名(编码) in the category list (reloading the list when it is missing).
    bool chooseCategory(const QString &entry);

protected:
    bool columnPanelDone() override;

private:
    void fillCategories();

    QComboBox *m_category = nullptr;
};

} // namespace tavomi
