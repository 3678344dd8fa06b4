#pragma once

#include "documents/bill.h"
#include "ui/documents/bill_lines.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QLabel;

namespace tavomi {

class BillGrid;

// The item grid of the front counter: the bill lines of a sales bill without the warehouse
// column, in the grid's own order code, unit, quantity, discount, price, amount and name. What
// the counter adds to the shared line handling are its rules: lines start at the goods' 售价
// with the member discount, the amount is worked out on reaching the discount, a discount must
// lie in (0,1], discount and price take typing only from users allowed to change them (Delete
// never clears a discount), Ctrl+A and Ctrl+S belong to the counter, and a typed cell hands the
// keyboard back to the scanner. The scanner's own helpers (a goods' line in its base unit, the
// row a scan goes to) sit here too.
class PosGrid : public QObject, private BillLineRules
{
    Q_OBJECT
public:
    explicit PosGrid(BillGrid *grid, QObject *parent = nullptr);

    BillGrid *grid() const { return m_grid; }
    // The unit hint, a status line for the form to place under the grid.
    QLabel *unitHint() const { return m_lines->unitHint(); }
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
    bool fillRow(int row, const QString &code) { return m_lines->fillRow(row, code); }
    // The row of a line of this goods in its base unit, or -1.
    int rowInBaseUnit(const QString &code);
    // The row a scanned goods goes to: the current one when empty, else the first empty one, else a new one.
    int freeRow();
    void setQuantity(int row, double quantity);
    double quantity(int row) const;
    void moveTo(int row, int column) { m_lines->moveTo(row, column); }

    // Recomputes every line amount and the total.
    void recompute() { m_lines->recompute(); }
    double total() const { return m_lines->total(); }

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
    // The counter's line rules.
    std::optional<double> startingPrice(const BillGoods &goods) const override { return goods.retail; }
    QString defaultDiscount() const override;
    QString fixedDiscount() const override;
    bool checkLine(int row) override;
    bool mayAppendLine(int rows) override;
    bool mayClear(int column) const override;
    bool cellFits(int row, int column, const QString &text) override;
    bool lineFits(const docs::BillLine &line) override;
    bool ownKey(QKeyEvent *event) override;
    void cellTyped(int row, int column) override;

    BillGrid *m_grid;
    BillLines *m_lines;
    std::function<QString()> m_discountSource;
};

} // namespace tavomi
