/*
 * The settings dialog for the receipt printer, the cash drawer and the customer display. The
 * constructor builds the panels and loads them from PrinterSettings::read() and the database's
 * printReceipt flag. The port radio buttons carry PortType values as their ids; that id indexes
 * kIniTypes and decides, through showPortList and shownPorts, which port list is shown and read.
 * save checks the choices, writes the flag to the database only when it changed, then writes the
 * settings. printTest sends a sample receipt to the chosen port without saving anything.
 */
#include "ui/sales/pos_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "sales/pos_counter.h"
#include "receipt/receipt_printer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavomi {

namespace {

using receipt::PrinterSettings;

// The port radio buttons' ids; they also index kIniTypes, so the two must stay in the same order.
enum PortType { NoPrinter = 0, Parallel = 1, Serial = 2, Device = 3, Queue = 4 };

// The settings string stored for each PortType; NoPrinter stores an empty one.
const QString kIniTypes[] = {QString(), PrinterSettings::kParallel, PrinterSettings::kSerial, PrinterSettings::kDevice,
                             PrinterSettings::kCups};

QComboBox *portList(const QStringList &items, bool editable, const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    c->setMinimumWidth(200);
    return c;
}

// QDir::System is needed because device nodes are not regular files; the pattern takes names like
// lp0 in /dev/usb and then /dev.
QStringList deviceFiles()
{
    QStringList out;
    for (const QString &folder : {QStringLiteral("/dev/usb"), QStringLiteral("/dev")})
        for (const QString &name : QDir(folder).entryList({QStringLiteral("lp[0-9]*")}, QDir::System))
            out << QDir(folder).filePath(name);
    // /dev/usb/lp0 is always offered first; e.g. when only /dev/lp0 exists the list is
    // /dev/usb/lp0, /dev/lp0.
    if (!out.contains(QStringLiteral("/dev/usb/lp0")))
        out.prepend(QStringLiteral("/dev/usb/lp0"));
    return out;
}

} // namespace

