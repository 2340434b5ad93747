/*
 * Decides whether a SELECT can back a live, writable result and, when it can, extracts its single
 * table and its column list. The tokenizer turns the text into words, quoted names, literals and
 * symbols, drops comments and tags each token with its parenthesis depth. The parser then checks
 * only depth-0 tokens against the refused clauses, splits the select list at depth-0 commas into
 * plain column items, and reads one possibly qualified table name with an optional alias. Any
 * refusal returns a LiveSelect whose reason says which rule failed; success sets ok and table.
 */
#include "engine/liveselect.h"

#include "platform/textcase.h"

namespace {

struct Token {
    enum Kind { Word, Quoted, Symbol, Literal } kind;
    QString text;
    // An opening and its closing parenthesis both carry the outer depth, because '(' is tagged
    // before the increment and ')' after the decrement.
    int depth; // parenthesis depth where the token stands
};

QList<Token> tokenize(const QString& sql) {
    QList<Token> out;
    int depth = 0;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment runs to the newline, which is then skipped as space.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // An unclosed block comment swallows the rest of the text.
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"') {
            int j = i + 1;
            QString text;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for one quote character inside the token, so 'it''s'
                    // gives the text it's.
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql[j++];
            }
            // Double quotes make a quoted name; single quotes make a string literal. An unclosed
            // quote takes the rest of the text, and i moves past n, which ends the loop.
            out.append({c == u'"' ? Token::Quoted : Token::Literal, text, depth});
            i = j + 1;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            // Word characters include $ and # after the first character.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' ||
                             sql[j] == u'#'))
                ++j;
            out.append({Token::Word, sql.mid(i, j - i), depth});
            i = j;
        } else if (c.isDigit()) {
            int j = i;
            // Number literals take letters and dots as well, so 1.5e3 stays one token.
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'.'))
                ++j;
            out.append({Token::Literal, sql.mid(i, j - i), depth});
            i = j;
        } else {
            if (c == u')')
                --depth;
            out.append({Token::Symbol, QString(c), depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word) {
    // Keyword matching ignores ASCII case, so "select" and "SELECT" match alike.
    return t.kind == Token::Word && TextCase::asciiEquals(t.text, QLatin1String(word));
}

bool isName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted; }

bool isSymbol(const Token& t, char c) {
    return t.kind == Token::Symbol && t.text == QLatin1Char(c);
}

const char* const clauseWords[] = {"WHERE", "ORDER", "LIMIT", "OFFSET", "FETCH", "FOR"};
const char* const refusedWords[] = {"HAVING", "UNION", "INTERSECT", "EXCEPT",
                                    "MINUS",  "JOIN",  "DISTINCT"};
// Clauses of two words, refused only as a pair so columns may carry the names.
const char* const refusedPairs[][2] = {{"GROUP", "BY"}, {"CONNECT", "BY"}, {"START", "WITH"}};

bool isClauseWord(const Token& t) {
    for (const char* w : clauseWords)
        if (isWord(t, w))
            return true;
    return false;
}

// The reason joins a fixed preamble with the particular rule that failed.
LiveSelect refuse(const QString& why) {
    LiveSelect s;
    s.reason =
        QStringLiteral("A live result needs a SELECT of plain columns from one base table; ") + why;
    return s;
}

// item: name[.name[.name]] or [name.]* , then an optional [AS] alias.
bool parseItem(const QList<Token>& t, LiveSelect::Item& item) {
    // Walks a dotted name and keeps its last part as the column. A star ends the name, so "t.*"
    // gives star with column "t", and "*" gives an empty column.
    int i = 0;
    const int n = int(t.size());
    QString last;
    while (true) {
        if (i < n && isSymbol(t[i], '*')) {
            item.star = true;
            ++i;
            break;
        }
        if (i >= n || !isName(t[i]))
            return false;
        last = t[i].text;
        ++i;
        if (i < n && isSymbol(t[i], '.')) {
            ++i;
            continue;
        }
        break;
    }
    item.column = last;
    if (i < n && isWord(t[i], "AS"))
        ++i;
    // An alias is skipped only for a named column. Every token has to be consumed, so "a+b",
    // "f(x)" or "t.* x" fails.
    if (i < n && isName(t[i]) && !item.star)
        ++i;
    return i == n;
}

} // namespace

