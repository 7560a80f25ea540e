#pragma once

#include "addressbook/phonedialerrules.h"
#include "shell/translatable.h"

#include <QDialog>

class DialogButton;
class HelpService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// "Modem Settings": the line the dialer uses, tone or pulse dialling, and the local area call
// prefix. It reads and writes no settings itself: the dialer fills it and takes the values back
// after OK.
class ModemSettingsDialog : public QDialog, public Translatable
{
    Q_OBJECT
public:
    // The line named `settings.activeDevName` (any letter case) is chosen, else the first one.
    ModemSettingsDialog(const QStringList &lineNames, const DialerSettings &settings, const HelpService *help,
                        QWidget *parent = nullptr);

    // The dialer's settings with the four values of the dialog (the redial values as given).
    DialerSettings settings() const;

    void translateTexts() override;

    QComboBox *deviceBox() const { return m_device; }
    QRadioButton *toneButton() const { return m_tone; }
    QRadioButton *pulseButton() const { return m_pulse; }
    QCheckBox *prefixBox() const { return m_dialPrefix; }
    QLineEdit *prefixEdit() const { return m_prefix; }
    QToolButton *waitButton() const { return m_wait; }
    QToolButton *pauseButton() const { return m_pause; }
    DialogButton *okButton() const { return m_ok; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updatePrefixControls();
    void appendToPrefix(const QString &text);

    DialerSettings m_settings;
    QLabel *m_deviceLabel = nullptr;
    QComboBox *m_device = nullptr;
    QRadioButton *m_tone = nullptr;
    QRadioButton *m_pulse = nullptr;
    QCheckBox *m_dialPrefix = nullptr;
    QLineEdit *m_prefix = nullptr;
    QToolButton *m_wait = nullptr;
    QToolButton *m_pause = nullptr;
    DialogButton *m_ok = nullptr;
    DialogButton *m_cancel = nullptr;
};
