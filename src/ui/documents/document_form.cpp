/*
 * Implements the shared bill entry dialog: it builds the toolbar, header, line grid and footer
 * from a bill descriptor, then runs a browse-and-edit cycle. New and Modify enable the header and
 * grid. Save gathers the header and lines into a Bill, stores it through m_store and returns to
 * browsing. Each step names a toolbar event so the toolbar enables the matching buttons. Derived
 * forms hook in through the member virtuals, which every clear, enable, save and load passes
 * through, and through rules such as checkBeforeSave. m_number, m_loaded and m_modify together
 * record which stored bill is shown and how a save treats it.
 */
#include "ui/documents/document_form.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "ini_file.h"
#include "ui/app/form_registry.h"
#include "ui/app/help.h"
#include "ui/common/form_helpers.h"
#include "ui/common/report_designer.h"
#include "ui/documents/bill_forms.h"
#include "ui/documents/bill_grid.h"
#include "ui/documents/goods_picker.h"
#include "ui/documents/order_import_frm.h"
#include "ui/documents/partner_list.h"
#include "ui/documents/warehouse_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <tuple>

namespace tavomi {

using docs::Bill;
using docs::BillLine;

// m_viewMode starts as kModeNormal; applyToolbar passes only whether it equals kModeUnaudit, which
// decides whether the un-audit button may be enabled.
const QString DocumentForm::kModeNormal = QStringLiteral("审核1");
const QString DocumentForm::kModeAudit = QStringLiteral("审核");
const QString DocumentForm::kModeUnaudit = QStringLiteral("反审核");

namespace {

// Caption of the confirmation that reject shows before closing a bill that is being edited.
const QString kCloseCaption = QStringLiteral("进销存软件");

// The price decimals of bdchange.ini's "小数点位数" ("0.00": two).
int priceDecimals()
{
    // The decimals are the characters after the dot: "0.000" gives 3, "0" or a format without a
    // dot gives 0, and anything past 6 is clamped to 6.
    const QString format = IniFile::read(kBdchangeIni, QStringLiteral("小数点位数"), QStringLiteral("0.00")).trimmed();
    const int dot = format.indexOf(QLatin1Char('.'));
    return std::clamp(dot < 0 ? 0 : int(format.size() - dot - 1), 0, 6);
}

} // namespace

DocumentForm::DocumentForm(const docs::BillDescriptor &descriptor, QWidget *parent)
    : QDialog(parent)
    , m_d(descriptor)
    , m_store(Session::current(), descriptor)
    , m_viewMode(kModeNormal)
    , m_priceDecimals(priceDecimals())
{
    setObjectName(m_d.formName);
    setWindowTitle(m_d.caption);
    // buildUi must come first: the grid, the toolbar buttons and every widget used below are
    // created there.
    buildUi();

    // Opening: no bill shown until the user starts one or navigates.
    m_grid->setTitles(m_d.gridTitles);
    m_grid->clearLines();
    m_grid->setEditing(false);
    // This calls memberEnabled, but during construction only the base version runs, so derived
    // forms set their own widgets' starting state in their constructors.
    setHeaderEnabled(false);
    applyToolbar(ToolbarEvent::Opened);
    // Un-audit starts hidden; newBill hides it again and shows the audit button.
    button(QStringLiteral("TBO88C"))->hide();
    reopenList();
}

DocumentForm::~DocumentForm() = default;

bool DocumentForm::isEditing() const
{
    // Editing is read off whether the save button is enabled, so the state always follows whatever
    // the toolbar last applied, with no separate flag to keep in step.
    return button(QStringLiteral("SBO1BC"))->isEnabled();
}

QToolButton *DocumentForm::button(const QString &name) const
{
    return m_toolbar->button(name);
}

QString DocumentForm::priceText(double value) const
{
    // Formats with the price decimals that BillLines received through its setup at construction.
    return m_lines->priceText(value);
}

// ---------------------------------------------------------------- building

void DocumentForm::buildUi()
{
    resize(960, 620);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(4);

    // Created and wired first, because the constructor's applyToolbar and every button() lookup go
    // through it.
    m_toolbar = new BillToolbar(m_d.lookupHint, this);
    connectToolbar();
    outer->addWidget(m_toolbar);

    auto *title = new QHBoxLayout;
    m_heading = new QLabel(m_d.heading, this);
    m_heading->setObjectName(QStringLiteral("Label_heading"));
    QFont headingFont = m_heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 6);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_numberLabel = new QLabel(QStringLiteral("NO："), this);
    m_numberLabel->setObjectName(QStringLiteral("Label_no"));
    QFont numberFont = m_numberLabel->font();
    numberFont.setBold(true);
    m_numberLabel->setFont(numberFont);
    m_numberLabel->setStyleSheet(QStringLiteral("color: rgb(200,0,0);"));
    title->addStretch(1);
    title->addWidget(m_heading);
    title->addStretch(1);
    title->addWidget(m_numberLabel);
    outer->addLayout(title);

