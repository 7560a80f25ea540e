#pragma once

#include "exchange/importers.h"
#include "shell/version2offer.h"

#include <functional>

class AppContext;
class HelpService;
class ImportWizard;

// The start-up offer's way into the import wizard: a new wizard centred on the screen, preset
// to the version-2 format with the offered folder's "group.cds", shown modally.
class ImportWizardOpener : public ImportWizardLauncher
{
public:
    // `context` and `help` (may be null) must outlive the opener.
    ImportWizardOpener(AppContext &context, const HelpService *help, Importers importers = {});

    void openVersion2Import(const QString &folder, const QString &sourceFile) override;
    void setImporters(Importers importers) { m_importers = importers; }

    // Tests run the wizard their own way instead of a modal loop.
    using Runner = std::function<void(ImportWizard &)>;
    void setRunner(Runner runner) { m_runner = std::move(runner); }

private:
    AppContext &m_context;
    const HelpService *m_help;
    Importers m_importers;
    Runner m_runner;
};
