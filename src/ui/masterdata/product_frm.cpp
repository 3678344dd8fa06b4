/*
 * Lets the user add a goods record or change an existing one in one dialog. The dialog stacks a
 * two-tab editor (basic data, then the unit scheme) with a separate panel for the extra price
 * levels. Callers choose the mode with startAdd or startChange. In add mode startStep1 must then
 * fix the category prefix before anything can be saved. save() collects every box through input(),
 * validates, and then adds or changes the goods. On a FieldError, focusField and captionOf bring
 * the faulty box into view and name it. All methods share m_mode, m_prefix, m_code, m_stored and
 * m_seeCost.
 */
#include "ui/masterdata/product_frm.h"

#include "common/error.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "masterdata/category_service.h"
#include "masterdata/field_error.h"
#include "masterdata/shorthand.h"
#include "masterdata/warehouse_service.h"
#include "ui/app/form_registry.h"
#include "ui/common/form_helpers.h"
#include "ui/common/save_key.h"
#include "ui/masterdata/splebei_new_frm.h"
#include "ui/masterdata/tree_check_frm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavomi {

namespace {

// Right name checked with hasRight on each start. It decides whether the cost box and its label
// are visible and whether updateSummary lists the cost.
const QString kCostRight = QStringLiteral("可查看商品进价");
// kUnitRight gates addUnit. kUnitForm is opened through the form registry with kUnitPage as its
// only argument.
const QString kUnitRight = QStringLiteral("计量单位增加");
const QString kUnitForm = QStringLiteral("Tfrm_jczlsz");
const QString kUnitPage = QStringLiteral("计量单位");
// Registry name of the supplier picker. The "..." button beside the supplier name is enabled only
// while the registry contains it.
const QString kSupplierPicker = QStringLiteral("Tfrm_gyshz_check");

// Numeric boxes take digits and the decimal point only (Backspace, Delete and Enter still work).
void numericBox(QLineEdit *e)
{
    // The pattern also matches the empty string, so a cleared box stays acceptable. The validator
    // is parented to the box, so it lives exactly as long as the box does.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
}

// Turns the kNoUnit placeholder entry into an empty string. Every unit check in this file can then
// simply test isEmpty().
QString chosenUnit(const QComboBox *c)
{
    const QString t = c->currentText().trimmed();
    return t == kNoUnit ? QString() : t;
}

// autoDefault is off so that no button becomes the dialog's default when focused. Enter in a line
// edit then only runs its returnPressed handler (moveOn and the like) rather than also clicking a
// button.
QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrm_product::TFrm_product(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_product"));
    setWindowTitle(QStringLiteral("商品资料管理"));
    // buildUi must run first, because fillUnitLists fills the three unit combos that buildStep2
    // creates.
    buildUi();
    fillUnitLists();
}

void TFrm_product::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_steps = new QTabWidget(m_pages);
    m_steps->addTab(buildStep1(), QStringLiteral("基础资料"));
    m_steps->addTab(buildStep2(), QStringLiteral("产品规格"));
    m_pages->addWidget(m_steps);
    // The price panel is page 1 and the tab editor page 0. pricePanelVisible, showPricePanel,
    // confirmPrices and focusField all rely on this order.
    m_pages->addWidget(buildPricePanel());
    layout->addWidget(m_pages, 1);

    // The warning stays hidden until startChange shows it.
    m_note = new QLabel(QStringLiteral("注：如果你要修改的商品已经开始作为销售数据了,请不要随意修改规格."), this);
    m_note->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_note->setVisible(false);
    layout->addWidget(m_note);

