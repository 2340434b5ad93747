#pragma once

#include "engine/fieldtype.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class Field;
class QIODevice;
class Query;

// What the grid exporter's writers read of the grid: its columns in their
// order on screen, and its fonts and colours.
struct ExportColumn {
    int field = 0; // index of the column's field in the query
    QString title; // the field's display label
    TFieldType type = ftUnknown;
    Qt::Alignment alignment = Qt::AlignLeft;
    int displayWidth = 0; // characters
    int pixelWidth = 0;   // on screen now
};

struct ExportFont {
    QString name;
    int pointSize = 8;
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const ExportFont& o) const {
        return name == o.name && pointSize == o.pointSize && bold == o.bold && italic == o.italic &&
               underline == o.underline && strikeOut == o.strikeOut;
    }
};

struct ExportLook {
    ExportFont font;            // data cells
    ExportFont titleFont;       // column titles
    QColor color;               // grid background
    QColor titleColor;          // title background
    QColor alternatingRowColor; // invalid: none
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString titleName;
    QString delimiter = QStringLiteral(",");
    int borderWidth = 1;
    QString fileName; // as the user chose it
};

// "#RRGGBB" of a colour; no colour gives white, as its bits do.
QString htmlColor(const QColor& color);

// The text the grid shows for a field of the current record: a placeholder
// for memos and character large objects, else the field's display text.
QString exportCellText(const Field& field);

// One of the three file formats. The exporter calls header, then record for
// each record (numbered from 1, the query on that record), then footer;
// everything is written to the device as it comes.
class GridExportWriter {
public:
    GridExportWriter(QIODevice& out, const QList<ExportColumn>& columns, const ExportLook& look)
        : m_out(out), m_columns(columns), m_look(look) {}
    virtual ~GridExportWriter() = default;

    // Whether header needs the number of records, given before it (-1 when
    // the records are read forward only and cannot be counted first).
    virtual bool needsRecordCount() const { return false; }
    virtual void setRecordCount(int) {}

    virtual void header() = 0;
    virtual void record(int number, const Query& query) = 0;
    virtual void footer() = 0;
    // What the user should know about a file that was written all the same.
    virtual QStringList warnings() const { return {}; }

protected:
    // Text in Windows-1252; raises the device's error when it cannot write.
    void write(const QString& text);
    // Bytes already in the file's encoding.
    void writeBytes(const QByteArray& bytes);

    QIODevice& m_out;
    // Where write puts the text: the device, unless a writer holds it back.
    QIODevice* m_sink = &m_out;
    QList<ExportColumn> m_columns;
    ExportLook m_look;
};
