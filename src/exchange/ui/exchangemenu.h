#pragma once

#include "exchange/importers.h"
#include "shell/ui/mainwindowhooks.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppContext;
class DatabaseExportWriter;
class HelpService;
struct AppointmentEditorState;
struct ContactRecord;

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
    // File > Add from: the first entry of a card or calendar file in a new, unsaved editor.
    void addFromVCard() override;
    void addFromVCalendar() override;
    // Where the entries go: the contact and appointment editor openers.
    void setAddFromTargets(std::function<void(const ContactRecord &)> card,
                           std::function<void(const AppointmentEditorState &)> event)
    {
        m_openCard = std::move(card);
        m_openEvent = std::move(event);
    }
    // The open dialog: (filter, last file) → chosen file, empty when cancelled. Tests replace it.
    using OpenFileRunner = std::function<QString(const QString &filter, const QString &lastFile)>;
    void setOpenFileRunner(OpenFileRunner runner) { m_openFile = std::move(runner); }

private:
    // The chosen file's bytes; none when nothing is to be read (cancelled, missing, refused with a
    // message already shown).
    std::optional<QByteArray> chooseAndRead(const QString &filter);
    void reportFileError();
    void reportEntriesNotRead(qsizetype count);

    AppContext &m_context;
    QPointer<QWidget> m_mainWindow;
    const HelpService *m_help = nullptr;
    WorkspaceCommands *m_workspace = nullptr;
    DatabaseExportWriter *m_databaseWriter = nullptr;
    Importers m_importers;
    std::function<void(const ContactRecord &)> m_openCard;
    std::function<void(const AppointmentEditorState &)> m_openEvent;
    OpenFileRunner m_openFile;
    QString m_lastAddFromFile; // shared by both commands
};
