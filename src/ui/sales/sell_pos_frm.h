#pragma once

#include "documents/bill.h"
#include "receipt/customer_display.h"
#include "sales/pos_counter.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace tavomi {

class BillGrid;
class PosGrid;

// The front counter (商场POS销售): a scanner types barcodes into the scan box, shorthand codes go
// into the grid, the running total is shown large. F8 saves and tenders, F10 holds the sale,
// F11/F12 recall held sales, F3 voids, F2 starts again; command codes typed into the scan box do
// the same. A tendered sale is booked in one transaction and its receipt printed after it.
class Tfrm_sell_pos : public QDialog
{
    Q_OBJECT
public:
    Tfrm_sell_pos(const QString &warehouse, const QString &account, QWidget *parent = nullptr);
    ~Tfrm_sell_pos() override;

    // Commands (keys, buttons and scan-box codes lead here).
    void newSale();          // F2, "\\", 清 屏
    void voidSale();         // F3
    void openGoods();        // F4, ">>"
    void openPrinterSettings(); // F5
    void tender();           // F8, "//", Ctrl+S
    void hold();             // F10
    void recall(int step);   // F11 (-1), F12 (+1)
    void recallNumber(const QString &number);
    void scan(const QString &text);
    void lookupMember();
    void reject() override;  // 退出收银, "==", Esc

    QString number() const { return m_number; }
    bool isModifying() const { return m_modify; }
    QString totalText() const;
    BillGrid *grid() const { return m_grid; }
    PosGrid *posGrid() const { return m_pos; }
    const QStringList &heldSales() const { return m_held; }
    QString account() const { return m_account; }

    // Test seam: runs the tender dialog instead of exec() (answer it, then return).
    using DialogRunner = std::function<void(QDialog &)>;
    static void setDialogRunner(DialogRunner runner);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void startUp();
    bool defaultsReady();
    bool memberReady();
    bool memberNameReady();
    void reopenHeld();
    void showSale(const docs::Bill &bill);
    bool saveSale();
    // Where the keyboard goes after a command: the scan box, unless the command asked for the member.
    void afterCommand();
    void setReceiptPrinting(bool on);
    // The customer display shows the screen; a display that fails is reported once.
    void showOnDisplay(const QByteArray &screen);
    void memberTicked(bool on);
    void clearMember();
    void showMember(const sales::Member &member);
    QString memberDiscountText() const;
    void addPicked(int row, const QString &text);
    void takeMultiplier();
    void focusScan();
    bool commandCode(const QString &text);
    void printBill();
    QString snapshot() const;
    bool changed() const { return snapshot() != m_snapshot; }
    void refreshTicks();

    sales::PosCounter m_counter;
    QString m_warehouse;
    QString m_account;
    bool m_printReceipt = false;
    bool m_mayViewAllSites = false;
    bool m_started = false;

    QString m_number;
    bool m_modify = false;
    docs::BillStore::Loaded m_loaded; // the stored version of the sale on the screen
    docs::Bill m_saved;               // the sale as last saved, read back: what is tendered
    QString m_date;
    QString m_time;
    double m_writeOff = 0;
    QString m_summary;
    QString m_remark;
    QStringList m_held;
    double m_memberShare = 1; // the share of the price the member on the screen pays
    bool m_inFocusCheck = false;
    QString m_snapshot; // the sale as loaded or saved, to tell whether it changed since
    receipt::CustomerDisplay m_display;
    bool m_showingChange = false; // the display keeps the cash and change until the next scan

    BillGrid *m_grid = nullptr;
    PosGrid *m_pos = nullptr;
    QLabel *m_total = nullptr;        // txtedit
    QLabel *m_numberLabel = nullptr;  // Label20
    QLabel *m_clock = nullptr;
    QLabel *m_state = nullptr;        // Edit8
    QLineEdit *m_scan = nullptr;      // Txminput
    QLineEdit *m_multiplier = nullptr; // Edit7
    QComboBox *m_salesperson = nullptr; // ComboBox1
    QLineEdit *m_invoice = nullptr;   // Edit5
    QLineEdit *m_timeEdit = nullptr;  // Edit10
    QCheckBox *m_memberBox = nullptr; // CheckBox4
    QLineEdit *m_card = nullptr;      // Edit1
    QLineEdit *m_memberName = nullptr; // Edit3
    QLineEdit *m_level = nullptr;     // Edit4
    QLineEdit *m_discount = nullptr;  // Edit14
    QPushButton *m_memberBrowser = nullptr;
    QListWidget *m_heldList = nullptr;
    QCheckBox *m_tickPrint = nullptr;   // 结账完打印小票
    QCheckBox *m_tickDrawer = nullptr;  // 结账完开启钱箱
    QCheckBox *m_tickStamp = nullptr;   // 留空白盖发票章
    QCheckBox *m_tickDisplay = nullptr; // 开启顾客显示屏
    QTimer *m_clockTimer = nullptr;
};

} // namespace tavomi
