#include "results/casefolding.h"

#include "platform/textcase.h"
#include "widgets/kindsource.h"

QString CaseFolding::foldLiveQuery(const QString& text, int databaseKind) {
    if (databaseKind != kindOracle && databaseKind != kindPostgreSQL)
        return text;
    QString out =
        databaseKind == kindOracle ? TextCase::asciiUpper(text) : TextCase::asciiLower(text);
    bool outside = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\'')
            outside = !outside;
        if (!outside)
            out[i] = text[i];
    }
    return out;
}

bool CaseFolding::isSelect(const QString& trimmedText) {
    return TextCase::asciiUpper(trimmedText.left(6)) == QLatin1String("SELECT");
}