    buildHeader(outer);

    m_grid = new BillGrid(this);
    // The warehouse picker floats over the grid's viewport; BillLines gets the grid and the picker
    // and handles line entry, while the form only listens to its signals.
    m_warehouses = new WarehousePicker(m_d.defaultWarehouseKey, m_grid->viewport());
    BillLinesSetup setup;
    setup.priceDecimals = m_priceDecimals;
    m_lines = new BillLines(m_d, m_grid, m_warehouses, this, setup);
    // Each new total is shown with two decimals; the quantity total is reset to 0 and stays
    // hidden.
    connect(m_lines, &BillLines::totalChanged, this, [this](double total) {
        m_total->setText(QString::number(total, 'f', 2));
        m_quantityTotal->setText(QStringLiteral("0"));
    });
    connect(m_lines, &BillLines::goodsPickerWanted, this, &DocumentForm::openGoodsPicker);
    outer->addWidget(m_grid, 1);
    // The status line under the grid: the unit keys of the line's goods.
    outer->addWidget(m_lines->unitHint());

    // buildFooter must follow buildHeader: it styles m_total, m_auditState and the other boxes
    // that buildHeader created.
    buildFooter(outer);

    // A child of the grid's viewport so it floats over the lines; the connection below needs
    // m_inputHelp, which buildFooter created.
    m_inputHelpPanel = new QLabel(QStringLiteral("点击[新增]开始输入"), m_grid->viewport());
    m_inputHelpPanel->setObjectName(QStringLiteral("Panel_help"));
    m_inputHelpPanel->setStyleSheet(QStringLiteral("background: rgb(255,255,225); border: 1px solid gray; padding: 6px;"));
    m_inputHelpPanel->adjustSize();
    m_inputHelpPanel->move(40, 40);
    m_inputHelpPanel->hide();
    connect(m_inputHelp, &QCheckBox::toggled, m_inputHelpPanel, &QWidget::setVisible);

    // The lambda lets the list check the form's editing state at each use, rather than a value
    // copied at construction.
    m_partnerList = new PartnerList(m_d.partner, m_partnerName, m_partnerCode, [this] { return isEditing(); }, this);
    connect(m_partnerList, &PartnerList::taken, this, &DocumentForm::takePartner);
    connect(m_partnerList, &PartnerList::notFound, this, [this] { partnerNotFound(); });

    m_goodsPicker = new GoodsPicker(m_priceDecimals, this);
    // A picked code goes into the grid's current row.
    connect(m_goodsPicker, &GoodsPicker::taken, this, [this](const QString &code) { m_lines->takeGoods(m_grid->currentRow(), code); });
    connect(m_goodsPicker, &GoodsPicker::importRequested, this, &DocumentForm::importPickedGoods);
    connect(m_goodsPicker, &GoodsPicker::dismissed, m_grid, [this] { m_grid->setFocus(); });

    // The leading empty item lets a bill carry no account; if the query fails, the box stays empty
    // and the form still opens.
    try {
        QSqlQuery q = Session::current().run(QStringLiteral("select 科目名称 from 银行账户 order by 科目名称"));
        m_account->addItem(QString());
        while (q.next())
            m_account->addItem(q.value(0).toString());
    } catch (const Error &) {
        // The account list is optional.
    }

    // Tab runs partner, order number, invoice, summary, extra note, then the grid.
    setTabOrder(m_partnerName, m_orderNumber);
    setTabOrder(m_orderNumber, m_invoice);
    setTabOrder(m_invoice, m_summary);
    setTabOrder(m_summary, m_extra);
    setTabOrder(m_extra, m_grid);
}

