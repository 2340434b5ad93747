/*
 * Decides whether a database kind falls within a scope, and picks which of a record's texts serves
 * that kind.
 */
#include "templates/templaterecord.h"

#include "sql/databasekind.h"

bool kindInScope(KindScope scope, int databaseKind) {
    switch (scope) {
    case KindScope::All: return true;
    case KindScope::OracleOutros: return databaseKind != kindPostgreSQL;
    case KindScope::PostgreSQL: return databaseKind == kindPostgreSQL;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

const TemplateText& TemplateRecord::textFor(int databaseKind) const {
    // The PostgreSQL text is used only when the record has variants and the kind is PostgreSQL.
    // Every other kind, and every record with a single text, gets oracleText.
    return hasVariants() && databaseKind == kindPostgreSQL ? postgresText : oracleText;
}
