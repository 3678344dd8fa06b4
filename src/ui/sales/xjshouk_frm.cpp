/*
 * Builds the cash tender dialog and keeps its change figure in step with what the cashier types.
 * Keys in the tendered box are filtered to digits and one decimal point, and each text change
 * recomputes the change from whole cents. confirm runs from the button or from Enter in that box.
 * It checks the hidden account box, then that the tendered amount covers the due amount, then runs
 * the caller's booking. Only after the booking succeeds is the dialog marked confirmed and
 * accepted. The due amount starts at 0 until setAmountDue is called.
 */
#include "ui/sales/xjshouk_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/text_utils.h"
#include "sales/pos_counter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace tavomi {

namespace {

// Money is compared and subtracted in whole cents. For example, 8.5 due and 10 tendered give 850
// and 1000 cents, so the change is (1000 - 850) / 100 = 1.5.
qint64 cents(double v)
{
    return qint64(std::llround(roundMoney(v) * 100));
}

QLabel *bigLabel(const QString &text, QWidget *parent, int points)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

Tfrm_xjshouk::Tfrm_xjshouk(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_xjshouk"));
    setWindowTitle(QStringLiteral("收银对话框"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->addWidget(bigLabel(QStringLiteral("应收金额："), this, 16), 0, 0);
    m_dueLabel = bigLabel(QStringLiteral("0"), this, 22);
    m_dueLabel->setObjectName(QStringLiteral("Edit1"));
    m_dueLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    grid->addWidget(m_dueLabel, 0, 1);
    grid->addWidget(bigLabel(QStringLiteral("收    款："), this, 16), 1, 0);
    // It starts as "0" and later gets focus with its text selected, so the first digit typed
    // replaces it.
    m_tendered = new QLineEdit(QStringLiteral("0"), this);
    m_tendered->setObjectName(QStringLiteral("Edit2"));
    QFont f = m_tendered->font();
    f.setPointSize(20);
    m_tendered->setFont(f);
    m_tendered->setAlignment(Qt::AlignRight);
    m_tendered->installEventFilter(this);
    grid->addWidget(m_tendered, 1, 1);
    grid->addWidget(bigLabel(QStringLiteral("找    零："), this, 16), 2, 0);
    m_change = bigLabel(QStringLiteral("0"), this, 22);
    m_change->setObjectName(QStringLiteral("Label4"));
    m_change->setStyleSheet(QStringLiteral("color: #0000c0;"));
    grid->addWidget(m_change, 2, 1);
    layout->addLayout(grid);
    // The box is hidden but editable. setAccount fills it, and confirm refuses to go on while its
    // text is blank.
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("ComboBox1"));
    m_account->setEditable(true);
    m_account->hide();

    auto *buttons = new QHBoxLayout;
    auto *print = new QPushButton(QStringLiteral("打印报表"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    m_confirm = new QPushButton(QStringLiteral("确定收银"), this);
    m_confirm->setObjectName(QStringLiteral("btnConfirm"));
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {print, m_confirm, cancel}) {
        b->setAutoDefault(true);
        b->setMinimumHeight(34);
    }
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    setTabOrder(m_tendered, m_confirm);
    setTabOrder(m_confirm, cancel);
    setTabOrder(cancel, print);

    connect(m_tendered, &QLineEdit::textChanged, this, &Tfrm_xjshouk::showChange);
    connect(m_confirm, &QPushButton::clicked, this, &Tfrm_xjshouk::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Print does nothing until setPrintPreview has supplied a preview.
    connect(print, &QPushButton::clicked, this, [this] {
        if (m_preview)
            m_preview();
    });
    m_tendered->setFocus();
    m_tendered->selectAll();
    setMinimumWidth(380);
    // Shows the starting change: "0" tendered against a due of 0 gives 0.
    showChange();
}

void Tfrm_xjshouk::setAmountDue(double due)
{
    m_due = roundMoney(due);
    m_dueLabel->setText(numberText(m_due));
    showChange();
}

void Tfrm_xjshouk::setAccount(const QString &account)
{
    m_account->setEditText(account);
}

bool Tfrm_xjshouk::tendered(double *value) const
{
    // Accepts digits with at most one point, or a point followed by digits. So "12", "12.", "12.5"
    // and ".5" pass, while "", "-1" and "1.2.3" fail and count as not a number.
    static const QRegularExpression number(QStringLiteral("^[0-9]+\\.?[0-9]*$|^\\.[0-9]+$"));
    const QString t = m_tendered->text().trimmed();
    if (!number.match(t).hasMatch())
        return false;
    return amountFromText(t, value);
}

double Tfrm_xjshouk::paid() const
{
    double value = 0;
    return tendered(&value) ? roundMoney(value) : 0;
}

QString Tfrm_xjshouk::changeText() const
{
    return m_change->text();
}

void Tfrm_xjshouk::showChange()
{
    double paid = 0;
    // While the text is not a number the change reads "0". An amount below the due gives a
    // negative change: 5 against 8 shows -3.
    m_change->setText(tendered(&paid) ? numberText(double(cents(paid) - cents(m_due)) / 100.0) : QStringLiteral("0"));
}

void Tfrm_xjshouk::confirm()
{
    // A blank account only warns and leaves focus where it is. The amount and the booking are not
    // checked then.
    if (m_account->currentText().trimmed().isEmpty()) {
        Messages::warning(sales::kEmptyAccountText, QStringLiteral("收银"));
        return;
    }
    double paid = 0;
    // Equal cents pass, so exact cash with no change is accepted. Non-numeric text is refused like
    // a short amount.
    if (!tendered(&paid) || cents(m_due) > cents(paid)) {
        Messages::plain(sales::kShortTenderText);
        m_tendered->setFocus();
        m_tendered->selectAll();
        return;
    }
    // Without a booking set, confirming only marks the dialog confirmed and accepts it, leaving
    // collectionCode empty.
    if (m_booking) {
        try {
            m_collectionCode = m_booking();
        } catch (const Error &e) {
            // Nothing of the booking stays: the cashier may try again or cancel.
            Messages::error(e.message(), QStringLiteral("收银"));
            return;
        }
    }
    m_confirmed = true;
    accept();
}

bool Tfrm_xjshouk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tendered && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The amount and one Enter take the cash; a short amount is refused by confirm().
            confirm();
            return true;
        }
        // Digits, one decimal point, Backspace and Delete; moving keys pass.
        const QString text = key->text();
        // Keys with no printable text, such as arrows, Backspace and Delete, pass to the box. A
        // printable key other than a digit, or a point while the text already has one, is
        // swallowed.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            const bool point = c == QLatin1Char('.') && !m_tendered->text().contains(QLatin1Char('.'));
            if (!c.isDigit() && !point)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavomi
