/*
 * Runs each start-up offer in a fresh stack-built import wizard, preset and sized before it is
 * centred.
 */
#include "exchange/ui/importwizardopener.h"

#include "exchange/ui/importwizard.h"
#include "shell/ui/windowplacement.h"

#include <QDir>

ImportWizardOpener::ImportWizardOpener(AppContext &context, const HelpService *help, Importers importers)
    : m_context(context), m_help(help), m_importers(importers)
{
}

void ImportWizardOpener::openVersion2Import(const QString &folder, const QString &sourceFile)
{
    ImportWizard wizard(m_context, m_help, m_importers);
    wizard.openFromOffer(QDir(folder).filePath(sourceFile));
    wizard.adjustSize();
    centreWindow(&wizard, nullptr);
    // The runner replaces exec() and must not keep the reference: the wizard is destroyed when
    // this method returns.
    if (m_runner)
        m_runner(wizard);
    else
        wizard.exec();
}
