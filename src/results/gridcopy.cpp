/*
 * Turns a block of result cells into clipboard text: delimited lines for pasting into spreadsheets
 * or CSV readers, or one INSERT statement per row. The tab and comma forms share one builder that
 * quotes a cell only when its text needs it. The INSERT form picks each literal's shape from the
 * field's declared type and the value's variant type, and takes canonical engine text from
 * plain(). tableOf parses the SELECT to name the single table the rows came from.
 */
#include "results/gridcopy.h"

#include "engine/field.h"
#include "engine/fieldtype.h"
#include "engine/liveselect.h"
#include "engine/query.h"

#include <QLocale>
#include <QVariant>
#include <cmath>

namespace {

// The value as plain text in the engine's own form (what a server reads back):
// timestamps keep their whole fraction and offset, numerics every digit.
QString plain(const Query& q, int row, int column) {
    const QVariant v = q.value(row, column);
    // A double becomes the shortest text that reads back as the same double, and bytes become
    // lowercase hex pairs (bytes 0x0A 0xFF give "0aff"). Any type not listed uses the query's
    // canonical text.
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::Bool: return v.toString();
    default: return q.canonicalText(row, column);
    }
}

QString quoted(QString text, QChar quote) {
    // Each quote inside is doubled before the text is wrapped: ab"c with '"' gives "ab""c".
    text.replace(quote, QString(2, quote));
    return quote + text + quote;
}

QString delimited(const CellBlock& b, QChar separator, bool alwaysTitles) {
    const Query& q = *b.query;
    const auto cell = [&](const QString& text) {
        // A cell is quoted only when it holds the separator, a line break or a double quote. A tab
        // therefore forces quotes in tab output, and a comma forces them in CSV.
        const bool quote = text.contains(separator) || text.contains(QLatin1Char('\n')) ||
                           text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('"'));
        return quote ? quoted(text, QLatin1Char('"')) : text;
    };
    QStringList lines;
    // CSV passes alwaysTitles, so it gets a title line even when the block's titles flag is off.
    if (b.titles || alwaysTitles) {
        QStringList t;
        for (int c : b.columns)
            t << cell(q.Fields(c)->DisplayLabel());
        lines << t.join(separator);
    }
    for (int r : b.rows) {
        QStringList cells;
        for (int c : b.columns)
            cells << (q.isNull(r, c) ? QString() : cell(q.text(r, c)));
        lines << cells.join(separator);
    }
    // Every line ends with CRLF, the last one too, so a block with no rows and no titles yields
    // just "\r\n".
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

QString GridCopy::tabSeparated(const CellBlock& block) {
    return delimited(block, QLatin1Char('\t'), false);
}

QString GridCopy::commaSeparated(const CellBlock& block) {
    return delimited(block, QLatin1Char(','), true);
}

QString GridCopy::insertStatements(const CellBlock& block, const QString& table, bool postgres) {
    const Query& q = *block.query;
    QStringList names;
    // Column names are double-quoted, with any double quote inside them doubled.
    for (int c : block.columns)
        names << quoted(q.Fields(c)->FieldName(), QLatin1Char('"'));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES (")
                             .arg(table.isEmpty() ? QStringLiteral("tabela") : table,
                                  names.join(QStringLiteral(", ")));
    QString out;
    for (int r : block.rows) {
        QStringList values;
        for (int c : block.columns) {
            const TFieldType type = q.Fields(c)->DataType();
            const QVariant v = q.value(r, c);
            // The checks run in order: NULL, binary, numeric other than float, finite float, and
            // anything else as single-quoted text.
            if (q.isNull(r, c))
                values << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QByteArray)
                values << (postgres ? QStringLiteral("'\\x%1'") : QStringLiteral("X'%1'"))
                              .arg(QString::fromLatin1(v.toByteArray().toHex()));
            else if (isNumericType(type) && type != ftFloat)
                values << plain(q, r, c);
            else if (type == ftFloat && std::isfinite(v.toDouble()))
                values << plain(q, r, c);
            else
                values << quoted(plain(q, r, c), QLatin1Char('\''));
        }
        out += head + values.join(QStringLiteral(", ")) + QStringLiteral(");\r\n");
    }
    return out;
}

QString GridCopy::tableOf(const QString& sql) {
    const LiveSelect shape = LiveSelect::parse(sql);
    // A SELECT the parser cannot place gives an empty name, which insertStatements replaces with
    // its fixed fallback name.
    return shape.ok ? shape.table : QString();
}
