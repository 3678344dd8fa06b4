// The counter's widgets, their layout, keys and connections.

#include "ui/sales/sell_pos_frm.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/messages.h"
#include "masterdata/member_discount.h"
#include "receipt/receipt_printer.h"
#include "ui/app/form_registry.h"
#include "ui/documents/bill_grid.h"
#include "ui/sales/pos_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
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

// Every widget is parented to the form, so Qt deletes them with it.
QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// The object name is what FormRegistry callers pass to other forms, e.g. "Edit1" for the card
// below; a width of 0 leaves the width uncapped.
QLineEdit *edit(const char *name, QWidget *parent, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

} // namespace

// Called once from the constructor; it assigns every widget pointer before any other member uses
// them, and memberTicked at its end starts the member fields disabled.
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
    // Digits with at most one dot, e.g. "2.5" is accepted and "2.5.1" refused; the empty text and
    // a lone dot also pass the validator.
    m_multiplier->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*\\.?[0-9]*$")), m_multiplier));
    m_salesperson = new QComboBox(this);
    m_salesperson->setObjectName(QStringLiteral("ComboBox1"));
    m_salesperson->setEditable(true);
    m_salesperson->setMinimumWidth(110);
    m_invoice = edit("Edit5", this, 150);
    m_timeEdit = edit("Edit10", this, 80);
    // Shows m_time, set by newSale and showSale; it cannot be edited or tabbed into.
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
    // The box takes no focus, so Tab never stops on it; it is toggled by the mouse or command
    // codes.
    m_memberBox->setFocusPolicy(Qt::NoFocus);
    m_card = edit("Edit1", this, 150);
    m_card->setPlaceholderText(QStringLiteral("输入卡号后请回车确认"));
    m_card->setToolTip(QStringLiteral("输入卡号后请回车确认"));
    m_memberName = edit("Edit3", this, 110);
    m_level = edit("Edit4", this, 90);
    m_discount = edit("Edit14", this, 60);
    // Level and discount come only from a member lookup.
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
    // PosGrid works on the BillGrid created just before it, so their order matters.
    m_pos = new PosGrid(m_grid, this);
    // The member's lines carry the share of the price the member pays; the field shows it in 折.
    m_pos->setDiscountSource([this] {
        // With the box unticked or no discount looked up, the source gives an empty string and
        // lines get no member discount.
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
    // Held sales are recalled by double click or F11/F12; the list never takes focus from the scan
    // box.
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
        // Two ticks per row: t of 0, 1, 2, 3 lands at (0,0), (0,1), (1,0), (1,1).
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
    // The order of this list is the left-to-right order of the buttons.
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
        // No auto-default and no focus, so Enter in the scan box presses no button and a click
        // leaves the keyboard where it was.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(36);
        // run is copied into the slot because list is destroyed when buildUi returns. Unlike the
        // shortcuts below, a click neither commits an open cell editor nor calls afterCommand.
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
        // A QShortcut has window context by default, so the key works wherever focus is inside
        // this dialog.
        auto *shortcut = new QShortcut(QKeySequence(k.first), this);
        connect(shortcut, &QShortcut::activated, this, [this, run = k.second] {
            // A cell still being edited is committed before the command reads the grid.
            m_grid->commitOpenEditor();
            run();
            afterCommand();
        });
    }

    // The large total follows every recompute of the grid.
    connect(m_pos, &PosGrid::totalChanged, m_total, &QLabel::setText);
    connect(m_pos, &PosGrid::pickGoods, this, &Tfrm_sell_pos::addPicked);
    connect(m_pos, &PosGrid::newSaleKey, this, [this] {
        newSale();
        focusScan();
    });
    // Unlike a function key, the grid's own tender key commits no open editor here; tender commits
    // it itself.
    connect(m_pos, &PosGrid::tenderKey, this, [this] {
        tender();
        afterCommand();
    });
    // A line changed by hand: the next barcode goes to the scan box, never into a cell.
    connect(m_pos, &PosGrid::lineEdited, this, &Tfrm_sell_pos::focusScan);
    // With no current row the picked goods go to row 0, and an empty text starts the pick without
    // a search string.
    connect(pick, &QPushButton::clicked, this, [this] { addPicked(std::max(0, m_grid->currentRow()), QString()); });
    connect(m_memberBox, &QCheckBox::clicked, this, &Tfrm_sell_pos::memberTicked);
    // After the member form closes, a card it left in the field is looked up at once.
    connect(m_memberBrowser, &QPushButton::clicked, this, [this] {
        FormRegistry::open(QStringLiteral("Tfrm_hyxx"), this, {QStringLiteral("POS"), QStringLiteral("Edit1")});
        if (!m_card->text().trimmed().isEmpty())
            lookupMember();
    });
    // textEdited fires only on typing, not on setText, so lookupMember's own setText keeps the
    // details it shows.
    connect(m_card, &QLineEdit::textEdited, this, [this] {
        for (QLineEdit *e : {m_memberName, m_level, m_discount})
            e->clear();
    });
    connect(m_multiplier, &QLineEdit::editingFinished, this, &Tfrm_sell_pos::takeMultiplier);
    connect(m_heldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        recallNumber(item->text());
        focusScan();
    });
    // Receipt printing lives in the POS setup, while the other three ticks live in the printer
    // settings.
    connect(m_tickPrint, &QCheckBox::clicked, this, &Tfrm_sell_pos::setReceiptPrinting);
    // A tick of the receipt printer's settings is saved as it is clicked.
    auto saveSetting = [](bool receipt::PrinterSettings::*setting, bool on) {
        // Read, change one field through the member pointer, write back, e.g. ticking the drawer
        // stores cashDrawer true with the other settings as read.
        receipt::PrinterSettings s = receipt::PrinterSettings::read();
        s.*setting = on;
        try {
            s.write();
        } catch (const Error &e) {
            Messages::warning(e.message());
        }
    };
    connect(m_tickDrawer, &QCheckBox::clicked, this, [saveSetting](bool on) { saveSetting(&receipt::PrinterSettings::cashDrawer, on); });
    connect(m_tickDisplay, &QCheckBox::clicked, this, [this, saveSetting](bool on) {
        // The display tick also reopens the port through refreshTicks and greets the customer when
        // switched on.
        saveSetting(&receipt::PrinterSettings::customerDisplay, on);
        refreshTicks();
        if (on)
            showOnDisplay(receipt::display::greeting());
        focusScan();
    });
    connect(m_tickStamp, &QCheckBox::clicked, this, [saveSetting](bool on) { saveSetting(&receipt::PrinterSettings::stampSpace, on); });

    // These widgets' events go to this form's eventFilter first.
    for (QObject *o : {static_cast<QObject *>(m_scan), static_cast<QObject *>(m_multiplier), static_cast<QObject *>(m_card),
                       static_cast<QObject *>(m_grid), static_cast<QObject *>(m_invoice), static_cast<QObject *>(m_memberName)})
        o->installEventFilter(this);
    // The tab chain runs scan box, grid, quantity, salesperson, invoice, card, member name.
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
    // Called once now so the clock is not blank during the first second.
    tick();
    m_clockTimer->start();
    memberTicked(false);
    // The initial size of the window; the layout fits the widgets into it.
    resize(1024, 680);
}

} // namespace tavomi
