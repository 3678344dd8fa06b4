#include "receipt/receipt_printer.h"
#include "sales/receipt.h"
#include "common/error.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace tavomi;

namespace {

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(TAVOMI_SALES_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

// The receipt, byte for byte in GB18030, against layouts worked out separately: names of even and
// odd width, names longer than their column whose cut would split a character, a four-byte
// character, the totals with a member discount, and a company name too long to centre. On 58 mm
// paper (32 columns) the name column narrows, the cashier and the number take a line each, and the
// titles, footers, cash and change are printed; no line is wider than the paper.
TEST(ReceiptTest, LayoutMatchesTheStoredBytes)
{
    sales::Receipt r;
    r.company = QStringLiteral("天天超市");
    r.cashier = QStringLiteral("0002");
    r.number = QStringLiteral("POS20260315093000(A店)");
    r.date = QStringLiteral("2026-03-15");
    r.time = QStringLiteral("09:30:00");
    r.lines = {
        {QStringLiteral("可口可乐"), QStringLiteral("瓶"), 2, 3, 6},
        {QStringLiteral("薯片A"), QStringLiteral("袋"), 1, 5, 5},
        {QStringLiteral("超长名称的进口巧克力礼盒装"), QStringLiteral("盒"), 1, 88.5, 88.5},
        {QStringLiteral("A可口可乐可口可乐可口可乐B"), QStringLiteral("件"), 1, 72, 72},
        {QStringLiteral("可口可乐可口可乐可口可乐A"), QStringLiteral("瓶"), 12, 3, 32.4},
        {QString::fromUcs4(U"\U00020000字"), QStringLiteral("个"), 0.5, 10, 5},
    };
    r.total = 208.9;
    r.discount = QStringLiteral("0.90");
    EXPECT_EQ(receipt::encodeReceipt(sales::receiptLines(r)), fixture("receipt_expected.txt"));

    sales::Receipt narrow = r;
    narrow.columns = sales::receiptColumns(QStringLiteral("58"));
    narrow.titles = {QStringLiteral("欢迎光临"), QStringLiteral(" 会员日全场满100减10元 ")};
    narrow.footers = {QString(), QStringLiteral("退换凭小票")};
    narrow.tender = sales::ReceiptTender{210, 1.1};
    EXPECT_EQ(receipt::encodeReceipt(sales::receiptLines(narrow)), fixture("receipt_58.txt"));

    sales::Receipt plain;
    plain.company = QStringLiteral("一二三四五六七八九十一二三四五六");
    plain.cashier = QStringLiteral("0001");
    plain.number = QStringLiteral("POS20260315093000()");
    plain.date = r.date;
    plain.time = r.time;
    plain.columns = sales::receiptColumns(QStringLiteral("0")); // never set: 76 mm
    EXPECT_EQ(receipt::encodeReceipt(sales::receiptLines(plain)), fixture("receipt_long_company.txt"));
}

// The printer job frames the text: initialise and Chinese mode first, then the stamp space and the
// drawer kick when asked, always the cut last.
TEST(ReceiptTest, EscPosFraming)
{
    const QByteArray text = receipt::encodeReceipt({QStringLiteral("合计")});
    EXPECT_EQ(text, QByteArray("\xBA\xCF\xBC\xC6\n"));
    const QByteArray head("\x1B\x40\x1C\x26", 4);
    const QByteArray cut("\x1D\x56\x42\x00", 4);
    const QByteArray kick("\x1B\x70\x00\x19\xFA", 5);
    const QByteArray stamp("\x1B\x64\x06", 3);
    EXPECT_EQ(receipt::escPosJob(text, false, false), head + text + cut);
    EXPECT_EQ(receipt::escPosJob(text, true, false), head + text + kick + cut);
    EXPECT_EQ(receipt::escPosJob(text, true, true), head + text + stamp + kick + cut);

    const QList<QPair<QString, QString>> ports = {{QStringLiteral("LPT1"), QStringLiteral("/dev/lp0")},
                                                  {QStringLiteral("com2"), QStringLiteral("/dev/ttyS1")},
                                                  {QStringLiteral("USB1"), QString()}};
    for (const auto &p : ports)
        EXPECT_EQ(receipt::portDevice(p.first), p.second) << p.first.toStdString();
}

// A printer or a receipt file that cannot be written is reported in words the cashier reads,
// never the system's English ("Is a directory").
TEST(ReceiptTest, PrinterFaultsAreSaidInChinese)
{
    QTemporaryDir dir;
    const struct
    {
        QString device;
        QString reason;
    } cases[] = {
        {dir.path(), QStringLiteral("这是一个文件夹,不是打印机设备")},
        {dir.filePath(QStringLiteral("没有的设备")), QStringLiteral("找不到此设备")},
    };
    for (const auto &c : cases) {
        receipt::PrinterTarget target;
        target.kind = receipt::PrinterTarget::Kind::Device;
        target.name = c.device;
        EXPECT_EQ(receipt::sendToPrinter(target, QByteArray("x")), c.reason) << c.device.toStdString();
    }
    try {
        receipt::writeReceiptFile(dir.path(), QByteArray("x"));
        FAIL() << "a folder taken as the receipt file";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("这是一个文件夹,不是文件"))) << e.message().toStdString();
    }
}

#ifdef Q_OS_UNIX
// A device file holds this job only (a shorter receipt after a longer one leaves no tail), and a
// serial port is set to the speed of 波特率 in raw mode, so that the bytes pass unchanged.
TEST(ReceiptTest, DeviceFileTruncatesAndSerialPortTakesItsSpeed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lp0"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200, 'x'));
    }
    const QByteArray job = receipt::escPosJob(receipt::encodeReceipt({QStringLiteral("合计"), QStringLiteral("找零")}), false, false);
    EXPECT_EQ(receipt::sendToPrinter({receipt::PrinterTarget::Kind::Device, path, 9600}, job), QString());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), job);

    struct Case
    {
        QString baud; // as posset.ini holds it
        speed_t speed;
    } cases[] = {{QStringLiteral("19200"), B19200}, {QString(), B9600}, {QStringLiteral("115200"), B115200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baud.toStdString());
        int master = -1;
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        termios cooked{};
        ::tcgetattr(slave, &cooked);
        cfsetospeed(&cooked, B2400);
        ::tcsetattr(slave, TCSANOW, &cooked);
        receipt::PrinterSettings settings;
        settings.portType = receipt::PrinterSettings::kDevice;
        settings.port = QString::fromLocal8Bit(name);
        if (!c.baud.isEmpty())
            settings.baud = c.baud;
        EXPECT_EQ(receipt::sendToPrinter(settings.target(), job), QString());
        QByteArray got;
        pollfd p{master, POLLIN, 0};
        while (got.size() < job.size() && ::poll(&p, 1, 1000) > 0) {
            char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        EXPECT_EQ(got, job); // no "\r\n" for "\n": the port is raw
        termios now{};
        ASSERT_EQ(::tcgetattr(slave, &now), 0);
        EXPECT_EQ(cfgetospeed(&now), c.speed);
        ::close(slave);
        ::close(master);
    }
}
#endif
