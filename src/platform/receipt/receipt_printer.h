#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavomi::receipt {

// Where the receipt goes after output.txt: nothing more, a device file (a USB receipt printer is
// /dev/usb/lp0, the parallel and serial ports are /dev/lp0 and /dev/ttyS0 …) or a CUPS queue that
// takes the job raw.
struct PrinterTarget
{
    enum class Kind { None, Device, Cups };
    Kind kind = Kind::None;
    QString name; // the device file or the queue
    int baud = 0; // the speed a serial device is set to; 0 leaves it as it is

    // What the cashier is told when the printer fails: "设备 /dev/usb/lp0", "打印队列 POS58".
    QString describe() const;
};

// The receipt printer settings of this workstation (posset.ini, section currensys).
struct PrinterSettings
{
    // The port kinds of 打印机类型; an empty value chooses none.
    static inline const QString kParallel = QStringLiteral("1"); // 打印机端口 LPT1 … LPT4
    static inline const QString kSerial = QStringLiteral("0");   // COM1 … COM4
    static inline const QString kDevice = QStringLiteral("2");   // a device file
    static inline const QString kCups = QStringLiteral("3");     // a CUPS queue

    bool printReceipt = false;   // 是否打印小票
    bool hasPrintReceipt = false; // whether the file names 是否打印小票 at all
    bool customerDisplay = false; // 顾客显示屏开启
    bool cashDrawer = false;      // 开钱箱
    bool stampSpace = false;      // 留空白行盖发票章
    QString width = QStringLiteral("0"); // 小票宽度: 58, 76, or 0 when never set
    QString title1, title2, footer1, footer2;
    QString portType; // 打印机类型
    QString port;     // 打印机端口
    QString baud = QStringLiteral("9600"); // 波特率 of a serial port
    QString displayPort;                         // 顾客显示屏端口: the customer display's device
    QString displayBaud = QStringLiteral("9600"); // 顾客显示屏波特率

    static PrinterSettings read();
    // Writes every key; throws Error when the file cannot be written.
    void write() const;
    PrinterTarget target() const;
};

// The device file of a port name: LPT1 → /dev/lp0, COM1 → /dev/ttyS0; empty for other names.
QString portDevice(const QString &port);

// The receipt's bytes: each line in GB18030, ended by a line feed (what output.txt holds).
QByteArray encodeReceipt(const QStringList &lines);
// The printer job: initialise, Chinese character mode, the text, blank lines for a stamp when
// asked, the drawer kick when asked, feed and cut.
QByteArray escPosJob(const QByteArray &text, bool cashDrawer, bool stampSpace);

// Writes output.txt (or any file) at once; throws Error when it cannot be written.
void writeReceiptFile(const QString &path, const QByteArray &text);
// Sends a job to the target; empty on success, else why it failed. A device that does not take
// the bytes within a few seconds counts as failed, so the counter never hangs on a printer. A device
// file holds only this job afterwards; a serial device is set to the target's speed first.
QString sendToPrinter(const PrinterTarget &target, const QByteArray &job);

} // namespace tavomi::receipt