    auto *bottom = new QHBoxLayout;
    auto *help = plainButton(QStringLiteral("帮助"), this);
    connect(help, &QPushButton::clicked, this, [] {
        Messages::info(QStringLiteral("商品的进价、批价、售价都是规格中最小单位的价格;\n"
                                      "库存上限和库存下限按最大单位计算;\n"
                                      "只有一个单位的商品,换算数填1(例:1斤)。"));
    });
    bottom->addWidget(help);
    bottom->addStretch();
    auto *saveButton = plainButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("SBO1BC"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    addSaveKey(saveButton);
    auto *exitButton = plainButton(QStringLiteral("退出"), this);
    // Exit rejects the dialog, whereas a successful change in save() accepts it.
    connect(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    bottom->addWidget(saveButton);
    bottom->addWidget(exitButton);
    layout->addLayout(bottom);
    resize(640, 470);
}

QWidget *TFrm_product::buildStep1()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    auto *catRow = new QHBoxLayout;
    auto *catLabel = new QLabel(QStringLiteral("商品类别："), page);
    m_category = new QComboBox(page);
    m_category->setObjectName(QStringLiteral("ComboBox1"));
    m_category->setMinimumWidth(200);
    catLabel->setBuddy(m_category);
    // activated fires only on a user choice, never on setCurrentIndex. Refilling or preselecting
    // the category list therefore never starts step 1 by itself.
    connect(m_category, &QComboBox::activated, this, [this] { startStep1(); });
    auto *treeButton = plainButton(QStringLiteral("树状选择>"), page);
    connect(treeButton, &QPushButton::clicked, this, [this] { pickCategory(); });
    auto *addCat = plainButton(QStringLiteral("增加品类>"), page);
    connect(addCat, &QPushButton::clicked, this, [this] { addCategory(); });
    auto *fill = plainButton(QStringLiteral("填写资料>>"), page);
    connect(fill, &QPushButton::clicked, this, [this] { startStep1(); });
    catRow->addWidget(catLabel);
    catRow->addWidget(m_category, 1);
    catRow->addWidget(treeButton);
    catRow->addWidget(addCat);
    catRow->addWidget(fill);
    v->addLayout(catRow);

    auto *grid = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each call lands on the current row. Column col uses grid
    // columns col*2 and col*2+1; for example, row 1 with col 1 puts the label at (1,2) and the
    // edit at (1,3).
    auto addBox = [&](const QString &caption, const QString &objectName, int col, QLabel **labelOut = nullptr) {
        auto *label = new QLabel(caption, page);
        auto *edit = new QLineEdit(page);
        edit->setObjectName(objectName);
        label->setBuddy(edit);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(edit, row, col * 2 + 1);
        if (labelOut)
            *labelOut = label;
        return edit;
    };

    // 商品编码*: the category prefix in front of the typed item number.
    auto *codeLabel = new QLabel(QStringLiteral("商品编码*："), page);
    // Shows "B" plus the category prefix once startStep1 has run. startChange clears it, because
    // the item box then holds the whole code.
    m_prefixLabel = new QLabel(page);
    m_prefixLabel->setObjectName(QStringLiteral("NoPrefix"));
    m_item = new QLineEdit(page);
    m_item->setObjectName(QStringLiteral("Edit1"));
    m_item->setPlaceholderText(QStringLiteral("商品编码,可以从001开始..."));
    m_item->setToolTip(QStringLiteral("商品编码,可以从001开始..."));
    codeLabel->setBuddy(m_item);
    auto *codeBox = new QHBoxLayout;
    codeBox->setSpacing(2);
    codeBox->addWidget(m_prefixLabel);
    codeBox->addWidget(m_item, 1);
    grid->addWidget(codeLabel, row, 0);
    grid->addLayout(codeBox, row, 1);
    m_shorthand = addBox(QStringLiteral("速记码(拼音码)*："), QStringLiteral("Edit2"), 1);
    ++row;
    m_name = addBox(QStringLiteral("商品名称+规格*："), QStringLiteral("Edit3"), 0);
    m_barcode = addBox(QStringLiteral("条形码："), QStringLiteral("Edit4"), 1);
    ++row;
    // The cost label is kept so both it and the box can be hidden together when the user lacks
    // kCostRight.
    m_cost = addBox(QStringLiteral("进 价："), QStringLiteral("Edit5"), 0, &m_costLabel);
    m_wholesale = addBox(QStringLiteral("批 价："), QStringLiteral("Edit6"), 1);
    ++row;
    m_retail = addBox(QStringLiteral("售 价："), QStringLiteral("Edit7"), 0);
    m_upper = addBox(QStringLiteral("库存上限："), QStringLiteral("Edit8"), 1);
    ++row;
    m_lower = addBox(QStringLiteral("库存下限："), QStringLiteral("Edit9"), 0);
    // Read-only and unfocusable. showWarehouse fills it with the first warehouse name, or leaves
    // it empty.
    m_warehouse = addBox(QStringLiteral("仓库："), QStringLiteral("NoWarehouse"), 1);
    m_warehouse->setReadOnly(true);
    m_warehouse->setFocusPolicy(Qt::NoFocus);
    ++row;
    m_supplierCode = addBox(QStringLiteral("供应商："), QStringLiteral("Edit10"), 0);
    auto *supplierLabel = new QLabel(QStringLiteral("供应商名称："), page);
    m_supplierName = new QLineEdit(page);
    m_supplierName->setObjectName(QStringLiteral("Edit11"));
    supplierLabel->setBuddy(m_supplierName);
    auto *supplierSearch = plainButton(QStringLiteral("..."), page);
    supplierSearch->setEnabled(FormRegistry::contains(kSupplierPicker));
    supplierSearch->setToolTip(QStringLiteral("供应商档案浏览"));
    // The picker fills both boxes, so the goods never carry a code that does not match the name.
    connect(supplierSearch, &QPushButton::clicked, this,
            [this] { FormRegistry::open(kSupplierPicker, this, {QStringLiteral("Edit10"), QStringLiteral("Edit11")}); });
    auto *supplierBox = new QHBoxLayout;
    supplierBox->addWidget(m_supplierName, 1);
    supplierBox->addWidget(supplierSearch);
    grid->addWidget(supplierLabel, row, 2);
    grid->addLayout(supplierBox, row, 3);
    ++row;
    m_retired = new QCheckBox(QStringLiteral("淘汰"), page);
    m_retired->setToolTip(QStringLiteral("淘汰的商品在单据中不再能查到"));
    // Only the change mode shows the retired box, through startChange.
    m_retired->setVisible(false);
    grid->addWidget(m_retired, row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    v->addLayout(grid);

    for (QLineEdit *e : {m_cost, m_wholesale, m_retail, m_upper, m_lower})
        numericBox(e);

    auto *buttons = new QHBoxLayout;
    auto *more = plainButton(QStringLiteral("更多价格"), page);
    connect(more, &QPushButton::clicked, this, [this] { showPricePanel(); });
    auto *next = plainButton(QStringLiteral("下一步>>"), page);
    connect(next, &QPushButton::clicked, this, [this] {
        m_steps->setCurrentIndex(1);
        m_unit1->setFocus();
    });
    buttons->addWidget(more);
    buttons->addStretch();
    buttons->addWidget(next);
    v->addLayout(buttons);
    v->addStretch();

    // The order matters twice over. moveOn walks it for Enter navigation, and field() maps a
    // column to a box by position in its own names list. Both lists must change together.
    m_step1Order = {m_item, m_shorthand, m_name, m_barcode, m_cost, m_wholesale, m_retail, m_upper, m_lower,
                    m_supplierCode, m_supplierName};
    for (QLineEdit *e : m_step1Order)
        connect(e, &QLineEdit::returnPressed, this, [this, e] { moveOn(e); });
    // textEdited fires only on user typing. startChange can therefore load a stored name without
    // overwriting the stored shorthand.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { m_shorthand->setText(ShorthandCode(t)); });
    connect(m_barcode, &QLineEdit::editingFinished, this, [this] { checkBarcode(); });
    // Any change to a price or limit refreshes the summary on the unit tab.
    for (QLineEdit *e : {m_cost, m_wholesale, m_retail, m_upper, m_lower})
        connect(e, &QLineEdit::textChanged, this, [this] { updateSummary(); });
    return page;
}

QWidget *TFrm_product::buildStep2()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    auto unitRow = [&](int row, const QString &caption, const QString &objectName) {
        auto *label = new QLabel(caption, page);
        auto *combo = new QComboBox(page);
        combo->setObjectName(objectName);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        // currentIndexChanged also fires on programmatic changes. This is why fillUnitLists blocks
        // signals while refilling and then runs both updates once.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            updateUnitState();
            updateSummary();
        });
        return combo;
    };
    m_unit1 = unitRow(0, QStringLiteral("大单位*："), QStringLiteral("ComboBox2"));
    m_unit2 = unitRow(1, QStringLiteral("第二单位："), QStringLiteral("ComboBox3"));
    m_unit3 = unitRow(2, QStringLiteral("第三单位："), QStringLiteral("ComboBox4"));
    auto ratioBox = [&](int row, const QString &caption, const QString &objectName) {
        auto *label = new QLabel(caption, page);
        // Ratios start at "1" and take whole digits only, with no decimal point. An empty ratio is
        // still possible.
        auto *edit = new QLineEdit(QStringLiteral("1"), page);
        edit->setObjectName(objectName);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setMaximumWidth(90);
        label->setBuddy(edit);
        grid->addWidget(label, row, 2);
        grid->addWidget(edit, row, 3);
        connect(edit, &QLineEdit::textChanged, this, [this] { updateSummary(); });
        return edit;
    };
    // The first ratio sits beside the second unit and the second ratio beside the third unit,
    // matching the order of the packing string.
    m_ratio1 = ratioBox(1, QStringLiteral("1个大单位 = 几个第二单位："), QStringLiteral("NoRatio1"));
    m_ratio2 = ratioBox(2, QStringLiteral("1个第二单位 = 几个第三单位："), QStringLiteral("NoRatio2"));
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    v->addWidget(new QLabel(QStringLiteral("例：1件=12袋 1袋=24包  或者 1件=24包 或者 1件=1"), page));

    auto *addUnitButton = plainButton(QStringLiteral("增加计量单位>>"), page);
    addUnitButton->setFlat(true);
    addUnitButton->setStyleSheet(QStringLiteral("color: #0033cc; text-decoration: underline;"));
    const bool unitFormReady = FormRegistry::contains(kUnitForm);
    addUnitButton->setEnabled(unitFormReady);
    if (!unitFormReady)
        addUnitButton->setToolTip(QStringLiteral("计量单位设置:基础资料设置功能完成后即可使用"));
    connect(addUnitButton, &QPushButton::clicked, this, [this] { addUnit(); });
    auto *row = new QHBoxLayout;
    row->addWidget(addUnitButton);
    row->addStretch();
    auto *back = plainButton(QStringLiteral("<<上一步"), page);
    connect(back, &QPushButton::clicked, this, [this] {
        m_steps->setCurrentIndex(0);
        m_name->setFocus();
    });
    row->addWidget(back);
    v->addLayout(row);

    m_summary = new QPlainTextEdit(page);
    m_summary->setObjectName(QStringLiteral("Memo1"));
    m_summary->setReadOnly(true);
    m_summary->setTabChangesFocus(true);
    v->addWidget(m_summary, 1);

    // Enter moves on to the third unit only when updateUnitState has enabled it, which happens
    // once a second unit is chosen.
    connect(m_ratio1, &QLineEdit::returnPressed, this, [this] {
        if (m_unit3->isEnabled())
            m_unit3->setFocus();
    });
    // Enter in the last ratio goes straight to save().
    connect(m_ratio2, &QLineEdit::returnPressed, this, [this] { save(); });
    return page;
}

