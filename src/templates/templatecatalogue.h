#pragma once

#include "templates/templaterecord.h"

#include <QList>
#include <QString>

// The template catalogue, compiled into the program; it cannot change at run
// time.
const QList<TemplateRecord>& templateCatalogue();
// The record of a menu item component, or null.
const TemplateRecord* findTemplate(const QString& component);

// The two halves of the catalogue.
QList<TemplateRecord> catalogQueryTemplates(); // read-only dictionary queries
QList<TemplateRecord> adminSyntaxTemplates();  // statements and command lines that change things

// Prompts used by several templates.
namespace Prompts {
TemplatePrompt table(const QString& defaultValue);
TemplatePrompt owner(const QString& defaultValue);
TemplatePrompt user(); // defaults to the logged user
} // namespace Prompts
