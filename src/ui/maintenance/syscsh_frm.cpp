/*
 * Runs the system initialization, which empties the database for a fresh start; twelve check boxes
 * say what is kept. The boxes live in m_options in the order they are added, and option() looks
 * them up by caption. options() reads them into InitializationOptions for initializeSystem. Toggle
 * handlers keep dependent boxes consistent, and cancelling through reject() writes a log entry
 * before closing.
 */
#include "ui/maintenance/syscsh_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "ui/finance/finance_common.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavomi {

namespace {
// These captions are both the boxes' texts and the keys option() searches by, so changing one text
// changes the lookup as well.
const QString kGoods = QStringLiteral("保留商品信息");
const QString kCategories = QStringLiteral("保留产品类别");
const QString kCustomers = QStringLiteral("保留客户信息");
const QString kCustomerPrices = QStringLiteral("保留客户历史售价");
const QString kSalesmen = QStringLiteral("保留业务员信息");
const QString kSuppliers = QStringLiteral("保留供应商信息");
const QString kBorrowers = QStringLiteral("保留借货人信息");
const QString kUsers = QStringLiteral("保留用户(操作员)信息");
const QString kStock = QStringLiteral("库存数量不归零");
const QString kCounters = QStringLiteral("单据号不从0000001开始");
const QString kWarehouses = QStringLiteral("保留货位信息");
const QString kMembers = QStringLiteral("保留会员信息");
} // namespace

Tfrm_syscsh::Tfrm_syscsh(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_syscsh"));
    setWindowTitle(QStringLiteral("系统初始化"));

    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    // Boxes keep their order of addition in m_options, which also numbers their object names
    // CheckBox1 to CheckBox12.
    QCheckBox *goods = addOption(kGoods, true);
    QCheckBox *categories = addOption(kCategories, true);
    QCheckBox *customers = addOption(kCustomers, true);
    QCheckBox *prices = addOption(kCustomerPrices, true);
    addOption(kSalesmen, true);
    addOption(kSuppliers, true);
    addOption(kBorrowers, true);
    addOption(kUsers, true);
    QCheckBox *stock = addOption(kStock, true, QStringLiteral("打钩保留目前电脑库存数量,否则清零"));
    // The last three are created hidden, so they are not laid out. Nothing in this dialog unticks
    // them, so options() reports them as kept.
    addOption(kCounters, false, QStringLiteral("打钩继续使用目前所到的单号,否则都从001开始"));
    addOption(kWarehouses, false);
    addOption(kMembers, false);
    int shown = 0;
    for (QCheckBox *b : std::as_const(m_options)) {
        if (b->isHidden())
            continue;
        // Two columns filled row by row; for example, the fifth shown box has shown = 4 and lands
        // at row 2, column 0.
        grid->addWidget(b, shown / 2, shown % 2);
        ++shown;
    }

    auto *ok = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定初始化"));
    auto *cancel = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取  消"));
    // Enter starts it: the warning and a question whose Enter answers No follow.
    ok->setDefault(true);
    cancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Goods belong to their category, stock and price history to their goods, price history to
    // its customer: dropping one drops what depends on it.
    connect(goods, &QCheckBox::toggled, this, [=, this](bool on) {
        // Unticking goods unticks and locks stock and price history. Ticking it frees both again,
        // ticked, and ticks customers as well.
        follow(stock, on, on);
        follow(prices, on, on);
        if (on)
            customers->setChecked(true);
    });
    connect(categories, &QCheckBox::toggled, this, [=, this](bool on) {
        // Categories drive goods the same way, and unticking goods here also fires the goods
        // handler through its toggled signal.
        follow(goods, on, on);
        follow(stock, on, on);
        follow(prices, on, on);
        if (on)
            customers->setChecked(true);
    });
    connect(customers, &QCheckBox::toggled, this, [=, this](bool on) {
        // Customers steer price history only while categories and goods are both ticked; otherwise
        // price history is already unticked and locked.
        if (categories->isChecked() && goods->isChecked())
            follow(prices, on, on);
    });
    connect(ok, &QPushButton::clicked, this, &Tfrm_syscsh::initialize);
    connect(cancel, &QPushButton::clicked, this, &Tfrm_syscsh::reject);
    ok->setFocus();
}

QCheckBox *Tfrm_syscsh::addOption(const QString &caption, bool shown, const QString &hint)
{
    auto *b = new QCheckBox(caption, this);
    // The list size before appending, plus one, numbers the boxes from 1.
    b->setObjectName(QStringLiteral("CheckBox%1").arg(m_options.size() + 1));
    // Every box starts ticked, whether it is shown or not.
    b->setChecked(true);
    b->setToolTip(hint);
    if (!shown)
        b->hide();
    m_options << b;
    return b;
}

void Tfrm_syscsh::follow(QCheckBox *box, bool ticked, bool enabled)
{
    box->setChecked(ticked);
    box->setEnabled(enabled);
}

QCheckBox *Tfrm_syscsh::option(const QString &caption) const
{
    // A linear search by exact caption; an unknown caption gives nullptr.
    for (QCheckBox *b : m_options)
        if (b->text() == caption)
            return b;
    return nullptr;
}

maintenance::InitializationOptions Tfrm_syscsh::options() const
{
    maintenance::InitializationOptions o;
    // Every caption used here was added in the constructor, so each lookup finds its box.
    o.keepGoods = option(kGoods)->isChecked();
    o.keepCategories = option(kCategories)->isChecked();
    o.keepCustomers = option(kCustomers)->isChecked();
    o.keepCustomerPrices = option(kCustomerPrices)->isChecked();
    o.keepSalesmen = option(kSalesmen)->isChecked();
    o.keepSuppliers = option(kSuppliers)->isChecked();
    o.keepBorrowers = option(kBorrowers)->isChecked();
    o.keepUsers = option(kUsers)->isChecked();
    o.keepStock = option(kStock)->isChecked();
    o.keepBillCounters = option(kCounters)->isChecked();
    o.keepWarehouses = option(kWarehouses)->isChecked();
    o.keepMembers = option(kMembers)->isChecked();
    return o;
}

void Tfrm_syscsh::initialize()
{
    Messages::warning(QStringLiteral("  警告：此功能将会使您的进、销、存 数据全部删除，你将找不回这些数据，") + QLatin1Char('\n')
                          + QStringLiteral("建议您在执行此操作前将数据备份后再使用！"),
                      QStringLiteral("系统初始化"));
    // Declining calls QDialog::reject directly, so the dialog closes without the cancellation log
    // entry that this class's reject() writes.
    if (!Messages::questionDestructive(QStringLiteral("进销存软件"), QStringLiteral("慎重:请确认是否要初始化系统？？？"))) {
        QDialog::reject();
        return;
    }
    try {
        // The cursor is restored on success and on an Error alike, before any message box.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        maintenance::initializeSystem(Session::current(), options());
        QApplication::restoreOverrideCursor();
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        Messages::error(e.message());
        return;
    }
    Messages::info(QStringLiteral("已经成功初始化数据!如果你还想要得到以前的数据,请你将原先备份的数据恢复就可以了!"), QStringLiteral("系统初始化"));
    accept();
}

void Tfrm_syscsh::reject()
{
    try {
        // A failed log entry only shows an error, and the dialog closes anyway.
        maintenance::logInitializationCancelled(Session::current());
    } catch (const Error &e) {
        Messages::error(e.message());
    }
    QDialog::reject();
}

} // namespace tavomi