QWidget *TFrm_product::buildPricePanel()
{
    // Created without a parent; m_pages takes ownership when buildUi adds the panel.
    auto *panel = new QGroupBox(QStringLiteral("更多价格"));
    auto *v = new QVBoxLayout(panel);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("商品编码："), panel));
    m_panelCode = new QLabel(panel);
    head->addWidget(m_panelCode, 1);
    head->addWidget(new QLabel(QStringLiteral("售 价："), panel));
    m_panelRetail = new QLineEdit(panel);
    m_panelRetail->setObjectName(QStringLiteral("NoPanelRetail"));
    m_panelRetail->setReadOnly(true);
    head->addWidget(m_panelRetail);
    v->addLayout(head);
    auto *grid = new QGridLayout;
    // There is one box per price level column, and m_levels[i] always belongs to columns[i].
    // field(), startChange and input() rely on this pairing.
    const QStringList &columns = priceLevelColumns();
    for (int i = 0; i < columns.size(); ++i) {
        auto *label = new QLabel(columns.at(i) + QStringLiteral("："), panel);
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("Price%1").arg(i + 1));
        numericBox(edit);
        label->setBuddy(edit);
        // Ten boxes per column pair: for example, level index 13 goes to row 3, with its label in
        // column 2 and the edit in column 3.
        grid->addWidget(label, i % 10, (i / 10) * 2);
        grid->addWidget(edit, i % 10, (i / 10) * 2 + 1);
        m_levels << edit;
        // Enter walks down the levels in order. On the last one it confirms the panel.
        connect(edit, &QLineEdit::returnPressed, this, [this, i] {
            if (i + 1 < m_levels.size())
                m_levels.at(i + 1)->setFocus();
            else
                confirmPrices();
        });
    }
    v->addLayout(grid);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = plainButton(QStringLiteral("确定"), panel);
    connect(ok, &QPushButton::clicked, this, [this] { confirmPrices(); });
    row->addWidget(ok);
    v->addLayout(row);
    return panel;
}