LiveSelect LiveSelect::parse(const QString& sql) {
    QList<Token> t = tokenize(sql);
    // Trailing semicolons are dropped so "SELECT a FROM t;" parses like the text without them.
    while (!t.isEmpty() && isSymbol(t.last(), ';'))
        t.removeLast();
    if (t.isEmpty() || !isWord(t[0], "SELECT"))
        return refuse(QStringLiteral("the statement is not a SELECT."));
    // Only depth-0 tokens are checked, so a JOIN or UNION inside parentheses, such as a subquery,
    // is not refused here.
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].depth != 0)
            continue;
        for (const char* w : refusedWords)
            if (isWord(t[i], w))
                return refuse(QStringLiteral("the query uses %1.").arg(QLatin1String(w)));
        for (const auto& pair : refusedPairs)
            if (isWord(t[i], pair[0]) && i + 1 < t.size() && isWord(t[i + 1], pair[1]))
                return refuse(QStringLiteral("the query uses %1 %2.")
                                  .arg(QLatin1String(pair[0]), QLatin1String(pair[1])));
    }

    int from = -1;
    // The search starts after SELECT and stops at the first depth-0 FROM; since the loop starts at
    // 1, t[1] below is known to exist.
    for (int i = 1; i < t.size(); ++i)
        if (t[i].depth == 0 && isWord(t[i], "FROM")) {
            from = i;
            break;
        }
    if (from < 0)
        return refuse(QStringLiteral("the query reads no table."));

    LiveSelect s;
    // ALL is skipped; DISTINCT has already been refused above.
    int start = isWord(t[1], "ALL") ? 2 : 1;
    QList<Token> part;
    for (int i = start; i <= from; ++i) {
        // Reaching FROM flushes the last item. "SELECT FROM t" leaves an empty item, which
        // parseItem rejects as a computed column.
        if (i == from || (t[i].depth == 0 && isSymbol(t[i], ','))) {
            Item item;
            if (!parseItem(part, item))
                return refuse(QStringLiteral("it has a computed column."));
            s.items.append(item);
            part.clear();
        } else {
            part.append(t[i]);
        }
    }

    // The table: name[.name[.name]], an optional alias, then only clauses.
    int i = from + 1;
    QString table;
    while (true) {
        if (i >= t.size() || !isName(t[i]))
            return refuse(QStringLiteral("it does not read a plain table."));
        // Quoted parts are rebuilt with their quotes, inner quotes doubled again, while plain
        // words keep their spelling; public."My Tab" comes out unchanged.
        table += t[i].kind == Token::Quoted
                     ? QLatin1Char('"') +
                           QString(t[i].text).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                           QLatin1Char('"')
                     : t[i].text;
        ++i;
        if (i < t.size() && isSymbol(t[i], '.')) {
            table += QLatin1Char('.');
            ++i;
            continue;
        }
        break;
    }
    if (i < t.size() && isWord(t[i], "AS"))
        ++i;
    // A clause word right after the table is not an alias, so in "FROM t WHERE" the word WHERE is
    // left for the check below.
    if (i < t.size() && isName(t[i]) && !isClauseWord(t[i]))
        ++i;
    // Only the token right after the table and its alias is checked, so a comma for a second table
    // is refused, while anything after a clause word goes unchecked.
    if (i < t.size() && !isClauseWord(t[i]))
        return refuse(QStringLiteral("it reads more than one table."));
    s.ok = true;
    s.table = table;
    return s;
}
