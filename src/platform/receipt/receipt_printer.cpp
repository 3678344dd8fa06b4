/*
 * Reads and writes the receipt printer settings in posset.ini, builds the receipt bytes and the
 * ESC/POS job around them, and delivers the job. PrinterSettings::read and write map each ini key
 * to a field, and target() turns 打印机类型 and 打印机端口 into a device file or a CUPS queue. encodeReceipt
 * gives the GB18030 text that writeReceiptFile stores, and escPosJob wraps that text in printer
 * commands. sendToPrinter passes the job to writeDevice or to the lp program. It returns a reason
 * text instead of throwing.
 */
#include "receipt/receipt_printer.h"
#include "common/file_errors.h"

#include "common/error.h"
#include "common/program_folder.h"
#include "ini_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QStringEncoder>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace tavomi::receipt {

namespace {

// The whole job must be written within this many milliseconds, counted from the first write and
// not per chunk.
constexpr int kDeviceTimeoutMs = 5000;
// How long lp may run after the job has been piped to it before it is killed.
constexpr int kCupsTimeoutMs = 15000;

// The ini form of a flag, the same text that read() compares against.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

#ifdef Q_OS_UNIX
// Maps an errno value to the cashier's reason; any code not listed falls back to a text carrying
// the raw number.
QString systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("找不到此设备");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问此设备的权限");
    case EBUSY:
        return QStringLiteral("设备正忙");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("设备没有连接或没有开机");
    case EIO:
        return QStringLiteral("设备读写出错(可能缺纸或机盖未合上)");
    case EISDIR:
        return QStringLiteral("这是一个文件夹,不是打印机设备");
    case ENOTDIR:
        return QStringLiteral("设备路径不对");
    case EROFS:
        return QStringLiteral("设备只能读不能写");
    case ENOSPC:
        return QStringLiteral("设备没有空间");
    case ETIMEDOUT:
        return QStringLiteral("打印机没有响应");
    default:
        return QStringLiteral("系统错误(代码%1)").arg(error);
    }
}

// Any rate not listed, 9600 included, maps to B9600, so a mistyped 波特率 prints at 9600 instead of
// failing.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B9600;
    }
}

// A serial port passes the bytes as they are (no line-feed translation) at the printer's speed.
bool setSerialSpeed(int fd, int baud)
{
    // Starting from the current attributes keeps whatever cfmakeraw does not change.
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&t, speedOf(baud));
    ::cfsetospeed(&t, speedOf(baud));
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

QString writeDevice(const QString &path, const QByteArray &job, int baud)
{
    // Non-blocking, so that a printer that stops taking bytes cannot freeze the counter. A plain
    // file standing for the device is emptied first: it holds this job only.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    // The speed is set only on a terminal device; baud 0 or a plain device file is written as it
    // is. errno is read before close() can overwrite it.
    if (baud > 0 && ::isatty(fd) && !setSerialSpeed(fd, baud)) {
        const QString why = systemReason(errno);
        ::close(fd);
        return why;
    }
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    QString failure;
    // Partial writes are resumed from the offset reached: if a 300-byte job takes 128 bytes at
    // first, the next write starts at byte 128.
    while (done < job.size()) {
        const ssize_t n = ::write(fd, job.constData() + done, size_t(job.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // A signal interrupted the write before any byte went out, so it is retried at once.
        if (n < 0 && errno == EINTR)
            continue;
        // Any error other than "would block" ends the job.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = systemReason(errno);
            break;
        }
        // The device took nothing for now, so the loop waits for it to drain for whatever is left
        // of the budget: after 3200 ms, poll waits at most 1800 ms.
        const qint64 left = kDeviceTimeoutMs - clock.elapsed();
        pollfd p{fd, POLLOUT, 0};
        // A poll timeout (0) and a poll error (-1) both count as a printer that does not respond.
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) {
            failure = QStringLiteral("打印机忙或没有响应");
            break;
        }
    }
    ::close(fd);
    return failure;
}
#else
QString writeDevice(const QString &path, const QByteArray &job, int)
{
    QFile device(path);
    if (!device.exists() && !path.startsWith(QLatin1String("\\\\.\\")) && !path.startsWith(QLatin1String("LPT"))
        && !path.startsWith(QLatin1String("COM")))
        return QStringLiteral("找不到此设备");
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) // write-only empties a file first
        return fileErrorText(device);
    // A short write counts as a failure.
    if (device.write(job) != job.size())
        return fileErrorText(device);
    return QString();
}
#endif

