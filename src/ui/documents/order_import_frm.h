#pragma once

#include "documents/order_import.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavomi {

class DocumentForm;

// What one order import dialog shows and which bill form it fills.
struct OrderImportTexts
{
    QString formName;    // Tfrm_khddexcel
    QString caption;     // 导入客户订单
    QString importText;  // <导入销售
    QString importHint;  // 导入销售开单
    QString findText;    // 查找客户
    QString pickerForm;  // Tfrm_check_khzl
};

// The open orders (not audited, not completed) of a delivery-date range, the lines of the order
// chosen, its print, and its copy into a new bill of the form that opened the dialog.
class OrderImportDialog : public QDialog
{
    Q_OBJECT
public:
    OrderImportDialog(const OrderImportTexts &texts, docs::BillKind order, DocumentForm *target, QWidget *parent = nullptr);

    // "执行查询".
    void runQuery();
    QString currentNumber() const;
    // The import button: reads the whole order, then starts the new bill from it; false (after a
    // message) when nothing was imported.
    bool importCurrent();
    void printCurrent();   // "明细打印"
    void findPartner();    // "查找客户" / "查找供应商"

    // Filters: 0 单据号, then the note, partner code and partner name.
    QLineEdit *filterEdit(int index) const { return m_filters.value(index); }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QTableWidget *orders() const { return m_orders; }
    QTableWidget *lines() const { return m_lines; }

private:
    void showLines();

    OrderImportTexts m_t;
    const docs::OrderSource &m_source;
    DocumentForm *m_target;
    QList<QLineEdit *> m_filters;
    QDateEdit *m_from = nullptr;       // dt1
    QDateEdit *m_to = nullptr;         // dt2
    QComboBox *m_sort = nullptr;       // ComboBox1
    QTableWidget *m_orders = nullptr;  // DBGrid1
    QTableWidget *m_lines = nullptr;   // DBGrid2
};

// 导入客户订单: customer orders into a sales shipment.
class Tfrm_khddexcel : public OrderImportDialog
{
    Q_OBJECT
public:
    explicit Tfrm_khddexcel(DocumentForm *target, QWidget *parent = nullptr);
};

// 导入进货订单: purchase orders into a purchase receipt.
class Tfrm_khddexcel_input_excel : public OrderImportDialog
{
    Q_OBJECT
public:
    explicit Tfrm_khddexcel_input_excel(DocumentForm *target, QWidget *parent = nullptr);
};

// Opens the import dialog a bill form names, with the partner's name as its filter and the query
// already run.
void runOrderImport(DocumentForm *target, const QString &formName, const QString &partnerName);

} // namespace tavomi
