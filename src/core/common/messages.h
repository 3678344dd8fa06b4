#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavomi {

// Every message box and question of the program goes through Messages::current().
// The widget build installs a QMessageBox implementation; tests install ScriptedMessages.
enum class MessageKind { Plain, Information, Warning, Error };

class Messages
{
public:
    virtual ~Messages() = default;

    virtual void show(MessageKind kind, const QString &caption, const QString &text) = 0;
    // Which button Enter presses on a question.
    enum class Default { Yes, No };
    // A Yes/No question; true for Yes.
    virtual bool ask(const QString &caption, const QString &text, Default enter) = 0;

    static Messages &current();
    // Installs an implementation (not owned); nullptr restores the silent default.
    static void install(Messages *messages);

    // Shorthands used by the forms.
    static void plain(const QString &text) { current().show(MessageKind::Plain, QString(), text); }
    static void info(const QString &text, const QString &caption = QStringLiteral("操作提示"))
    {
        current().show(MessageKind::Information, caption, text);
    }
    static void warning(const QString &text, const QString &caption = QStringLiteral("操作提示"))
    {
        current().show(MessageKind::Warning, caption, text);
    }
    static void error(const QString &text, const QString &caption = QStringLiteral("错误"))
    {
        current().show(MessageKind::Error, caption, text);
    }
    // A question that leads on (save, continue, audit): Enter answers Yes.
    static bool question(const QString &caption, const QString &text) { return current().ask(caption, text, Default::Yes); }
    // A question before something that cannot be taken back (delete, void, initialize, restore,
    // leaving a bill half entered): Enter answers No.
    static bool questionDestructive(const QString &caption, const QString &text)
    {
        return current().ask(caption, text, Default::No);
    }
};

// Records what was shown and answers questions from a script (default answer when the script runs dry).
class ScriptedMessages : public Messages
{
public:
    struct Shown
    {
        MessageKind kind;
        QString caption;
        QString text;
    };

    void show(MessageKind kind, const QString &caption, const QString &text) override;
    bool ask(const QString &caption, const QString &text, Default enter) override;

    void answer(bool yes) { m_answers.append(yes); }
    void setDefaultAnswer(bool yes) { m_defaultAnswer = yes; }

    QList<Shown> shown;
    QStringList asked;
    QList<Default> askedDefaults; // what Enter would have answered, per question asked

    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear()
    {
        shown.clear();
        asked.clear();
        askedDefaults.clear();
        m_answers.clear();
    }

private:
    QList<bool> m_answers;
    bool m_defaultAnswer = true;
};

// Installs a ScriptedMessages for the lifetime of the object.
class ScopedScriptedMessages : public ScriptedMessages
{
public:
    ScopedScriptedMessages() { Messages::install(this); }
    ~ScopedScriptedMessages() override { Messages::install(nullptr); }
};

} // namespace tavomi
