#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The text a template writes: fixed lines with answer places ({name}).
//
// Texts are kept in the sources as marked literals: every line ends with a
// '|' that is not part of the line, so trailing blanks stay visible and no
// editor or formatter can drop them. A literal starts with a line end, which
// is skipped.
class TemplateText {
public:
    TemplateText() = default;
    // Throws std::invalid_argument when a line lacks its end marker or a
    // brace does not close an answer name.
    static TemplateText fromMarked(const char* marked);

    bool isNull() const { return m_lines.isEmpty(); }
    int lineCount() const { return int(m_lines.size()); }
    // The line as kept, with its answer places.
    QString rawLine(int index) const;
    // Characters of the line that are not answer places.
    int fixedWidth(int index) const;
    bool hasAnswers(int index) const;
    // Names of the answers the text uses, in order of first use.
    QStringList answerNames() const;

    // The lines with every answer inserted as given, joined by CR LF, with no
    // line end after the last line. A missing answer is inserted as empty.
    QString build(const QHash<QString, QString>& answers) const;

private:
    struct Piece {
        QString text;
        bool answer; // text is then the answer's name
    };
    using Line = QList<Piece>;
    static Line parseLine(const QString& line);

    QList<Line> m_lines;
};
