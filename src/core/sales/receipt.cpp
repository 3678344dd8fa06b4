/*
 * Lays out a sales receipt as text lines for the receipt printer, measuring every width in printer
 * columns (bytes of the double-byte encoding) rather than in characters. receiptLines builds the
 * lines from top to bottom out of a Receipt. The padding, wrapping and centring helpers shape each
 * piece. receiptNameColumn sizes the goods name so that it and the unit and number columns after
 * it fill the paper width. receiptColumns turns the configured paper width into 32 or 40 columns.
 */
#include "sales/receipt.h"

#include "common/text_utils.h"

namespace tavomi::sales {

namespace {

constexpr int kTitleWidth = 32;
// A goods line is the name column plus these 20, so the name gets 20 columns on 40-column paper
// and 12 on 32-column paper.
constexpr int kNumberColumns = 20; // unit (2) and three numbers (6 each)

QString spaces(int n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

// Widths count bytes of the double-byte encoding, as the printer's columns do.
QString padRight(const QString &text, int width)
{
    return text + spaces(width - gbkByteWidth(text));
}

QString padLeft(const QString &text, int width)
{
    return spaces(width - gbkByteWidth(text)) + text;
}

QString fixed(double value, int decimals)
{
    const double v = roundHalfAway(value, decimals);
    return QString::number(v == 0 ? 0.0 : v, 'f', decimals); // never "-0.0"
}

// Text wider than the paper goes on as many lines as it needs, broken after a "!" where one
// fits, else on a character boundary.
QStringList wrapped(const QString &text, int columns)
{
    QStringList pieces;
    QString piece;
    // The first pass splits the text into pieces that each end just after a "!", and any text
    // after the last "!" becomes a final piece.
    for (const QChar c : text) {
        piece += c;
        if (c == QLatin1Char('!')) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    QStringList out;
    QString line;
    // The second pass packs whole pieces onto a line while they fit. For the thank-you text,
    // pieces of 13, 17 and 11 columns give a 30-column line and an 11-column line on both paper
    // widths, since 30 + 11 is more than 40.
    for (QString p : std::as_const(pieces)) {
        if (!line.isEmpty() && gbkByteWidth(line + p) > columns) {
            out << line;
            line.clear();
        }
        line += p;
        while (gbkByteWidth(line) > columns) {
            QString head = gbkLeft(line, columns);
            // Taking a single character when gbkLeft yields nothing keeps the loop moving forward.
            if (head.isEmpty())
                head = line.left(1);
            out << head;
            line = line.mid(head.size());
        }
    }
    if (!line.isEmpty())
        out << line;
    return out;
}

QStringList centred(const QString &text, int columns)
{
    QStringList out;
    // The padding is halved as an integer: an 11-column line on 40 columns gets 14 spaces on the
    // left, and the odd leftover column falls to the right.
    for (const QString &line : wrapped(text, columns))
        out << spaces((columns - gbkByteWidth(line)) / 2) + line;
    return out;
}

} // namespace

int receiptColumns(const QString &paperWidth)
{
    // Only a trimmed "58" selects 32 columns; any other text, including an empty one, gives 40.
    return paperWidth.trimmed() == QLatin1String("58") ? 32 : 40;
}

QString receiptNameColumn(const QString &name, int columns)
{
    // An even width keeps its first columns on the left; an odd one keeps three fewer and a
    // blank, pushed to the right, so that the columns after it stay in line on double-byte printers.
    const int width = columns - kNumberColumns;
    if (gbkByteWidth(name) % 2 == 0)
        return padRight(gbkLeft(name, width), width);
    return padLeft(gbkLeft(name, width - 3) + QLatin1Char(' '), width);
}

QStringList receiptLines(const Receipt &r)
{
    // Any column count other than 32 is laid out as 40.
    const int columns = r.columns == 32 ? 32 : 40;
    const QString dashes(columns, QLatin1Char('-'));
    QStringList out;
    const QString title = QStringLiteral("    ") + r.company + QStringLiteral("购物清单");
    out << wrapped(spaces((kTitleWidth - gbkByteWidth(title)) / 2) + title, columns);
    for (const QString &t : r.titles)
        if (!t.trimmed().isEmpty())
            out << centred(t.trimmed(), columns);
    out << dashes;
    const QString cashier = QStringLiteral("收银员:") + padRight(r.cashier, 10);
    // The first five characters of the bill number are not printed.
    const QString number = QStringLiteral("单号:") + r.number.mid(5);
    // The cashier and the number share a line only when they fit together; otherwise each gets its
    // own line.
    if (gbkByteWidth(cashier + number) <= columns)
        out << cashier + number;
    else
        out << (QStringLiteral("收银员:") + r.cashier) << number;
    out << QStringLiteral("日期:") + r.date + QStringLiteral("  时间:") + r.time;
    out << dashes;
    const int nameWidth = columns - kNumberColumns;
    out << padRight(QStringLiteral("商品名称"), nameWidth - 1) + QStringLiteral("单位  数量 单价 金额");
    for (const ReceiptLine &l : r.lines)
        out << receiptNameColumn(l.name, columns) + padLeft(l.unit, 2) + padLeft(fixed(l.quantity, 1), 6)
                + padLeft(fixed(l.price, 2), 6) + padLeft(fixed(l.amount, 1), 6);
    out << dashes;
    const QString discount = r.discount.trimmed().isEmpty() ? QStringLiteral("0") : r.discount.trimmed();
    out << QStringLiteral("合计金额:") + padLeft(numberText(roundMoney(r.total)), 4) + QStringLiteral("    折扣:") + padLeft(discount, 4);
    if (r.tender)
        out << QStringLiteral("实收:") + padLeft(numberText(roundMoney(r.tender->paid)), 8) + QStringLiteral("    找零:")
                + padLeft(numberText(roundMoney(r.tender->change)), 4);
    out << QStringLiteral(" ");
    out << wrapped(QStringLiteral("谢谢您的惠顾!欢迎下次再次光临!祝生活愉快!"), columns);
    for (const QString &f : r.footers)
        if (!f.trimmed().isEmpty())
            out << centred(f.trimmed(), columns);
    out << QStringLiteral(" ") << QStringLiteral(" ");
    return out;
}

} // namespace tavomi::sales