void TFrm_product::fillUnitLists()
{
    QStringList units;
    // Without a session, or when the query throws, the list stays empty. Each combo then offers
    // only the placeholder.
    if (Session::hasCurrent()) {
        try {
            QSqlQuery q = Session::current().run(QStringLiteral("select 单位名 from 单位 order by 编号"));
            while (q.next())
                units << q.value(0).toString();
        } catch (const Error &) {
        }
    }
    for (QComboBox *c : {m_unit1, m_unit2, m_unit3}) {
        const QString keep = c->currentText();
        c->blockSignals(true);
        c->clear();
        c->addItem(kNoUnit);
        c->addItems(units);
        // The previous choice is restored by its text. If that unit is no longer listed, index 0
        // (the placeholder) is chosen.
        const int at = c->findText(keep);
        c->setCurrentIndex(at >= 0 ? at : 0);
        c->blockSignals(false);
    }
    updateUnitState();
    updateSummary();
}

// Restores the previous entry by text. When it is gone, findText gives -1 and the combo ends with
// no selection.
void TFrm_product::fillCategoryList(const QStringList &entries)
{
    const QString keep = m_category->currentText();
    m_category->clear();
    m_category->addItems(entries);
    m_category->setCurrentIndex(m_category->findText(keep));
}

QComboBox *TFrm_product::unitList(int level) const
{
    // Levels 1 to 3 map to the unit combos; any other value gives null.
    return level == 1 ? m_unit1 : level == 2 ? m_unit2 : level == 3 ? m_unit3 : nullptr;
}

QLineEdit *TFrm_product::ratioBox(int level) const
{
    return level == 1 ? m_ratio1 : level == 2 ? m_ratio2 : nullptr;
}

