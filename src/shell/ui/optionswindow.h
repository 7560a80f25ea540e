#pragma once

#include "platform/autostart.h"
#include "shell/optionsrules.h"
#include "shell/translatable.h"

#include <QColor>
#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppContext;
class BlueFrame;
class CustomTitles;
class DialogButton;
class HelpService;
class MessageBoxUpGuard;
class NumericEdit;
class PageHeading;
class GlyphButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SoundPlayer;

// The file, font and colour dialogs of the Options window (tests answer them instead).
class OptionsDialogs
{
public:
    virtual ~OptionsDialogs() = default;
    // A wave file to open, starting at `start` (a file or folder); empty when cancelled.
    virtual QString openSoundFile(QWidget *parent, const QString &start);
    // The file the automatic backup writes, preset to `preset` (a full path); empty when cancelled.
    virtual QString saveBackupFile(QWidget *parent, const QString &preset);
    virtual std::optional<FontSetting> chooseFont(QWidget *parent, const FontSetting &font);
    virtual std::optional<QColor> chooseColor(QWidget *parent, const QColor &initial);
};

// What Save changes in the main window. The defaults do nothing (no main window yet).
class OptionsWindowHooks
{
public:
    virtual ~OptionsWindowHooks() = default;
    // The appointment day list takes these widths for its optional columns, fits its columns to
    // its width and, when the day list is the page shown, lists the day again.
    virtual void applyDayListColumns(const DayListColumnWidths &widths) {}
    // The address list shows its titles again (default or custom).
    virtual void refreshAddressList() {}
};

// The Options window: the dialog that edits the live `Options` of the run. Every change a page
// makes is written into the model at once (the rest of the program sees it); Save checks,
// applies and stores it; any other close (Cancel, Esc, the close box) loads the stored values
// back, so nothing unsaved survives. One window lives for the whole run and keeps the page last
// chosen from one showing to the next.
class OptionsWindow : public QDialog, public Translatable
{
    Q_OBJECT

public:
    // `context.options()` must be set. `help` and `sound` must outlive the window.
    OptionsWindow(AppContext &context, const HelpService &help, SoundPlayer &sound, QWidget *parent = nullptr);
    ~OptionsWindow() override;

    // Optional collaborators; the window works without each (not owned).
    // Releases the global hot key and registers the one a text names (the frame's hot key).
    void setHotKeyApplier(std::function<void(const QString &)> apply) { m_applyHotKey = std::move(apply); }
    void setHooks(OptionsWindowHooks *hooks);
    void setCustomTitles(CustomTitles *titles);
    void setDialogs(OptionsDialogs *dialogs);
    void setAutostart(AutostartEntry entry) { m_autostart = std::move(entry); }
    // The program the start-up entry starts (default: the running program).
    void setProgramFile(const QString &file) { m_programFile = file; }

    // Sets every text from the language table; does nothing while no language is loaded.
    void translateTexts() override;

    OptionsPage currentPage() const;
    void selectNode(int nodeIndex);
    QTreeWidgetItem *node(int nodeIndex) const { return m_nodes[nodeIndex]; }

    // The buttons.
    void restoreDefaults();
    // Validates, applies, stores and closes; false when a check refused (the window stays open).
    bool save();

    // Change flags, for the main window and the tests.
    bool appointmentViewChanged() const { return m_appointmentViewChanged; }
    bool titleModeChanged() const { return m_titleModeChanged; }
    bool customTitleFieldsChanged() const { return m_customTitleFieldsChanged; }
    const FontSetting &pendingFont() const { return m_pendingFont; }

    // The message of the numeric check, looked up when shown.
    static QString rangeMessage(int minimum, int maximum);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTree();
    void buildPages();
    QWidget *buildGeneralPage();
    QWidget *buildSoundPage();
    QWidget *buildAdditionalPage();
    QWidget *buildBackupPage();
    QWidget *buildAppointmentsPage();
    QWidget *buildAddressBookPage();
    QWidget *buildRemindersPage();
    void connectControls();
    void setTexts();

    // Model -> controls (loading, showing, Default).
    void fillControls();
    void prepareShowing();
    void finishClosing();

    void applyEnablingRules();
    void updateFileLabels();
    void updateFontLabel();
    // The numeric check of a field's text; `typing` lets an emptied field wait for the new number.
    void checkNumber(NumericEdit *field, bool takeFocus, bool typing);
    // Save's check of the emptied number fields: the first one shows the message on its page.
    bool checkEmptyNumbers();
    void setAgeBound();
    void pickSound(bool appointment);
    void testSound(bool appointment);
    void pickBackupFile();
    void pickFont();
    void colorChosen(int index);
    void defaultTitleToggled();
    void customTitleToggled();
    void selectTitleFields();
    void applyHotKey();
    void applyStartupEntry();
    void applyDayListColumns();
    bool detectStartupEntry();

    AppContext &m_context;
    Options &m_options;
    const HelpService &m_help;
    SoundPlayer &m_sound;
    std::function<void(const QString &)> m_applyHotKey;
    OptionsWindowHooks *m_hooks;
    CustomTitles *m_titles;
    OptionsDialogs *m_dialogs;
    std::unique_ptr<OptionsWindowHooks> m_noHooks;
    std::unique_ptr<CustomTitles> m_ownTitles;
    std::unique_ptr<OptionsDialogs> m_standardDialogs;
    AutostartEntry m_autostart;
    QString m_programFile;

