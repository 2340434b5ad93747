/*
 * Builds the status-bar text for one execution. begin drops the earlier steps and disconnects from
 * their queries; addResult and addStatement then append one step per statement in run order;
 * finish stores the time and outcome and redraws the label. While a result's query stays active,
 * its row signals redraw the label with the current fetched count. Until finish the text is empty.
 */
#include "results/executionsummary.h"

#include "engine/query.h"

#include <QLabel>
#include <QLocale>

namespace {
// Counts and seconds use Brazilian Portuguese digit grouping and decimal comma, whatever the
// system locale is.
QLocale portuguese() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString count(qint64 n) { return portuguese().toString(n); }

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}
} // namespace

ExecutionSummary::ExecutionSummary(QLabel& label, QObject* parent)
    : QObject(parent), m_label(label) {}

QString ExecutionSummary::resultWords(qint64 rows, bool complete) {
    if (!complete)
        return rows == 1 ? QStringLiteral("1 linha lida até agora")
                         : QStringLiteral("%1 linhas lidas até agora").arg(count(rows));
    if (rows == 0)
        return QStringLiteral("nenhuma linha retornada");
    return rows == 1 ? QStringLiteral("1 linha retornada")
                     : QStringLiteral("%1 linhas retornadas").arg(count(rows));
}

QString ExecutionSummary::affectedWords(qint64 rows) {
    if (rows < 0)
        return QStringLiteral("comando executado");
    if (rows == 0)
        return QStringLiteral("nenhuma linha afetada");
    return rows == 1 ? QStringLiteral("1 linha afetada")
                     : QStringLiteral("%1 linhas afetadas").arg(count(rows));
}

QString ExecutionSummary::elapsedWords(qint64 ms) {
    // For example, 1234 ms gives "1,234 s"; a negative time shows as "0,000 s".
    return portuguese().toString(double(std::max<qint64>(0, ms)) / 1000.0, 'f', 3) +
           QStringLiteral(" s");
}

void ExecutionSummary::begin() {
    for (const Step& s : m_steps)
        if (s.query)
            s.query->disconnect(this);
    m_steps.clear();
    // -1 keeps text() empty until finish, so the label is blanked as soon as a new execution
    // begins.
    m_ms = -1;
    m_failed = false;
    refresh();
}

void ExecutionSummary::addResult(Query& query) {
    // A result counts as complete only when its query cannot fetch more.
    m_steps.append(Step{true, &query, query.fetchedCount(), !query.canFetchMore()});
    // The count follows the rows as the grid or a wait reads them.
    const auto update = [this] { refresh(); };
    connect(&query, &Query::rowsAppended, this, update);
    connect(&query, &Query::dataSetChanged, this, update);
}

void ExecutionSummary::addStatement(qint64 rowsAffected) {
    m_steps.append(Step{false, {}, rowsAffected});
}

void ExecutionSummary::finish(qint64 ms, bool failed) {
    m_ms = ms;
    m_failed = failed;
    refresh();
}

void ExecutionSummary::refresh() {
    // A result closed later (a commit, a new execution) keeps the count it had.
    for (Step& s : m_steps)
        if (s.result && s.query && s.query->Active()) {
            // A step whose query was closed or destroyed skips this and keeps its last count.
            s.rows = s.query->fetchedCount();
            s.complete = !s.query->canFetchMore();
        }
    m_label.setText(text());
    m_label.setToolTip(text());
}

QString ExecutionSummary::text() const {
    if (m_ms < 0)
        return {};
    QStringList parts;
    for (const Step& s : m_steps)
        parts << (s.result ? resultWords(s.rows, s.complete) : affectedWords(s.rows));
    const QString time = elapsedWords(m_ms);
    const qsizetype ran = m_steps.size();
    // One successful step gives, for example, "1 linha retornada em 0,120 s".
    if (!m_failed && ran == 1)
        return capitalised(parts[0]) + QStringLiteral(" em ") + time;
    if (m_failed && ran == 0)
        return QStringLiteral("Falhou após ") + time;
    QStringList numbered;
    for (qsizetype i = 0; i < parts.size(); ++i)
        numbered << QStringLiteral("%1) %2").arg(i + 1).arg(parts[i]);
    const QString steps = numbered.join(QStringLiteral("; "));
    // A failed statement never gets a step of its own, so with two steps done the third is named:
    // "Comando 3 falhou após …; antes: 1) …; 2) …".
    if (m_failed)
        return QStringLiteral("Comando %1 falhou após %2; antes: %3").arg(ran + 1).arg(time, steps);
    return QStringLiteral("%1 comandos executados em %2: %3").arg(ran).arg(time, steps);
}
