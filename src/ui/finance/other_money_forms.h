#pragma once

#include "finance/other_money.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavomi {

class DataGrid;

// What the income and the expense forms show: names, captions, labels, templates.
struct OtherMoneyForms
{
    const finance::OtherMoneyDescriptor *d;
    QString listForm;       // Tfrm_other_money_input
    QString listCaption;    // 其它费用收入管理
    QString dialogForm;     // Tfrm_other_money_inadd
    QString dialogCaption;  // 新增其它费用收入
    QString queryForm;      // Tfrm_other_input_loc
    QString queryCaption;   // 其它费用收入查询
    QString amountLabel;    // 收款金额
    int itemSelector;       // FillListCombo: 2 income items, 3 expense items
    QString itemPage;       // the basic-lists page of the items
    QString listTemplate;   // zcfrf/other_fy_report1.frf
    QString listExport;     // 其它费用收入
    QString queryTemplate;  // zcfrf/other_fysl_report1.frf
    QString queryExport;    // 其它费用收入查询
};

const OtherMoneyForms &otherIncomeForms();
const OtherMoneyForms &otherExpenseForms();

// The list of records: filters, audit and un-audit, new, modify, delete, print, export.
class OtherMoneyListForm : public QDialog
{
    Q_OBJECT
public:
    OtherMoneyListForm(const OtherMoneyForms &forms, QWidget *parent = nullptr);
    void runQuery();
    void addRecord();
    void modifyRecord();
    void deleteRecord();
    void auditRecord();
    void unauditRecord();
    DataGrid *grid() const { return m_grid; }
    QPushButton *auditButton() const { return m_audit; }
    QPushButton *unauditButton() const { return m_unaudit; }

private:
    void updateAuditButtons();
    void post(bool audit);
    const OtherMoneyForms &m_f;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_item;
    QComboBox *m_state;
    QLineEdit *m_remark;
    DataGrid *m_grid;
    QPushButton *m_audit;
    QPushButton *m_unaudit;
};

// One record, new or modify.
class OtherMoneyDialog : public QDialog
{
    Q_OBJECT
public:
    // code empty: new.
    OtherMoneyDialog(const OtherMoneyForms &forms, const QString &code, QWidget *parent = nullptr);
    void save();
    QComboBox *combo(const QString &objectName) const;
    QLineEdit *edit(const QString &objectName) const;

private:
    void fillLists();
    void openLists(const QString &page);
    const OtherMoneyForms &m_f;
    QString m_code;
    QDateEdit *m_date;
    QLineEdit *m_amount;
    QComboBox *m_item;
    QComboBox *m_account;
    QComboBox *m_handler;
    QComboBox *m_method;
    QLineEdit *m_reference;
    QLineEdit *m_remark;
    QLineEdit *m_customer;
};

// The audited records in detail, or totalled per item.
class OtherMoneyQueryForm : public QDialog
{
    Q_OBJECT
public:
    OtherMoneyQueryForm(const OtherMoneyForms &forms, QWidget *parent = nullptr);
    void runQuery();
    DataGrid *grid() const { return m_grid; }
    QRadioButton *summaryButton() const { return m_summary; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }

private:
    const OtherMoneyForms &m_f;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_item;
    QRadioButton *m_detail;
    QRadioButton *m_summary;
    DataGrid *m_grid;
    QPushButton *m_print;
    QPushButton *m_export;
};

} // namespace tavomi
