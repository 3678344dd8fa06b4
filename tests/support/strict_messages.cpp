/*
 * Turns Qt warnings and message boxes that a test did not ask for into test failures. A
 * process-wide Qt message handler chains to the previous handler, then counts warnings matching a
 * live ExpectedWarning, drops known platform noise and fails the test on the rest.
 * RecordedMessages keeps, beside the base recorder's list of shown boxes, a parallel flag per box
 * saying whether the test expected or read it; failOnUnnoticedMessages reports the unflagged ones.
 */
#include "support/strict_messages.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>

#include <cstdio>

namespace tavomi::test {

namespace {

QtMessageHandler g_previous = nullptr;
QMutex g_mutex;
// g_expected and g_counts are parallel lists, kept in step under g_mutex, because Qt may call the
// handler from any thread.
QStringList g_expected;
QList<int> g_counts;

// Warnings that say nothing about the program: the offscreen platform and the fonts of a bare
// machine.
bool isNoise(const QString &category, const QString &text)
{
    static const char *const parts[] = {
        "propagateSizeHints",
        "QFont::",
        "Fontconfig",
        "fontconfig",
        "QStandardPaths:",
        "XDG_RUNTIME_DIR",
        "This plugin does not support",
        "QPainter::begin: Paint device returned engine == 0",
    };
    for (const char *p : parts)
        if (text.contains(QLatin1String(p)))
            return true;
    return category.startsWith(QLatin1String("qt.qpa")) || category.startsWith(QLatin1String("qt.text.font"));
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The previous handler runs first, so every message is still printed even when it is then
    // counted or failed.
    if (g_previous)
        g_previous(type, context, text);
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    {
        QMutexLocker lock(&g_mutex);
        // The first expected part contained in the text takes the count, and a counted warning is
        // never checked for noise or failed.
        for (int i = 0; i < g_expected.size(); ++i)
            if (text.contains(g_expected.at(i))) {
                ++g_counts[i];
                return;
            }
    }
    if (isNoise(category, text))
        return;
    // Messages in the tavomi.messages category get their own wording; anything else reaching here
    // is reported as unexpected.
    const char *what = category == QLatin1String("tavomi.messages") ? "a warning or error box with no recorder installed"
                                                                     : "a warning the test did not expect";
    ADD_FAILURE() << what << " [" << category.toStdString() << "]: " << text.toStdString();
}

} // namespace

void installStrictMessageHandler()
{
    g_previous = qInstallMessageHandler(handler);
}

void RecordedMessages::show(MessageKind kind, const QString &caption, const QString &text)
{
    // Boxes other than warnings and errors count as noticed from the start; a warning or error
    // only when its text holds a part passed to expect.
    bool expected = kind != MessageKind::Warning && kind != MessageKind::Error;
    for (const QString &part : m_expected)
        expected = expected || text.contains(part);
    ScriptedMessages::show(kind, caption, text);
    // Appended after the base call so m_noticed stays index-aligned with the base list of shown
    // boxes.
    m_noticed.append(expected);
}

const QList<ScriptedMessages::Shown> &RecordedMessages::shown() const
{
    // Reading the full list counts as noticing every box shown so far; m_noticed is mutable so
    // these const readers can mark it.
    m_noticed.fill(true);
    return ScriptedMessages::shown;
}

QStringList RecordedMessages::texts() const
{
    m_noticed.fill(true);
    return ScriptedMessages::texts();
}

QString RecordedMessages::lastText() const
{
    // Only the last box is marked; earlier ones stay unnoticed unless read another way.
    if (!m_noticed.isEmpty())
        m_noticed.last() = true;
    return ScriptedMessages::lastText();
}

QList<ScriptedMessages::Shown> RecordedMessages::unnoticed() const
{
    QList<Shown> out;
    for (int i = 0; i < m_noticed.size(); ++i)
        if (!m_noticed.at(i))
            out.append(ScriptedMessages::shown.at(i));
    return out;
}

void RecordedMessages::clear()
{
    // Both lists are cleared together so they stay aligned.
    ScriptedMessages::clear();
    m_noticed.clear();
}

void failOnUnnoticedMessages(const RecordedMessages &messages)
{
    for (const ScriptedMessages::Shown &m : messages.unnoticed())
        ADD_FAILURE() << "an unexpected " << (m.kind == MessageKind::Error ? "error" : "warning") << " box ["
                      << m.caption.toStdString() << "]: " << m.text.toStdString();
}

ExpectedWarning::ExpectedWarning(const QString &part)
    : m_part(part)
{
    QMutexLocker lock(&g_mutex);
    g_expected.append(part);
    g_counts.append(0);
}

ExpectedWarning::~ExpectedWarning()
{
    QMutexLocker lock(&g_mutex);
    // The last matching entry is removed, so nested objects with the same part unwind in reverse
    // order.
    const int i = int(g_expected.lastIndexOf(m_part));
    if (i >= 0) {
        g_expected.removeAt(i);
        g_counts.removeAt(i);
    }
}

int ExpectedWarning::count() const
{
    QMutexLocker lock(&g_mutex);
    const int i = int(g_expected.lastIndexOf(m_part));
    return i >= 0 ? g_counts.at(i) : 0;
}

} // namespace tavomi::test