    FontSetting m_pendingFont; // `PendingFont`
    int m_lastColorIndex = 0;  // `LastColorIndex`
    bool m_appointmentViewChanged = false;
    bool m_titleModeChanged = false;
    bool m_customTitleFieldsChanged = false;
    bool m_customTitleChosen = false; // the stored choice, as last loaded
    bool m_startupEntryWanted = true; // `CheckBox6`
    bool m_shown = false;   // shown to the user: the handlers set change flags
    bool m_filling = false; // the controls are being set from the model
    std::unique_ptr<MessageBoxUpGuard> m_messageBoxUp;
    // The numeric fields, each with whether it takes the focus after the range message.
    std::vector<std::pair<NumericEdit *, bool>> m_numberFields;

    QTreeWidget *m_tree = nullptr;
    std::array<QTreeWidgetItem *, 9> m_nodes{};
    QStackedWidget *m_pages = nullptr;
    std::array<PageHeading *, OptionsPageCount> m_headings{};
    DialogButton *m_defaultButton = nullptr;
    DialogButton *m_saveButton = nullptr;
    DialogButton *m_cancelButton = nullptr;

    // General
    QCheckBox *m_runAtStartupCheck = nullptr;
    QCheckBox *m_splashCheck = nullptr;
    QCheckBox *m_openAtRunCheck = nullptr;
    QCheckBox *m_openTodayCheck = nullptr;
    QCheckBox *m_showClockCheck = nullptr;
    QLabel *m_startPageLabel = nullptr;
    QComboBox *m_startPageCombo = nullptr;
    QCheckBox *m_deleteConfirmationCheck = nullptr;
    QLabel *m_hotKeyLabel = nullptr;
    QLineEdit *m_hotKeyEdit = nullptr;
    QLabel *m_hotKeyTailLabel = nullptr;
    // Sound
    QLabel *m_appointmentSoundHeading = nullptr;
    QCheckBox *m_appointmentSoundCheck = nullptr;
    BlueFrame *m_appointmentSoundFrame = nullptr;
    QLabel *m_appointmentSoundLabel = nullptr;
    GlyphButton *m_appointmentSoundBrowse = nullptr;
    GlyphButton *m_appointmentSoundTest = nullptr;
    QLabel *m_addressSoundHeading = nullptr;
    QCheckBox *m_addressSoundCheck = nullptr;
    BlueFrame *m_addressSoundFrame = nullptr;
    QLabel *m_addressSoundLabel = nullptr;
    GlyphButton *m_addressSoundBrowse = nullptr;
    GlyphButton *m_addressSoundTest = nullptr;
    // Additional
    QLabel *m_stickersHeading = nullptr;
    QLabel *m_initialColorLabel = nullptr;
    QRadioButton *m_randomColorRadio = nullptr;
    QRadioButton *m_selectedColorRadio = nullptr;
    QComboBox *m_colorCombo = nullptr;
    QLabel *m_deleteHeading = nullptr;
    QCheckBox *m_deleteOldCheck = nullptr;
    NumericEdit *m_deleteAgeEdit = nullptr;
    QComboBox *m_deleteAgeUnitCombo = nullptr;
    QLabel *m_textEditorHeading = nullptr;
    QLabel *m_defaultFontLabel = nullptr;
    QLabel *m_fontNameLabel = nullptr;
    GlyphButton *m_fontButton = nullptr;
    // Backup
    QCheckBox *m_autoBackupCheck = nullptr;
    NumericEdit *m_backupIntervalEdit = nullptr;
    QLabel *m_backupDaysLabel = nullptr;
    QLabel *m_backupFileCaption = nullptr;
    BlueFrame *m_backupFileFrame = nullptr;
    QLabel *m_backupFileLabel = nullptr;
    GlyphButton *m_backupFileBrowse = nullptr;
    QCheckBox *m_backupConfirmationCheck = nullptr;
    // Appointments
    QLabel *m_displayFieldsLabel = nullptr;
    QCheckBox *m_beginCheck = nullptr;
    QComboBox *m_beginFormatCombo = nullptr;
    QCheckBox *m_endCheck = nullptr;
    QComboBox *m_endFormatCombo = nullptr;
    QCheckBox *m_priorityCheck = nullptr;
    QCheckBox *m_completionCheck = nullptr;
    QCheckBox *m_reminderCheck = nullptr;
    NumericEdit *m_reminderEdit = nullptr;
    QComboBox *m_reminderUnitCombo = nullptr;
    // Address Book
    QLabel *m_whichTitleLabel = nullptr;
    QRadioButton *m_defaultTitleRadio = nullptr;
    QRadioButton *m_customTitleRadio = nullptr;
    QToolButton *m_selectFieldsButton = nullptr;
    QCheckBox *m_birthdayReminderCheck = nullptr;
    NumericEdit *m_birthdayReminderEdit = nullptr;
    QComboBox *m_birthdayReminderUnitCombo = nullptr;
    // Reminders
    QLabel *m_snoozeLabel = nullptr;
    QLabel *m_appointmentSnoozeLabel = nullptr;
    NumericEdit *m_appointmentSnoozeEdit = nullptr;
    QComboBox *m_appointmentSnoozeUnitCombo = nullptr;
    QLabel *m_addressSnoozeLabel = nullptr;
    NumericEdit *m_addressSnoozeEdit = nullptr;
    QComboBox *m_addressSnoozeUnitCombo = nullptr;
};