// Also returned when lp exists but does not start within 3 seconds.
const QString kLpMissingText = QStringLiteral("找不到 lp 程序，请安装 CUPS 客户端工具(cups-client)!");

QString sendToQueue(const QString &queue, const QByteArray &job)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (program.isEmpty())
        return kLpMissingText;
    QProcess lp;
    // The raw option makes CUPS pass the ESC/POS bytes to the printer unfiltered.
    lp.start(program, {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(3000))
        return kLpMissingText;
    lp.write(job);
    // Closing stdin ends the job for lp; without it lp would wait for more input until the
    // timeout.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(kCupsTimeoutMs)) {
        // A hung lp is killed and briefly waited for, so no process is left running.
        lp.kill();
        lp.waitForFinished(1000);
        return QStringLiteral("打印队列没有响应");
    }
    // A crash or a non-zero exit is a refusal; lp's own error text is shown when it wrote one.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return why.isEmpty() ? QStringLiteral("打印队列拒绝了此打印任务") : why;
    }
    return QString();
}

} // namespace

QString PrinterTarget::describe() const
{
    switch (kind) {
    case Kind::Device:
        return QStringLiteral("设备 ") + name;
    case Kind::Cups:
        return QStringLiteral("打印队列 ") + name;
    case Kind::None:
        break;
    }
    return QStringLiteral("(没有设置小票打印机)");
}

// Accepts LPT1–LPT9 and COM1–COM9 in any case, with surrounding spaces. Elsewhere than Windows the
// digit becomes zero-based: com3 gives /dev/ttyS2. COM10 or any other name gives an empty string.
QString portDevice(const QString &port)
{
    static const QRegularExpression pattern(QStringLiteral("^(LPT|COM)([1-9])$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(port.trimmed());
    if (!m.hasMatch())
        return QString();
#ifdef Q_OS_WIN
    return port.trimmed().toUpper();
#else
    const int index = m.captured(2).toInt() - 1;
    return (m.captured(1).toUpper() == QLatin1String("LPT") ? QStringLiteral("/dev/lp%1") : QStringLiteral("/dev/ttyS%1")).arg(index);
#endif
}

PrinterSettings PrinterSettings::read()
{
    IniFile ini(ProgramFolder::filePath(kPossetIni));
    // Every value is trimmed, and a missing key takes the fallback given here.
    auto value = [&](const char *key, const QString &fallback = QString()) {
        return ini.value(kIniSection, QString::fromUtf8(key), fallback).trimmed();
    };
    PrinterSettings s;
    // Kept apart because a missing key and an explicit 0 both leave printReceipt false.
    s.hasPrintReceipt = ini.contains(kIniSection, QStringLiteral("是否打印小票"));
    // Only the exact text 1 turns a flag on.
    s.printReceipt = value("是否打印小票", QStringLiteral("0")) == QLatin1String("1");
    s.customerDisplay = value("顾客显示屏开启", QStringLiteral("0")) == QLatin1String("1");
    s.cashDrawer = value("开钱箱", QStringLiteral("0")) == QLatin1String("1");
    s.stampSpace = value("留空白行盖发票章", QStringLiteral("0")) == QLatin1String("1");
    s.width = value("小票宽度", QStringLiteral("0"));
    s.title1 = value("销售单标题1");
    s.title2 = value("销售单标题2");
    s.footer1 = value("销售单脚注1");
    s.footer2 = value("销售单脚注2");
    s.portType = value("打印机类型");
    s.port = value("打印机端口");
    s.baud = value("波特率", QStringLiteral("9600"));
    s.displayPort = value("顾客显示屏端口");
    s.displayBaud = value("顾客显示屏波特率", QStringLiteral("9600"));
    return s;
}

void PrinterSettings::write() const
{
    IniFile ini(ProgramFolder::filePath(kPossetIni));
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("是否打印小票"), flag(printReceipt)},
        {QStringLiteral("顾客显示屏开启"), flag(customerDisplay)},
        {QStringLiteral("开钱箱"), flag(cashDrawer)},
        {QStringLiteral("留空白行盖发票章"), flag(stampSpace)},
        {QStringLiteral("小票宽度"), width},
        {QStringLiteral("销售单标题1"), title1},
        {QStringLiteral("销售单标题2"), title2},
        {QStringLiteral("销售单脚注1"), footer1},
        {QStringLiteral("销售单脚注2"), footer2},
        {QStringLiteral("打印机类型"), portType},
        {QStringLiteral("打印机端口"), port},
        {QStringLiteral("波特率"), baud},
        {QStringLiteral("顾客显示屏端口"), displayPort},
        {QStringLiteral("顾客显示屏波特率"), displayBaud},
    };
    for (const auto &v : values)
        ini.setValue(kIniSection, v.first, v.second);
    // Every key is written, empty ones included, before the file is saved once.
    ini.save();
}

