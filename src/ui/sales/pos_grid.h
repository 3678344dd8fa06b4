#pragma once

#include "documents/bill.h"
#include "documents/stock_ledger.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QLabel;

namespace tavomi {

class BillGrid;

// The item grid of the front counter: code, unit, quantity, discount, price, amount and name
// (the bill grid with its warehouse and note columns hidden). Lines are filled at the goods'
// 售价 with the member discount; the unit keys convert the price; every change keeps the total.
// Discount and price take typing only from users allowed to change them.
class PosGrid : public QObject
{
    Q_OBJECT
public:
    explicit PosGrid(BillGrid *grid, QObject *parent = nullptr);

    BillGrid *grid() const { return m_grid; }
    void setMayChangePrices(bool on);
    // The discount a new line takes: the member discount while members buy at their discount,
    // else empty (the line then takes 1.00).
    void setDiscountSource(std::function<QString()> source) { m_discountSource = std::move(source); }

    // One empty line, the cursor on its code.
    void clear();
    void showLines(const QList<docs::BillLine> &lines);
    // The goods lines as the grid shows them; false (after a message) when a number cell is malformed.
    QList<docs::BillLine> lines(bool *ok) const;
    bool hasGoods() const;

    // Fills the row from the active goods with this code; false when there is none.
    bool fillRow(int row, const QString &code);
    // The row of a line of this goods in its base unit, or -1.
    int rowInBaseUnit(const QString &code);
    // The row a scanned goods goes to: the current one when empty, else the first empty one, else a new one.
    int freeRow();
    void setQuantity(int row, double quantity);
    double quantity(int row) const;
    void moveTo(int row, int column);

    // Recomputes every line amount and the total.
    void recompute();
    double total() const { return m_total; }

signals:
    void totalChanged(const QString &text);
    // Enter on a code that names no goods or several: the goods picker with the text.
    void pickGoods(int row, const QString &text);
    // Ctrl+A and Ctrl+S typed in the grid.
    void newSaleKey();
    void tenderKey();
    // Enter ended the edit of a line's unit, quantity, discount or price: the scanner's turn again.
    void lineEdited();

private:
    struct Goods
    {
        QString code;
        QString name;
        docs::GoodsUnits units;
        QStringList unitNames;
        double retail = 0; // 售价 per base unit
    };
    struct RowState
    {
        Goods goods;
        QString unit;         // the unit before the last unit key
        double basePrice = 0; // price per base unit the unit keys convert from
    };

    bool gridKey(QKeyEvent *event, bool inEditor);
    // Refuses (with the message, the cell as it was) a discount out of its range; true when it fits.
    bool discountFits(int row, bool inEditor);
    void enterKey(int row, int column);
    void cellEntered(int row, int column, int previousRow, int previousColumn);
    bool applyUnitKey(int row);
    void blankLine(int row);
    void recomputeRow(int row);
    RowState *rowState(int row);
    bool readGoods(const QString &code, Goods *goods) const;
    bool lookupGoods(int row, const QString &text);
    void showUnitHint(int row);
    void placeUnitHint();
    bool typingAllowed(int column) const;
    int nextColumn(int column) const;
    int previousColumn(int column) const;

    BillGrid *m_grid;
    QLabel *m_unitHint;
    bool m_mayChangePrices = false;
    std::function<QString()> m_discountSource;
    QHash<int, RowState> m_rows;
    int m_unitTypedRow = -1;
    // The cell a first typed key emptied, and what it held, to put back when the typing is refused.
    int m_typedRow = -1;
    int m_typedColumn = -1;
    QString m_typedOver;
    bool m_moving = false;
    double m_total = 0;
};

} // namespace tavomi
