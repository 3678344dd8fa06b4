#pragma once

#include "documents/bill.h"
#include "documents/bill_descriptor.h"
#include "documents/stock_ledger.h"
#include "ui/documents/bill_grid.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace tavomi {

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
    // The discount every line takes when it is filled, whatever it held; empty: a line keeps a
    // positive discount and takes defaultDiscount() otherwise.
    virtual QString fixedDiscount() const { return {}; }
    // Whether Delete empties a cell of this typing column.
    virtual bool mayClear(int column) const
    {
        Q_UNUSED(column);
        return true;
    }
    // Whether Enter may take what was typed into the cell; false after saying why (the cell keeps
    // what it held).
    virtual bool cellFits(int row, int column, const QString &text)
    {
        Q_UNUSED(row);
        Q_UNUSED(column);
        Q_UNUSED(text);
        return true;
    }
    // Whether a line read for saving may be saved; false after saying why.
    virtual bool lineFits(const docs::BillLine &line)
    {
        Q_UNUSED(line);
        return true;
    }
    // A key the member answers before the grid does (its own shortcuts); true: handled.
    virtual bool ownKey(QKeyEvent *event)
    {
        Q_UNUSED(event);
        return false;
    }
    // Enter took what was typed into a cell of the line (not the code); the cursor has moved on.
    virtual void cellTyped(int row, int column)
    {
        Q_UNUSED(row);
        Q_UNUSED(column);
    }
};

// How a form lays out its lines.
struct BillLinesSetup
{
    int priceDecimals = 2;
    // The column whose entry works out the line amount and runs the member's line check.
    int amountColumn = BillGrid::Warehouse;
    // The "查找产品" button floating at the end of the row while the code is current.
    bool findButton = true;
};

// The lines of the bill on a form: what each key does in the item grid, the goods of each row,
// unit keys and their price conversion, the warehouse column with its picker (when the form has
// one), the line amounts and the total. The "查找产品" button floats over the current row; the unit
// hint is a status line the form places where it covers nothing.
class BillLines : public QObject
{
    Q_OBJECT
public:
    // warehouses may be null: a form whose lines take no warehouse.
    BillLines(const docs::BillDescriptor &descriptor, BillGrid *grid, WarehousePicker *warehouses, BillLineRules *rules,
              const BillLinesSetup &setup);

    BillGrid *grid() const { return m_grid; }
    QString priceText(double value) const;
    // The unit hint (Panel6), a line of text for the form to place outside the grid.
    QLabel *unitHint() const { return m_unitHint; }
    // The goods of the row's line, or null when it has none.
    const BillGoods *goods(int row);
    double total() const { return m_total; }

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
    // Fills the row from the active goods with this code; false when there is none.
    bool fillRow(int row, const QString &code);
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
    // The total of the line amounts.
    void totalChanged(double total);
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
    BillLinesSetup m_setup;
    QHash<int, RowState> m_rows;
    int m_unitTypedRow = -1;
    int m_unitKeyRow = -1; // the row a unit key just moved on to its quantity
    double m_total = 0;
    bool m_moving = false;
    bool m_updating = false;
    QPushButton *m_findGoods = nullptr; // BitBtn2
    QLabel *m_unitHint = nullptr;       // Panel6
};

} // namespace tavomi