void DocumentForm::buildHeader(QBoxLayout *outer)
{
    // The boxes filled by a lookup or by the bill itself show that they take no typing.
    auto edit = [this](const char *name, bool readOnly = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (readOnly)
            ShowReadOnly(e);
        return e;
    };
    // Supplies the captions and the noun that fit this bill's partner kind.
    const PartnerList::Source partner = PartnerList::source(m_d.partner);
    m_partnerName = edit("Edit3");
    m_partnerCode = edit("Edit4", true);
    m_orderNumber = edit("Edit1");
    m_invoice = edit("Edit5");
    m_extra = edit("Edit14");
    m_total = edit("Edit7", true);
    m_auditState = edit("Edit8", true);
    m_date = edit("Edit9", true);
    m_time = edit("Edit10", true);
    m_operator = edit("Edit11", true);
    m_writeOff = edit("Edit2");
    m_quantityTotal = edit("Edit6", true);
    m_summary = new QComboBox(this);
    m_summary->setObjectName(QStringLiteral("ComboBox4"));
    m_summary->setEditable(true);
    m_summary->addItems(m_d.summaryItems);
    m_place = new QComboBox(this);
    m_place->setObjectName(QStringLiteral("ComboBox3"));
    m_remark = new QComboBox(this);
    m_remark->setObjectName(QStringLiteral("ComboBox5"));
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("ComboBox2"));
    // These stay hidden, but showBill still fills them and billFromForm still reads them, so their
    // values travel with the bill.
    for (QWidget *hidden : {static_cast<QWidget *>(m_place), static_cast<QWidget *>(m_remark), static_cast<QWidget *>(m_account),
                            static_cast<QWidget *>(m_writeOff), static_cast<QWidget *>(m_quantityTotal)})
        hidden->hide();
    m_findPartner = new QPushButton(m_d.partner == docs::PartnerKind::Customer ? QStringLiteral("查找客户") : QStringLiteral("查找供应商"), this);
    m_findPartner->setObjectName(QStringLiteral("BitBtn1"));
    m_findPartner->setAutoDefault(false);
    m_findPartner->setFocusPolicy(Qt::NoFocus);
    connect(m_findPartner, &QPushButton::clicked, this, [this] {
        // The browser writes the partner it takes into the name and code fields.
        const QString before = m_partnerCode->text();
        // The browser gets the object names Edit4 and Edit3, the code and name boxes it fills.
        FormRegistry::open(partnerPickerForm(), this, {QStringLiteral("Edit4"), QStringLiteral("Edit3")});
        // partnerTaken runs only when the code changed to a non-blank value, so cancelling the
        // browser or taking the same partner again does nothing.
        if (!m_partnerCode->text().trimmed().isEmpty() && m_partnerCode->text() != before)
            partnerTaken();
    });

    auto *header = new QGridLayout;
    m_header = header;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(4);
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    header->addWidget(label(partner.nameCaption), 0, 0);
    auto *partnerBox = new QHBoxLayout;
    partnerBox->addWidget(m_partnerName, 1);
    partnerBox->addWidget(m_findPartner);
    header->addLayout(partnerBox, 0, 1);
    header->addWidget(label(partner.codeCaption), 0, 2);
    header->addWidget(m_partnerCode, 0, 3);
    auto *orderLabel = label(m_d.orderFieldCaption);
    header->addWidget(orderLabel, 0, 4);
    // Without an order import, the order number box fills its cell alone; otherwise it shares the
    // cell with the import button.
    if (m_d.orderImport.isEmpty()) {
        header->addWidget(m_orderNumber, 0, 5);
    } else {
        m_importOrder = new QPushButton(QStringLiteral("导入订单>"), this);
        m_importOrder->setObjectName(QStringLiteral("SBO3BC"));
        m_importOrder->setToolTip(m_d.orderImportHint);
        m_importOrder->setAutoDefault(false);
        m_importOrder->setFocusPolicy(Qt::NoFocus);
        connect(m_importOrder, &QPushButton::clicked, this, &DocumentForm::importOrder);
        auto *orderBox = new QHBoxLayout;
        orderBox->addWidget(m_orderNumber, 1);
        orderBox->addWidget(m_importOrder);
        header->addLayout(orderBox, 0, 5);
    }
    header->addWidget(label(QStringLiteral("发票号码")), 1, 0);
    header->addWidget(m_invoice, 1, 1);
    header->addWidget(label(m_d.summaryCaption.isEmpty() ? QStringLiteral("摘   要") : m_d.summaryCaption), 1, 2);
    header->addWidget(m_summary, 1, 3);
    header->addWidget(label(QStringLiteral("附加说明")), 1, 4);
    header->addWidget(m_extra, 1, 5);
    header->setColumnStretch(1, 3);
    header->setColumnStretch(3, 2);
    header->setColumnStretch(5, 2);
    outer->addLayout(header);
    // Hidden after layout, so the other cells keep their places.
    if (m_d.orderFieldCaption.isEmpty()) {
        orderLabel->hide();
        m_orderNumber->hide();
    }
    // Hides the four cells of row 0. The partner box at column 1 is a nested layout with no widget
    // of its own, so the boxes are hidden one by one below as well.
    if (m_d.partner == docs::PartnerKind::None) {
        for (int c = 0; c < 4; ++c)
            if (QLayoutItem *item = header->itemAtPosition(0, c)) {
                if (item->widget())
                    item->widget()->hide();
            }
        m_partnerName->hide();
        m_partnerCode->hide();
        m_findPartner->hide();
    }
}

