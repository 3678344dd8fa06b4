#pragma once

#include "stock/stock_alarm.h"

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace tavomi {

class DataGrid;

// "库存报警管理": the goods above their upper or below their lower limit, in the company total
// or one warehouse.
class Tfrm_kcbj : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_kcbj(QWidget *parent = nullptr);
    // Recomputes the list for the chosen warehouse and filter (and logs the query).
    void refresh();
    // Shows the list again under the chosen filter.
    void runQuery();
    void print();
    void exportList();
    DataGrid *grid() const { return m_grid; }
    QComboBox *warehouseList() const { return m_warehouse; }
    QRadioButton *filterOption(stock::AlarmFilter filter) const;

private:
    stock::AlarmFilter filter() const;
    QComboBox *m_warehouse;
    QList<QRadioButton *> m_filters; // over, under, all
    DataGrid *m_grid;
};

} // namespace tavomi
