#include "receipt/customer_display.h"

#include "receipt/receipt_printer.h"

#include <cmath>

namespace tavomi::receipt {

namespace display {

namespace {

QString amount(double value)
{
    const double v = std::round(value * 100) / 100;
    return QString::number(v == 0 ? 0.0 : v, 'f', 2);
}

// A caption on the left and a number on the right, 20 characters in all.
QByteArray line(const QString &caption, const QString &number)
{
    QString text = caption;
    const int room = kColumns - int(caption.size()) - int(number.size());
    text += QString(std::max(1, room), QLatin1Char(' ')) + number;
    return text.left(kColumns).toLatin1();
}

QByteArray centred(const char *text)
{
    const QByteArray t(text);
    return (QByteArray((kColumns - int(t.size())) / 2, ' ') + t).leftJustified(kColumns, ' ');
}

QByteArray screen(char lamp, const QByteArray &upper, const QByteArray &lower)
{
    QByteArray out("\x1B\x40", 2);               // ESC @: start afresh, both lines empty
    out += "\x1B\x51\x41" + upper + '\r';       // ESC Q A: the upper line
    out += "\x1B\x51\x42" + lower + '\r';       // ESC Q B: the lower line
    out += QByteArray("\x1B\x73", 2) + lamp;     // ESC s n: the lamp, 0 for none
    return out;
}

} // namespace

QByteArray greeting()
{
    return screen('0', centred("WELCOME"), centred("THANK YOU"));
}

QByteArray price(double price, double total)
{
    return screen('1', line(QStringLiteral("PRICE"), amount(price)), line(QStringLiteral("TOTAL"), amount(total)));
}

QByteArray total(double total)
{
    return screen('2', line(QStringLiteral("TOTAL"), amount(total)), QByteArray(kColumns, ' '));
}

QByteArray change(double paid, double change)
{
    return screen('4', line(QStringLiteral("CASH"), amount(paid)), line(QStringLiteral("CHANGE"), amount(change)));
}

} // namespace display

void CustomerDisplay::setPort(const QString &device, int baud)
{
    const QString d = device.trimmed();
    const int b = baud > 0 ? baud : 9600;
    if (d != m_device || b != m_baud)
        m_failed = false; // another port: worth trying again
    m_device = d;
    m_baud = b;
}

QString CustomerDisplay::show(const QByteArray &screen)
{
    if (m_device.isEmpty() || m_failed)
        return QString();
    const QString why = sendToPrinter({PrinterTarget::Kind::Device, m_device, m_baud}, screen);
    if (why.isEmpty())
        return QString();
    m_failed = true;
    return QStringLiteral("顾客显示屏(%1)没有响应：%2。\n收银照常进行，更换端口后再试。").arg(m_device, why);
}

} // namespace tavomi::receipt