void DocumentForm::buildFooter(QBoxLayout *outer)
{
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    auto *footer = new QHBoxLayout;
    m_totalLabel = label(m_d.totalCaption);
    footer->addWidget(m_totalLabel);
    // buildHeader created these boxes; here they are only sized, styled and placed in the footer.
    m_total->setMaximumWidth(120);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setStyleSheet(QStringLiteral("color: rgb(200,0,0); font-weight: bold;"));
    footer->addWidget(m_total);
    footer->addWidget(label(QStringLiteral("审核")));
    m_auditState->setMaximumWidth(70);
    footer->addWidget(m_auditState);
    footer->addWidget(label(QStringLiteral("日期")));
    m_date->setMaximumWidth(100);
    footer->addWidget(m_date);
    footer->addWidget(label(QStringLiteral("时间")));
    m_time->setMaximumWidth(80);
    footer->addWidget(m_time);
    footer->addWidget(label(QStringLiteral("操作")));
    m_operator->setMaximumWidth(100);
    footer->addWidget(m_operator);
    footer->addStretch(1);
    m_inputHelp = new QCheckBox(QStringLiteral("输入帮助"), this);
    m_inputHelp->setObjectName(QStringLiteral("CheckBox1"));
    m_inputHelp->setFocusPolicy(Qt::NoFocus);
    footer->addWidget(m_inputHelp);
    m_priceChange = new QCheckBox(QStringLiteral("进价更改"), this);
    m_priceChange->setObjectName(QStringLiteral("CheckBox2"));
    m_priceChange->setChecked(true);
    m_priceChange->hide();
    // The connection is made after setChecked(true), so only later toggles reach the grid.
    connect(m_priceChange, &QCheckBox::toggled, this, [this](bool on) { m_grid->setPriceEditable(on); });
    outer->addLayout(footer);
}

void DocumentForm::connectToolbar()
{
    // Pairs each toolbar button name with the parameterless command it runs; the loop connects
    // them by name.
    const struct
    {
        const char *name;
        void (DocumentForm::*command)();
    } commands[] = {
        {"TBO6B", &DocumentForm::reject},        {"TBO5B", &DocumentForm::newBill},     {"TBO18C", &DocumentForm::modifyBill},
        {"SBO2BC", &DocumentForm::discardBill},  {"TBO19C", &DocumentForm::deleteBill}, {"TBO16C", &DocumentForm::printBill},
        {"TBO1B", &DocumentForm::firstBill},     {"TBO2B", &DocumentForm::priorBill},   {"TBO3B", &DocumentForm::nextBill},
        {"TBO4B", &DocumentForm::lastBill},      {"TBO7B", &DocumentForm::openLookup},  {"TBO17C", &DocumentForm::auditBill},
        {"TBO88C", &DocumentForm::unauditBill},  {"helpbutton", &DocumentForm::showHelp},
    };
    for (const auto &c : commands) {
        const auto command = c.command;
        // The member pointer is copied into each lambda, so every button keeps its own command
        // after the loop ends.
        connect(button(QString::fromLatin1(c.name)), &QToolButton::clicked, this, [this, command] { (this->*command)(); });
    }
    // Connected on its own because saveBill returns bool, which does not fit the table's void
    // member-pointer type.
    connect(button(QStringLiteral("SBO1BC")), &QToolButton::clicked, this, [this] { saveBill(); });
    auto *saveKey = new QAction(this);
    saveKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // saveBill checks isEditing again after committing the open editor, so this check only spares
    // that commit while browsing.
    connect(saveKey, &QAction::triggered, this, [this] {
        if (isEditing())
            saveBill();
    });
    addAction(saveKey);

    m_toolbar->designMenu()->addAction(m_d.designCommand, this, [this] {
        // The designer previews on the bill on screen when it is saved, else on an empty bill.
        report::ReportData data;
        // The store is asked afresh, so a number that was never saved, or has since been deleted,
        // gives an empty preview.
        if (!m_number.isEmpty() && docs::BillStore(Session::current(), m_d).exists(m_number))
            data = printData(m_number);
        DesignReportFile(this, m_d.printTemplate, data);
    });
}

void DocumentForm::applyToolbar(ToolbarEvent event)
{
    // Lookup needs a lookup form registered for this bill kind; un-audit needs the un-audit view
    // mode.
    m_toolbar->apply(event, hasBillLookup(m_d.lookupForm), m_viewMode == kModeUnaudit);
}

// ---------------------------------------------------------------- header

void DocumentForm::setHeaderEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(m_partnerName), static_cast<QWidget *>(m_orderNumber), static_cast<QWidget *>(m_invoice),
                       static_cast<QWidget *>(m_summary), static_cast<QWidget *>(m_extra)})
        w->setEnabled(on);
    // The find button also needs the partner browser to be registered.
    m_findPartner->setEnabled(on && FormRegistry::contains(partnerPickerForm()));
    if (m_importOrder)
        m_importOrder->setEnabled(on);
    // Keeps derived forms' extra header widgets in step with the shared ones.
    memberEnabled(on);
}

QString DocumentForm::partnerPickerForm() const
{
    return m_d.partner == docs::PartnerKind::Customer ? QStringLiteral("Tfrm_check_khzl") : QStringLiteral("Tfrm_gyshz_check");
}

