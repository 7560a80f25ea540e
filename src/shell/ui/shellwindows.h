#pragma once

#include "shell/makeraddresses.h"
#include "shell/startup.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class HelpService;
class ImportWizardLauncher;
class QDialog;
class QWidget;
class SettingsStore;
class Shell;
class SplashWindow;
class TipWindow;

// Opens the shell's small windows: the splash during start-up, the tip of the day, About, the
// newsletter and the version-2 offer. The main window's Help menu and the start-up reach them here.
class ShellWindows : public QObject, public StartupHooks
{
    Q_OBJECT

public:
    // All three must outlive this object.
    ShellWindows(SettingsStore &settings, Shell &shell, const HelpService &help, QObject *parent = nullptr);
    ~ShellWindows() override;

    // The window the dialogs centre on (the tip window only while it is visible).
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // The file the splash keeps its drawn artwork in (empty: none).
    void setArtworkCache(const QString &file) { m_artworkCache = file; }
    const MakerAddresses &addresses() const { return m_addresses; }

    void showSplash() override;
    // Frees the splash window, once the main window has painted when it is showing: the splash
    // is seen until the program is. A dialog shown meanwhile (a start-up message) hides it.
    void closeSplash() override;
    // The tip at start, a window the program opens on its own (LateWindows).
    void showTipOfTheDay() override;
    SplashWindow *splash() const { return m_splash.get(); }

    // Help > Tip of the day: creates the window when it is not open, else only re-centres it and
    // brings it forward (the tip shown stays).
    void openTipOfTheDay();
    TipWindow *tipWindow() const;

    // Help > About Ambrell and Help > Information about updates, modal.
    void openAbout();
    void openNewsletter();

    // The last step of the main window's creation: when Main\ShowImport allows and the seven
    // version-2 files lie in the folder of the root value `File` (else of `programFile`), hides
    // the splash and asks; Yes opens the import wizard on those files.
    void offerOldVersionImport(const QString &programFile, ImportWizardLauncher &wizard);

    // How modal dialogs run (QDialog::exec by default); tests answer them instead.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int run(QDialog &dialog);
    void freeSplash();
    // The tip window made or re-centred, a transient of the main window, not shown yet.
    TipWindow *placedTip();

    SettingsStore &m_settings;
    Shell &m_shell;
    const HelpService &m_help;
    MakerAddresses m_addresses;
    QString m_artworkCache;
    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<SplashWindow> m_splash;
    bool m_mainWindowPainted = false;
    bool m_closeSplashWhenPainted = false;
    QPointer<TipWindow> m_tip;
    DialogRunner m_runner;
};
