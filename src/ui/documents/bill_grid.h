#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

class QKeyEvent;

namespace tavomi {

// The item grid of a bill form (grid1). Column 0 holds the row numbers, columns 1 to 8 the line:
// code, unit, quantity, warehouse, discount, price, amount, name; sales bills add column 9, a free
// note (备注/条形码), hidden on the others. The form decides what a key
// does; the grid only draws, opens editors on the typing columns and reports the editors it opens.
class BillGrid : public QTableWidget
{
    Q_OBJECT
public:
    enum Column { RowNo = 0, Code = 1, Unit = 2, Quantity = 3, Warehouse = 4, Discount = 5, Price = 6, Amount = 7, Name = 8, Note = 9 };
    static constexpr int kColumns = 10;

    explicit BillGrid(QWidget *parent = nullptr);

    // Titles of columns 1 onwards; a column without a title (the note column when none is given)
    // is not shown.
    void setTitles(const QStringList &titles);
    bool hasNoteColumn() const { return !isColumnHidden(Note); }
    int lastColumn() const { return hasNoteColumn() ? int(Note) : int(Name); }
    // A column of a member's own after the note column, shown right after the column `after`; it
    // takes no typing. Returns its index.
    int addColumn(const QString &title, int after);
    // The shown column next to column in the order shown (step +1 right, -1 left); -1 at either end.
    int shownNeighbour(int column, int step) const;
    // The last column shown.
    int lastShownColumn() const;
    // A number cell's text as a number: empty is 0; digits with at most one decimal point, nothing
    // else. False for any other text.
    static bool parseNumber(const QString &text, double *value);
    // Whether a number cell may hold text while it is typed: digits with at most one decimal point.
    static bool typedNumber(const QString &text);

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    // Appends an empty line numbered in column 0; returns its row.
    int appendLine();
    // One empty line.
    void clearLines();
    // count empty lines (at least one), numbered in column 0.
    void setLineCount(int count);
    // Whether the user may type (the form's editing state).
    void setEditing(bool on);
    bool editing() const { return m_editing; }
    // Whether the price column takes typing (the form's price-change option).
    void setPriceEditable(bool on) { m_priceEditable = on; }
    bool priceEditable() const { return m_priceEditable; }
    // A column that shows what the form fills in and takes no typing and no Delete.
    void setColumnReadOnly(int column, bool readOnly);
    bool columnReadOnly(int column) const { return m_readOnly.contains(column); }
    // A column the cursor still stops at but that takes no typing for now (for a user without the
    // right to change it).
    void setColumnLocked(int column, bool locked);
    // Columns whose cells open a text editor.
    bool typingColumn(int column) const;

    QWidget *openEditor() const { return m_editor; }
    void commitOpenEditor();
    void cancelOpenEditor();

    // Every key pressed in the grid or in its open editor goes to the handler first; true: handled.
    using KeyHandler = std::function<bool(QKeyEvent *event, bool inEditor)>;
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }

    // The rectangle of a cell in the grid's own coordinates (for the pickers placed over it).
    QRect cellRect(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class BillGridDelegate;
    void noteEditor(QWidget *editor) { m_editor = editor; }
    bool offerKey(QKeyEvent *event, bool inEditor) { return m_keyHandler && m_keyHandler(event, inEditor); }

    bool m_editing = false;
    bool m_priceEditable = true;
    QList<int> m_readOnly;
    QList<int> m_locked;
    QPointer<QWidget> m_editor;
    KeyHandler m_keyHandler;
};

// Draws the grid's cells (alternating rows, the current cell, blue quantities) and makes the editors:
// numeric columns accept digits and one decimal point only.
class BillGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BillGridDelegate(BillGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static const QColor kAlternateRow;
    static const QColor kCurrentCell;
    static const QColor kQuantityText;

protected:
    // Keys typed in an open editor go to the grid's key handler first.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    BillGrid *m_grid;
};

} // namespace tavomi
