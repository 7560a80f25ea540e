#pragma once

#include "shell/tipofday.h"
#include "shell/translatable.h"

#include <QLabel>
#include <QWidget>

class DialogButton;
class HelpService;
class LinkLabel;
class PictureButton;
class QCheckBox;
class SettingsStore;

// The separator line under the tip window's heading.
class TipSeparator : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *e) override;
};

// Help > Tip of the day, and at start-up while "Show tips at startup" is on. Opens on the tip
// after the one shown last; closing remembers the tip and the check box. Has a taskbar button of
// its own and is freed when closed.
class TipWindow : public QWidget, public Translatable
{
    Q_OBJECT

public:
    // `settings` and `help` must outlive the window.
    TipWindow(SettingsStore &settings, const HelpService &help);

    int tipIndex() const { return m_tipIndex; }
    QString shownText() const;
    bool showTipsChecked() const;
    void setShowTipsChecked(bool checked);

    void showNextTip();
    void showPreviousTip();
    // "More details..." and F1: the help topic of the tip shown.
    void openTipHelp();

    void translateTexts() override;
    void refreshAfterLanguageSwitch() override { showTip(); }

    LinkLabel *detailsLink() const { return m_details; }
    DialogButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void showTip();

    SettingsStore &m_settings;
    const HelpService &m_help;
    int m_tipIndex = 1;
    QLabel *m_icon;
    QLabel *m_heading;
    TipSeparator *m_separator;
    QLabel *m_text;
    PictureButton *m_previous;
    PictureButton *m_next;
    LinkLabel *m_details;
    QCheckBox *m_showTips;
    DialogButton *m_ok;
};
