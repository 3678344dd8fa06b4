/*
 * Declares three bank dialogs: the transfer list, the single-transfer editor it opens, and the
 * cash-flow ledger. The list and the ledger expose their grid and some controls through getters,
 * and their actions are public methods, so they can be called directly as well as through the
 * buttons.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavomi {

class DataGrid;

// "银行存取款管理": transfers between accounts with their audit.
class BankAccessForm : public QDialog
{
    Q_OBJECT
public:
    explicit BankAccessForm(QWidget *parent = nullptr);
    // Rebuilds the statement from the current filters; each add, modify, delete and audit calls it
    // again afterwards.
    void runQuery();
    DataGrid *grid() const { return m_grid; }
    QPushButton *auditButton() const { return m_audit; }
    void addTransfer();
    void modifyTransfer();
    void deleteTransfer();
    void auditTransfer();

private:
    void updateAuditButton();
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_account;
    // Only the 转出 button of the exclusive pair; when it is unchecked, the filter matches 转入帐户.
    QRadioButton *m_out;
    QComboBox *m_audited;
    QLineEdit *m_remark;
    DataGrid *m_grid;
    // Visible only when the current row exists and is not yet audited.
    QPushButton *m_audit;
};

// "新增存取款": one transfer, new or modify.
class BankAddDialog : public QDialog
{
    Q_OBJECT
public:
    // number empty: new.
    explicit BankAddDialog(const QString &number, QWidget *parent = nullptr);
    // Connected to 保存单据: on success it accepts the dialog, and on any failure it stays open.
    void save();

private:
    // Refills the account and handler lists and keeps the texts that were chosen.
    void fillLists();
    // Empty for a new transfer; it is passed unchanged to Transfer::number on save.
    QString m_number;
    QDateEdit *m_date;
    QLineEdit *m_amount;
    QComboBox *m_from;
    QComboBox *m_to;
    QComboBox *m_handler;
    QLineEdit *m_reference;
    QLineEdit *m_remark;
};

// "银行现金流查询": the ledger with its stored running balances, or the balance of every account.
class BankLedgerForm : public QDialog
{
    Q_OBJECT
public:
    explicit BankLedgerForm(QWidget *parent = nullptr);
    void runQuery();
    DataGrid *grid() const { return m_grid; }
    QComboBox *accountCombo() const { return m_account; }
    // 查询类型: 明细账 and 余额账.
    QRadioButton *detailButton() const { return m_detail; }
    QRadioButton *balanceButton() const { return m_balances; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }

private:
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_account;
    QRadioButton *m_detail;
    QRadioButton *m_balances;
    DataGrid *m_grid;
    QPushButton *m_print;
    QPushButton *m_export;
};

} // namespace tavomi
