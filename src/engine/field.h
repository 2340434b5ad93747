#pragma once

#include "engine/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class Query;

// One column of a query's current record: its definition and its value.
class Field {
public:
    Field(Query* query, int index, QString name, FieldShape shape)
        : m_query(query), m_index(index), m_name(std::move(name)), m_shape(shape) {}

    int Index() const { return m_index; }
    QString FieldName() const { return m_name; }
    QString DisplayLabel() const { return m_name; }
    TFieldType DataType() const { return m_shape.type; }
    int Size() const { return m_shape.size; }
    // Digits of an exact number as declared; 0 when unknown.
    int Precision() const { return m_shape.precision; }
    // Right for numbers, left for everything else.
    Qt::Alignment Alignment() const;
    // Width in characters a grid gives the column by default.
    int DisplayWidth() const;
    bool CanModify() const;

    bool IsNull() const;
    // Text under the regional settings: dates, times and decimal separator.
    QString DisplayText() const;
    QString AsString() const;
    qlonglong AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // Typed value; exact decimals (ftBCD, ftFMTBcd) stay text so nothing is rounded.
    QVariant Value() const;
    // The value in the engine's canonical text (what is written back).
    QByteArray canonical() const;
    // The same bytes without a copy, valid until the record changes.
    QByteArrayView canonicalView() const;

    // Editing (the query must be in edit or insert state).
    void setAsString(const QString& text);
    void setValue(const QVariant& value);
    void Clear();

private:
    Query* m_query;
    int m_index;
    QString m_name;
    FieldShape m_shape;
};
