#pragma once

#include <QByteArray>
#include <QString>

namespace tavomi::receipt {

// The customer's pole display: two lines of 20 characters on a serial or USB-serial port, driven
// by the common command set of such displays (ESC @ to start, ESC Q A / ESC Q B with a line and
// CR for the upper and lower line, ESC s n for the lamps under 单价, 总计, 收款 and 找零).
namespace display {

inline constexpr int kColumns = 20;

// Each screen, as the bytes the display takes.
QByteArray greeting();                           // while the counter waits
QByteArray price(double price, double total);    // a line was scanned: its price and the running total
QByteArray total(double total);                  // the sale is being tendered
QByteArray change(double paid, double change);   // the cash taken and the change

} // namespace display

// One display on one port. A display that is missing or fails is reported once (the message
// comes back from show()) and is then left alone until its port or speed changes.
class CustomerDisplay
{
public:
    // An empty port: no display.
    void setPort(const QString &device, int baud);
    bool connected() const { return !m_device.isEmpty(); }
    // Sends the screen; empty when shown, when there is no display, or when it failed before;
    // else why it failed, this once.
    QString show(const QByteArray &screen);

private:
    QString m_device;
    int m_baud = 9600;
    bool m_failed = false;
};

} // namespace tavomi::receipt