Tfrm_printer_set::Tfrm_printer_set(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_printer_set"));
    setWindowTitle(QStringLiteral("打印设置"));
    auto *layout = new QVBoxLayout(this);

    auto *receiptBox = new QGroupBox(QStringLiteral("小票设置"), this);
    auto *receiptLayout = new QVBoxLayout(receiptBox);
    auto *ticks = new QHBoxLayout;
    m_print = new QCheckBox(QStringLiteral("结账完打印小票"), receiptBox);
    m_drawer = new QCheckBox(QStringLiteral("结账完开启钱箱"), receiptBox);
    m_stamp = new QCheckBox(QStringLiteral("留空白盖发票章"), receiptBox);
    m_display = new QCheckBox(QStringLiteral("开启顾客显示屏"), receiptBox);
    // m_display is left out of this row because it is moved into the display box below.
    for (QCheckBox *c : {m_print, m_drawer, m_stamp})
        ticks->addWidget(c);
    ticks->addStretch();
    receiptLayout->addLayout(ticks);
    m_width58 = new QRadioButton(QStringLiteral("小票打印机打印宽度为58MM"), receiptBox);
    m_width76 = new QRadioButton(QStringLiteral("小票打印机打印宽度为76MM"), receiptBox);
    auto *widths = new QHBoxLayout;
    widths->addWidget(m_width58);
    widths->addWidget(m_width76);
    widths->addStretch();
    receiptLayout->addLayout(widths);
    auto *texts = new QFormLayout;
    m_title1 = new QLineEdit(receiptBox);
    m_title2 = new QLineEdit(receiptBox);
    m_footer1 = new QLineEdit(receiptBox);
    m_footer2 = new QLineEdit(receiptBox);
    texts->addRow(QStringLiteral("小票单标题1"), m_title1);
    texts->addRow(QStringLiteral("小票单标题2"), m_title2);
    texts->addRow(QStringLiteral("小票单脚标1"), m_footer1);
    texts->addRow(QStringLiteral("小票单脚标2"), m_footer2);
    receiptLayout->addLayout(texts);
    layout->addWidget(receiptBox);

    auto *portBox = new QGroupBox(QStringLiteral("打印机端口设置"), this);
    auto *portLayout = new QVBoxLayout(portBox);
    auto *radios = new QHBoxLayout;
    m_types = new QButtonGroup(this);
    const QStringList typeNames = {QStringLiteral("不连接打印机"), QStringLiteral("并口"), QStringLiteral("串口"),
                                   QStringLiteral("USB/设备文件"), QStringLiteral("CUPS打印队列")};
    // Button i gets id i, which is the PortType of the same name.
    for (int i = 0; i < typeNames.size(); ++i) {
        auto *r = new QRadioButton(typeNames.at(i), portBox);
        r->setObjectName(QStringLiteral("PortType%1").arg(i));
        m_types->addButton(r, i);
        radios->addWidget(r);
    }
    radios->addStretch();
    portLayout->addLayout(radios);
    auto *lists = new QHBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("端口："), portBox));
    m_lpt = portList({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4")}, false, "ComboLpt", portBox);
    m_com = portList({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")}, false, "ComboCom", portBox);
    // The device and queue lists are editable so a path or queue name not listed can be typed.
    m_device = portList(deviceFiles(), true, "ComboDevice", portBox);
    m_queue = portList({}, true, "ComboQueue", portBox);
    for (QComboBox *c : {m_lpt, m_com, m_device, m_queue})
        lists->addWidget(c);
    const QStringList bauds = {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
                               QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
    m_baud = portList(bauds, false, "ComboBaud", portBox);
    m_baud->setMinimumWidth(90);
    auto *baudLabel = new QLabel(QStringLiteral("波特率："), portBox);
    baudLabel->setObjectName(QStringLiteral("LabelBaud"));
    lists->addWidget(baudLabel);
    lists->addWidget(m_baud);
    lists->addStretch();
    portLayout->addLayout(lists);
    auto *hint = new QLabel(QStringLiteral("并口LPT1即/dev/lp0，串口COM1即/dev/ttyS0；USB小票机一般是/dev/usb/lp0；"
                                           "CUPS队列以原始数据(raw)打印。小票同时写入程序目录的output.txt。"),
                            portBox);
    hint->setWordWrap(true);
    portLayout->addWidget(hint);
    layout->addWidget(portBox);

    // The customer's pole display on a serial or USB-serial port.
    auto *displayBox = new QGroupBox(QStringLiteral("顾客显示屏"), this);
    auto *displayLayout = new QHBoxLayout(displayBox);
    // The checkbox created with the receipt box is reparented into the display box.
    m_display->setParent(displayBox);
    displayLayout->addWidget(m_display);
    displayLayout->addWidget(new QLabel(QStringLiteral("端口："), displayBox));
    m_displayPort = portList({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")}, true,
                             "ComboDisplay", displayBox);
    displayLayout->addWidget(m_displayPort);
    displayLayout->addWidget(new QLabel(QStringLiteral("波特率："), displayBox));
    m_displayBaud = portList(bauds, false, "ComboDisplayBaud", displayBox);
    m_displayBaud->setMinimumWidth(90);
    displayLayout->addWidget(m_displayBaud);
    displayLayout->addStretch();
    layout->addWidget(displayBox);

    auto *buttons = new QHBoxLayout;
    auto *test = new QPushButton(QStringLiteral("测试打印"), this);
    test->setObjectName(QStringLiteral("btnTest"));
    auto *ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // idClicked passes the button id, which is the PortType showPortList expects.
    connect(m_types, &QButtonGroup::idClicked, this, &Tfrm_printer_set::showPortList);
    // The dialog closes only when save succeeds.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(test, &QPushButton::clicked, this, &Tfrm_printer_set::printTest);

    // What the file says now.
    const PrinterSettings s = PrinterSettings::read();
    // If the database cannot be read a warning is shown and m_printWas keeps its value.
    try {
        m_printWas = sales::readPosSetup(Session::current()).printReceipt;
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_print->setChecked(m_printWas);
    // A stored speed not in the list falls back to 9600; e.g. "14400" is not offered, so 9600 is
    // selected.
    for (const auto &[box, value] : {std::pair{m_baud, s.baud}, std::pair{m_displayBaud, s.displayBaud}}) {
        const int at = box->findText(value);
        box->setCurrentIndex(at >= 0 ? at : box->findText(QStringLiteral("9600")));
    }
    m_displayPort->setEditText(s.displayPort);
    m_display->setChecked(s.customerDisplay);
    m_drawer->setChecked(s.cashDrawer);
    m_stamp->setChecked(s.stampSpace);
    (s.width == QLatin1String("58") ? m_width58 : m_width76)->setChecked(true);
    m_title1->setText(s.title1);
    m_title2->setText(s.title2);
    m_footer1->setText(s.footer1);
    m_footer2->setText(s.footer2);
    // The loop starts at Parallel, so an empty or unknown stored type leaves NoPrinter.
    int type = NoPrinter;
    for (int i = Parallel; i <= Queue; ++i)
        if (s.portType == kIniTypes[i])
            type = i;
    m_types->button(type)->setChecked(true);
    showPortList(type);
    // A stored port in the list is selected, an editable list gets it as typed text, and a fixed
    // list is left with nothing selected, which save then refuses.
    if (QComboBox *ports = shownPorts()) {
        const int at = ports->findText(s.port);
        if (at >= 0)
            ports->setCurrentIndex(at);
        else if (ports->isEditable())
            ports->setEditText(s.port);
        else
            ports->setCurrentIndex(-1);
    }
}

int Tfrm_printer_set::portType() const
{
    // checkedId is -1 when no button is checked; clamping to 0 keeps kIniTypes indexing in range
    // and means NoPrinter.
    return std::max(0, m_types->checkedId());
}

// NoPrinter has no port list, so callers must handle nullptr.
QComboBox *Tfrm_printer_set::shownPorts() const
{
    switch (portType()) {
    case Parallel:
        return m_lpt;
    case Serial:
        return m_com;
    case Device:
        return m_device;
    case Queue:
        return m_queue;
    default:
        return nullptr;
    }
}

void Tfrm_printer_set::showPortList(int type)
{
    m_lpt->setVisible(type == Parallel);
    m_com->setVisible(type == Serial);
    m_device->setVisible(type == Device);
    m_queue->setVisible(type == Queue);
    // A serial printer or display needs its speed; a USB-serial one is a device file.
    m_baud->setVisible(type == Serial || type == Device);
    // The label is found by its objectName.
    findChild<QLabel *>(QStringLiteral("LabelBaud"))->setVisible(type == Serial || type == Device);
    // Queues are listed lazily, only once the CUPS type is chosen.
    if (type == Queue)
        fillQueues();
}

void Tfrm_printer_set::fillQueues()
{
    // A list already filled is not refreshed; after a failed or slow lpstat it stays empty, so
    // choosing CUPS again tries once more.
    if (m_queue->count() > 0)
        return;
    // The CUPS queues of this machine, when lpstat answers quickly; a name may be typed as well.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    // Each wait is bounded at 1.5 s so a missing or hanging lpstat cannot freeze the dialog for
    // long.
    if (!lpstat.waitForStarted(1500)) {
        // Without the CUPS client tools there is no list: the box says so, a name may still be typed.
        if (m_queue->isEditable())
            m_queue->lineEdit()->setPlaceholderText(QStringLiteral("找不到 lpstat，请安装 cups-client，或直接输入打印队列名"));
        m_queue->setToolTip(QStringLiteral("找不到 lpstat 程序，请安装 CUPS 客户端工具(cups-client)!"));
        return;
    }
    // A slow lpstat is killed and no queues are listed.
    if (!lpstat.waitForFinished(1500)) {
        lpstat.kill();
        lpstat.waitForFinished(500);
        return;
    }
    // The typed text is saved and put back because adding items can change an editable box's
    // current text.
    const QString typed = m_queue->currentText();
    for (const QString &line : QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m_queue->addItem(line.trimmed());
    m_queue->setEditText(typed);
}

bool Tfrm_printer_set::save()
{
    QComboBox *ports = shownPorts();
    // A shown port list with blank text blocks saving; NoPrinter shows no list and passes.
    if (ports && ports->currentText().trimmed().isEmpty()) {
        Messages::plain(QStringLiteral("请选择打印机端口!"));
        ports->setFocus();
        return false;
    }
    PrinterSettings s;
    s.printReceipt = m_print->isChecked();
    s.customerDisplay = m_display->isChecked();
    s.cashDrawer = m_drawer->isChecked();
    s.stampSpace = m_stamp->isChecked();
    s.width = m_width58->isChecked() ? QStringLiteral("58") : QStringLiteral("76");
    s.title1 = m_title1->text();
    s.title2 = m_title2->text();
    s.footer1 = m_footer1->text();
    s.footer2 = m_footer2->text();
    // portType() stays within 0 to 4, the range of kIniTypes.
    s.portType = kIniTypes[portType()];
    s.port = ports ? ports->currentText().trimmed() : QString();
    s.baud = m_baud->currentText();
    s.displayPort = m_displayPort->currentText().trimmed();
    s.displayBaud = m_displayBaud->currentText();
    // Ticking the display requires a display port.
    if (s.customerDisplay && s.displayPort.isEmpty()) {
        Messages::plain(QStringLiteral("请选择顾客显示屏端口!"));
        m_displayPort->setFocus();
        return false;
    }
    try {
        // The database is written only when the flag changed, and before the file, so a database
        // error returns false with the file untouched; m_printWas is then updated so a second save
        // does not write again.
        if (s.printReceipt != m_printWas)
            sales::setReceiptPrinting(Session::current(), s.printReceipt);
        m_printWas = s.printReceipt;
        s.write();
    } catch (const Error &e) {
        Messages::warning(e.message());
        return false;
    }
    return true;
}

void Tfrm_printer_set::printTest()
{
    // Only the type and port are filled, so the test uses the current unsaved choices.
    PrinterSettings s;
    s.portType = kIniTypes[portType()];
    QComboBox *ports = shownPorts();
    s.port = ports ? ports->currentText().trimmed() : QString();
    const receipt::PrinterTarget target = s.target();
    // NoPrinter, or a port the settings cannot use, gives no target and nothing is sent.
    if (target.kind == receipt::PrinterTarget::Kind::None) {
        Messages::plain(QStringLiteral("请选择打印机端口!"));
        return;
    }
    QString why;
    try {
        const QByteArray text = receipt::encodeReceipt({QStringLiteral("        小票打印测试"), QString(40, QLatin1Char('-')),
                                                        QStringLiteral("时间:") + Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                        QStringLiteral("中文与数字 1234567890 对齐正常即可"), QStringLiteral(" ")});
        // The drawer opens with the test when its box is ticked; an empty reason means the send
        // succeeded, and any Error is shown as the reason.
        why = receipt::sendToPrinter(target, receipt::escPosJob(text, m_drawer->isChecked(), false));
    } catch (const Error &e) {
        why = e.message();
    }
    if (why.isEmpty())
        Messages::info(QStringLiteral("测试小票已经发送到%1。").arg(target.describe()));
    else
        Messages::warning(QStringLiteral("测试小票没有打印出来：%1，%2。").arg(target.describe(), why));
}

} // namespace tavomi
