#include "ui/sales/sell_pos_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "documents/bill_descriptor.h"
#include "masterdata/member_discount.h"
#include "receipt/receipt_printer.h"
#include "ui/app/form_registry.h"
#include "ui/common/form_helpers.h"
#include "ui/common/report_view.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/bill_print.h"
#include "ui/sales/goods_pick_dialog.h"
#include "ui/sales/pos_grid.h"
#include "ui/sales/pos_receipt.h"
#include "ui/sales/xjshouk_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tavomi {

namespace {

const QString kDefaultsMissing = QStringLiteral("请先设置好POS销售默认参数!");
const QString kCardFirst = QStringLiteral("请输入会员的卡号!");

Tfrm_sell_pos::DialogRunner &dialogRunner()
{
    static Tfrm_sell_pos::DialogRunner runner;
    return runner;
}

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QLineEdit *edit(const char *name, QWidget *parent, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void Tfrm_sell_pos::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

Tfrm_sell_pos::Tfrm_sell_pos(const QString &warehouse, const QString &account, QWidget *parent)
    : QDialog(parent)
    , m_counter(Session::current(), LoginIdentity::current().salesSite)
    , m_warehouse(warehouse.trimmed())
    , m_account(account.trimmed())
{
    setObjectName(QStringLiteral("Tfrm_sell_pos"));
    setWindowTitle(QStringLiteral("商场POS销售"));
    buildUi();
    Session &s = Session::current();
    try {
        m_mayViewAllSites = hasRight(s, QStringLiteral("查看所有站点数据"));
        m_pos->setMayChangePrices(hasRight(s, QStringLiteral("业务员销售明细")));
        m_printReceipt = sales::readPosSetup(s).printReceipt;
        m_counter.ensureWalkInCustomer();
        FillPlaceCombo(s, 1, m_salesperson);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    refreshTicks();
    newSale();
}

Tfrm_sell_pos::~Tfrm_sell_pos() = default;

void Tfrm_sell_pos::buildUi()
{
    auto *layout = new QVBoxLayout(this);

    // The bill line: number, clock, state.
    auto *top = new QHBoxLayout;
    auto *heading = label(QStringLiteral("商场POS销售"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSize(16);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    top->addWidget(heading);
    top->addSpacing(20);
    m_numberLabel = label(QString(), this);
    m_numberLabel->setObjectName(QStringLiteral("Label20"));
    top->addWidget(m_numberLabel);
    m_state = label(QString(), this);
    m_state->setObjectName(QStringLiteral("Edit8"));
    top->addWidget(m_state);
    top->addStretch();
    m_clock = label(QString(), this);
    m_clock->setObjectName(QStringLiteral("lblClock"));
    top->addWidget(m_clock);
    layout->addLayout(top);

    // The scan line.
    auto *fields = new QGridLayout;
    m_scan = edit("Txminput", this);
    m_scan->setPlaceholderText(QStringLiteral("输入条形码"));
    m_scan->setToolTip(QStringLiteral("输入条形码"));
    QFont scanFont = m_scan->font();
    scanFont.setPointSize(14);
    m_scan->setFont(scanFont);
    m_scan->setMinimumWidth(240);
    m_multiplier = edit("Edit7", this, 70);
    m_multiplier->setText(QStringLiteral("1"));
    m_multiplier->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*\\.?[0-9]*$")), m_multiplier));
    m_salesperson = new QComboBox(this);
    m_salesperson->setObjectName(QStringLiteral("ComboBox1"));
    m_salesperson->setEditable(true);
    m_salesperson->setMinimumWidth(110);
    m_invoice = edit("Edit5", this, 150);
    m_timeEdit = edit("Edit10", this, 80);
    m_timeEdit->setReadOnly(true);
    m_timeEdit->setFocusPolicy(Qt::NoFocus);
    fields->addWidget(label(QStringLiteral("条码扫描处:"), this), 0, 0);
    fields->addWidget(m_scan, 0, 1);
    fields->addWidget(label(QStringLiteral("销售数量:"), this), 0, 2);
    fields->addWidget(m_multiplier, 0, 3);
    fields->addWidget(label(QStringLiteral("业务员:"), this), 0, 4);
    fields->addWidget(m_salesperson, 0, 5);
    fields->addWidget(label(QStringLiteral("发票号码"), this), 0, 6);
    fields->addWidget(m_invoice, 0, 7);
    fields->addWidget(label(QStringLiteral("时间"), this), 0, 8);
    fields->addWidget(m_timeEdit, 0, 9);

    // Members: reachable by the command codes and by the mouse.
    m_memberBox = new QCheckBox(QStringLiteral("会员打折销售"), this);
    m_memberBox->setObjectName(QStringLiteral("CheckBox4"));
    m_memberBox->setFocusPolicy(Qt::NoFocus);
    m_card = edit("Edit1", this, 150);
    m_card->setPlaceholderText(QStringLiteral("输入卡号后请回车确认"));
    m_card->setToolTip(QStringLiteral("输入卡号后请回车确认"));
    m_memberName = edit("Edit3", this, 110);
    m_level = edit("Edit4", this, 90);
    m_discount = edit("Edit14", this, 60);
    for (QLineEdit *e : {m_level, m_discount})
        e->setReadOnly(true);
    m_memberBrowser = new QPushButton(QStringLiteral("..."), this);
    m_memberBrowser->setObjectName(QStringLiteral("btnMembers"));
    m_memberBrowser->setToolTip(QStringLiteral("查找会员"));
    m_memberBrowser->setFocusPolicy(Qt::NoFocus);
    m_memberBrowser->setMaximumWidth(30);
    auto *memberRow = new QHBoxLayout;
    memberRow->addWidget(m_memberBox);
    memberRow->addWidget(label(QStringLiteral("会员卡号:"), this));
    memberRow->addWidget(m_card);
    memberRow->addWidget(m_memberBrowser);
    memberRow->addWidget(label(QStringLiteral("会员姓名:"), this));
    memberRow->addWidget(m_memberName);
    memberRow->addWidget(label(QStringLiteral("会员等级:"), this));
    memberRow->addWidget(m_level);
    memberRow->addWidget(label(QStringLiteral("物品打折:"), this));
    memberRow->addWidget(m_discount);
    memberRow->addWidget(label(QStringLiteral("折"), this));
    memberRow->addStretch();
    fields->addLayout(memberRow, 1, 0, 1, 10);
    layout->addLayout(fields);

    // The grid and the held sales.
    auto *middle = new QHBoxLayout;
    m_grid = new BillGrid(this);
    m_pos = new PosGrid(m_grid, this);
    // The member's lines carry the share of the price the member pays; the field shows it in 折.
    m_pos->setDiscountSource([this] {
        return m_memberBox->isChecked() && !m_discount->text().trimmed().isEmpty() ? memberShareText(m_memberShare) : QString();
    });
    auto *lines = new QVBoxLayout;
    lines->addWidget(m_grid, 1);
    lines->addWidget(m_pos->unitHint()); // the unit keys of the line, under the grid
    middle->addLayout(lines, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(label(QStringLiteral("挂单(F11/F12调出):"), this));
    m_heldList = new QListWidget(this);
    m_heldList->setObjectName(QStringLiteral("ListHeld"));
    m_heldList->setFocusPolicy(Qt::NoFocus);
    m_heldList->setMaximumWidth(230);
    side->addWidget(m_heldList, 1);
    auto *pick = new QPushButton(QStringLiteral("查找产品"), this);
    pick->setObjectName(QStringLiteral("BitBtn2"));
    pick->setFocusPolicy(Qt::NoFocus);
    side->addWidget(pick);
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    // The total, large, and the switches of the receipt.
    auto *bottom = new QHBoxLayout;
    auto *totalCaption = label(QStringLiteral("总金额："), this);
    QFont captionFont = totalCaption->font();
    captionFont.setPointSize(22);
    captionFont.setBold(true);
    totalCaption->setFont(captionFont);
    m_total = label(QStringLiteral("0.00"), this);
    m_total->setObjectName(QStringLiteral("txtedit"));
    QFont totalFont = m_total->font();
    totalFont.setPointSize(40);
    totalFont.setBold(true);
    m_total->setFont(totalFont);
    m_total->setStyleSheet(QStringLiteral("QLabel { color: #d00000; background: #101010; padding: 2px 16px; }"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setMinimumWidth(320);
    bottom->addWidget(totalCaption);
    bottom->addWidget(m_total);
    bottom->addStretch();
    auto *ticks = new QGridLayout;
    m_tickPrint = new QCheckBox(QStringLiteral("结账完打印小票"), this);
    m_tickDrawer = new QCheckBox(QStringLiteral("结账完开启钱箱"), this);
    m_tickStamp = new QCheckBox(QStringLiteral("留空白盖发票章"), this);
    m_tickDisplay = new QCheckBox(QStringLiteral("开启顾客显示屏"), this);
    int t = 0;
    for (QCheckBox *c : {m_tickPrint, m_tickDrawer, m_tickStamp, m_tickDisplay}) {
        c->setFocusPolicy(Qt::NoFocus);
        ticks->addWidget(c, t / 2, t % 2);
        ++t;
    }
    bottom->addLayout(ticks);
    layout->addLayout(bottom);

    auto *buttons = new QHBoxLayout;
    struct Button
    {
        const char *name;
        QString caption;
        std::function<void()> run;
    };
    const QList<Button> list = {
        {"btnPrior", QStringLiteral("上一单[F11]"), [this] { recall(-1); }},
        {"btnNext", QStringLiteral("下一单[F12]"), [this] { recall(1); }},
        {"btnVoid", QStringLiteral("作废单[F3]"), [this] { voidSale(); }},
        {"btnHold", QStringLiteral("挂单[F10]"), [this] { hold(); }},
        {"btnTender", QStringLiteral("收 银[F8]"), [this] { tender(); }},
        {"btnGoods", QStringLiteral("商 品[F4]"), [this] { openGoods(); }},
        {"btnSettings", QStringLiteral("设置[F5]"), [this] { openPrinterSettings(); }},
        {"btnNew", QStringLiteral("清 屏[F2]"), [this] { newSale(); }},
        {"btnExit", QStringLiteral("退出收银"), [this] { reject(); }},
    };
    for (const Button &b : list) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(36);
        connect(button, &QPushButton::clicked, this, [run = b.run] { run(); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Function keys anywhere on the form; the scan box is ready again after each.
    const QList<QPair<Qt::Key, std::function<void()>>> keys = {
        {Qt::Key_F2, [this] { newSale(); }},       {Qt::Key_F3, [this] { voidSale(); }},
        {Qt::Key_F4, [this] { openGoods(); }},     {Qt::Key_F5, [this] { openPrinterSettings(); }},
        {Qt::Key_F8, [this] { tender(); }},        {Qt::Key_F10, [this] { hold(); }},
        {Qt::Key_F11, [this] { recall(-1); }},     {Qt::Key_F12, [this] { recall(1); }},
    };
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(QKeySequence(k.first), this);
        connect(shortcut, &QShortcut::activated, this, [this, run = k.second] {
            m_grid->commitOpenEditor();
            run();
            afterCommand();
        });
    }

    connect(m_pos, &PosGrid::totalChanged, m_total, &QLabel::setText);
    connect(m_pos, &PosGrid::pickGoods, this, &Tfrm_sell_pos::addPicked);
    connect(m_pos, &PosGrid::newSaleKey, this, [this] {
        newSale();
        focusScan();
    });
    connect(m_pos, &PosGrid::tenderKey, this, [this] {
        tender();
        afterCommand();
    });
    // A line changed by hand: the next barcode goes to the scan box, never into a cell.
    connect(m_pos, &PosGrid::lineEdited, this, &Tfrm_sell_pos::focusScan);
    connect(pick, &QPushButton::clicked, this, [this] { addPicked(std::max(0, m_grid->currentRow()), QString()); });
    connect(m_memberBox, &QCheckBox::clicked, this, &Tfrm_sell_pos::memberTicked);
    connect(m_memberBrowser, &QPushButton::clicked, this, [this] {
        FormRegistry::open(QStringLiteral("Tfrm_hyxx"), this, {QStringLiteral("POS"), QStringLiteral("Edit1")});
        if (!m_card->text().trimmed().isEmpty())
            lookupMember();
    });
    connect(m_card, &QLineEdit::textEdited, this, [this] {
        for (QLineEdit *e : {m_memberName, m_level, m_discount})
            e->clear();
    });
    connect(m_multiplier, &QLineEdit::editingFinished, this, &Tfrm_sell_pos::takeMultiplier);
    connect(m_heldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        recallNumber(item->text());
        focusScan();
    });
    connect(m_tickPrint, &QCheckBox::clicked, this, &Tfrm_sell_pos::setReceiptPrinting);
    connect(m_tickDrawer, &QCheckBox::clicked, this, [](bool on) {
        receipt::PrinterSettings s = receipt::PrinterSettings::read();
        s.cashDrawer = on;
        try {
            s.write();
        } catch (const Error &e) {
            Messages::warning(e.message());
        }
    });
    connect(m_tickDisplay, &QCheckBox::clicked, this, [this](bool on) {
        receipt::PrinterSettings s = receipt::PrinterSettings::read();
        s.customerDisplay = on;
        try {
            s.write();
        } catch (const Error &e) {
            Messages::warning(e.message());
        }
        refreshTicks();
        if (on)
            showOnDisplay(receipt::display::greeting());
        focusScan();
    });
    connect(m_tickStamp, &QCheckBox::clicked, this, [](bool on) {
        receipt::PrinterSettings s = receipt::PrinterSettings::read();
        s.stampSpace = on;
        try {
            s.write();
        } catch (const Error &e) {
            Messages::warning(e.message());
        }
    });

    for (QObject *o : {static_cast<QObject *>(m_scan), static_cast<QObject *>(m_multiplier), static_cast<QObject *>(m_card),
                       static_cast<QObject *>(m_grid), static_cast<QObject *>(m_invoice), static_cast<QObject *>(m_memberName)})
        o->installEventFilter(this);
    setTabOrder(m_scan, m_grid);
    setTabOrder(m_grid, m_multiplier);
    setTabOrder(m_multiplier, m_salesperson);
    setTabOrder(m_salesperson, m_invoice);
    setTabOrder(m_invoice, m_card);
    setTabOrder(m_card, m_memberName);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    auto tick = [this] {
        m_clock->setText(QStringLiteral("操作时间：") + Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    connect(m_clockTimer, &QTimer::timeout, this, tick);
    tick();
    m_clockTimer->start();
    memberTicked(false);
    resize(1024, 680);
}

void Tfrm_sell_pos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &Tfrm_sell_pos::startUp);
    }
}

void Tfrm_sell_pos::startUp()
{
    Session &s = Session::current();
    sales::PosSetup setup;
    try {
        setup = sales::readPosSetup(s);
        if (setup.account.isEmpty()) {
            Messages::plain(QStringLiteral("请先设置收款去向!"));
            FormRegistry::open(QStringLiteral("Tfrm_Default"), this);
            setup = sales::readPosSetup(s);
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_printReceipt = setup.printReceipt;
    m_account = setup.account;
    if (m_warehouse.isEmpty())
        m_warehouse = setup.warehouse;
    if (m_account.isEmpty() || setup.warehouse.isEmpty() || m_warehouse.isEmpty()) {
        Messages::plain(QStringLiteral("收款去向或仓库为空，不能进行POS操作!"));
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    refreshTicks();
    focusScan();
}

bool Tfrm_sell_pos::defaultsReady()
{
    if (!m_warehouse.isEmpty() && !m_account.isEmpty())
        return true;
    Messages::plain(kDefaultsMissing);
    return false;
}

void Tfrm_sell_pos::refreshTicks()
{
    const receipt::PrinterSettings s = receipt::PrinterSettings::read();
    try {
        m_printReceipt = sales::readPosSetup(Session::current()).printReceipt;
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_tickPrint->setChecked(m_printReceipt);
    m_tickDrawer->setChecked(s.cashDrawer);
    m_tickStamp->setChecked(s.stampSpace);
    m_tickDisplay->setChecked(s.customerDisplay);
    m_display.setPort(s.customerDisplay ? s.displayPort : QString(), s.displayBaud.toInt());
}

void Tfrm_sell_pos::showOnDisplay(const QByteArray &screen)
{
    const QString why = m_display.show(screen);
    if (!why.isEmpty())
        Messages::warning(why, QStringLiteral("顾客显示屏"));
}

void Tfrm_sell_pos::setReceiptPrinting(bool on)
{
    try {
        sales::setReceiptPrinting(Session::current(), on);
        m_printReceipt = on;
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_tickPrint->setChecked(m_printReceipt);
    focusScan();
}

void Tfrm_sell_pos::afterCommand()
{
    if (!isVisible())
        return;
    QWidget *at = QApplication::focusWidget();
    if (at == m_card || at == m_memberName)
        return;
    focusScan();
}

void Tfrm_sell_pos::focusScan()
{
    m_scan->clear();
    m_scan->setFocus();
}

QString Tfrm_sell_pos::totalText() const
{
    return m_total->text();
}

// ------------------------------------------------------------------ the sale

void Tfrm_sell_pos::newSale()
{
    m_invoice->clear();
    m_salesperson->setCurrentIndex(-1);
    m_salesperson->setEditText(QString());
    try {
        m_number = m_counter.newNumber();
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    m_modify = false;
    m_loaded.reset();
    m_date = Clock::today();
    m_time = Clock::timeText();
    m_writeOff = 0;
    m_summary = docs::bill(docs::BillKind::PosSale).summaryDefault;
    m_remark.clear();
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    m_timeEdit->setText(m_time);
    m_state->setText(QStringLiteral("未审核"));
    m_pos->clear();
    // A sale belongs to its own customer: the member of the last one does not carry over.
    m_memberBox->setChecked(false);
    memberTicked(false);
    reopenHeld();
    m_snapshot = snapshot();
    // The customer reads the cash and change of the sale just tendered until the next scan.
    if (!m_showingChange)
        showOnDisplay(receipt::display::greeting());
    m_showingChange = false;
    focusScan();
}

void Tfrm_sell_pos::reopenHeld()
{
    try {
        m_held = m_counter.heldSales(m_mayViewAllSites);
    } catch (const Error &e) {
        Messages::warning(e.message());
        m_held.clear();
    }
    m_heldList->clear();
    m_heldList->addItems(m_held);
    const int at = m_held.indexOf(m_number);
    if (at >= 0)
        m_heldList->setCurrentRow(at);
}

QString Tfrm_sell_pos::snapshot() const
{
    QStringList parts = {m_invoice->text(), m_salesperson->currentText(), m_card->text()};
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c : {BillGrid::Code, BillGrid::Unit, BillGrid::Quantity, BillGrid::Discount, BillGrid::Price})
            parts << m_grid->text(r, c);
    return parts.join(QChar(0x1f));
}

bool Tfrm_sell_pos::saveSale()
{
    bool ok = false;
    docs::Bill b;
    b.lines = m_pos->lines(&ok);
    if (!ok)
        return false;
    docs::BillHeader &h = b.header;
    h.number = m_number;
    h.orderNumber = m_card->text().trimmed();
    h.remark = m_remark;
    h.summary = m_summary;
    h.writeOff = m_writeOff;
    h.invoiceNumber = m_invoice->text().trimmed();
    h.date = m_date;
    h.time = m_time;
    h.operatorName = LoginIdentity::current().userName;
    h.salesperson = m_salesperson->currentText().trimmed();
    docs::BillStore::SaveResult result;
    try {
        result = m_counter.save(b, m_modify, m_warehouse, m_loaded);
    } catch (const Error &e) {
        Messages::error(e.message());
        return false;
    }
    if (result.discarded) {
        Messages::plain(QStringLiteral("本单没有有效的商品,没有保存!"));
        newSale();
        return false;
    }
    m_number = result.number;
    m_modify = true;
    m_loaded = result.stamp;
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    // What was stored is what is tendered and shown: a goods retired since it was scanned is gone.
    try {
        m_saved = m_counter.load(m_number);
    } catch (const Error &e) {
        Messages::error(e.message());
        return false;
    }
    m_pos->showLines(m_saved.lines);
    if (m_grid->rowCount() <= 9)
        m_pos->moveTo(m_grid->appendLine(), BillGrid::Code);
    else
        m_pos->moveTo(m_grid->rowCount() - 1, BillGrid::Code);
    m_snapshot = snapshot();
    if (result.dropped > 0)
        Messages::plain(QStringLiteral("有%1行商品已经停用,没有保存,本单金额为%2!").arg(result.dropped).arg(numberText(m_saved.header.total)));
    // The receipt of every saved sale; it is printed once the sale is tendered.
    const QString why = pos::writeReceiptFile(pos::saleReceipt(m_saved, memberDiscountText()));
    if (!why.isEmpty())
        Messages::warning(why, QStringLiteral("小票打印"));
    reopenHeld();
    return true;
}

void Tfrm_sell_pos::showSale(const docs::Bill &bill)
{
    const docs::BillHeader &h = bill.header;
    m_number = h.number;
    m_modify = true;
    m_loaded = docs::BillStamp::of(h);
    m_salesperson->setEditText(h.salesperson);
    m_invoice->setText(h.invoiceNumber);
    m_summary = h.summary.isEmpty() ? docs::bill(docs::BillKind::PosSale).summaryDefault : h.summary;
    m_remark = h.remark;
    m_writeOff = h.writeOff;
    m_state->setText(h.audited == 1 ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    m_date = Clock::today();
    m_time = Clock::timeText();
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    m_timeEdit->setText(m_time);
    clearMember();
    if (!h.orderNumber.trimmed().isEmpty()) {
        // The sale's member: its card, looked up again for the name and discount.
        m_memberBox->setChecked(true);
        memberTicked(true);
        m_card->setText(h.orderNumber.trimmed());
        try {
            if (const auto member = m_counter.findMember(m_card->text()))
                showMember(*member);
        } catch (const Error &) {
        }
    }
    m_pos->showLines(bill.lines);
    // Room for one more line while the sale is short; else the cursor goes to its last line.
    if (m_grid->rowCount() <= 9)
        m_pos->moveTo(m_grid->appendLine(), BillGrid::Code);
    else
        m_pos->moveTo(m_grid->rowCount() - 1, BillGrid::Code);
    reopenHeld();
    m_snapshot = snapshot();
}

void Tfrm_sell_pos::tender()
{
    if (!defaultsReady())
        return;
    m_grid->commitOpenEditor();
    m_pos->recompute();
    if (m_pos->total() <= 0) {
        newSale();
        return;
    }
    if (!memberNameReady() || !saveSale())
        return;
    const QString number = m_number;
    const QString memberName = m_memberName->text().trimmed();
    const docs::Bill sale = m_saved;
    // Due is what the tender books: the stored total less the write-off.
    const double due = roundMoney(roundMoney(sale.header.total) - roundMoney(sale.header.writeOff));
    showOnDisplay(receipt::display::total(due));
    Tfrm_xjshouk dialog(this);
    dialog.setAmountDue(due);
    dialog.setAccount(m_account);
    const docs::BillStore::Loaded saved = m_loaded;
    dialog.setBooking([&] { return m_counter.tender(number, m_account, memberName, saved).collectionCode; });
    dialog.setPrintPreview([this] { printBill(); });
    if (dialogRunner())
        dialogRunner()(dialog);
    else
        dialog.exec();
    if (dialog.confirmed()) {
        // The sale is booked; the receipt now shows the cash and the change. A file or printer
        // fault is reported and never books the sale again; the printer gets this sale's bytes.
        const QByteArray printed = pos::saleReceipt(sale, memberDiscountText(), sales::ReceiptTender{dialog.paid(), roundMoney(dialog.paid() - due)});
        QStringList faults;
        faults << pos::writeReceiptFile(printed);
        try {
            m_printReceipt = sales::readPosSetup(Session::current()).printReceipt;
        } catch (const Error &) {
        }
        if (m_printReceipt)
            faults << pos::printReceipt(printed);
        faults.removeAll(QString());
        if (!faults.isEmpty())
            Messages::warning(faults.join(QLatin1Char('\n')), QStringLiteral("小票打印"));
        refreshTicks();
        showOnDisplay(receipt::display::change(dialog.paid(), dialog.paid() - due));
        m_showingChange = true;
        newSale();
    } else {
        // The sale stays held; it comes back for editing.
        recallNumber(number);
    }
    m_pos->moveTo(std::max(0, m_grid->currentRow()), BillGrid::Code);
}

void Tfrm_sell_pos::hold()
{
    if (!defaultsReady())
        return;
    m_grid->commitOpenEditor();
    m_pos->recompute();
    if (m_pos->total() > 0 && (!memberNameReady() || !saveSale()))
        return;
    newSale();
}

void Tfrm_sell_pos::recall(int step)
{
    m_grid->commitOpenEditor();
    m_pos->recompute();
    // What is on the screen is held first, so that switching sales loses nothing typed.
    if (changed() && m_pos->hasGoods() && m_pos->total() > 0 && (!memberNameReady() || !saveSale()))
        return;
    reopenHeld();
    if (m_held.isEmpty()) {
        newSale();
        return;
    }
    const int at = m_held.indexOf(m_number);
    const int target = at < 0 ? (step < 0 ? int(m_held.size()) - 1 : 0) : std::clamp(at + step, 0, int(m_held.size()) - 1);
    recallNumber(m_held.at(target));
}

void Tfrm_sell_pos::recallNumber(const QString &number)
{
    if (number != m_number && changed() && m_pos->hasGoods()) {
        m_pos->recompute();
        if (m_pos->total() > 0 && (!memberNameReady() || !saveSale()))
            return;
    }
    try {
        showSale(m_counter.load(number));
    } catch (const Error &e) {
        Messages::warning(e.message());
        newSale();
    }
}

void Tfrm_sell_pos::voidSale()
{
    if (!Messages::questionDestructive(QStringLiteral("提示"), QStringLiteral("确实要作废本单据吗？")))
        return;
    try {
        if (m_loaded)
            m_counter.voidSale(m_number, m_loaded);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    newSale();
}

void Tfrm_sell_pos::openGoods()
{
    FormRegistry::open(QStringLiteral("Tfrm_spzl"), this);
}

void Tfrm_sell_pos::openPrinterSettings()
{
    FormRegistry::open(QStringLiteral("Tfrm_printer_set"), this);
    refreshTicks();
}

void Tfrm_sell_pos::printBill()
{
    const docs::BillDescriptor &d = docs::bill(docs::BillKind::PosSale);
    try {
        ShowReportFile(this, d.printTemplate, billPrintData(d, m_number));
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void Tfrm_sell_pos::reject()
{
    if (m_pos->hasGoods() && changed()
        && !Messages::questionDestructive(QStringLiteral("提示"), QStringLiteral("本单还没有收银,确实要退出收银吗？")))
        return;
    QDialog::reject();
}

// ------------------------------------------------------------------ scanning and goods

void Tfrm_sell_pos::scan(const QString &text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    std::optional<sales::ScannedGoods> goods;
    try {
        goods = m_counter.goodsByBarcode(code);
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    if (!goods) {
        // The rejected code goes at once, so that the box is empty for the next scan even while
        // the message is still up.
        m_scan->clear();
        Messages::plain(QStringLiteral("此商品条形码还未登记!"));
        focusScan();
        return;
    }
    takeMultiplier();
    double quantity = 1;
    amountFromText(m_multiplier->text(), &quantity);
    int shown = m_pos->rowInBaseUnit(goods->code);
    if (shown >= 0) {
        m_pos->setQuantity(shown, m_pos->quantity(shown) + quantity);
        m_pos->moveTo(shown, BillGrid::Code);
    } else {
        const int row = m_pos->freeRow();
        if (m_pos->fillRow(row, goods->code)) {
            m_pos->setQuantity(row, quantity);
            if (row == m_grid->rowCount() - 1)
                m_grid->appendLine();
            m_pos->moveTo(row + 1, BillGrid::Code);
            shown = row;
        }
    }
    // The multiplier counts for one scan; the next goods is one again.
    m_multiplier->setText(QStringLiteral("1"));
    double price = 0;
    if (m_display.connected() && shown >= 0 && BillGrid::parseNumber(m_grid->text(shown, BillGrid::Price), &price))
        showOnDisplay(receipt::display::price(price, m_pos->total()));
    focusScan();
}

void Tfrm_sell_pos::takeMultiplier()
{
    const QString t = m_multiplier->text().trimmed();
    double v = 0;
    if (t.isEmpty()) {
        m_multiplier->setText(QStringLiteral("1"));
    } else if (readQuantity(t, &v) == QuantityText::TooLarge) {
        Messages::plain(QStringLiteral("数量不能大于%1!").arg(numberText(kMaxAmount)));
        m_multiplier->setText(QStringLiteral("1"));
    } else if (readQuantity(t, &v) != QuantityText::Ok || v <= 0) {
        Messages::plain(QStringLiteral("数量不能小于零!"));
        m_multiplier->setText(QStringLiteral("1"));
    }
}

void Tfrm_sell_pos::addPicked(int row, const QString &text)
{
    PosGoodsPicker picker(text, this);
    if (dialogRunner())
        dialogRunner()(picker);
    else
        picker.exec();
    const QStringList codes = picker.chosen();
    m_grid->setFocus();
    if (codes.isEmpty())
        return;
    // One goods goes into the line it was looked for from; marked goods are added with quantity 1.
    const bool here = row >= 0 && row < m_grid->rowCount()
        && (m_grid->text(row, BillGrid::Code).trimmed().isEmpty() || m_grid->text(row, BillGrid::Code).trimmed() == text.trimmed());
    if (codes.size() == 1) {
        const int at = here ? row : m_pos->freeRow();
        if (m_pos->fillRow(at, codes.first()))
            m_pos->moveTo(at, BillGrid::Unit);
        return;
    }
    for (int i = 0; i < codes.size(); ++i) {
        const int at = i == 0 && here ? row : m_pos->freeRow();
        if (m_pos->fillRow(at, codes.at(i)))
            m_pos->setQuantity(at, 1);
    }
    m_pos->moveTo(m_pos->freeRow(), BillGrid::Code);
}

// ------------------------------------------------------------------ members

void Tfrm_sell_pos::clearMember()
{
    for (QLineEdit *e : {m_card, m_memberName, m_level, m_discount})
        e->clear();
}

void Tfrm_sell_pos::memberTicked(bool on)
{
    clearMember();
    for (QLineEdit *e : {m_card, m_memberName, m_level, m_discount}) {
        e->setEnabled(on);
        e->setStyleSheet(on ? QStringLiteral("QLineEdit { background: white; }") : QStringLiteral("QLineEdit { background: #e0e0e0; }"));
    }
    m_memberBrowser->setVisible(on);
    if (on && isVisible())
        m_card->setFocus();
}

void Tfrm_sell_pos::showMember(const sales::Member &member)
{
    m_memberName->setText(member.name);
    m_level->setText(member.level);
    m_memberShare = member.discount;
    m_discount->setText(QString::number(memberZheOfShare(member.discount), 'f', 2));
}

QString Tfrm_sell_pos::memberDiscountText() const
{
    return m_memberBox->isChecked() ? m_discount->text().trimmed() : QString();
}

void Tfrm_sell_pos::lookupMember()
{
    std::optional<sales::Member> member;
    try {
        member = m_counter.findMember(m_card->text());
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    if (!member) {
        Messages::plain(QStringLiteral("没有找到此会员!"));
        for (QLineEdit *e : {m_memberName, m_level, m_discount})
            e->clear();
        m_card->setFocus();
        return;
    }
    m_card->setText(member->card);
    showMember(*member);
    focusScan();
}

bool Tfrm_sell_pos::memberReady()
{
    if (!m_memberBox->isChecked() || !m_memberName->text().trimmed().isEmpty())
        return true;
    Messages::plain(kCardFirst);
    m_card->setFocus();
    return false;
}

bool Tfrm_sell_pos::memberNameReady()
{
    if (!m_memberBox->isChecked() || !m_memberName->text().trimmed().isEmpty() || !m_level->text().trimmed().isEmpty())
        return true;
    Messages::plain(QStringLiteral("请输入会员姓名!"));
    m_memberName->setFocus();
    return false;
}

// ------------------------------------------------------------------ the scan box's codes and keys

bool Tfrm_sell_pos::commandCode(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("//")) {
        m_scan->clear();
        tender();
    } else if (t == QLatin1String("\\\\")) {
        newSale();
    } else if (t == QLatin1String(">>")) {
        openGoods();
    } else if (t == QLatin1String("<<")) {
        m_scan->clear();
        if (!m_memberBox->isChecked()) {
            m_memberBox->setChecked(true);
            memberTicked(true);
        }
        FormRegistry::open(QStringLiteral("Tfrm_hyxx"), this, {QStringLiteral("POS"), QStringLiteral("Edit1")});
        if (!m_card->text().trimmed().isEmpty())
            lookupMember();
        else
            m_card->setFocus();
        return true;
    } else if (t == QLatin1String("[[")) {
        m_memberBox->setChecked(false);
        memberTicked(false);
    } else if (t.startsWith(QLatin1String("[["))) {
        m_scan->clear();
        m_memberBox->setChecked(true);
        memberTicked(true);
        m_card->setText(t.mid(2));
        lookupMember();
        return true;
    } else if (t == QLatin1String("==")) {
        m_scan->clear();
        reject();
        return true;
    } else if (t == QLatin1String("]]")) {
        m_scan->clear();
        m_multiplier->setFocus();
        m_multiplier->selectAll();
        return true;
    } else {
        return false;
    }
    afterCommand();
    return true;
}

bool Tfrm_sell_pos::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the scan box or the grid while members buy at their discount needs the member first.
    if (event->type() == QEvent::FocusIn && (watched == m_scan || watched == m_grid) && !m_inFocusCheck
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason && m_memberBox->isChecked()
        && m_memberName->text().trimmed().isEmpty()) {
        m_inFocusCheck = true;
        QTimer::singleShot(0, this, [this] {
            if (m_memberBox->isChecked() && m_memberName->text().trimmed().isEmpty()
                && (QApplication::focusWidget() == m_scan || QApplication::focusWidget() == m_grid))
                memberReady();
            m_inFocusCheck = false;
        });
    }
    if (event->type() == QEvent::KeyPress && watched == m_scan) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_S)) {
            if (key->key() == Qt::Key_A)
                newSale();
            else
                tender();
            afterCommand();
            return true;
        }
    }
    if (isEnter(event)) {
        if (watched == m_scan) {
            const QString text = m_scan->text();
            if (!commandCode(text))
                scan(text);
            return true;
        }
        if (watched == m_multiplier) {
            takeMultiplier();
            focusScan();
            return true;
        }
        if (watched == m_card) {
            if (!m_card->text().trimmed().isEmpty())
                lookupMember();
            return true;
        }
        if (watched == m_invoice || watched == m_memberName) {
            focusScan();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavomi
