/*
 * Computes completion candidates for a position in SQL text. complete builds a Completer, whose
 * run lexes the text, finds the word at the position, cuts out the statement between semicolons
 * and gathers the catalogue tables it reads with their aliases. After a dot the qualifier decides:
 * a schema lists its tables and routines, else an alias or table lists its columns. Otherwise the
 * previous word decides: columns of the read tables, then tables, schemas, routines, functions and
 * keywords, with columns and the last three left out after FROM, JOIN and the like. Candidates
 * must start with the typed name, ignoring case.
 */
#include "sql/completion.h"

#include "sql/identifiers.h"
#include "sql/sqllexer.h"

#include <QSet>

namespace {

using SqlCompletion::Candidate;
using SqlCompletion::Kind;
using SqlLexer::Token;
using SqlLexer::TokenKind;

bool isName(const Token& t) {
    return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedIdentifier;
}
bool isCode(const Token& t) { return t.kind != TokenKind::Space && t.kind != TokenKind::Comment; }

bool hasLower(QStringView s) {
    for (QChar c : s)
        if (c >= u'a' && c <= u'z')
            return true;
    return false;
}

bool hasUpper(QStringView s) {
    for (QChar c : s)
        if (c >= u'A' && c <= u'Z')
            return true;
    return false;
}

// Where a statement's words are: its code tokens, and the text.
class Statement {
public:
    Statement(QStringView text, QList<Token> tokens) : m_text(text), m_tokens(std::move(tokens)) {}

    qsizetype size() const { return m_tokens.size(); }
    const Token& at(qsizetype i) const { return m_tokens[i]; }
    QStringView textOf(qsizetype i) const {
        return m_text.mid(m_tokens[i].start, m_tokens[i].length);
    }
    // Out-of-range indexes give false, so callers test i - 1 or next + 1 without their own bounds
    // checks.
    bool is(qsizetype i, QStringView s) const {
        return i >= 0 && i < size() && textOf(i).compare(s, Qt::CaseInsensitive) == 0;
    }
    bool isNameAt(qsizetype i) const { return i >= 0 && i < size() && isName(m_tokens[i]); }

private:
    QStringView m_text;
    QList<Token> m_tokens;
};

// A table the statement reads and the name it goes by there.
struct TableRef {
    const CatalogueTable* table = nullptr;
    QString alias;
};

class Completer {
public:
    Completer(QStringView text, qsizetype position, const SqlCatalogue& catalogue,
              SqlDialect dialect)
        : m_text(text), m_position(qBound<qsizetype>(0, position, text.size())),
          m_catalogue(catalogue), m_dialect(dialect), m_quote(catalogue.quote()) {}

    SqlCompletion::Completion run() {
        SqlCompletion::Completion out;
        out.start = m_position;
        // Read as typed so far, and what follows as if read anew: a quote the
        // user is still typing does not swallow the rest of the statement.
        QList<Token> all = SqlLexer::tokens(m_text.left(m_position), m_dialect);
        for (Token t : SqlLexer::tokens(m_text.mid(m_position), m_dialect)) {
            // Tokens of the second lexing are moved back to positions in the whole text.
            t.start += m_position;
            all.append(t);
        }
        qsizetype here = -1; // the token the position ends or is in
        // A token counts when the position is inside it or at its end, not at its start; in "FROM
        // emp" with the position after emp, here is emp.
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].start < m_position && m_position <= all[i].end())
                here = i;
        if (here >= 0) {
            const Token& t = all[here];
            if (t.kind == TokenKind::String || t.kind == TokenKind::Comment ||
                t.kind == TokenKind::Number)
                return out; // nothing is completed inside these
            // Only a name is replaced from its start; after a space or an operator typed stays
            // empty and every candidate matches.
            if (isName(t)) {
                out.start = t.start;
                out.typed = m_text.mid(t.start, m_position - t.start).toString();
            }
        }
        m_typed = out.typed;
        // A word starting with the quote character is treated as quoted: matching uses its bare
        // name and candidates come back quoted.
        m_quoted = !m_typed.isEmpty() && m_typed.front() == m_quote;
        m_bare = bareTyped();
        const Statement statement = statementAround(all, out.start);
        m_upper = wordsInUpperCase(all, out.start);
        QString qualifier;
        const qsizetype dot = lastBefore(all, out.start);
        // A qualifier needs a name, a dot and the word all touching: "e.na" gives qualifier e,
        // while "e . na" gives none.
        if (dot >= 0 && all[dot].end() == out.start && m_text.mid(all[dot].start, 1) == u"." &&
            dot > 0 && isName(all[dot - 1]) && all[dot - 1].end() == all[dot].start)
            qualifier = SqlIdentifiers::nameOf(m_text.mid(all[dot - 1].start, all[dot - 1].length),
                                               m_dialect, m_quote);
        const QList<TableRef> refs = tablesRead(statement, out.start);
        if (!qualifier.isEmpty())
            qualified(qualifier, refs);
        else
            unqualified(refs, previousWord(all, out.start));
        out.candidates = m_candidates;
        // exact is set when some candidate is spelled exactly as typed, case included.
        for (const Candidate& c : m_candidates)
            if (c.text == m_typed)
                out.exact = true;
        return out;
    }