PrinterTarget PrinterSettings::target() const
{
    PrinterTarget t;
    // An empty port gives Kind::None whatever the type. An unknown type also leaves None, although
    // baud is still filled in.
    if (port.isEmpty())
        return t;
    // A baud that is not a number or not positive falls back to 9600.
    t.baud = baud.toInt() > 0 ? baud.toInt() : 9600;
    if (portType == kParallel || portType == kSerial) {
        t.name = portDevice(port);
        // A parallel or serial type with a port name portDevice rejects also gives None.
        t.kind = t.name.isEmpty() ? PrinterTarget::Kind::None : PrinterTarget::Kind::Device;
    } else if (portType == kDevice) {
        t.kind = PrinterTarget::Kind::Device;
        t.name = port;
    } else if (portType == kCups) {
        t.kind = PrinterTarget::Kind::Cups;
        t.name = port;
    }
    return t;
}

// Each line, the last included, is followed by one LF; an empty list gives an empty array.
QByteArray encodeReceipt(const QStringList &lines)
{
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid())
        throw Error(QStringLiteral("本机缺少GB18030编码,不能生成小票"));
    QByteArray out;
    for (const QString &line : lines) {
        out += QByteArray(encoder.encode(line));
        out += '\n';
    }
    return out;
}

QByteArray escPosJob(const QByteArray &text, bool cashDrawer, bool stampSpace)
{
    QByteArray job;
    job += QByteArray("\x1B\x40", 2); // ESC @: initialise
    job += QByteArray("\x1C\x26", 2); // FS &: double-byte (Chinese) characters
    job += text;
    if (stampSpace)
        job += QByteArray("\x1B\x64\x06", 3); // ESC d 6: six blank lines for the invoice stamp
    if (cashDrawer)
        job += QByteArray("\x1B\x70\x00\x19\xFA", 5); // ESC p 0: pulse the drawer (50 ms on, 500 ms off)
    // The blank lines and the drawer kick come before this cut, so the stamp space stays on the
    // receipt that is torn off.
    job += QByteArray("\x1D\x56\x42\x00", 4); // GS V 66 0: feed to the cutter and cut
    return job;
}

void writeReceiptFile(const QString &path, const QByteArray &text)
{
    // Rewritten by every sale and read back at once: no need to wait for the disk.
    QFile file(path);
    // Truncate leaves this receipt alone in the file; flush hands Qt's buffer to the system so a
    // reader that opens the file at once gets all of it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        throw Error(QStringLiteral("不能写入小票文件%1:%2").arg(path, fileErrorText(file)));
}

QString sendToPrinter(const PrinterTarget &target, const QByteArray &job)
{
    switch (target.kind) {
    case PrinterTarget::Kind::None:
        // Printing is off, which counts as success: an empty reason.
        return QString();
    case PrinterTarget::Kind::Device:
        return writeDevice(target.name, job, target.baud);
    case PrinterTarget::Kind::Cups:
        return sendToQueue(target.name, job);
    }
    return QString();
}

} // namespace tavomi::receipt