void DocumentForm::clearHeader()
{
    m_orderNumber->clear();
    m_invoice->clear();
    m_partnerName->clear();
    m_partnerCode->clear();
    m_extra->clear();
    // With summary items the first one is preselected; without them, the edit text is cleared
    // explicitly as well.
    m_summary->setCurrentIndex(m_d.summaryItems.isEmpty() ? -1 : 0);
    if (m_d.summaryItems.isEmpty())
        m_summary->setEditText(QString());
    m_total->setText(QStringLiteral("0"));
    m_quantityTotal->setText(QStringLiteral("0"));
    m_writeOff->setText(QStringLiteral("0"));
    // Derived forms reset their extras last, after the shared header.
    memberCleared();
}

void DocumentForm::showBill(const Bill &b)
{
    const docs::BillHeader &h = b.header;
    // m_number tracks the bill on screen; modifyBill, the design preview and saveBill all go by
    // it.
    m_number = h.number;
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    m_orderNumber->setText(h.orderNumber);
    m_place->setEditText(h.place);
    m_remark->setEditText(h.remark);
    m_partnerCode->setText(h.partnerCode);
    m_partnerName->setText(h.partnerName);
    m_summary->setEditText(h.summary);
    m_account->setCurrentText(h.account);
    m_writeOff->setText(numberText(h.writeOff));
    m_invoice->setText(h.invoiceNumber);
    m_extra->setText(h.extra);
    m_quantityTotal->setText(QStringLiteral("0"));
    // Rounded with roundMoney and then shown with two decimals.
    m_total->setText(QString::number(roundMoney(h.total), 'f', 2));
    // Only an audited value of exactly 1 reads as audited; modifyBill later tests this text to
    // refuse editing.
    m_auditState->setText(h.audited == 1 ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    m_date->setText(h.date);
    // Only the first eight characters of the time are shown.
    m_time->setText(h.time.left(8));
    m_operator->setText(h.operatorName);
    // Derived forms restore their extras before the lines are drawn.
    memberFromBill(h);
    m_lines->show(b.lines);
}

void DocumentForm::takePartner()
{
    partnerTaken();
    m_grid->setFocus();
    // Moves to the code column of the current row, or of row 0 when no row is current (-1).
    m_lines->moveTo(std::max(0, m_grid->currentRow()), BillGrid::Code);
}

// ---------------------------------------------------------------- member rules

std::optional<double> DocumentForm::startingPrice(const Goods &goods) const
{
    // By default a new line starts from the goods' cost.
    return goods.units.cost;
}

QString DocumentForm::defaultDiscount() const
{
    return QStringLiteral("1.00");
}

// The default rules below accept every line, every append and every bill.
bool DocumentForm::checkLine(int)
{
    return true;
}

bool DocumentForm::mayAppendLine(int)
{
    return true;
}

bool DocumentForm::checkBeforeSave(const docs::Bill &)
{
    return true;
}

void DocumentForm::hideHeaderCells(int row, const QList<int> &columns)
{
    // Only cells holding a widget are hidden; a cell holding a nested layout, such as the partner
    // or order box, is left alone.
    for (int c : columns)
        if (QLayoutItem *item = m_header->itemAtPosition(row, c))
            if (item->widget())
                item->widget()->hide();
}

bool DocumentForm::billHasStock(const docs::Bill &bill)
{
    QString message;
    int index = -1;
    try {
        // Returns an index into bill.lines for a short line, or a negative value when there is
        // none.
        index = m_store.stockShortage(bill, -1, &message);
    } catch (const Error &e) {
        Messages::warning(e.message());
        // A store error counts as a refusal, so the caller does not go on.
        return false;
    }
    if (index < 0)
        return true;
    // BillLine rows are one-based: a line with row 3 is grid row 2.
    refuseShortage(bill.lines.at(index).row - 1, message);
    return false;
}

void DocumentForm::refuseShortage(int gridRow, const QString &message)
{
    Messages::warning(message);
    // The short quantity is zeroed and the totals recomputed, so the grid no longer shows the
    // refused amount.
    m_grid->setText(gridRow, BillGrid::Quantity, QStringLiteral("0"));
    m_lines->recompute();
}

void DocumentForm::partnerNotFound()
{
    // A bill that needs no partner goes on without one.
    if (!m_d.partnerRequired && m_partnerName->text().trimmed().isEmpty()) {
        // Leaving the name blank moves on to the next header box.
        enterFrom(m_partnerName);
        return;
    }
    Messages::info(QStringLiteral("没有此%1资料!").arg(PartnerList::source(m_d.partner).noun));
    m_partnerName->setFocus();
    m_partnerName->selectAll();
}

void DocumentForm::billStarted()
{
    // Focus goes to the partner name when it is shown or the bill has a partner kind; otherwise
    // straight to the lines.
    if (m_partnerName->isVisible() || m_d.partner != docs::PartnerKind::None)
        m_partnerName->setFocus();
    else
        m_grid->setFocus();
}

void DocumentForm::memberEnabled(bool)
{
}

void DocumentForm::memberToBill(docs::BillHeader &) const
{
}

void DocumentForm::memberFromBill(const docs::BillHeader &)
{
}

void DocumentForm::memberFromOrder(const docs::BillHeader &header)
{
    // By default an imported order passes only its extra note; derived forms override to take
    // more.
    m_extra->setText(header.extra);
}

// ---------------------------------------------------------------- entering a bill

void DocumentForm::newBill()
{
    // The floating pickers close first, so none acts on the previous bill.
    hidePickers();
    clearHeader();
    m_auditState->setText(QStringLiteral("未审核"));
    m_operator->setText(LoginIdentity::current().userName);
    m_date->setText(Clock::today());
    m_time->setText(Clock::timeText());
    try {
        // If numbering fails, the header is already cleared, but the method returns before any
        // toolbar or enable change, so the form stays out of editing.
        m_number = m_store.newNumber();
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    // A new bill has no loaded stamp and is no modification, so saveBill passes m_modify false and
    // a default stamp.
    m_loaded.reset();
    m_modify = false;
    applyToolbar(ToolbarEvent::NewBill);
    setHeaderEnabled(true);
    m_lines->clear();
    m_grid->setEditing(true);
    button(QStringLiteral("TBO17C"))->show();
    button(QStringLiteral("TBO88C"))->hide();
    reopenList();
    billStarted();
}

void DocumentForm::modifyBill()
{
    if (m_number.isEmpty())
        return;
    m_inputHelp->setChecked(false);
    m_inputHelpPanel->hide();
    // The bill as it is stored now: another workstation may have audited or deleted it since it
    // was shown, and then there is nothing to modify.
    bool gone = false;
    try {
        gone = !m_store.exists(m_number);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    if (gone) {
        Messages::warning(QStringLiteral("单据[%1]已经被删除，不能再修改!").arg(m_number));
        discardBill();
        return;
    }
    // If loading fails, the shown bill is dropped.
    if (!loadBill(m_number)) {
        discardBill();
        return;
    }
    // The audit state comes from the bill just loaded, so an audit made since the bill was shown
    // is caught here.
    if (m_auditState->text() == QStringLiteral("已审核")) {
        Messages::warning(QStringLiteral("单据[%1]已经被审核，不能再修改!").arg(m_number));
        return;
    }
    m_modify = true;
    applyToolbar(ToolbarEvent::Modify);
    setHeaderEnabled(true);
    m_grid->setEditing(true);
    // Empty totals are set to 0 so the later parse and recompute start from a number.
    if (m_total->text().isEmpty())
        m_total->setText(QStringLiteral("0"));
    if (m_quantityTotal->text().isEmpty())
        m_quantityTotal->setText(QStringLiteral("0"));
    continueLines();
    // Date and time are restamped to now for the modification.
    m_date->setText(Clock::today());
    m_time->setText(Clock::timeText());
    m_grid->setFocus();
}

void DocumentForm::continueLines()
{
    // If the last row holds a code other than blank or 0, a fresh row is appended while the grid
    // has at most 12 rows; a longer bill puts the cursor on its last row instead. For example,
    // with 5 rows and the last one coded, a sixth row is appended and entered. A blank last row is
    // left as it is.
    const int last = m_grid->rowCount() - 1;
    const QString lastCode = m_grid->text(last, BillGrid::Code).trimmed();
    if (!lastCode.isEmpty() && lastCode != QLatin1String("0")) {
        if (m_grid->rowCount() <= 12)
            m_lines->moveTo(m_grid->appendLine(), BillGrid::Code);
        else
            m_lines->moveTo(last, BillGrid::Code);
    }
}

void DocumentForm::importOrder()
{
    if (!isEditing())
        return;
    // Passes the partner name typed so far to the order import.
    runOrderImport(this, m_d.orderImport, m_partnerName->text().trimmed());
}

void DocumentForm::takeOrder(const docs::Bill &order)
{
    // A taken order always starts a fresh bill; if numbering failed or the order has no lines, the
    // form is left as newBill left it.
    newBill();
    if (!isEditing() || order.lines.isEmpty())
        return;
    const docs::BillHeader &h = order.header;
    m_partnerName->setText(h.partnerName);
    m_partnerCode->setText(h.partnerCode);
    m_orderNumber->setText(h.orderNumber);
    m_invoice->setText(h.invoiceNumber);
    m_writeOff->setText(numberText(h.writeOff));
    memberFromOrder(h);
    m_lines->show(order.lines);
    m_grid->setEditing(true);
    // Runs the partner hook as if the partner had been picked by hand.
    partnerTaken();
    m_grid->setFocus();
    continueLines();
}

Bill DocumentForm::billFromForm(bool *ok)
{
    *ok = false;
    Bill b;
    docs::BillHeader &h = b.header;
    double writeOff = 0;
    // A write-off that does not parse stops the save before anything else is read.
    if (!BillGrid::parseNumber(m_writeOff->text(), &writeOff)) {
        Messages::warning(QStringLiteral("去零头金额不正确!"));
        return b;
    }
    h.number = m_number;
    h.orderNumber = m_orderNumber->text();
    h.place = m_place->currentText();
    h.remark = m_remark->currentText();
    h.partnerCode = m_partnerCode->text();
    h.partnerName = m_partnerName->text();
    h.summary = m_summary->currentText();
    h.account = m_account->currentText();
    h.writeOff = writeOff;
    h.invoiceNumber = m_invoice->text();
    h.extra = m_extra->text();
    h.date = m_date->text();
    h.time = m_time->text();
    h.operatorName = m_operator->text();
    // Derived forms add their extras, such as a delivery date, to the header.
    memberToBill(h);
    // Bad line input makes read fail, so the bill is not saved.
    if (!m_lines->read(&b.lines))
        return b;
    *ok = true;
    return b;
}

bool DocumentForm::saveBill()
{
    // The open cell editor is committed first, so the last typed value is read.
    m_grid->commitOpenEditor();
    if (!isEditing())
        return false;
    // A blank write-off becomes 0, so billFromForm's parse succeeds.
    if (m_writeOff->text().trimmed().isEmpty())
        m_writeOff->setText(QStringLiteral("0"));
    if (m_d.partnerRequired && (m_partnerName->text().trimmed().isEmpty() || m_partnerCode->text().trimmed().isEmpty())) {
        Messages::info(m_d.partnerMissingText);
        m_partnerName->setFocus();
        return false;
    }
    bool ok = false;
    Bill b = billFromForm(&ok);
    if (!ok)
        return false;
    // Totals are redrawn from the grid before the bill is stored.
    m_lines->recompute();
    // A save that works something out says so while it runs.
    std::unique_ptr<QLabel> progress;
    if (!m_d.saveProgressText.isEmpty()) {
        // A panel over the form, not a window of its own: the keyboard stays where it was.
        progress = std::make_unique<QLabel>(m_d.saveProgressText, this);
        progress->setObjectName(QStringLiteral("Panel_progress"));
        progress->setStyleSheet(QStringLiteral("background: rgb(255,255,225); border: 1px solid gray; padding: 12px;"));
        progress->adjustSize();
        progress->move(rect().center() - progress->rect().center());
        progress->raise();
        progress->show();
        // Lets the panel paint while leaving user input unhandled during the save.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // If the rule refuses, returning destroys the unique_ptr and with it the panel.
    if (!checkBeforeSave(b))
        return false;
    docs::BillStore::SaveResult result;
    try {
        // A modification passes the stamp kept from loading; a new bill passes a default one.
        result = m_store.save(b, m_modify, m_modify ? m_loaded : docs::BillStore::Loaded());
    } catch (const Error &e) {
        progress.reset();
        Messages::warning(e.message());
        return false;
    }
    progress.reset();
    // Lines that were not saved (no such active goods) show as dropped.
    QSet<int> kept;
    // Rows that read into b are kept; markDropped marks every other grid row by these one-based
    // row numbers.
    for (const BillLine &line : b.lines)
        kept.insert(line.row);
    m_lines->markDropped(kept);
    billSaved(b);
    // The number and stamp come from the save result, not from newBill.
    m_number = result.number;
    m_loaded = result.stamp;
    m_numberLabel->setText(QStringLiteral("NO：") + m_number);
    m_modify = false;
    hidePickers();
    m_grid->setEditing(false);
    applyToolbar(ToolbarEvent::Saved);
    setHeaderEnabled(false);
    // The list is reread so the saved bill can be found; if it is missing, the position goes to
    // the last entry (-1 for an empty list).
    reopenList();
    m_listPos = m_list.indexOf(m_number);
    if (m_listPos < 0)
        m_listPos = int(m_list.size()) - 1;
    // When the store reports the bill discarded, the form drops it after the save.
    if (result.discarded)
        discardBill();
    return true;
}

void DocumentForm::discardBill()
{
    hidePickers();
    m_grid->setEditing(false);
    m_numberLabel->setText(QStringLiteral("NO："));
    m_number.clear();
    m_loaded.reset();
    m_modify = false;
    setHeaderEnabled(false);
    // Leaves the form in its opening state: no number, no stamp, header and grid disabled.
    applyToolbar(ToolbarEvent::Closed);
}

void DocumentForm::showHelp()
{
    // The key help, then the way on to this bill's chapter of the guide.
    const QString keys = QStringLiteral("新增单据：点击［新增］按钮开始输入%1.\n").arg(m_d.billNoun)
        + QStringLiteral("删除行：清空表格中的［速记码］内容,点［保存］按钮后即可完成删除.\n")
        + QStringLiteral("增加行：键盘一直按回车(Enter)换行.\n") + QStringLiteral("查找单据：点［查找］按钮可以打开查询窗口.\n");
    if (Messages::question(QStringLiteral("帮助"), keys + QStringLiteral("\n要打开使用说明，查看这种单据的详细说明吗？")))
        help::openGuideFor(this);
}

void DocumentForm::reject()
{
    // Closing while editing asks first when this bill kind has a question; answering no keeps the
    // form open.
    if (isEditing() && !m_d.closeQuestion.isEmpty() && !Messages::questionDestructive(kCloseCaption, m_d.closeQuestion))
        return;
    hidePickers();
    // Ticks are cleared so the goods picker starts empty the next time it opens.
    m_goodsPicker->clearTicks();
    QDialog::reject();
}

// ---------------------------------------------------------------- pickers

void DocumentForm::hidePickers()
{
    m_lines->hideFloating();
    m_partnerList->hide();
    m_goodsPicker->hide();
}

void DocumentForm::openGoodsPicker(const QString &text)
{
    // The picker opens only while the grid is being edited, and the warehouse picker is closed so
    // the two floating widgets never overlap.
    if (!m_grid->editing())
        return;
    m_warehouses->hide();
    m_goodsPicker->open(text, m_grid->geometry());
}

void DocumentForm::importPickedGoods()
{
    if (m_goodsPicker->ticked().isEmpty() || !m_grid->editing())
        return;
    // Commits the open cell first; the ticked list is copied before clearTicks empties it.
    m_grid->commitOpenEditor();
    const QList<PickedGoods> goods = m_goodsPicker->ticked();
    m_goodsPicker->clearTicks();
    m_goodsPicker->hide();
    // Imported goods take the default warehouse's name.
    m_lines->import(goods, m_warehouses->defaultName());
}

// ---------------------------------------------------------------- events

QList<QWidget *> DocumentForm::headerStops() const
{
    // The header's typing boxes in reading order: row by row, left to right, boxes laid out
    // together in one cell (the partner name and its button) in their own order. Whatever a
    // member puts into the header takes its place here.
    QList<QWidget *> stops;
    // Nested layouts are walked in their own item order, so boxes that share a cell count left to
    // right.
    std::function<void(QLayoutItem *)> collect = [&](QLayoutItem *item) {
        if (!item)
            return;
        if (QLayout *inner = item->layout()) {
            for (int i = 0; i < inner->count(); ++i)
                collect(inner->itemAt(i));
            return;
        }
        QWidget *w = item->widget();
        // Hidden, disabled and non-tab widgets are never stops; read-only line edits are skipped,
        // while combo boxes always count.
        if (!w || w->isHidden() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            return;
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->isReadOnly())
            stops << w;
        else if (qobject_cast<QComboBox *>(w))
            stops << w;
    };
    // Every item of the grid by its cell: a member may lay a box over a cell whose own box it hid.
    QList<std::tuple<int, int, int>> cells;
    for (int i = 0; i < m_header->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_header->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        // The item index is kept beside each cell, so the sort below can reach the item
        // afterwards.
        cells.append({row, column, i});
    }
    // Tuples sort by row, then column, then index, so items in one cell keep the order they were
    // added. For example, a member's date edit at (0,5) with index 9 comes after the base's box at
    // (0,5) with index 8.
    std::sort(cells.begin(), cells.end());
    for (const auto &[row, column, index] : cells)
        collect(m_header->itemAt(index));
    return stops;
}

void DocumentForm::enterFrom(QWidget *field)
{
    const QList<QWidget *> stops = headerStops();
    const qsizetype at = stops.indexOf(field);
    // A field that is not a stop, or is the last stop, falls through to the grid.
    if (at >= 0 && at + 1 < stops.size()) {
        QWidget *next = stops.at(at + 1);
        next->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(next))
            edit->selectAll();
        return;
    }
    // Past the last box: the lines.
    m_grid->setFocus();
    m_lines->moveTo(std::max(0, m_grid->currentRow()), BillGrid::Code);
}

void DocumentForm::keyPressEvent(QKeyEvent *event)
{
    // Enter walks the header's boxes and then into the grid. A box that takes Enter itself (the
    // partner name with its list, a member's warehouse) never lets it come this far.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && isEditing()) {
        QWidget *focus = focusWidget();
        // An editable list box hands its keys to its line edit.
        if (focus && qobject_cast<QComboBox *>(focus->parentWidget()) && qobject_cast<QLineEdit *>(focus))
            focus = focus->parentWidget();
        // headerStops is recomputed on each key press, so it reflects the current visibility and
        // enabled state.
        if (focus && headerStops().contains(focus)) {
            enterFrom(focus);
            return;
        }
    }
    // Every other key, and Enter outside the header, goes to QDialog.
    QDialog::keyPressEvent(event);
}

void DocumentForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Guards against a resize before buildUi has created BillLines; after one, the floating
    // widgets are placed again for the new size.
    if (m_lines)
        m_lines->placeFloating();
}

} // namespace tavomi