// Maps a stored column name to its step-1 box by index into m_step1Order. For example, "品名" is at
// index 2 and so maps to m_name, while "条码" maps to the shorthand box and "备注" to the barcode box.
// Other names fall back to the price level boxes, and unknown names give null.
QLineEdit *TFrm_product::field(const QString &column) const
{
    static const QStringList names = {kItemNumberField, QStringLiteral("条码"), QStringLiteral("品名"),
                                      QStringLiteral("备注"), QStringLiteral("进价"), QStringLiteral("批价"),
                                      QStringLiteral("售价"), QStringLiteral("上限"), QStringLiteral("下限"),
                                      QStringLiteral("供应商"), QStringLiteral("公司名")};
    const int i = int(names.indexOf(column));
    if (i >= 0)
        return m_step1Order.at(i);
    const int level = int(priceLevelColumns().indexOf(column));
    return level >= 0 ? m_levels.at(level) : nullptr;
}

bool TFrm_product::unitStepVisible() const
{
    // The unit tab is hidden by startChange when the unit scheme is locked.
    return m_steps->isTabVisible(1);
}

bool TFrm_product::pricePanelVisible() const
{
    return m_pages->currentIndex() == 1;
}

void TFrm_product::showWarehouse()
{
    QStringList names;
    if (Session::hasCurrent()) {
        try {
            names = warehouseNames(Session::current());
        } catch (const Error &) {
        }
    }
    // value(0) gives an empty text when there is no warehouse or the lookup failed.
    m_warehouse->setText(names.value(0));
}

void TFrm_product::startAdd(const QString &categoryCode)
{
    m_mode = Mode::Add;
    QStringList entries;
    // A failing category lookup is reported, and the form continues with an empty category list.
    try {
        entries = categoryEntries(Session::current());
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    fillCategoryList(entries);
    // No category is preselected, so the user must pick one before startStep1 accepts.
    m_category->setCurrentIndex(-1);
    m_seeCost = hasRight(Session::current(), kCostRight);
    m_cost->setVisible(m_seeCost);
    m_costLabel->setVisible(m_seeCost);
    SetEditsState(this, 0);
    showWarehouse();
    // When a category code is given and one entry's code equals it, that entry is chosen and step
    // 1 starts at once. With no match the form stays at category choice.
    if (!categoryCode.isEmpty()) {
        for (int i = 0; i < m_category->count(); ++i) {
            if (categoryCodeOfEntry(m_category->itemText(i)) == categoryCode) {
                m_category->setCurrentIndex(i);
                startStep1();
                break;
            }
        }
    }
}

bool TFrm_product::startChange(const QString &code, const QStringList &entries)
{
    m_mode = Mode::Change;
    Session &s = Session::current();
    bool locked = false;
    try {
        // Any load error counts as "no data", the same as a missing record. A non-empty lock
        // reason hides the unit tab further down.
        m_stored = loadGoods(s, code);
        locked = !unitSchemeLockReason(s, code).isEmpty();
    } catch (const Error &) {
        m_stored.clear();
    }
    if (m_stored.isEmpty()) {
        Messages::info(QStringLiteral("当前无资料可修改!"));
        return false;
    }
    m_code = code;
    auto text = [this](const QString &c) { return m_stored.value(c).toString(); };
    // Numbers are shown with up to 15 significant digits: 12.5 shows as "12.5", 3 as "3", and a
    // missing column as "0".
    auto number = [this](const QString &c) { return QString::number(m_stored.value(c).toDouble(), 'g', 15); };

    // The category the code was made from: the longest "B" + prefix the code starts with.
    fillCategoryList(entries);
    // Every entry whose generated prefix begins the code is a candidate, and the longest one wins.
    // If entries give "B01" and "B0102", the code "B010205" selects the "B0102" entry. With no
    // match the combo stays unselected.
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < m_category->count(); ++i) {
        const QString p = goodsCode(tavomi::categoryPrefix(categoryCodeOfEntry(m_category->itemText(i))), QString());
        if (code.startsWith(p) && p.size() > bestLength) {
            best = i;
            bestLength = p.size();
        }
    }
    m_category->setCurrentIndex(best);
    // The category cannot change once the goods exist, since the code was made from it.
    m_category->setEnabled(false);

    SetEditsState(this, 2);
    m_prefixLabel->clear();
    // The full stored code goes into the item box, which is made read-only. input() then sends
    // m_code, not an item number.
    m_item->setText(code);
    m_item->setReadOnly(true);
    // The shorthand is stored in the 条码 column and the barcode box in 备注. This is the same mapping
    // that field() uses for error focus.
    m_shorthand->setText(text(QStringLiteral("条码")));
    m_name->setText(text(QStringLiteral("品名")));
    m_barcode->setText(text(QStringLiteral("备注")));
    m_cost->setText(number(QStringLiteral("进价")));
    m_wholesale->setText(number(QStringLiteral("批价")));
    m_retail->setText(number(QStringLiteral("售价")));
    m_upper->setText(number(QStringLiteral("上限")));
    m_lower->setText(number(QStringLiteral("下限")));
    m_supplierCode->setText(text(QStringLiteral("供应商")));
    m_supplierName->setText(text(QStringLiteral("公司名")));
    for (int i = 0; i < m_levels.size(); ++i)
        m_levels.at(i)->setText(number(priceLevelColumns().at(i)));
    m_seeCost = hasRight(s, kCostRight);
    m_cost->setVisible(m_seeCost);
    m_costLabel->setVisible(m_seeCost);
    m_retired->setVisible(true);
    // The retired box is ticked only when 淘汰否 holds exactly "是".
    m_retired->setChecked(text(QStringLiteral("淘汰否")) == QStringLiteral("是"));
    showWarehouse();

    // The unit scheme as stored: 1件*12袋*24包.
    const QStringList parts = text(QStringLiteral("柜组")).split(QLatin1Char('*'));
    QList<QComboBox *> combos = {m_unit1, m_unit2, m_unit3};
    QList<QLineEdit *> ratios = {m_ratio1, m_ratio2};
    // Each part is split into leading digits and unit name. "1件*12袋*24包" gives the units 件, 袋 and
    // 包, with "12" going to the first ratio and "24" to the second. The first part's count is not
    // used.
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        QString part = parts.at(i);
        qsizetype digits = 0;
        while (digits < part.size() && part.at(digits).isDigit())
            ++digits;
        const QString unit = part.mid(digits);
        if (i > 0)
            ratios.at(i - 1)->setText(part.left(digits));
        QComboBox *c = combos.at(i);
        // A stored unit missing from the unit table is appended, so the saved scheme still shows
        // as it was.
        if (c->findText(unit) < 0)
            c->addItem(unit);
        c->setCurrentIndex(c->findText(unit));
    }
    m_steps->setTabVisible(1, !locked);
    // A change keeps the largest unit (大包装): the scheme can only be refined below it.
    m_unit1->setEnabled(text(QStringLiteral("大包装")).trimmed().isEmpty());
    if (!m_unit1->isEnabled())
        m_unit1->setToolTip(QStringLiteral("修改商品时大单位不能修改"));
    m_note->setVisible(true);
    updateUnitState();
    updateSummary();
    m_name->setFocus();
    return true;
}

