/*
 * Reads and writes one column of a query's current record by delegating to the owning Query. It
 * asks the Query for the cell's null flag and its canonical bytes, then converts them with the
 * shared value-text helpers under the display locale. Writers check edit state through the Query
 * first, then store canonical bytes, or null, in the cell.
 */
#include "engine/field.h"

#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/valuetext.h"

Qt::Alignment Field::Alignment() const {
    return isNumericType(m_shape.type) ? Qt::AlignRight : Qt::AlignLeft;
}

// Widths are counts of characters. Dates take the length of the locale's short date format; for
// example "dd/MM/yyyy" gives 10, and a date-time adds 9 to give 19.
int Field::DisplayWidth() const {
    const QLocale l = displayLocale();
    switch (m_shape.type) {
    case ftString:
    case ftFixedChar:
    // A declared length is used when there is one; otherwise the width defaults to 20.
    case ftWideString: return m_shape.size > 0 ? m_shape.size : 20;
    case ftSmallint: return 6;
    case ftInteger:
    case ftAutoInc:
    case ftWord: return 11;
    case ftLargeint: return 15;
    case ftFloat:
    case ftCurrency: return 10;
    case ftBCD:
    case ftFMTBcd: return 20;
    case ftBoolean: return 5;
    case ftDate: return int(l.dateFormat(QLocale::ShortFormat).size());
    case ftTime: return 8;
    case ftDateTime:
    case ftTimeStamp: return int(l.dateFormat(QLocale::ShortFormat).size()) + 9;
    case ftGuid: return 38;
    default: return 10;
    }
}

bool Field::CanModify() const { return m_query->CanModify(); }

bool Field::IsNull() const { return m_query->cellIsNull(m_index); }

QString Field::DisplayText() const {
    if (IsNull())
        return {};
    return displayText(m_shape.type, m_query->cellBytes(m_index), displayLocale());
}

QString Field::AsString() const {
    if (IsNull())
        return {};
    // Binary bytes are widened one byte to one character through Latin-1, so no byte is lost or
    // rejected.
    if (isBinaryType(m_shape.type))
        return QString::fromLatin1(m_query->cellBytes(m_index));
    // Booleans come out as "True" or "False" instead of their canonical text.
    if (m_shape.type == ftBoolean)
        return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return displayText(m_shape.type, m_query->cellBytes(m_index), displayLocale());
}

QVariant Field::Value() const {
    if (IsNull())
        return {};
    return typedValue(m_shape.type, m_query->cellBytes(m_index));
}

QByteArray Field::canonical() const { return m_query->cellBytes(m_index).toByteArray(); }

QByteArrayView Field::canonicalView() const { return m_query->cellBytes(m_index); }

// A null cell reads as 0 here, as 0.0 in AsFloat and as false in AsBoolean.
qlonglong Field::AsInteger() const {
    if (IsNull())
        return 0;
    return parseInteger(m_query->cellBytes(m_index));
}

double Field::AsFloat() const {
    if (IsNull())
        return 0;
    bool ok = false;
    const QString t = QString::fromUtf8(m_query->cellBytes(m_index));
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    // Money comes in the server's regional form.
    if (m_shape.type == ftCurrency)
        if (const auto money = parseMoney(m_query->cellBytes(m_index)))
            return *money;
    // The failure message quotes the cell text that failed to parse.
    throw EngineError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
}

bool Field::AsBoolean() const {
    if (IsNull())
        return false;
    return parseBoolean(QString::fromUtf8(m_query->cellBytes(m_index)));
}

void Field::setAsString(const QString& text) {
    // Edit state is checked before anything changes, so a refused call leaves the cell as it was.
    m_query->requireEditing();
    // For a non-text type an empty string means null; a text type stores an empty string instead.
    if (text.isEmpty() && !isTextType(m_shape.type)) {
        Clear();
        return;
    }
    m_query->setCell(m_index, canonicalFromText(m_shape.type, text, displayLocale()));
}

void Field::setValue(const QVariant& value) {
    m_query->requireEditing();
    // A null variant and an invalid variant both clear the cell.
    if (value.isNull() || !value.isValid()) {
        Clear();
        return;
    }
    m_query->setCell(m_index, canonicalFromVariant(m_shape.type, value, displayLocale()));
}

void Field::Clear() { m_query->setCell(m_index, std::nullopt); }
