/*
 * Gives tests reach into the main window's members without the window exposing them to the
 * program.
 */
#pragma once

#include "app/tfmain.h"

// The tests' view into the main window: its components and subsystems,
// which the window keeps to itself.
class TFMainProbe {
public:
    // Holds a reference, so a probe must not outlive the window it was made from.
    explicit TFMainProbe(TFMain& window) : m_w(window) {}

    // The window itself is returned as its TFMainComponents.
    TFMainComponents& ui() const { return m_w; }
    // Pointer accessors pass the member on as it is. Reference accessors dereference theirs, so
    // those members must be set.
    Query* query() const { return m_w.m_query; }
    Transactions& transactions() const { return *m_w.m_transactions; }
    ExecuteCommand& executeCommand() const { return *m_w.m_execute; }
    ExportCommand& exportCommand() const { return *m_w.m_export; }
    ResultGrid& resultGrid() const { return *m_w.m_resultGrid; }
    LastFolder& lastFolder() const { return m_w.m_lastFolder; }
    FindReplace& findReplace() const { return m_w.findReplace(); }
    TemplateMenu* templateMenu() const { return m_w.m_templates; }
    SqlHistory* history() const { return m_w.m_history.get(); }
    WindowWait& windowWait() const { return *m_w.m_wait; }
    CatalogueReader& catalogue() const { return *m_w.m_catalogue; }
    BrowserDock& browser() const { return *m_w.m_browser; }

private:
    TFMain& m_w;
};
