/*
 * Scans PostgreSQL text statement by statement for a COPY whose data would pass through the
 * client, and words the message shown when such a COPY is refused. find walks the lexer's tokens,
 * skips spaces and comments, and starts a new statement after each semicolon. A statement counts
 * as a COPY when its first significant token is the word COPY. refusal picks one of four texts by
 * direction and by whether the server had already begun and ended the copy.
 */
#include "engine/clientcopy.h"

#include "sql/sqllexer.h"

ClientCopy::Direction ClientCopy::find(const QString& sql) {
    bool first = true;
    bool copy = false;
    for (const SqlLexer::Token& t : SqlLexer::tokens(sql, SqlLexer::Dialect::PostgreSQL)) {
        if (t.kind == SqlLexer::TokenKind::Space || t.kind == SqlLexer::TokenKind::Comment)
            continue;
        // A semicolon resets the state, so in "SELECT 1; COPY t FROM STDIN" the COPY is still seen
        // as the start of its own statement.
        if (t.kind == SqlLexer::TokenKind::Semicolon) {
            first = true;
            copy = false;
            continue;
        }
        // Token offsets index into sql itself; the view compares the token's text without building
        // a new string.
        const QStringView text = QStringView(sql).mid(t.start, t.length);
        if (first) {
            first = false;
            // The match ignores case, so "copy" also marks the statement, and only a Word token
            // can.
            copy = t.kind == SqlLexer::TokenKind::Word &&
                   text.compare(u"COPY", Qt::CaseInsensitive) == 0;
        } else if (copy && t.kind == SqlLexer::TokenKind::Word) {
            // The first STDIN or STDOUT word in a COPY statement decides the result: "COPY t TO
            // STDOUT" returns Out at STDOUT, while "COPY t FROM 'f'" never matches and scanning
            // goes on.
            if (text.compare(u"STDIN", Qt::CaseInsensitive) == 0)
                return Direction::In;
            if (text.compare(u"STDOUT", Qt::CaseInsensitive) == 0)
                return Direction::Out;
        }
    }
    // Empty text, or text with no such COPY, ends here.
    return Direction::None;
}

QString ClientCopy::refusal(Direction direction, bool ended) {
    // Any direction other than In, None included, gets the TO STDOUT text.
    if (direction == Direction::In)
        return ended ? QStringLiteral("COPY ... FROM STDIN não é atendido: o Vantelo não tem "
                                      "dados a enviar ao servidor. A cópia foi cancelada no "
                                      "servidor e nenhuma linha foi gravada; a conexão segue "
                                      "disponível. Use INSERT, ou COPY ... FROM 'arquivo' no "
                                      "servidor.")
                     : QStringLiteral("COPY ... FROM STDIN não é atendido: o Vantelo não tem "
                                      "dados a enviar ao servidor, e o texto não foi enviado. "
                                      "Use INSERT, ou COPY ... FROM 'arquivo' no servidor.");
    return ended ? QStringLiteral("COPY ... TO STDOUT não é atendido: o Vantelo não tem onde pôr "
                                  "os dados que o servidor envia, e eles foram descartados; a "
                                  "conexão segue disponível. Use um SELECT para ver os dados, ou "
                                  "F12 para exportá-los.")
                 : QStringLiteral("COPY ... TO STDOUT não é atendido: o Vantelo não tem onde pôr "
                                  "os dados que o servidor enviaria, e o texto não foi enviado. "
                                  "Use um SELECT para ver os dados, ou F12 para exportá-los.");
}