bool TFrm_product::startStep1()
{
    // In change mode the category is fixed, so this succeeds without doing anything.
    if (m_mode != Mode::Add)
        return true;
    const QString code = categoryCodeOfEntry(m_category->currentText());
    // It needs both a selected entry and a non-empty category code from it.
    if (m_category->currentIndex() < 0 || code.isEmpty()) {
        Messages::info(QStringLiteral("请先选择品类!"));
        return false;
    }
    // m_prefix is what save() checks and what input() sends. Until this runs, an add cannot be
    // saved.
    m_prefix = tavomi::categoryPrefix(code);
    m_prefixLabel->setText(QStringLiteral("B") + m_prefix);
    SetEditsState(this, 1);
    showWarehouse();
    m_steps->setCurrentIndex(0);
    m_pages->setCurrentIndex(0);
    updateUnitState();
    updateSummary();
    m_item->setFocus();
    return true;
}

void TFrm_product::chooseCategory(const QString &entry)
{
    // An entry that is not listed yet, such as one just created from the tree picker, causes the
    // list to be reloaded once before giving up.
    int at = m_category->findText(entry);
    if (at < 0) {
        fillCategoryList(categoryEntries(Session::current()));
        at = m_category->findText(entry);
    }
    if (at < 0)
        return;
    m_category->setCurrentIndex(at);
    startStep1();
}

void TFrm_product::pickCategory()
{
    // Category picking and adding apply only in add mode, where the category is not yet fixed.
    if (m_mode != Mode::Add)
        return;
    Tfrm_tree_check picker(this);
    if (picker.exec() == QDialog::Accepted)
        chooseCategory(picker.chosenEntry());
}