private:
    // What the typed word names, without its quotes.
    QString bareTyped() const {
        if (!m_quoted)
            return m_typed;
        // Drops the opening quote, one unpaired closing quote, and halves doubled ones; for [ the
        // closing is ]. "Order" typed quoted gives Order, and "ab"" gives ab" since its last pair
        // is an escaped quote.
        QString inner = m_typed.mid(1);
        const QChar close = m_quote == u'[' ? QChar(u']') : m_quote;
        if (inner.endsWith(close) && !inner.endsWith(QString(2, close)))
            inner.chop(1);
        return inner.replace(QString(2, close), QString(close));
    }

    // The last code token ending at or before start; spaces and comments are skipped.
    qsizetype lastBefore(const QList<Token>& all, qsizetype start) const {
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all[i].end() <= start && isCode(all[i]))
                return i;
        return -1;
    }

    QString previousWord(const QList<Token>& all, qsizetype start) const {
        const qsizetype i = lastBefore(all, start);
        // Only a bare word counts, upper-cased for the lookup in unqualified; a quoted name or
        // punctuation gives empty.
        return i >= 0 && all[i].kind == TokenKind::Word
                   ? m_text.mid(all[i].start, all[i].length).toString().toUpper()
                   : QString();
    }

    // The code tokens between the semicolons around start.
    Statement statementAround(const QList<Token>& all, qsizetype start) const {
        qsizetype first = 0, last = all.size();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].kind != TokenKind::Semicolon)
                continue;
            // Semicolons ending at or before start move first past them, and the first one
            // starting at or after start ends the statement; with none, the whole text is one
            // statement.
            if (all[i].end() <= start)
                first = i + 1;
            else if (all[i].start >= start) {
                last = i;
                break;
            }
        }
        QList<Token> code;
        for (qsizetype i = first; i < last; ++i)
            if (isCode(all[i]))
                code.append(all[i]);
        return Statement(m_text, code);
    }

    // Keywords and functions in the case the user writes them: the typed
    // word's, else the case of the last keyword before it.
    bool wordsInUpperCase(const QList<Token>& all, qsizetype start) const {
        // A typed word with an ASCII letter decides, any lower-case letter meaning lower case, so
        // "Sel" gives lower; otherwise the nearest keyword before start decides, and with none
        // upper case is used.
        if (!m_bare.isEmpty() && !m_quoted && (hasLower(m_bare) || hasUpper(m_bare)))
            return !hasLower(m_bare);
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (all[i].end() > start || all[i].kind != TokenKind::Word)
                continue;
            const QStringView w = m_text.mid(all[i].start, all[i].length);
            if (SqlLexer::isKeyword(w))
                return !hasLower(w);
        }
        return true;
    }

    // The catalogue's tables that the statement names, each with the alias
    // that follows it ("[schema.]table [AS] alias"), wherever it stands.
    QList<TableRef> tablesRead(const Statement& s, qsizetype typedStart) const {
        QList<TableRef> refs;
        // Without tables nothing can match, so the statement is not scanned.
        if (m_catalogue.tables().isEmpty())
            return refs;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // Skips the word being typed, so a half-typed name is not taken for a table, and any
            // name right after a dot.
            if (!s.isNameAt(i) || s.at(i).start == typedStart || s.is(i - 1, u"."))
                continue;
            QString schema, table = name(s, i);
            qsizetype next = i + 1;
            // "hr.emp e" gives schema hr, table emp and next on e.
            if (s.is(next, u".") && s.isNameAt(next + 1)) {
                schema = table;
                table = name(s, next + 1);
                next += 2;
            }
            if (s.is(next, u"(") || s.is(next, u"."))
                continue; // a function, or a column of a qualified name
            const QList<const CatalogueTable*> found = m_catalogue.find(table, schema);
            if (found.isEmpty())
                continue;
            // Of several matches the first is taken: exact spellings first, otherwise catalogue
            // order.
            TableRef ref{found.front(), QString()};
            if (s.is(next, u"AS"))
                ++next;
            // The following name is an alias unless it is the word being typed or a bare keyword:
            // "emp e WHERE" gives alias e, "emp WHERE" none.
            if (s.isNameAt(next) && s.at(next).start != typedStart &&
                !(s.at(next).kind == TokenKind::Word && SqlLexer::isKeyword(s.textOf(next))))
                ref.alias = name(s, next);
            refs.append(ref);
            // Resumes from next, so the schema, dot and AS already read are not examined again.
            i = next - 1;
        }
        return refs;
    }

    QString name(const Statement& s, qsizetype i) const {
        return SqlIdentifiers::nameOf(s.textOf(i), m_dialect, m_quote);
    }

    bool matches(const QString& candidate) const {
        // An empty typed word matches every candidate.
        return candidate.startsWith(m_bare, Qt::CaseInsensitive);
    }

    // written: the name as the catalogue writes it for its own dialect.
    void addName(const QString& name, Kind kind, const QString* written = nullptr) {
        if (!matches(name))
            return;
        // Quoted typing always gets the name quoted; otherwise the catalogue's precomputed form is
        // reused when its dialect is the one completing, and only else is quoting worked out here.
        if (m_quoted)
            add(SqlIdentifiers::quoteIdentifier(name, m_quote), kind);
        else if (written && m_catalogue.dialect() == m_dialect)
            add(*written, kind);
        else
            add(SqlIdentifiers::quoteIdentifierIfNeeded(name, m_dialect, m_quote), kind);
    }

    bool isTableText(const QString& text) const {
        // Before tables are added nothing counts as one; afterwards text is a table's when
        // unquoting it gives a catalogue name spelled exactly so.
        if (!m_tablesAdded)
            return false;
        const QString name = SqlIdentifiers::nameOf(text, m_dialect, m_quote);
        for (const CatalogueTable* t : m_catalogue.find(name))
            if (t->name == name)
                return true;
        return false;
    }

    void addColumns(const CatalogueTable* table) {
        // The pointer difference is the table's index in tables(), so table must point into that
        // list, as those from find do.
        const qsizetype index = table - m_catalogue.tables().constData();
        const QStringList& written = m_catalogue.writtenColumns()[index];
        for (qsizetype c = 0; c < table->columns.size(); ++c)
            addName(table->columns[c], Kind::Column, &written[c]);
    }

    // Every table once by name, without a set of what was offered: the
    // catalogue knows which names repeat, and a catalogue of many thousand
    // tables is offered within a keystroke.
    void addTables(const QString& schema = QString()) {
        const QList<CatalogueTable>& tables = m_catalogue.tables();
        const qsizetype before = m_candidates.size();
        m_candidates.reserve(before + tables.size() + m_catalogue.routines().size() +
                             m_catalogue.schemas().size() + 400); // and what may follow
        for (qsizetype t = 0; t < tables.size(); ++t) {
            const CatalogueTable& table = tables[t];
            // Without a schema only the first table of each exact name is offered; with one, every
            // table of that schema, compared ignoring case.
            if (schema.isEmpty() ? !m_catalogue.firstOfItsName(t)
                                 : table.schema.compare(schema, Qt::CaseInsensitive) != 0)
                continue;
            if (!matches(table.name))
                continue;
            const QString text =
                m_quoted ? SqlIdentifiers::quoteIdentifier(table.name, m_quote)
                : m_catalogue.dialect() == m_dialect
                    ? m_catalogue.writtenTables()[t]
                    : SqlIdentifiers::quoteIdentifierIfNeeded(table.name, m_dialect, m_quote);
            // Tables never enter m_seen, so only what add put there before is checked, and nothing
            // when the list was empty.
            if (before > 0 && m_seen.contains(text))
                continue; // a column offered already
            m_candidates.append({text, Kind::Table});
        }
    }

    void addRoutines(const QString& schema = QString()) {
        const QList<CatalogueRoutine>& routines = m_catalogue.routines();
        for (qsizetype r = 0; r < routines.size(); ++r)
            if (schema.isEmpty() || routines[r].schema.compare(schema, Qt::CaseInsensitive) == 0)
                addName(routines[r].name, Kind::Routine, &m_catalogue.writtenRoutines()[r]);
    }

    void addWord(const QString& lower, Kind kind) {
        // Nothing of this kind is offered to a quoted word; the lower-case form comes out
        // upper-cased when m_upper says so.
        if (m_quoted || !matches(lower))
            return;
        add(m_upper ? lower.toUpper() : lower, kind);
    }

    // Anything but a table, once: not twice itself, nor beside a table so
    // written.
    void add(const QString& text, Kind kind) {
        // isTableText keeps out, for example, a keyword written the same as a table added before.
        if (m_seen.contains(text) || isTableText(text))
            return;
        m_seen.insert(text);
        m_candidates.append({text, kind});
    }

    void qualified(const QString& qualifier, const QList<TableRef>& refs) {
        // A qualifier naming a schema lists its tables and routines; only when that finds nothing
        // is it read as a table, so an alias equal to a schema name lists the schema.
        if (m_catalogue.hasSchema(qualifier)) {
            addTables(qualifier);
            m_tablesAdded = true;
            addRoutines(qualifier);
            if (!m_candidates.isEmpty())
                return;
        }
        const CatalogueTable* table = nullptr;
        // An alias match wins over a table-name match; the last matching alias is kept, but the
        // first matching name.
        for (const TableRef& r : refs)
            if (!r.alias.isEmpty() && r.alias.compare(qualifier, Qt::CaseInsensitive) == 0)
                table = r.table;
        for (const TableRef& r : refs)
            if (!table && r.table->name.compare(qualifier, Qt::CaseInsensitive) == 0)
                table = r.table;
        // A table the statement does not read is still found in the catalogue, so "emp." lists
        // emp's columns anywhere.
        if (!table) {
            const QList<const CatalogueTable*> found = m_catalogue.find(qualifier);
            table = found.isEmpty() ? nullptr : found.front();
        }
        if (table)
            addColumns(table);
    }

    void unqualified(const QList<TableRef>& refs, const QString& previous) {
        static const QSet<QString> tablePlaces = {
            QStringLiteral("FROM"),    QStringLiteral("JOIN"),  QStringLiteral("UPDATE"),
            QStringLiteral("INTO"),    QStringLiteral("TABLE"), QStringLiteral("DESCRIBE"),
            QStringLiteral("TRUNCATE")};
        // After a word that takes a table, columns are left out and tables head the list;
        // elsewhere the read tables' columns come first.
        const bool tablesFirst = tablePlaces.contains(previous);
        if (!tablesFirst)
            for (const TableRef& r : refs)
                addColumns(r.table);
        addTables();
        // Set only now, so the columns above were not checked against table names, while schemas,
        // routines, functions and keywords are.
        m_tablesAdded = true;
        for (const QString& s : m_catalogue.schemas())
            addName(s, Kind::Schema);
        if (tablesFirst)
            return; // a table's place: no column, function or keyword fits
        addRoutines();
        for (const QString& f : SqlCompletion::functions(m_dialect))
            addWord(f, Kind::Function);
        for (const QString& k : SqlLexer::keywords())
            addWord(k.toLower(), Kind::Keyword);
    }

    QStringView m_text;
    qsizetype m_position;
    const SqlCatalogue& m_catalogue;
    SqlDialect m_dialect;
    QChar m_quote;
    QString m_typed, m_bare;
    bool m_quoted = false;
    bool m_upper = true;
    bool m_tablesAdded = false;
    QList<Candidate> m_candidates;
    QSet<QString> m_seen;
};

