#pragma once

#include "common/helpers.h"
#include "documents/bill.h"
#include "documents/bill_descriptor.h"
#include "documents/bill_store.h"
#include "report/report_data.h"
#include "ui/documents/bill_lines.h"
#include "ui/documents/bill_toolbar.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavomi {

class BillGrid;
class GoodsPicker;
class PartnerList;
class WarehousePicker;

// The bill form every bill type shares: a header with the partner, dates and totals, the item
// grid and the toolbar of speed buttons. A descriptor names the tables, texts and rules of the
// bill type; what a member does differently is a small override.
//
// The pieces: BillToolbar (the buttons and their state table), BillLines (the item grid's keys,
// cells and amounts), GoodsPicker, WarehousePicker and PartnerList. This class holds the header
// and the commands; document_form_browse.cpp has what acts on a saved bill (navigation, locate,
// audit, un-audit, delete, print).
class DocumentForm : public QDialog, protected BillLineRules
{
    Q_OBJECT
public:
    // How many goods the goods picker lists for one search at most.
    static constexpr int kPickerRows = kGoodsPickerRows;

    using ToolbarEvent = BillToolbar::Event;
    // Every speed button of the toolbar, left to right, and the help button.
    static const QStringList &speedButtons() { return BillToolbar::buttonNames(); }
    static QStringList enabledButtons(ToolbarEvent event) { return BillToolbar::enabledButtons(event); }

    // View modes set by the lookup form.
    static const QString kModeNormal;   // 审核1
    static const QString kModeAudit;    // 审核
    static const QString kModeUnaudit;  // 反审核

    DocumentForm(const docs::BillDescriptor &descriptor, QWidget *parent = nullptr);
    ~DocumentForm() override;

    const docs::BillDescriptor &descriptor() const { return m_d; }
    QString number() const { return m_number; }
    QString viewMode() const { return m_viewMode; }
    bool isEditing() const;
    bool isModifying() const { return m_modify; }
    BillGrid *grid() const { return m_grid; }
    // The unaudited bills the navigation buttons walk, and the one shown.
    const QStringList &billList() const { return m_list; }
    int listPosition() const { return m_listPos; }

    // Toolbar commands.
    void newBill();
    void modifyBill();
    bool saveBill();
    void discardBill();
    void deleteBill();
    void printBill();
    void firstBill();
    void priorBill();
    void nextBill();
    void lastBill();
    void openLookup();
    void auditBill();
    void unauditBill();
    void showHelp();
    // Closing: asks first while a bill is being entered.
    void reject() override;

    // Shows one bill handed over by the lookup form, in view mode "审核" or "反审核".
    void locate(const QString &number, const QString &mode);
    // Abandons the bill shown and starts a new one from an order: its header and lines as they
    // stand (an order without lines leaves the new bill empty), the partner resolved by its code.
    void takeOrder(const docs::Bill &order);
    // "导入订单>": the order import dialog of this bill type.
    void importOrder();

    // Data handed to the print template: the lines joined with the bill and its partner, the company.
    virtual report::ReportData printData(const QString &number) const;

protected:
    using Goods = BillGoods;

    // Line rules (see BillLineRules). Purchase bills start a line at the goods' 进价, with discount
    // 1.00, no line check and no cap on the lines.
    std::optional<double> startingPrice(const Goods &goods) const override;
    QString defaultDiscount() const override;
    bool checkLine(int row) override;
    bool mayAppendLine(int rows) override;
    // The partner picker took a partner (its code and name are in the header), or found none
    // (says so and leaves the typed text selected for another try).
    virtual void partnerTaken() {}
    virtual void partnerNotFound();
    // Whether the shown bill may be printed; false after saying why.
    virtual bool mayPrint() { return true; }
    // Whether the shown bill may be audited; false after saying why (asked before the question).
    virtual bool mayAudit() { return true; }
    // The bill was saved as it now stands in the store (its lines as kept, with what the store
    // worked out for them).
    virtual void billSaved(const docs::Bill &bill) { Q_UNUSED(bill); }
    // Checks the whole bill before it is saved; false stops there.
    virtual bool checkBeforeSave(const docs::Bill &bill);
    // Whether the warehouses hold what every line of the bill takes (the store's check over the
    // whole bill); otherwise says which is short, sets that line's quantity to 0 and returns false.
    bool billHasStock(const docs::Bill &bill);
    // A line short of stock: the warning, and its quantity set to 0.
    void refuseShortage(int gridRow, const QString &message);
    // A new bill was started and is ready for input: puts the cursor where typing begins (the
    // partner, or the grid for bills without one). A member that needs something first (a
    // warehouse) asks for it here.
    virtual void billStarted();
    // Header fields a member adds: cleared by New, enabled with the header, written to and shown
    // from the bill.
    virtual void memberCleared() {}
    virtual void memberEnabled(bool on);
    virtual void memberToBill(docs::BillHeader &header) const;
    virtual void memberFromBill(const docs::BillHeader &header);
    // Header values an order hands to a new bill besides partner, order number, invoice number and
    // write-off (purchase bills: 附加说明).
    virtual void memberFromOrder(const docs::BillHeader &header);

