#pragma once

#include "addressbook/dialerstate.h"
#include "shell/messageboxflag.h"
#include "shell/translatable.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>

class AppContext;
class DialogButton;
class HelpService;
class NumericEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class QToolButton;
class SectionButton;
class TelephonyLine;

// The contacts the dialer offers, as the address list shows them: (title, record ID) in list
// order.
using DialerContacts = QList<std::pair<QString, qint64>>;

// "Phone Dialer": dials a contact's phone numbers, or a number typed or picked from the dial
// history, on a telephony line, and redials after a busy ending. Its settings are read when it
// is made and written when it closes; the dial history lasts for the run.
class PhoneDialer : public QDialog, public Translatable
{
    Q_OBJECT
public:
    // `line` outlives the dialer; `help` may be null.
    PhoneDialer(AppContext &context, TelephonyLine &line, const HelpService *help, QWidget *parent = nullptr);
    ~PhoneDialer() override;

    // The contact box's items; `current` (an index into `contacts`, or -1) is selected.
    void setContacts(const DialerContacts &contacts, int current);

    // The steps of showing: the lines, the idle state, "Ready", the contact's numbers, then the
    // line opened. Runs once, right after the window first shows.
    void start();

    void translateTexts() override;

    DialerState &state() { return *m_state; }
    const QStringList &phoneFields() const { return m_fields; }
    // The record the contact box names: its selected item while the text is that item's.
    std::optional<qint64> selectedContactId() const;

    QComboBox *numberBox() const { return m_number; }
    QComboBox *contactBox() const { return m_contact; }
    QTableWidget *numbersGrid() const { return m_grid; }
    // The keys 1-9, *, 0, # in that order, then W, P and Clear.
    QToolButton *key(int index) const { return m_keys.at(index); }
    SectionButton *dialButton() const { return m_dial; }
    SectionButton *hangUpButton() const { return m_hangUp; }
    SectionButton *selectFieldsButton() const { return m_selectFields; }
    SectionButton *modemSettingsButton() const { return m_modemSettings; }
    QCheckBox *redialBox() const { return m_redial; }
    NumericEdit *intervalEdit() const { return m_interval; }
    QLabel *statusLabel() const { return m_status; }
    DialogButton *closeButton() const { return m_close; }

    // The dialogs of the two buttons, run modally; tests replace them (null restores them).
    using ModemSettingsRunner = std::function<std::optional<DialerSettings>(const QStringList &, const DialerSettings &)>;
    using FieldsRunner = std::function<std::optional<QStringList>(const QStringList &)>;
    void setDialogRunners(ModemSettingsRunner modem, FieldsRunner fields);

public slots:
    void dialNumber();
    void hangUp();
    void openModemSettings();
    void openSelectFields();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void fillNumbers();
    void numberRowChosen(int row, bool dial);
    void appendToNumber(const QString &text);
    void modeChanged();
    void redialClicked(bool on);
    void intervalEdited(const QString &text);
    void noDevicesMessage();
    std::optional<DialerSettings> runModemSettings(const QStringList &names, const DialerSettings &settings);
    std::optional<QStringList> runSelectFields(const QStringList &fields);

    AppContext &m_context;
    const HelpService *m_help;
    DialerState *m_state;
    QStringList m_fields;
    bool m_started = false;
    bool m_closed = false;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    ModemSettingsRunner m_modemRunner;
    FieldsRunner m_fieldsRunner;

    QLabel *m_numberLabel = nullptr;
    QComboBox *m_number = nullptr;
    QLabel *m_contactLabel = nullptr;
    QComboBox *m_contact = nullptr;
    QTableWidget *m_grid = nullptr;
    QList<QToolButton *> m_keys;
    SectionButton *m_dial = nullptr;
    SectionButton *m_hangUp = nullptr;
    SectionButton *m_selectFields = nullptr;
    SectionButton *m_modemSettings = nullptr;
    QCheckBox *m_redial = nullptr;
    QLabel *m_intervalLabel = nullptr;
    NumericEdit *m_interval = nullptr;
    QLabel *m_secondsLabel = nullptr;
    QLabel *m_status = nullptr;
    DialogButton *m_close = nullptr;
};
