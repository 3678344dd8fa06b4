/*
 * Resolves the text typed into a partner field to one customer or supplier name. An event filter
 * on the edit catches Enter and calls resolve, which looks the text up. One match is taken at
 * once, several open the partner browser, and none gives a message and reselects the text. take
 * stores the name in m_taken and emits taken, and ensureTaken skips the lookup while the field
 * still shows that name.
 */
#include "ui/finance/partner_box.h"

#include "common/error.h"
#include "common/helpers.h"
#include "common/messages.h"
#include "common/session.h"
#include "ui/masterdata/partner_picker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

namespace tavomi {

namespace {

struct Match
{
    QString code;
    QString name;
};

// Up to two partners: those whose code or name is the text itself when there are any, else those
// whose code or name holds it. Two are enough to tell one from several.
QList<Match> findPartners(const QString &table, const QString &text)
{
    Session &s = Session::current();
    QList<Match> found;
    auto read = [&](const QString &condition, const QVariantList &values) {
        QSqlQuery q = s.run(QStringLiteral("select 编码,公司名 from %1 where 公司名<>'' and (%2) order by 编码 limit 2").arg(table, condition),
                            values);
        while (q.next())
            found.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    };
    // Exact match first, and the contains search runs only when it finds nothing. Text equal to
    // one partner's code returns that partner alone, even if other names contain the text.
    read(QStringLiteral("编码=? or 公司名=?"), {text, text});
    if (found.isEmpty()) {
        const QString like = likeOperator(s) + QStringLiteral(" ?") + likeEscapeFor(text);
        read(QStringLiteral("编码 %1 or 公司名 %1").arg(like), {containsPattern(text), containsPattern(text)});
    }
    return found;
}

} // namespace

PartnerBox::PartnerBox(QLineEdit *edit, MoneyPartner side, QWidget *form)
    : QObject(form)
    , m_edit(edit)
    , m_side(side)
    , m_form(form)
{
    // The box is parented to the form, so it is deleted with it.
    edit->installEventFilter(this);
}

bool PartnerBox::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on an editable field is always consumed, even when the field is blank, so the key
    // never reaches the form; only non-blank text is looked up.
    if (watched == m_edit && event->type() == QEvent::KeyPress && !m_edit->isReadOnly()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_edit->text().trimmed().isEmpty())
                resolve();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool PartnerBox::resolve()
{
    const QString text = m_edit->text().trimmed();
    const bool customer = m_side == MoneyPartner::Customer;
    QList<Match> found;
    try {
        found = findPartners(customer ? QStringLiteral("客户") : QStringLiteral("供应商"), text);
    } catch (const Error &e) {
        Messages::warning(e.message());
        return false;
    }
    if (found.size() == 1) {
        take(found.first().name);
        return true;
    }
    // With empty text the contains search can return two hits; they are not offered, and the field
    // is only refocused.
    if (found.isEmpty() || text.isEmpty()) {
        if (found.isEmpty())
            Messages::info(customer ? QStringLiteral("没有此客户资料!") : QStringLiteral("没有此供应商资料!"));
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    // Several: the browser opens searching the names for the text, or the codes when only codes hold it.
    const PartnerPickerDescriptor d = customer ? Tfrm_check_khzl::pickerDescriptor() : Tfrm_gyshz_check::pickerDescriptor();
    PartnerPicker picker(d, m_form);
    // With at most two hits, checking the first and the last covers all of them.
    const bool inName = found.first().name.contains(text, Qt::CaseInsensitive) || found.last().name.contains(text, Qt::CaseInsensitive);
    picker.searchBox(inName ? 1 : 0)->setText(text);
    if (picker.exec() != QDialog::Accepted || picker.chosenName().isEmpty()) {
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    take(picker.chosenName());
    return true;
}

bool PartnerBox::ensureTaken()
{
    // The query is skipped while the field still shows the name taken last; a blank field returns
    // false without any message.
    if (!m_taken.isEmpty() && m_edit->text().trimmed() == m_taken)
        return true;
    if (m_edit->text().trimmed().isEmpty())
        return false;
    return resolve();
}

void PartnerBox::setTaken(const QString &name)
{
    // setTaken does not emit taken, so filling the field from stored data triggers no listeners;
    // take does emit it.
    m_taken = name.trimmed();
    m_edit->setText(m_taken);
}

void PartnerBox::take(const QString &name)
{
    setTaken(name);
    emit taken(m_taken);
}

} // namespace tavomi
