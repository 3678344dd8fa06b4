#pragma once

#include "stock/stock_query.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tavomi {

class DataGrid;

// "库存查询": the company total or one warehouse.
class Tfrm_kcloc_chose : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_kcloc_chose(QWidget *parent = nullptr);
    // "确定": opens the total window, or the warehouse window for the chosen warehouse.
    void confirm();
    QRadioButton *totalOption() const { return m_total; }
    QRadioButton *warehouseOption() const { return m_warehouse; }
    QComboBox *warehouseList() const { return m_list; }

private:
    QRadioButton *m_total;
    QRadioButton *m_warehouse;
    QComboBox *m_list;
};

// The real-time stock list: the company total (Tfrm_sskc), one warehouse (Tfrm_sskc_sub) or the
// list the stock adjustment works from (Tfrm_kctz_chick). Filters by stock sign, goods name and
// supplier; booked or weighted valuation; title-click sort; export "库存查询".
class StockListForm : public QDialog
{
    Q_OBJECT
public:
    // warehouse empty: the company total.
    explicit StockListForm(const QString &warehouse, QWidget *parent = nullptr);
    void runQuery();
    void exportList();
    DataGrid *grid() const { return m_grid; }
    QRadioButton *filterOption(stock::StockFilter filter) const;
    QRadioButton *weightedOption() const { return m_weighted; }
    QLineEdit *supplierEdit() const { return m_supplier; }
    QLineEdit *goodsEdit() const { return m_goods; }
    QPushButton *findGoodsButton() const { return m_findGoods; }
    const QString &warehouse() const { return m_warehouseName; }

protected:
    // Adds a toolbar button before the export and close buttons.
    void addToolButton(QPushButton *button);
    // What a double click on a row does.
    virtual void rowActivated(int row);

private:
    stock::StockQueryOptions options() const;
    void chooseGoods();
    QString m_warehouseName;
    QList<QRadioButton *> m_filters; // in the order of stock::StockFilter
    QRadioButton *m_weighted;
    QLineEdit *m_supplier;
    QLineEdit *m_goods;
    QPushButton *m_findGoods;
    QLabel *m_goodsLabel;
    DataGrid *m_grid;
    QWidget *m_toolbar;
};

// The company total; a double click shows what every warehouse holds of the goods.
class Tfrm_sskc : public StockListForm
{
    Q_OBJECT
public:
    explicit Tfrm_sskc(QWidget *parent = nullptr);
    // Fills and shows the per-warehouse panel for the goods.
    void showWarehouses(const QString &code);
    QFrame *warehousePanel() const { return m_panel; }
    QTableWidget *warehouseTable() const { return m_table; }

protected:
    void rowActivated(int row) override;

private:
    QFrame *m_panel;
    QTableWidget *m_table;
};

// One warehouse's stock table.
class Tfrm_sskc_sub : public StockListForm
{
    Q_OBJECT
public:
    explicit Tfrm_sskc_sub(const QString &warehouse, QWidget *parent = nullptr);
};

// Picks a goods by code, barcode or name; hands back its name (品名).
class GoodsNamePicker : public QDialog
{
    Q_OBJECT
public:
    explicit GoodsNamePicker(QWidget *parent = nullptr);
    void search(const QString &text);
    // Takes the row's goods: accepts the dialog.
    void take(int row);
    QString chosenName() const { return m_chosen; }
    QLineEdit *searchEdit() const { return m_search; }
    QTableWidget *table() const { return m_table; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_search;
    QLabel *m_more;
    QTableWidget *m_table;
    QString m_chosen;
};

} // namespace tavomi
