/*
 * Lays out the lending bill form on DocumentForm: the header's account box becomes the 借出/归还
 * nature selector, the remark box becomes a list of return periods, and a button opens the
 * borrower list. New lines start at the goods' retail price. When a borrower is taken while 欠货提示
 * is checked, that borrower's open lendings are looked up and, if the user agrees, the bill being
 * entered is discarded and those bills are shown. Auditing is refused while the nature is 借出.
 */
#include "ui/documents/spjcgh_new_frm.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "documents/lending.h"
#include "ui/app/form_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>

namespace tavomi {

namespace {

// The two nature values: memberCleared selects kOut, and mayAudit refuses a bill whose nature is
// kOut.
const QString kOut = QStringLiteral("借出");
const QString kBack = QStringLiteral("归还");

} // namespace

Tfrm_spjcgh_new::Tfrm_spjcgh_new(QWidget *parent)
    : DocumentForm(docs::bill(docs::BillKind::Lending), parent)
{
    QGridLayout *header = headerLayout();
    // Borrowers are looked up by their name field; new ones are added in the borrower list.
    if (auto *find = findChild<QPushButton *>(QStringLiteral("BitBtn1")))
        find->hide();
    m_addBorrower = new QPushButton(QStringLiteral("增加借货人"), this);
    m_addBorrower->setObjectName(QStringLiteral("BitBtn4"));
    m_addBorrower->setAutoDefault(false);
    m_addBorrower->setFocusPolicy(Qt::NoFocus);
    connect(m_addBorrower, &QPushButton::clicked, this, &Tfrm_spjcgh_new::addBorrower);
    // The add-borrower button joins the horizontal layout in header cell (0,1) only when that cell
    // holds one.
    if (QLayoutItem *item = header->itemAtPosition(0, 1))
        if (auto *box = qobject_cast<QHBoxLayout *>(item->layout()))
            box->addWidget(m_addBorrower);

    // Row two: the remark (摘要), the nature of the bill (帐户) and the return date (备注).
    hideHeaderCells(1, {0, 1, 4, 5});
    // Clearing the account box's items leaves only the two nature values to choose from.
    QComboBox *nature = accountBox();
    nature->clear();
    nature->addItems({kOut, kBack});
    header->addWidget(new QLabel(QStringLiteral("管理性质"), this), 1, 0);
    header->addWidget(nature, 1, 1);
    nature->show();
    QComboBox *returnDate = remarkBox();
    returnDate->addItems({QStringLiteral("一天内"), QStringLiteral("二天内"), QStringLiteral("三天内"), QStringLiteral("四天内"),
                          QStringLiteral("五天内"), QStringLiteral("六天内"), QStringLiteral("七天内"), QStringLiteral("八天内"),
                          QStringLiteral("九天内"), QStringLiteral("十天内")});
    header->addWidget(new QLabel(QStringLiteral("归还日期"), this), 1, 4);
    header->addWidget(returnDate, 1, 5);
    returnDate->show();
    // The widget kept in cell (1,3) is renamed ComboBox6 so that memberCleared can find it by
    // name.
    if (QLayoutItem *item = header->itemAtPosition(1, 3))
        if (item->widget())
            item->widget()->setObjectName(QStringLiteral("ComboBox6"));

    m_outstandingHint = new QCheckBox(QStringLiteral("欠货提示"), this);
    m_outstandingHint->setObjectName(QStringLiteral("CheckBox5"));
    m_outstandingHint->setChecked(true);
    m_outstandingHint->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_outstandingHint, 2, 0, 1, 2);
    // Both calls run in this class's own constructor, so the overrides here apply: a fresh form
    // shows 借出 with no return period and disabled members.
    memberCleared();
    memberEnabled(false);
}

std::optional<double> Tfrm_spjcgh_new::startingPrice(const Goods &goods) const
{
    // The retail price is used as it is, with no borrower or price class involved.
    return goods.retail;
}

void Tfrm_spjcgh_new::addBorrower()
{
    if (!hasRight(Session::current(), QStringLiteral("增加借货人信息"))) {
        Messages::warning(kNoRightText);
        return;
    }
    FormRegistry::open(QStringLiteral("Tfrm_jhrzlgl"), this);
}

void Tfrm_spjcgh_new::partnerTaken()
{
    // With 欠货提示 unchecked, taking a borrower does nothing more.
    if (m_outstandingHint->isChecked())
        checkOutstanding();
}

void Tfrm_spjcgh_new::checkOutstanding()
{
    QStringList open;
    try {
        // Open lendings are searched by the borrower code exactly as typed.
        open = docs::openLendings(Session::current(), partnerCodeEdit()->text());
    } catch (const Error &e) {
        Messages::warning(e.message());
        return;
    }
    if (open.isEmpty()) {
        Messages::info(QStringLiteral("此人没有欠货!"));
        return;
    }
    // Looking at them gives up the bill being entered.
    if (!Messages::questionDestructive(QStringLiteral("借货管理"),
                                       QStringLiteral("此借货人已经有借出货物,并且没有归还,您是否要查看什么货物没有归还？")))
        return;
    // The entered bill is discarded only after the user agrees, and before the open bills are
    // shown.
    discardBill();
    showBills(open);
}

void Tfrm_spjcgh_new::partnerNotFound()
{
    Messages::info(QStringLiteral("没有此借货人资料!"));
    partnerNameEdit()->clear();
    partnerCodeEdit()->clear();
    partnerNameEdit()->setFocus();
}

bool Tfrm_spjcgh_new::mayPrint()
{
    if (!partnerCodeEdit()->text().trimmed().isEmpty() && !partnerNameEdit()->text().trimmed().isEmpty())
        return true;
    Messages::info(QStringLiteral("对不起你借货人资料没有正确输入，不能打印!"));
    return false;
}

bool Tfrm_spjcgh_new::mayAudit()
{
    // Any nature other than 借出, a blank one included, allows the audit; 借出 is refused with the
    // bill type's blocked-audit text.
    if (accountBox()->currentText().trimmed() != kOut)
        return true;
    Messages::info(descriptor().auditBlockedText);
    return false;
}

void Tfrm_spjcgh_new::memberCleared()
{
    accountBox()->setCurrentText(kOut);
    remarkBox()->setCurrentIndex(-1);
    // A new lending is neither lost nor damaged: its remark starts empty.
    if (auto *remark = findChild<QComboBox *>(QStringLiteral("ComboBox6")))
        remark->setCurrentIndex(-1);
}

void Tfrm_spjcgh_new::memberEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(accountBox()), static_cast<QWidget *>(remarkBox()),
                       static_cast<QWidget *>(m_addBorrower)})
        w->setEnabled(on);
}

void Tfrm_spjcgh_new::memberFromBill(const docs::BillHeader &header)
{
    // findText returns -1 for a value not in the list, which leaves the box with no selection
    // instead of the previous bill's value.
    accountBox()->setCurrentIndex(accountBox()->findText(header.account.trimmed()));
    remarkBox()->setCurrentIndex(remarkBox()->findText(header.remark.trimmed()));
}

} // namespace tavomi
