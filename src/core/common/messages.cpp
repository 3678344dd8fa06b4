#include "common/messages.h"

#include <QLoggingCategory>

namespace tavomi {

namespace {

// Warnings and errors shown with no message window installed go to the log under this category,
// the rest as information (the test support fails a test on the first kind).
Q_LOGGING_CATEGORY(lcMessages, "tavomi.messages")

// Used before the widget layer installs its own: writes to the log, answers No.
class SilentMessages : public Messages
{
public:
    void show(MessageKind kind, const QString &caption, const QString &text) override
    {
        if (kind == MessageKind::Warning || kind == MessageKind::Error)
            qCWarning(lcMessages).noquote() << caption << text;
        else
            qCInfo(lcMessages).noquote() << caption << text;
    }
    bool ask(const QString &caption, const QString &text, Default) override
    {
        qCInfo(lcMessages).noquote() << "question:" << caption << text;
        return false;
    }
};

SilentMessages g_silent;
Messages *g_current = nullptr;

} // namespace

Messages &Messages::current()
{
    return g_current ? *g_current : g_silent;
}

void Messages::install(Messages *messages)
{
    g_current = messages;
}

void ScriptedMessages::show(MessageKind kind, const QString &caption, const QString &text)
{
    shown.append({kind, caption, text});
}

bool ScriptedMessages::ask(const QString &caption, const QString &text, Default enter)
{
    asked.append(text);
    askedDefaults.append(enter);
    Q_UNUSED(caption);
    if (m_answers.isEmpty())
        return m_defaultAnswer;
    return m_answers.takeFirst();
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out.append(s.text);
    return out;
}

} // namespace tavomi