void TFrm_product::addCategory()
{
    if (m_mode != Mode::Add)
        return;
    Tfrm_splebei_new editor(this);
    editor.exec();
    try {
        // The list is reloaded whatever the editor's result, and other forms are told through
        // categoriesChanged.
        fillCategoryList(categoryEntries(Session::current()));
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
    emit categoriesChanged();
}

void TFrm_product::addUnit()
{
    if (!hasRight(Session::current(), kUnitRight)) {
        Messages::warning(kNoRightText);
        return;
    }
    // The unit lists are refilled afterwards. Current choices are kept by text, and new units
    // appear.
    FormRegistry::open(kUnitForm, this, {kUnitPage});
    fillUnitLists();
}

void TFrm_product::moveOn(QLineEdit *from)
{
    // Boxes that are hidden, disabled or read-only are skipped. Without the cost right, Enter in
    // the barcode box jumps past the hidden cost box to the wholesale price. In change mode the
    // read-only item box is never reached.
    const int i = int(m_step1Order.indexOf(from));
    for (int j = i + 1; j < m_step1Order.size(); ++j) {
        QLineEdit *e = m_step1Order.at(j);
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly()) {
            e->setFocus();
            e->selectAll();
            return;
        }
    }
    // After the last usable box, focus moves to the unit tab, but only if it is visible.
    if (unitStepVisible()) {
        m_steps->setCurrentIndex(1);
        m_unit1->setFocus();
    }
}

void TFrm_product::updateUnitState()
{
    // The first ratio and the third unit need a second unit. The second ratio needs both a second
    // and a third unit.
    const bool second = !chosenUnit(m_unit2).isEmpty();
    m_ratio1->setEnabled(second);
    m_unit3->setEnabled(second);
    // Clearing the second unit resets the third to the placeholder, so a third unit can never
    // stand without a second.
    if (!second && m_unit3->currentIndex() != 0)
        m_unit3->setCurrentIndex(0);
    m_ratio2->setEnabled(second && !chosenUnit(m_unit3).isEmpty());
}

QString TFrm_product::summaryText() const
{
    return m_summary->toPlainText();
}

