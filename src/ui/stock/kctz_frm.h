#pragma once

#include "ui/stock/stock_forms.h"

class QLineEdit;

namespace tavomi {

// "库存调整": the warehouse whose stock is adjusted.
class Tfrm_kctz_chick_chose : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_kctz_chick_chose(QWidget *parent = nullptr);
    void confirm();
    QComboBox *warehouseList() const { return m_list; }

private:
    QComboBox *m_list;
};

// "库存调整管理": the warehouse's stock list; "修改库存" or a double click adjusts the goods.
class Tfrm_kctz_chick : public StockListForm
{
    Q_OBJECT
public:
    explicit Tfrm_kctz_chick(const QString &warehouse, QWidget *parent = nullptr);
    // Opens the adjustment dialog for the selected goods, then refreshes the list.
    void modifyStock();
    QPushButton *modifyButton() const { return m_modify; }

protected:
    void rowActivated(int row) override;

private:
    QPushButton *m_modify;
};

// "库存调整": the new quantity of one goods in the warehouse, in base units.
class Tfrm_kctz_new : public QDialog
{
    Q_OBJECT
public:
    // Shows the goods as the warehouse holds it now.
    Tfrm_kctz_new(const QString &warehouse, const QString &code, QWidget *parent = nullptr);
    // "确定": an empty quantity asks whether to set it to 0.
    void confirm();
    QLineEdit *quantityEdit() const { return m_quantity; }

private:
    QString m_warehouse;
    QString m_code;
    QLineEdit *m_quantity;
};

} // namespace tavomi
