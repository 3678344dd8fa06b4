#include "sales/receipt.h"

#include "common/text_utils.h"

namespace tavomi::sales {

namespace {

constexpr int kTitleWidth = 32;
constexpr int kNameWidth = 20;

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

} // namespace

QString receiptNameColumn(const QString &name)
{
    // An even width keeps its first 20 columns on the left; an odd one keeps 17 and a blank,
    // pushed to the right, so that the columns after it stay in line on double-byte printers.
    if (gbkByteWidth(name) % 2 == 0)
        return padRight(gbkLeft(name, kNameWidth), kNameWidth);
    return padLeft(gbkLeft(name, 17) + QLatin1Char(' '), kNameWidth);
}

QStringList receiptLines(const Receipt &r)
{
    const QString dashes(40, QLatin1Char('-'));
    QStringList out;
    const QString title = QStringLiteral("    ") + r.company + QStringLiteral("购物清单");
    out << spaces((kTitleWidth - gbkByteWidth(title)) / 2) + title;
    out << dashes;
    out << QStringLiteral("收银员:") + padRight(r.cashier, 10) + QStringLiteral("单号:") + r.number.mid(5);
    out << QStringLiteral("日期:") + r.date + QStringLiteral("  时间:") + r.time;
    out << dashes;
    out << QStringLiteral("商品名称           单位  数量 单价 金额");
    for (const ReceiptLine &l : r.lines)
        out << receiptNameColumn(l.name) + padLeft(l.unit, 2) + padLeft(fixed(l.quantity, 1), 6) + padLeft(fixed(l.price, 2), 6)
                + padLeft(fixed(l.amount, 1), 6);
    out << dashes;
    const QString discount = r.discount.trimmed().isEmpty() ? QStringLiteral("0") : r.discount.trimmed();
    out << QStringLiteral("合计金额:") + padLeft(numberText(roundMoney(r.total)), 4) + QStringLiteral("    折扣:") + padLeft(discount, 4);
    out << QStringLiteral(" ") << QStringLiteral("谢谢您的惠顾!欢迎下次再次光临!祝生活愉快!") << QStringLiteral(" ") << QStringLiteral(" ");
    return out;
}

} // namespace tavomi::sales
