#include "shell/ui/shellwindows.h"

#include "shell/settingsstore.h"
#include "shell/version2offer.h"
#include "shell/ui/aboutwindow.h"
#include "shell/ui/afterfirstpaint.h"
#include "shell/ui/latewindows.h"
#include "shell/ui/newsletterdialog.h"
#include "shell/ui/splashwindow.h"
#include "shell/ui/tipwindow.h"
#include "shell/ui/version2offerdialog.h"
#include "shell/ui/windowplacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>

ShellWindows::ShellWindows(SettingsStore &settings, Shell &shell, const HelpService &help, QObject *parent)
    : QObject(parent), m_settings(settings), m_shell(shell), m_help(help),
      m_addresses(MakerAddresses::fromSettings(settings))
{
}

ShellWindows::~ShellWindows()
{
    if (m_tip)
        delete m_tip.data();
}

void ShellWindows::showSplash()
{
    if (!m_splash)
        m_splash = std::make_unique<SplashWindow>(m_shell, m_addresses, m_artworkCache);
    m_splash->show();
    m_splash->raise();
    m_mainWindowPainted = false;
    m_closeSplashWhenPainted = false;
    qApp->installEventFilter(this);
    // Paint it now: the start-up keeps the event loop busy until the main window exists.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ShellWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_splash)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::Paint && widget && m_mainWindow && widget->window() == m_mainWindow) {
        m_mainWindowPainted = true;
        if (m_closeSplashWhenPainted)
            QTimer::singleShot(0, this, &ShellWindows::freeSplash);
    } else if (event->type() == QEvent::Show && qobject_cast<QDialog *>(watched) && m_splash->isVisible()) {
        // The splash stays on top: a message or question of the start-up must not lie under it.
        m_splash->hide();
    }
    return false;
}

void ShellWindows::freeSplash()
{
    qApp->removeEventFilter(this);
    m_closeSplashWhenPainted = false;
    m_splash.reset();
}

void ShellWindows::closeSplash()
{
    if (m_splash && m_mainWindow && m_mainWindow->isVisible() && !m_mainWindowPainted) {
        m_closeSplashWhenPainted = true;
        return;
    }
    freeSplash();
}

TipWindow *ShellWindows::tipWindow() const { return m_tip; }

TipWindow *ShellWindows::placedTip()
{
    if (!m_tip) {
        m_tip = new TipWindow(m_settings, m_help);
        centreWindow(m_tip, m_mainWindow);
    } else if (m_mainWindow && m_mainWindow->isVisible()) {
        centreWindow(m_tip, m_mainWindow);
    }
    // Shown at start right after the main window, which a window manager may map later and
    // stack on top: as a transient of the main window the tip stays above it, and it is raised
    // and activated again once the main window's showing has been processed.
    if (m_mainWindow && m_mainWindow->windowHandle()) {
        m_tip->winId();
        m_tip->windowHandle()->setTransientParent(m_mainWindow->windowHandle());
    }
    return m_tip;
}

void ShellWindows::showTipOfTheDay() { LateWindows::show(placedTip(), LateWindows::Kind::Tip); }

void ShellWindows::openTipOfTheDay()
{
    LateWindows::userOpened(placedTip());
    showPaintedOnce(m_tip);
    m_tip->raise();
    m_tip->activateWindow();
    QTimer::singleShot(0, m_tip, [tip = m_tip] {
        tip->raise();
        tip->activateWindow();
    });
}

void ShellWindows::openAbout()
{
    AboutWindow about(m_shell, m_addresses, m_mainWindow);
    centreWindow(&about, m_mainWindow);
    run(about);
}

void ShellWindows::openNewsletter()
{
    NewsletterDialog newsletter(m_shell, m_help, m_addresses, m_mainWindow);
    centreWindow(&newsletter, m_mainWindow);
    run(newsletter);
}

void ShellWindows::offerOldVersionImport(const QString &programFile, ImportWizardLauncher &wizard)
{
    const QString folder = Version2Offer::folder(m_settings, programFile);
    if (!Version2Offer::shouldOffer(m_settings, folder))
        return;
    if (m_splash && m_splash->isVisible())
        m_splash->hide();
    bool accepted = false;
    {
        Version2OfferDialog offer(m_settings, m_help);
        centreWindow(&offer, nullptr);
        accepted = run(offer) == QDialog::Accepted;
    }
    // The dialog has stored ShowImport by now, before the wizard opens.
    if (accepted)
        wizard.openVersion2Import(folder, Version2Offer::wizardSourceFile());
}

void ShellWindows::setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

int ShellWindows::run(QDialog &dialog) { return m_runner ? m_runner(dialog) : dialog.exec(); }
