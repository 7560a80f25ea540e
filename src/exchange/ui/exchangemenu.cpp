#include "exchange/ui/exchangemenu.h"

#include "exchange/ui/importwizard.h"
#include "shell/ui/windowplacement.h"

ExchangeMenu::ExchangeMenu(AppContext &context, QWidget *mainWindow) : m_context(context), m_mainWindow(mainWindow) {}

void ExchangeMenu::openImport(MainPage page)
{
    ImportWizard wizard(m_context, m_help, m_importers, m_mainWindow);
    wizard.openFromMenu(page);
    wizard.adjustSize();
    centreWindow(&wizard, m_mainWindow);
    wizard.exec();
}
