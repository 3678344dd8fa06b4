#include "imports/master_import.h"

#include "common/command.h"
#include "common/identity.h"
#include "common/helpers.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "common/session.h"
#include "common/transaction.h"
#include "masterdata/field_rules.h"

namespace tavomi::imports {

namespace {

// What one batch did; merged into the result only once its transaction is committed.
struct Outcome
{
    int processed = 0;
    int imported = 0;
    int skipped = 0;
    QList<RefusedRow> refused;
    QStringList notes;
    bool cancelled = false;

    void addTo(ImportResult &r) const
    {
        r.processed += processed;
        r.imported += imported;
        r.skipped += skipped;
        r.refused << refused;
        r.notes << notes;
        r.cancelled = r.cancelled || cancelled;
    }
};

class Importer
{
public:
    Importer(Session &session, ImportRule &rule, const QStringList &chosen, const ImportProgress &progress)
        : m_session(session)
        , m_rule(rule)
        , m_chosen(chosen)
        , m_progress(progress)
    {
        // Each chosen caption's column (empty for a value without a column of its own).
        for (const QString &caption : chosen) {
            QString column;
            rule.descriptor().columnOf(caption, &column);
            m_columns << column;
        }
    }

    // The rows [from, to) of the batch in one transaction (run again when another workstation
    // got in the way). A statement the database refuses leaves by DbError with nothing written.
    Outcome runBatch(const QList<SourceRow> &rows, qsizetype from, qsizetype to, int processedBefore)
    {
        Outcome out;
        runCommand(m_session, [&] {
            out = Outcome();
            QList<PreparedRow> inserted;
            TransactionGuard tx(m_session);
            for (qsizetype i = from; i < to; ++i) {
                if (m_progress && !m_progress(processedBefore + out.processed)) {
                    out.cancelled = true;
                    break;
                }
                handleRow(rows.at(i), out, inserted);
                ++out.processed;
            }
            if (!inserted.isEmpty())
                m_rule.finishBatch(m_session, inserted);
            tx.commit();
        });
        return out;
    }

private:
    void handleRow(const SourceRow &source, Outcome &out, QList<PreparedRow> &inserted)
    {
        const ImportDescriptor &d = m_rule.descriptor();
        const RowValues values(m_chosen, source.cells);
        auto refuse = [&](const QString &reason) { out.refused.append({source.number, reason, source.cells}); };
        for (int i = 0; i < values.size(); ++i) {
            const QString &caption = m_chosen.at(i);
            const QString v = values.at(i);
            if (v.isEmpty() && d.valueRequired.contains(caption))
                return refuse(missingValueText(caption));
            const QString problem = m_columns.at(i).isEmpty() ? textProblem(caption, v)
                                                               : fieldProblem(d.table, m_columns.at(i), caption, v);
            if (!problem.isEmpty())
                return refuse(problem);
        }
        PreparedRow row;
        QString note;
        ImportRule::Action action;
        try {
            action = m_rule.prepare(m_session, values, row, &note);
        } catch (const RowRefused &e) {
            return refuse(e.message());
        }
        if (action == ImportRule::Action::Skip) {
            ++out.skipped;
            return;
        }
        m_session.runCached(insertSql(row.columns), row.values);
        ++out.imported;
        if (!note.isEmpty())
            out.notes << QStringLiteral("第%1行：").arg(source.number) + note;
        inserted << row;
    }

    // The insert of a row with these bound columns; the table's other columns get '' or 0 as
    // constants of the statement. Every row of an import has the same columns: the text is made
    // once.
    const QString &insertSql(const QStringList &bound)
    {
        if (bound == m_insertColumns)
            return m_insertSql;
        QStringList columns = bound;
        QStringList marks(bound.size(), QStringLiteral("?"));
        if (const schema::Table *t = schema::findTable(m_rule.descriptor().table)) {
            for (const schema::Column &c : t->columns) {
                if (bound.contains(c.name))
                    continue;
                columns << c.name;
                marks << (isNumberColumn(t->name, c.name) ? QStringLiteral("0") : QStringLiteral("''"));
            }
        }
        m_insertColumns = bound;
        m_insertSql = QStringLiteral("insert into %1(%2) values(%3)")
                          .arg(m_rule.descriptor().table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        return m_insertSql;
    }

    Session &m_session;
    ImportRule &m_rule;
    const QStringList &m_chosen;
    const ImportProgress &m_progress;
    QStringList m_columns;
    QStringList m_insertColumns;
    QString m_insertSql;
};

} // namespace

QString chosenProblem(const ImportDescriptor &d, const QStringList &chosen)
{
    for (const QString &p : d.preset)
        if (!chosen.contains(p))
            return d.presetText;
    for (const QString &c : chosen)
        if (!d.columnOf(c, nullptr) || chosen.count(c) > 1)
            return QStringLiteral("不能导入的列: %1").arg(c);
    return QString();
}

ImportResult runImport(Session &session, ImportRule &rule, const QStringList &chosen, const RowSource &rows,
                       const ImportProgress &progress, int batchRows)
{
    const ImportDescriptor &d = rule.descriptor();
    if (!d.right.isEmpty() && !hasRight(session, d.right))
        throw Error(kNoRightText);
    const QString problem = chosenProblem(d, chosen);
    if (!problem.isEmpty())
        throw Error(problem);
    rule.start(session);

    ImportResult result;
    Importer importer(session, rule, chosen, progress);
    QList<SourceRow> batch;
    batch.reserve(batchRows);
    bool more = true;
    while (more && !result.cancelled) {
        batch.clear();
        SourceRow row;
        while (batch.size() < batchRows) {
            if (!rows(row)) {
                more = false;
                break;
            }
            batch << row;
        }
        if (batch.isEmpty())
            break;
        try {
            importer.runBatch(batch, 0, batch.size(), result.processed).addTo(result);
        } catch (const DbError &) {
            // Some row the checks let through was refused by the database: take the batch one row
            // at a time, so that only the rows the database refuses stay out.
            for (qsizetype i = 0; i < batch.size() && !result.cancelled; ++i) {
                try {
                    importer.runBatch(batch, i, i + 1, result.processed).addTo(result);
                } catch (const DbError &e) {
                    ++result.processed;
                    result.refused.append({batch.at(i).number, QStringLiteral("数据库拒绝保存此行: ") + e.message(), batch.at(i).cells});
                }
            }
        }
    }

    // Rows stored with NULLs (older rows, rows of other programs) are filled like the imported
    // ones, so that the master forms' searches find them; one log row tells what was imported.
    session.finishCached();
    runCommand(session, [&] {
        TransactionGuard tx(session);
        for (const QString &column : rule.cleanUpColumns())
            session.execute(QStringLiteral("update %1 set %2=? where %2 is null").arg(d.table, column), {emptyValue(d.table, column)});
        if (result.imported > 0 && !d.logText.isEmpty())
            logAction(session, kLogImportant, d.logText.arg(result.imported));
        tx.commit();
    });
    return result;
}

} // namespace tavomi::imports
