/*
 * Parses marked template text into lines of fixed pieces and answer pieces, and rebuilds text from
 * them. fromMarked splits the text on newlines and requires every line to end in the marker.
 * parseLine then cuts each line at its {name} places. build joins the lines with CRLF and fills
 * each place with its answer. Any malformed input throws std::invalid_argument that quotes the
 * offending line.
 */
#include "templatetext.h"

#include <stdexcept>

namespace {
const QChar endMarker = u'|';

// A valid name is one or more ASCII lowercase letters, so "{}", "{Table}" and "{a1}" are all
// rejected.
bool isAnswerName(QStringView name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c < u'a' || c > u'z')
            return false;
    return true;
}

[[noreturn]] void reject(const QString& why, const QString& line) {
    throw std::invalid_argument((why + QStringLiteral(": ") + line).toStdString());
}
} // namespace

TemplateText TemplateText::fromMarked(const char* marked) {
    QString all = QString::fromUtf8(marked);
    // Only one leading newline is dropped. A second one, or a trailing newline, produces an empty
    // line without the marker, and that throws.
    if (all.startsWith(QLatin1Char('\n')))
        all.remove(0, 1);
    TemplateText text;
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        if (!line.endsWith(endMarker))
            reject(QStringLiteral("template line without end marker"), line);
        // The end marker is chopped off so it never reaches the output; a '|' anywhere else stays
        // as fixed text.
        text.m_lines.append(parseLine(line.chopped(1)));
    }
    return text;
}

TemplateText::Line TemplateText::parseLine(const QString& line) {
    Line pieces;
    qsizetype from = 0;
    while (from < line.size()) {
        // For example, "a {table} b" gives the fixed piece "a ", the answer piece "table" and the
        // fixed piece " b". A lone '}' stays as text, and an empty line gives no pieces.
        const qsizetype open = line.indexOf(QLatin1Char('{'), from);
        if (open < 0) {
            pieces.append({line.mid(from), false});
            break;
        }
        const qsizetype close = line.indexOf(QLatin1Char('}'), open);
        // For "{x{y}" the first '}' closes the place, and the name "x{y" fails the check.
        if (close < 0 || !isAnswerName(QStringView(line).mid(open + 1, close - open - 1)))
            reject(QStringLiteral("malformed answer place in template line"), line);
        // Adjacent places add no empty fixed piece between them.
        if (open > from)
            pieces.append({line.mid(from, open - from), false});
        pieces.append({line.mid(open + 1, close - open - 1), true});
        from = close + 1;
    }
    return pieces;
}

// Rebuilds the line as it was marked, without its end marker.
QString TemplateText::rawLine(int index) const {
    QString out;
    for (const Piece& p : m_lines.at(index))
        out += p.answer ? QLatin1Char('{') + p.text + QLatin1Char('}') : p.text;
    return out;
}

// Counts only the fixed characters; "a {table} b" gives 4.
int TemplateText::fixedWidth(int index) const {
    int width = 0;
    for (const Piece& p : m_lines.at(index))
        if (!p.answer)
            width += int(p.text.size());
    return width;
}

bool TemplateText::hasAnswers(int index) const {
    for (const Piece& p : m_lines.at(index))
        if (p.answer)
            return true;
    return false;
}

// Lists names in order of first appearance, each one once.
QStringList TemplateText::answerNames() const {
    QStringList names;
    for (const Line& line : m_lines)
        for (const Piece& p : line)
            if (p.answer && !names.contains(p.text))
                names.append(p.text);
    return names;
}

// A name missing from answers builds as empty text. CRLF goes between lines but not after the last
// one.
QString TemplateText::build(const QHash<QString, QString>& answers) const {
    QString out;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            out += QLatin1String("\r\n");
        for (const Piece& p : m_lines.at(i))
            out += p.answer ? answers.value(p.text) : p.text;
    }
    return out;
}
