#pragma once

#include "exchange/importers.h"
#include "exchange/propertylines.h"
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
    // Where the entries go: the contact and appointment editor openers, each giving the editor it
    // opened (brought to the front once the notices are read).
    void setAddFromTargets(std::function<QWidget *(const ContactRecord &)> card,
                           std::function<QWidget *(const AppointmentEditorState &)> event)
    {
        m_openCard = std::move(card);
        m_openEvent = std::move(event);
    }
    // The open dialog: (filter, last file) → chosen file, empty when cancelled. Tests replace it.
    using OpenFileRunner = std::function<QString(const QString &filter, const QString &lastFile)>;
    void setOpenFileRunner(OpenFileRunner runner) { m_openFile = std::move(runner); }

private:
    void giveKeyboardBack();
    // The chosen file's bytes; none when nothing is to be read (cancelled, missing, refused with a
    // message already shown).
    std::optional<QByteArray> chooseAndRead(const QString &filter);
    // "Error reading file." with the reason below it, when there is one to give.
    void reportFileError(const QString &reason = {});
    void reportRefusal(EntryFileRefusal refusal, bool calendar);
    // The count of entries not read and the notices about what the file held beyond the opened
    // entry, over the new editor, which then comes to the front.
    void finishAddFrom(QWidget *editor, int notRead, QStringList notices);

    AppContext &m_context;
    QPointer<QWidget> m_mainWindow;
    const HelpService *m_help = nullptr;
    WorkspaceCommands *m_workspace = nullptr;
    DatabaseExportWriter *m_databaseWriter = nullptr;
    Importers m_importers;
    std::function<QWidget *(const ContactRecord &)> m_openCard;
    std::function<QWidget *(const AppointmentEditorState &)> m_openEvent;
    OpenFileRunner m_openFile;
    QString m_lastAddFromFile; // shared by both commands
};
