#pragma once

#include "exchange/importers.h"
#include "shell/ui/mainwindowhooks.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class DatabaseExportWriter;
class HelpService;

// File > Import..., Export... and Add from: opens the exchange windows over the main window.
class ExchangeMenu : public ExchangeCommands
{
public:
    ExchangeMenu(AppContext &context, QWidget *mainWindow);

    // Help for F1 in the windows; the record selection of the lists; the database-file writer; the
    // importers the import wizard hands over to.
    void setHelp(const HelpService *help) { m_help = help; }
    void setWorkspace(WorkspaceCommands *workspace) { m_workspace = workspace; }
    void setDatabaseExportWriter(DatabaseExportWriter *writer) { m_databaseWriter = writer; }
    void setImporters(Importers importers) { m_importers = importers; }

    // The import wizard on its first step, centred over the main window, modal; the destination
    // follows `page`.
    void openImport(MainPage page) override;
    // The export window on the page of the main window's current list, modal.
    void openExport(MainPage page) override;
    void addFromVCard() override {}
    void addFromVCalendar() override {}

private:
    AppContext &m_context;
    QPointer<QWidget> m_mainWindow;
    const HelpService *m_help = nullptr;
    WorkspaceCommands *m_workspace = nullptr;
    DatabaseExportWriter *m_databaseWriter = nullptr;
    Importers m_importers;
};