    // What members build on.
    QGridLayout *headerLayout() const { return m_header; }
    // Hides what stands in these cells of the header grid (a member lays out its own fields there).
    void hideHeaderCells(int row, const QList<int> &columns);
    QLineEdit *partnerNameEdit() const { return m_partnerName; }
    QLineEdit *partnerCodeEdit() const { return m_partnerCode; }
    QLineEdit *extraEdit() const { return m_extra; }
    QLineEdit *writeOffEdit() const { return m_writeOff; }
    QComboBox *accountBox() const { return m_account; }
    QComboBox *remarkBox() const { return m_remark; }
    QComboBox *placeBox() const { return m_place; }
    QCheckBox *priceChangeBox() const { return m_priceChange; }
    docs::BillStore &store() { return m_store; }
    BillToolbar *toolbar() const { return m_toolbar; }
    BillLines *lines() const { return m_lines; }
    WarehousePicker *warehousePicker() const { return m_warehouses; }
    GoodsPicker *goodsPicker() const { return m_goodsPicker; }
    QToolButton *button(const QString &name) const;
    QString priceText(double value) const;
    // The bill as the form shows it; false (after a message) when a number cell is malformed.
    docs::Bill billFromForm(bool *ok);
    // Makes these bills the ones the navigation buttons walk and shows the first.
    void showBills(const QStringList &numbers);

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Enter in a header box: on to the next box of the header, after the last into the grid.
    void enterFrom(QWidget *field);

private:
    void buildUi();
    // The header's boxes that take typing, in the order Enter walks them.
    QList<QWidget *> headerStops() const;
    void buildHeader(QBoxLayout *outer);
    void buildFooter(QBoxLayout *outer);
    void connectToolbar();
    void applyToolbar(ToolbarEvent event);
    void setHeaderEnabled(bool on);
    void clearHeader();
    void showBill(const docs::Bill &bill);
    bool loadBill(const QString &number);
    void reopenList();
    void showListBill(int position);
    void checkLocatedFlag();
    void hidePickers();
    // After lines were put into the grid for editing: an empty line to type on, the cursor on it.
    void continueLines();
    void openGoodsPicker(const QString &text);
    void takePartner();
    void importPickedGoods();
    QString partnerPickerForm() const;

    const docs::BillDescriptor &m_d;
    docs::BillStore m_store;

    QString m_number;
    docs::BillStore::Loaded m_loaded; // the saved version of the bill shown
    QString m_viewMode;
    bool m_modify = false;
    QStringList m_list;
    int m_listPos = -1;
    int m_priceDecimals = 2;

    BillToolbar *m_toolbar = nullptr;
    // Header.
    QGridLayout *m_header = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_numberLabel = nullptr;
    QLineEdit *m_partnerName = nullptr;  // Edit3
    QLineEdit *m_partnerCode = nullptr;  // Edit4
    QLineEdit *m_orderNumber = nullptr;  // Edit1
    QLineEdit *m_invoice = nullptr;      // Edit5
    QComboBox *m_summary = nullptr;      // ComboBox4
    QLineEdit *m_extra = nullptr;        // Edit14
    QLineEdit *m_total = nullptr;        // Edit7
    QLabel *m_totalLabel = nullptr;
    QLineEdit *m_auditState = nullptr;   // Edit8
    QLineEdit *m_date = nullptr;         // Edit9
    QLineEdit *m_time = nullptr;         // Edit10
    QLineEdit *m_operator = nullptr;     // Edit11
    QComboBox *m_place = nullptr;        // ComboBox3 (hidden)
    QComboBox *m_remark = nullptr;       // ComboBox5 (hidden)
    QComboBox *m_account = nullptr;      // ComboBox2 (hidden)
    QLineEdit *m_writeOff = nullptr;     // Edit2 (hidden)
    QLineEdit *m_quantityTotal = nullptr; // Edit6 (hidden)
    QPushButton *m_findPartner = nullptr; // BitBtn1
    QPushButton *m_importOrder = nullptr; // SBO3BC
    QCheckBox *m_inputHelp = nullptr;    // CheckBox1
    QCheckBox *m_priceChange = nullptr;  // CheckBox2 (hidden)
    QLabel *m_inputHelpPanel = nullptr;

    BillGrid *m_grid = nullptr;
    BillLines *m_lines = nullptr;
    WarehousePicker *m_warehouses = nullptr; // Panel10
    PartnerList *m_partnerList = nullptr; // Panel2
    GoodsPicker *m_goodsPicker = nullptr;     // Panel4
};

} // namespace tavomi
