#include "exchange/ui/exchangemenu.h"

#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwizard.h"
#include "shell/ui/windowplacement.h"

ExchangeMenu::ExchangeMenu(AppContext &context, QWidget *mainWindow) : m_context(context), m_mainWindow(mainWindow) {}

void ExchangeMenu::openExport(MainPage page)
{
    // The time grid counts as the appointments page.
    auto *window = new ExportWindow(m_context, page == MainPage::None ? MainPage::Appointments : page, m_mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setHelp(m_help);
    if (m_workspace)
        window->setSelectedRecord([workspace = m_workspace](MainPage p) { return workspace->selectedRecordId(p); });
    if (m_databaseWriter)
        window->setDatabaseWriter(m_databaseWriter);
    window->adjustSize();
    centreWindow(window, m_mainWindow);
    window->exec();
}

void ExchangeMenu::openImport(MainPage page)
{
    ImportWizard wizard(m_context, m_help, m_importers, m_mainWindow);
    wizard.openFromMenu(page);
    wizard.adjustSize();
    centreWindow(&wizard, m_mainWindow);
    wizard.exec();
}
