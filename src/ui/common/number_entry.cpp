/*
 * Limits a line edit to digits with at most one decimal point by filtering its key presses.
 * takeQuantityKeysOnly installs a QuantityKeys filter parented to the edit, so the filter is
 * deleted with it. For each printable key, the filter builds the text the key would produce and
 * refuses the key with a warning unless that text still matches.
 */
#include "ui/common/number_entry.h"

#include "common/messages.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace tavomi {

namespace {

class QuantityKeys : public QObject
{
public:
    QuantityKeys(QLineEdit *edit, const QString &field)
        : QObject(edit)
        , m_edit(edit)
        , m_field(field)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Keys with no printable text, or with Ctrl or Alt held, pass unchecked (arrows and
        // Backspace, for example).
        if (typed.isEmpty() || !typed.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // What the box would hold with the key.
        QString text = m_edit->text();
        int at = m_edit->cursorPosition();
        if (m_edit->hasSelectedText()) {
            at = m_edit->selectionStart();
            text.remove(at, m_edit->selectedText().size());
        }
        text.insert(at, typed);
        // The pattern accepts an empty box and a lone point: "." and "12." pass, but "1.2." is
        // refused.
        static const QRegularExpression quantity(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
        if (quantity.match(text).hasMatch())
            return false;
        Messages::warning(QStringLiteral("[%1]只能输入数字和一个小数点!").arg(m_field));
        return true;
    }

private:
    QLineEdit *m_edit;
    QString m_field;
};

} // namespace

void takeQuantityKeysOnly(QLineEdit *edit, const QString &field)
{
    edit->installEventFilter(new QuantityKeys(edit, field));
}

} // namespace tavomi
