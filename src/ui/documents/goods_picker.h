#pragma once

#include <QFrame>
#include <QList>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace tavomi {

// A goods ticked in the picker for "<<导入商品".
struct PickedGoods
{
    QString code;
    QString baseUnit;
    double price = 0;
    QString name;
};

// The goods picker a bill form opens over its grid (Panel4): a search field (Edit12) that searches
// as the user types, the list of matching active goods (DBGrid2) and "<<导入商品". Enter or a
// double-click takes one goods into the current line; Space or Ctrl+click ticks several, which
// "<<导入商品" (or Insert) appends as new lines.
class GoodsPicker : public QFrame
{
    Q_OBJECT
public:
    // How many goods one search lists at most.
    static const int kRows;

    GoodsPicker(int priceDecimals, QWidget *form);

    // The list of the customer-side bills: 编码, 条码 (titled 速记码), 品名, 售价 and 批价, the
    // purchase price only for those who may see it; a ticked goods is imported at its 售价.
    // Otherwise every column shows and a ticked goods comes in at its 进价.
    void useSalesLayout(bool showCost);

    // Shows the picker over area (the grid's geometry in the form) and searches text.
    void open(const QString &text, const QRect &area);
    void search(const QString &text);
    // The ticked goods, in the order they were ticked.
    const QList<PickedGoods> &ticked() const { return m_ticked; }
    void clearTicks();

signals:
    // The goods was taken into the current line; the picker has closed.
    void taken(const QString &code);
    // "<<导入商品" with the ticked goods.
    void importRequested();
    // Esc closed the picker.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(int row);
    void tick(int row, bool add);
    void markTicks();
    QString priceText(double value) const;

    int m_priceDecimals;
    int m_tickedPrice; // the list column a ticked goods takes its price from
    QList<PickedGoods> m_ticked;
    QLineEdit *m_search = nullptr; // Edit12
    QTableWidget *m_list = nullptr; // DBGrid2
    QLabel *m_more = nullptr;       // shown when a search found more goods than the list holds
};

} // namespace tavomi