QStringList split(const char* words) {
    // Empty parts are dropped, so doubled spaces in the lists below do no harm.
    return QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

QStringList SqlCompletion::Completion::texts() const {
    QStringList out;
    out.reserve(candidates.size());
    // Keeps the candidates' order.
    for (const Candidate& c : candidates)
        out.append(c.text);
    return out;
}

SqlCompletion::Completion SqlCompletion::complete(QStringView text, qsizetype position,
                                                  const SqlCatalogue& catalogue,
                                                  SqlDialect dialect) {
    // A new Completer per call, so no state carries over between completions.
    return Completer(text, position, catalogue, dialect).run();
}

const QStringList& SqlCompletion::functions(SqlDialect dialect) {
    // Each list is built once, on first use, and returned by reference; each dialect's is the
    // common names plus its own.
    static const QStringList common =
        split("abs avg cast coalesce count lower ltrim max min nullif replace round rtrim "
              "substr sum trim upper");
    static const QStringList postgres =
        common + split("age array_agg array_length btrim ceil concat current_date "
                       "current_timestamp date_part date_trunc extract floor generate_series "
                       "greatest initcap json_agg least left length lpad md5 now nextval "
                       "currval position regexp_replace right rpad split_part string_agg "
                       "substring to_char to_date to_number to_timestamp trunc");
    static const QStringList oracle =
        common + split("add_months ceil concat decode floor greatest initcap instr last_day "
                       "least length listagg lpad months_between nvl nvl2 regexp_replace rpad "
                       "sysdate systimestamp to_char to_date to_number trunc");
    static const QStringList sqlite =
        common + split("date datetime group_concat ifnull instr julianday length printf "
                       "random strftime time total typeof");
    static const QStringList generic =
        common + split("concat current_date current_timestamp extract length substring");
    switch (dialect) {
    case SqlDialect::PostgreSQL: return postgres;
    case SqlDialect::Oracle: return oracle;
    case SqlDialect::SQLite: return sqlite;
    // Generic, and any value outside the cases, falls through to the generic list.
    case SqlDialect::Generic: break;
    }
    return generic;
}
