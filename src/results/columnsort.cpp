/*
 * Orders row indexes of a Query by one column. sorted first splits off the NULL rows with a stable
 * partition. It then reads each remaining row's value once into key vectors chosen by the column's
 * Kind. Next it stable-sorts a permutation of key indexes with a three-way comparison, and finally
 * joins the NULL rows at the end or the start. A Stopper checked while keys are read and while
 * they are compared lets another thread cancel by setting the flag, which surfaces as a thrown
 * Stopped.
 */
#include "results/columnsort.h"

#include "engine/fieldtype.h"
#include "engine/query.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

// The kind decides which key vectors are filled: numbers alone, numbers with value text, numbers
// with display text, bytes, or collated text.
enum class Kind { Number, Exact, Moment, Bytes, Text };

Kind kindOf(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc: return Kind::Number;
    // These types can exceed a double's precision, so their text is kept as well for exact
    // tie-breaking.
    case ftLargeint:
    case ftBCD:
    case ftFMTBcd: return Kind::Exact;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return Kind::Moment;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob: return Kind::Bytes;
    default: return Kind::Text;
    }
}

// A date or time as a number that orders it; NaN when it is none.
double momentOf(const QVariant& v) {
    switch (v.typeId()) {
    // Dates order by Julian day and times by milliseconds since midnight.
    case QMetaType::QDate: return double(v.toDate().toJulianDay());
    case QMetaType::QTime: return double(v.toTime().msecsSinceStartOfDay());
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? double(v.toDateTime().toMSecsSinceEpoch()) : std::nan("");
    default: return std::nan("");
    }
}

// NaN after every number, as PostgreSQL orders it.
int compareDoubles(double a, double b) {
    // NaN against a number gives 1, a number against NaN gives -1, and two NaNs give 0.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return int(na) - int(nb);
    return a < b ? -1 : (b < a ? 1 : 0);
}

class Stopper {
public:
    explicit Stopper(const std::atomic<bool>* stop) : m_stop(stop) {}
    void check() {
        // Only every 4096th call reads the flag, which keeps the atomic load out of most
        // comparisons; without a flag, check does nothing.
        if (m_stop && (++m_calls & 0xFFF) == 0 && m_stop->load(std::memory_order_relaxed))
            throw ColumnSort::Stopped();
    }

private:
    const std::atomic<bool>* m_stop;
    unsigned m_calls = 0;
};

} // namespace

int ColumnSort::compareDecimal(QStringView a, QStringView b) {
    // "-007.50" splits into negative, whole "7" and part "5". "-0.000" becomes whole "0" with an
    // empty part, and it is not negative.
    const auto split = [](QStringView s, bool& negative, QStringView& whole, QStringView& part) {
        s = s.trimmed();
        negative = s.startsWith(u'-');
        if (negative || s.startsWith(u'+'))
            s = s.mid(1);
        const qsizetype dot = s.indexOf(u'.');
        whole = dot < 0 ? s : s.left(dot);
        part = dot < 0 ? QStringView() : s.mid(dot + 1);
        while (whole.size() > 1 && whole.front() == u'0')
            whole = whole.mid(1);
        while (!part.isEmpty() && part.back() == u'0')
            part.chop(1);
        if (whole == u"0" && part.isEmpty())
            negative = false; // -0 is 0
    };
    bool na, nb;
    QStringView wa, fa, wb, fb;
    split(a, na, wa, fa);
    split(b, nb, wb, fb);
    if (na != nb)
        return na ? -1 : 1;
    int magnitude = 0;
    // With leading zeros removed, a longer whole part has the larger magnitude, so "100" beats
    // "99". Equal lengths compare digit by digit, then the fractional parts without trailing
    // zeros: "1.5" and "1.50" tie, and "1.05" is below "1.5" because '0' < '5'.
    if (wa.size() != wb.size())
        magnitude = wa.size() < wb.size() ? -1 : 1;
    else if (const int c = wa.compare(wb); c != 0)
        magnitude = c < 0 ? -1 : 1;
    else if (const int f = fa.compare(fb); f != 0)
        magnitude = f < 0 ? -1 : 1;
    // Between two negatives, the larger magnitude is the smaller number, so the sign flips the
    // result.
    return na ? -magnitude : magnitude;
}

