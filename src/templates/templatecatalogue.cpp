/*
 * Builds the shared prompts and the combined template catalogue, and finds records in it by menu
 * item component. The catalogue is made once, on the first call of templateCatalogue, by joining
 * the query half and then the admin half; later calls return that same list.
 */
#include "templates/templatecatalogue.h"

TemplatePrompt Prompts::table(const QString& defaultValue) {
    return {QStringLiteral("table"), QStringLiteral("Parâmetro do Nome da Tabela"),
            QStringLiteral("Informe o nome da Tabela:"), defaultValue};
}

TemplatePrompt Prompts::owner(const QString& defaultValue) {
    return {QStringLiteral("owner"), QStringLiteral("Parâmetro para Owner"),
            QStringLiteral("Informe o nome para Owner:"), defaultValue};
}

// The fixed default stays empty because this prompt's default is read from the status bar when the
// template runs.
TemplatePrompt Prompts::user() {
    TemplatePrompt p{QStringLiteral("user"), QStringLiteral("Parâmetro do Nome do Usuário"),
                     QStringLiteral("Informe o nome do Usuário:"), QString()};
    p.source = DefaultSource::LoggedUser;
    return p;
}

const QList<TemplateRecord>& templateCatalogue() {
    static const QList<TemplateRecord> all = catalogQueryTemplates() + adminSyntaxTemplates();
    return all;
}

const TemplateRecord* findTemplate(const QString& component) {
    // A linear scan where the first record with the component wins; the pointer stays valid
    // because the list is a function-local static.
    for (const TemplateRecord& record : templateCatalogue())
        if (record.component == component)
            return &record;
    return nullptr;
}
