#pragma once

class EditorHost;
class KindSource;
class StatusPanels;
struct TemplateRecord;

// What a template run needs of the main window.
struct TemplateContext {
    EditorHost& editors;
    const StatusPanels& status; // panel 7 (pnUsuario) holds the logged user
    const KindSource& kind;
};

// The status bar panel the login writes the user name into.
constexpr int userPanel = 7;

// Runs one template: opens a new tab unless the current editor is empty,
// asks the prompts, and replaces the editor's text with the built text.
// Returns false when a blank first answer ended the run before writing.
bool runTemplate(const TemplateRecord& record, const TemplateContext& context);
