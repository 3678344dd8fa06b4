#pragma once

#include "common/messages.h"

#include <QString>

namespace tavomi::test {

// Makes every test fail on what would otherwise pass unseen: a warning of the SQL layer (a failed
// statement, PostgreSQL's "Query results lost", a driver error), a warning or error box shown
// while no recorder was installed, and any other warning Qt prints that is not known noise.
// Installed once by the test main.
void installStrictMessageHandler();

// The recorder of the tests: a test names the warnings and errors it provokes, either ahead
// (expect) or by reading them back (lastText() reads the last one, texts() and shown() read them
// all); what it neither named nor read is left in unnoticed(), and the test fails on it.
class RecordedMessages : public ScriptedMessages
{
public:
    void show(MessageKind kind, const QString &caption, const QString &text) override;
    // A warning or error the test provokes on purpose: any text that holds this part.
    void expect(const QString &part) { m_expected.append(part); }

    const QList<Shown> &shown() const;
    QStringList texts() const;
    QString lastText() const;
    QList<Shown> unnoticed() const;
    void clear();

private:
    mutable QList<bool> m_noticed;
    QStringList m_expected;
};

// Fails the running test for every warning or error box the recorder holds that the test neither
// expected nor read back.
void failOnUnnoticedMessages(const RecordedMessages &messages);

// For the lifetime of the object, warnings holding `part` are expected (counted, not failed).
class ExpectedWarning
{
public:
    explicit ExpectedWarning(const QString &part);
    ~ExpectedWarning();
    int count() const;

private:
    QString m_part;
};

} // namespace tavomi::test