void TFrm_product::updateSummary()
{
    // Boxes wired in buildStep1 can signal before buildStep2 creates the summary box, so the
    // method returns until it exists.
    if (!m_summary)
        return;
    const QString u1 = chosenUnit(m_unit1);
    const QString u2 = chosenUnit(m_unit2);
    const QString u3 = chosenUnit(m_unit3);
    QString packing;
    // The packing string takes the stored form parsed by startChange. For example, 件, 袋 with ratio
    // 12 and 包 with ratio 24 give "1件*12袋*24包". The third unit is left out while its ratio is
    // blank.
    if (!u1.isEmpty()) {
        packing = QStringLiteral("1") + u1;
        if (!u2.isEmpty()) {
            packing += QLatin1Char('*') + m_ratio1->text().trimmed() + u2;
            if (!u3.isEmpty() && !m_ratio2->text().trimmed().isEmpty())
                packing += QLatin1Char('*') + m_ratio2->text().trimmed() + u3;
        }
    }
    // Prices are quoted per smallest chosen unit and stock limits per largest unit, as the help
    // text states. With units 件 and 袋 only, prices read "元/袋".
    const QString smallest = !u3.isEmpty() && !u2.isEmpty() ? u3 : !u2.isEmpty() ? u2 : u1;
    auto orZero = [](const QLineEdit *e) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    QStringList lines;
    lines << QStringLiteral("规格：") + packing;
    lines << QStringLiteral("库存上限：") + orZero(m_upper) + u1 + QStringLiteral("    库存下限：") + orZero(m_lower) + u1;
    QString prices;
    // The cost appears only for users who may see it, set by m_seeCost in startAdd or startChange.
    if (m_seeCost)
        prices += QStringLiteral("进价：") + orZero(m_cost) + QStringLiteral("元/") + smallest + QStringLiteral("    ");
    prices += QStringLiteral("批价：") + orZero(m_wholesale) + QStringLiteral("元/") + smallest;
    prices += QStringLiteral("    售价：") + orZero(m_retail) + QStringLiteral("元/") + smallest;
    lines << prices;
    m_summary->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFrm_product::checkBarcode()
{
    const QString barcode = m_barcode->text().trimmed();
    if (barcode.isEmpty() || !Session::hasCurrent())
        return;
    try {
        // In change mode the goods' own code is passed, so the record is not counted as a
        // duplicate of itself.
        if (barcodeTaken(Session::current(), barcode, m_mode == Mode::Change ? m_code : QString())) {
            Messages::warning(kBarcodeDuplicateText);
            m_barcode->setFocus();
            m_barcode->selectAll();
        }
    } catch (const Error &e) {
        Messages::warning(e.message());
    }
}

void TFrm_product::showPricePanel()
{
    // In add mode the code is built from the prefix and the item typed so far. The retail price is
    // a read-only copy taken when the panel opens.
    m_panelCode->setText(m_mode == Mode::Change ? m_code : goodsCode(m_prefix, m_item->text()));
    m_panelRetail->setText(m_retail->text());
    m_pages->setCurrentIndex(1);
    if (!m_levels.isEmpty())
        m_levels.first()->setFocus();
}

void TFrm_product::confirmPrices()
{
    // Blank price levels become "0" before the panel returns to the editor.
    for (QLineEdit *e : m_levels)
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0"));
    m_pages->setCurrentIndex(0);
}

GoodsInput TFrm_product::input() const
{
    GoodsInput in;
    in.categoryPrefix = m_prefix;
    // The item number is sent only when adding. A change is identified by m_code, which only
    // startChange sets.
    in.itemNumber = m_mode == Mode::Add ? m_item->text() : QString();
    in.code = m_code;
    in.shorthand = m_shorthand->text();
    in.name = m_name->text();
    in.barcode = m_barcode->text();
    in.supplierCode = m_supplierCode->text();
    in.supplierName = m_supplierName->text();
    in.cost = m_cost->text();
    in.wholesale = m_wholesale->text();
    in.retail = m_retail->text();
    in.upperLimit = m_upper->text();
    in.lowerLimit = m_lower->text();
    in.units.largest = chosenUnit(m_unit1);
    in.units.second = chosenUnit(m_unit2);
    in.units.third = chosenUnit(m_unit3);
    in.units.ratio1 = m_ratio1->text();
    in.units.ratio2 = m_ratio2->text();
    in.retired = m_retired->isChecked();
    for (QLineEdit *e : m_levels)
        in.priceLevels << e->text();
    return in;
}

QWidget *TFrm_product::focusField(const QString &column)
{
    // The unit scheme field focuses the first unit on the unit tab. It returns null when that tab
    // is hidden because the scheme is locked.
    if (column == kUnitsField) {
        m_pages->setCurrentIndex(0);
        if (!unitStepVisible())
            return nullptr;
        m_steps->setCurrentIndex(1);
        m_unit1->setFocus();
        return m_unit1;
    }
    QLineEdit *e = field(column);
    if (!e)
        return nullptr;
    // Price level boxes live on the panel page; every other box is on the first tab of the editor
    // page.
    if (m_levels.contains(e)) {
        m_pages->setCurrentIndex(1);
    } else {
        m_pages->setCurrentIndex(0);
        m_steps->setCurrentIndex(0);
    }
    e->setFocus();
    e->selectAll();
    return e;
}

QString TFrm_product::captionOf(const QWidget *box) const
{
    if (!box)
        return QString();
    // The caption comes from the label whose buddy is the box. Asterisks and both the full-width
    // and ASCII colons are stripped, so "商品名称+规格*：" gives "商品名称+规格". A box without a label gives
    // an empty caption.
    for (const QLabel *label : findChildren<QLabel *>())
        if (label->buddy() == box) {
            QString caption = label->text();
            caption.remove(QLatin1Char('*')).remove(QChar(0xFF1A)).remove(QLatin1Char(':'));
            return caption.trimmed();
        }
    return QString();
}

void TFrm_product::save()
{
    Session &s = Session::current();
    // An add without a category prefix is refused here, before any validation runs.
    if (m_mode == Mode::Add && m_prefix.isEmpty()) {
        Messages::info(QStringLiteral("请先选择品类!"));
        return;
    }
    const GoodsInput in = input();
    try {
        if (m_mode == Mode::Add)
            validateNewGoods(s, in);
        else
            validateGoodsChange(s, in);
    } catch (const FieldError &e) {
        // A warehouse fault opens the warehouse form and then refreshes the warehouse box. Nothing
        // is saved, so the user must save again.
        if (e.column() == kWarehouseField) {
            Messages::info(e.message());
            FormRegistry::open(QStringLiteral("Tfrm_hwxx_info"), this);
            showWarehouse();
            return;
        }
        // The box to fix is shown first (on its own page), and a missing one is named.
        QWidget *box = focusField(e.column());
        QString text = e.message();
        // Only the generic "required" message gets the missing box's caption appended, and only
        // when one was found.
        if (text == kGoodsRequiredText)
            if (const QString caption = captionOf(box); !caption.isEmpty())
                text += QStringLiteral("\n请填写：") + caption;
        Messages::info(text);
        return;
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }

    if (m_mode == Mode::Add) {
        if (!Messages::question(QStringLiteral("商品增加"), QStringLiteral("确实要增加商品吗？")))
            return;
        QString code;
        try {
            code = addGoods(s, in);
        } catch (const Error &e) {
            Messages::warning(e.message());
            return;
        }
        m_lastAdded = code;
        Messages::info(QStringLiteral("增加新商品成功！"));
        // The new code is kept in m_lastAdded and emitted. The dialog stays open in add mode.
        emit goodsAdded(code);
        // Ready for the next goods of the same category and units.
        SetEditsState(this, 1);
        m_pages->setCurrentIndex(0);
        m_steps->setCurrentIndex(0);
        updateSummary();
        m_item->setFocus();
        return;
    }

    if (!Messages::question(QStringLiteral("记录修改"), QStringLiteral("确实要修改吗？")))
        return;
    try {
        changeGoods(s, in);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    // The dialog closes as accepted only after a change has been stored.
    accept();
}

} // namespace tavomi
