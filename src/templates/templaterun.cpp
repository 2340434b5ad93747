/*
 * Runs one catalogue template: it picks the editor, asks each prompt that applies to the current
 * database kind, and writes the text built from the answers. Answers are gathered by answer name
 * and passed to TemplateText::build. The kind is fetched lazily, at most once per run.
 */
#include "templates/templaterun.h"

#include "editor/editorhost.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/statuspanels.h"
#include "platform/settings.h"
#include "platform/textcase.h"
#include "platform/trimming.h"
#include "sql/databasekind.h"
#include "templates/templaterecord.h"
#include "widgets/sqleditor.h"

#include <QHash>
#include <optional>

namespace {

// Fixed, like any unlisted value, falls through to fixedDefault. LoggedUser reads status panel
// userPanel, and Password reads the configured setting.
QString defaultOf(const TemplatePrompt& prompt, const TemplateContext& context) {
    switch (prompt.source) {
    case DefaultSource::Fixed: break;
    case DefaultSource::LoggedUser: return context.status.panelText(userPanel);
    case DefaultSource::Password: return Settings::templatePassword.value();
    }
    return prompt.fixedDefault;
}

QString ask(const TemplatePrompt& prompt, const TemplateContext& context) {
    const QString answer =
        dialogs().inputBox(prompt.caption, prompt.prompt, defaultOf(prompt, context));
    // The answer is upper-cased by locale rules after the dialog returns, unless the prompt turns
    // this off.
    return prompt.upperCase ? TextCase::localeUpper(answer) : answer;
}

// Text goes only into an empty editor; anything at all in it, even a blank,
// sends the text to a new tab.
SqlEditor* placeEditor(EditorHost& editors) {
    SqlEditor* editor = editors.currentEditor();
    if (!editor || !editor->text().isEmpty()) {
        editors.newTab();
        editor = editors.currentEditor();
    }
    return editor;
}

} // namespace

bool runTemplate(const TemplateRecord& record, const TemplateContext& context) {
    // The editor is chosen before any prompt is asked, so a new tab is opened even when the run
    // then stops on a blank answer.
    SqlEditor* editor = placeEditor(context.editors);

    // The kind is read only once a prompt or the text depends on it.
    std::optional<int> kind;
    const auto databaseKind = [&] {
        if (!kind)
            kind = context.kind.databaseKind();
        return *kind;
    };

    QHash<QString, QString> answers;
    bool first = true;
    for (const TemplatePrompt& prompt : record.prompts) {
        // Prompts scoped All never cause the kind to be read. A skipped prompt adds no answer, so
        // its places build as empty text.
        if (prompt.askedFor != KindScope::All && !kindInScope(prompt.askedFor, databaseKind()))
            continue;
        const QString answer = ask(prompt, context);
        // Only the first prompt actually asked can stop the run, and skipped prompts do not count
        // as first. Later blank answers are kept as they are.
        if (first && record.stopOnBlank && Trimming::isBlank(answer))
            return false;
        first = false;
        // If two prompts share an answer name, the later answer overwrites the earlier one.
        answers.insert(prompt.answer, answer);
    }

    // Replaces the editor's whole text.
    editor->setText(record.textFor(databaseKind()).build(answers));
    return true;
}
