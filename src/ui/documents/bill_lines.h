#pragma once

#include "documents/bill.h"
#include "documents/bill_descriptor.h"
#include "documents/stock_ledger.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tavomi {

class BillGrid;
class WarehousePicker;
struct PickedGoods;

// A goods as a bill line needs it.
struct BillGoods
{
    bool found = false;
    QString code;
    QString barcode;
    QString name;
    docs::GoodsUnits units;
    QStringList unitNames; // up to three, from 换算数
    double wholesale = 0;  // 批价
    double retail = 0;     // 售价
};

// What a bill type decides about its lines; the bill form answers for its member.
class BillLineRules
{
public:
    virtual ~BillLineRules() = default;
    // The price a new line of this goods starts with, per base unit; empty: the line keeps the
    // price it has.
    virtual std::optional<double> startingPrice(const BillGoods &goods) const = 0;
    // The discount a line without one takes.
    virtual QString defaultDiscount() const = 0;
    // Run when the cursor enters a line's warehouse column; false keeps it out.
    virtual bool checkLine(int row) = 0;
    // Whether a line may be appended to a bill of rows lines (a member may cap its bills).
    virtual bool mayAppendLine(int rows) = 0;
    // Whether the warehouse picker may put name into the row's warehouse cell.
    virtual bool mayTakeWarehouse(int row, const QString &name)
    {
        Q_UNUSED(row);
        Q_UNUSED(name);
        return true;
    }
    // A member's own columns: read into a line, shown from a saved line, refreshed once a row took
    // its goods.
    virtual void lineFromGrid(int row, docs::BillLine &line) const
    {
        Q_UNUSED(row);
        Q_UNUSED(line);
    }
    virtual void lineToGrid(int row, const docs::BillLine &line)
    {
        Q_UNUSED(row);
        Q_UNUSED(line);
    }
    virtual void lineFilled(int row) { Q_UNUSED(row); }
};

// The lines of the bill on a form: what each key does in the item grid, the goods of each row,
// unit keys and their price conversion, the warehouse column with its picker, the line amounts
// and the total. The "查找产品" button and the unit hint float over the current row.
class BillLines : public QObject
{
    Q_OBJECT
public:
    BillLines(const docs::BillDescriptor &descriptor, BillGrid *grid, WarehousePicker *warehouses, BillLineRules *rules,
              int priceDecimals);

    BillGrid *grid() const { return m_grid; }
    QString priceText(double value) const;

    // Empties the grid to one line.
    void clear();
    // Shows saved lines (not editing) and recomputes.
    void show(const QList<docs::BillLine> &lines);
    // The lines with a code, as typed; false (after a message, the cursor on the cell) when a
    // number cell is malformed.
    bool read(QList<docs::BillLine> *lines);
    // Lines with a code whose row number (1-based) is not in kept show as dropped.
    void markDropped(const QSet<int> &kept);
    // Appends a line for each goods, in the given warehouse.
    void import(const QList<PickedGoods> &goods, const QString &warehouse);

    // The goods with this code fills the row; the cursor moves on as Enter would.
    void takeGoods(int row, const QString &code);
    // What Enter does in the cell: the cursor moves on to the next cell that takes input, or to
    // the next line (appending one on the last line).
    void enter(int row, int column) { enterKey(row, column); }
    // The column Enter moves to from column; -1: the next line.
    int nextInputColumn(int column) const;
    void moveTo(int row, int column);
    void recompute();
    // Hides what floats over the grid.
    void hideFloating();
    // Keeps the floating widgets level with the current row.
    void placeFloating();

signals:
    // The total of the line amounts, as the header shows it.
    void totalChanged(const QString &text);
    // The goods picker is wanted, searching text.
    void goodsPickerWanted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowState
    {
        QString code;
        BillGoods goods;
        QString unit;         // the unit the line had before the last unit key
        double basePrice = 0; // price per base unit the unit keys convert from
    };

    bool key(QKeyEvent *event, bool inEditor);
    // Whether a digit or point typed into a number cell leaves a number; says why not.
    bool numberKeyFits(int column, QChar ch, bool inEditor);
    void enterKey(int row, int column);
    void cellEntered(int row, int column, int previousRow, int previousColumn);
    bool applyUnitKey(int row);
    void blankLine(int row);
    void recomputeRow(int row);
    RowState *rowState(int row);
    BillGoods readGoods(const QString &code) const;
    bool lookupGoods(int row, const QString &text);
    void fillRow(int row, const QString &code);
    void showUnitHint(int row);
    void showWarehousePicker(int row);
    void takeWarehouse(bool moveOn);
    bool lineNumbers(int row, double *quantity, double *discount, double *price, QString *badColumn) const;
    // Appends a line unless the member's cap is reached; false when none was appended.
    bool appendLine();

    const docs::BillDescriptor &m_d;
    BillGrid *m_grid;
    WarehousePicker *m_warehouses;
    BillLineRules *m_rules;
    int m_priceDecimals;
    QHash<int, RowState> m_rows;
    int m_unitTypedRow = -1;
    bool m_moving = false;
    bool m_updating = false;
    QPushButton *m_findGoods = nullptr; // BitBtn2
    QLabel *m_unitHint = nullptr;       // Panel6
};

} // namespace tavomi
