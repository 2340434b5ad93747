#pragma once

#include "templates/templatetext.h"

#include <QList>
#include <QString>

// Which database kinds something is meant for.
enum class KindScope {
    All,          // every kind
    OracleOutros, // Oracle and Outros
    PostgreSQL,   // PostgreSQL only
};

bool kindInScope(KindScope scope, int databaseKind);

// Where a prompt's default comes from.
enum class DefaultSource {
    Fixed,      // the prompt's fixed text
    LoggedUser, // the user shown in the status bar by the login
    Password,   // the configured default password
};

// One question put to the user in the input box.
struct TemplatePrompt {
    QString answer; // name of the answer's places in the text
    QString caption;
    QString prompt;
    QString fixedDefault;
    DefaultSource source = DefaultSource::Fixed;
    bool upperCase = true;
    KindScope askedFor = KindScope::All;
};

// One menu item's template: what it asks and what it writes.
struct TemplateRecord {
    QString component = {};                // the menu item's component name
    KindScope offeredFor = KindScope::All; // All, or OracleOutros
    bool stopOnBlank = true;               // a blank first answer ends the run
    QList<TemplatePrompt> prompts = {};
    TemplateText oracleText = {};   // the one text, or the Oracle and Outros variant
    TemplateText postgresText = {}; // the PostgreSQL variant; null when there is one text

    bool hasVariants() const { return !postgresText.isNull(); }
    const TemplateText& textFor(int databaseKind) const;
};
