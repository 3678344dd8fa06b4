/*
 * Sets up the other outbound bill form. Header cells are hidden so that an editable remark box
 * with two preset choices fills row 1, beside the 使用售价 box, which chooses each goods item's
 * starting price. The member hooks act on the remark box.
 */
#include "ui/documents/other_out_sell_frm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>

namespace tavomi {

Tfrm_other_out_sell::Tfrm_other_out_sell(QWidget *parent)
    : DocumentForm(docs::bill(docs::BillKind::OtherOutbound), parent)
{
    QGridLayout *header = headerLayout();
    // The invoice number and the extra note make room for the remark.
    hideHeaderCells(1, {0, 1, 4, 5});
    remarkBox()->setEditable(true);
    remarkBox()->addItems({QStringLiteral("退回厂家"), QStringLiteral("废品处理")});
    header->addWidget(new QLabel(QStringLiteral("备 注"), this), 1, 4);
    header->addWidget(remarkBox(), 1, 5);
    remarkBox()->show();
    m_retailPrice = new QCheckBox(QStringLiteral("使用售价"), this);
    m_retailPrice->setObjectName(QStringLiteral("CheckBox4"));
    // Checked by default, so new lines start at the retail price.
    m_retailPrice->setChecked(true);
    m_retailPrice->setFocusPolicy(Qt::NoFocus);
    m_retailPrice->setToolTip(QStringLiteral("按商品的售价出库,不选则按批价"));
    header->addWidget(m_retailPrice, 1, 0, 1, 2);
    // The remark box starts disabled. It is enabled only when the form calls memberEnabled(true).
    memberEnabled(false);
}

std::optional<double> Tfrm_other_out_sell::startingPrice(const Goods &goods) const
{
    return m_retailPrice->isChecked() ? goods.retail : goods.wholesale;
}

QString Tfrm_other_out_sell::defaultDiscount() const
{
    // Every new line starts with a discount of "1".
    return QStringLiteral("1");
}

void Tfrm_other_out_sell::memberCleared()
{
    // An index of -1 together with empty edit text leaves the editable box showing nothing.
    remarkBox()->setCurrentIndex(-1);
    remarkBox()->setEditText(QString());
}

void Tfrm_other_out_sell::memberEnabled(bool on)
{
    remarkBox()->setEnabled(on);
}

} // namespace tavomi