std::vector<int> ColumnSort::sorted(const Query& query, std::vector<int> rows, int column,
                                    Qt::SortOrder order, const std::atomic<bool>* stop) {
    // rows is taken by value, so a Stopped thrown part way through leaves the caller's vector as
    // it was.
    Stopper stopper(stop);
    // NULLs apart, at the end ascending and at the start descending.
    const auto firstNull = std::stable_partition(rows.begin(), rows.end(),
                                                 [&](int r) { return !query.isNull(r, column); });
    // The NULL rows keep their relative order and are held apart until the output is assembled.
    std::vector<int> nulls(firstNull, rows.end());
    rows.erase(firstNull, rows.end());

    // One key per row, read once; rows then hold indexes into the keys.
    const Kind kind = kindOf(query.Fields(column)->DataType());
    const size_t n = rows.size();
    std::vector<double> numbers;
    std::vector<QString> texts;
    std::vector<QByteArray> bytes;
    std::vector<QCollatorSortKey> collated;
    // Collation follows Brazilian Portuguese without regard to case, whatever the system locale
    // is.
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (kind == Kind::Text)
        collated.reserve(n);
    // Keys are pushed in row order, so key slot i and rows[i] always describe the same row.
    for (size_t i = 0; i < n; ++i) {
        stopper.check();
        const QVariant v = query.value(rows[i], column);
        switch (kind) {
        case Kind::Number: numbers.push_back(v.toDouble()); break;
        case Kind::Exact:
            numbers.push_back(v.toString().toDouble());
            texts.push_back(v.toString());
            break;
        case Kind::Moment:
            numbers.push_back(momentOf(v));
            // Display text is kept so that values that are no date or time can still be ordered
            // among themselves by that text.
            texts.push_back(query.text(rows[i], column));
            break;
        case Kind::Bytes: bytes.push_back(v.toByteArray()); break;
        case Kind::Text:
            texts.push_back(v.toString());
            collated.push_back(collator.sortKey(texts.back()));
            break;
        }
    }
    const auto compare = [&](size_t a, size_t b) {
        stopper.check();
        switch (kind) {
        case Kind::Number: return compareDoubles(numbers[a], numbers[b]);
        case Kind::Exact: {
            // Rounding keeps order: doubles that differ tell it; equal ones
            // may hide digits, which the text tells exactly.
            const double x = numbers[a], y = numbers[b];
            // For example, BIGINT values 9007199254740993 and 9007199254740992 both become the
            // same double. They therefore fall through to compareDecimal on their text.
            if (x != y || std::isnan(x) || std::isinf(x))
                return compareDoubles(x, y);
            return compareDecimal(texts[a], texts[b]);
        }
        case Kind::Moment:
            if (const int c = compareDoubles(numbers[a], numbers[b]); c != 0)
                return c;
            // Two valid moments that tie are equal; only when both are NaN does the text break the
            // tie.
            return std::isnan(numbers[a]) ? texts[a].compare(texts[b]) : 0;
        // QByteArray's < orders bytes lexicographically, with a shorter prefix first.
        case Kind::Bytes: return bytes[a] < bytes[b] ? -1 : (bytes[b] < bytes[a] ? 1 : 0);
        case Kind::Text:
            if (const int c = collated[a].compare(collated[b]); c != 0)
                return c;
            return texts[a].compare(texts[b]); // the same letters: by their codes
        }
        return 0;
    };
    // The sort moves indexes rather than rows, so each row stays paired with its keys.
    std::vector<size_t> at(n);
    for (size_t i = 0; i < n; ++i)
        at[i] = i;
    // Descending swaps the arguments instead of reversing the result, so stable_sort still keeps
    // equal rows in their original order.
    if (order == Qt::AscendingOrder)
        std::stable_sort(at.begin(), at.end(),
                         [&](size_t a, size_t b) { return compare(a, b) < 0; });
    else
        std::stable_sort(at.begin(), at.end(),
                         [&](size_t a, size_t b) { return compare(b, a) < 0; });
    std::vector<int> out;
    out.reserve(n + nulls.size());
    if (order == Qt::DescendingOrder)
        out.insert(out.end(), nulls.begin(), nulls.end());
    for (size_t i : at)
        out.push_back(rows[i]);
    if (order == Qt::AscendingOrder)
        out.insert(out.end(), nulls.begin(), nulls.end());
    return out;
}
