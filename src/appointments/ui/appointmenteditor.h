#pragma once

#include "shell/ui/recordeditorwindow.h"

#include "appointments/appointmenteditorstate.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexthost.h"
#include "richtext/ui/richtextpages.h"
#include "shell/translatable.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppContext;
class AppointmentEditorDialogs;
struct RecurrenceEdit;
class DateField;
class DialogButton;
class HelpService;
class NumericEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QToolButton;
class TabButton;

// What every appointment editor is given by its opener; all of it outlives the editors.
struct AppointmentEditorServices
{
    AppContext *context = nullptr;
    const HelpService *help = nullptr;           // F1; none in tests
    AppointmentEditorDialogs *dialogs = nullptr; // the recurrence and alarm dialogs; none: nothing changes
    QWidget *mainWindow = nullptr;               // placement and the question's centre
};

// The appointment editor: a top-level window of its own (own taskbar entry), deleted on close,
// listed in the window registry while it exists. It shows an AppointmentEditorState, applies the
// field rules to it and stores it on OK, Apply, Enter, Ctrl+S and Yes of the close question.
class AppointmentEditor : public RecordEditorWindow, public RichTextHost
{
    Q_OBJECT

public:
    // Create, register, fill and show. `startChanged` makes the editor start with Apply enabled
    // (an imported appointment is not stored yet).
    static AppointmentEditor *createNew(const AppointmentEditorServices &services, const AppointmentEditorState &seed,
                                        bool startChanged = false);
    static AppointmentEditor *createForRecord(const AppointmentEditorServices &services,
                                              const AppointmentRecord &record);
    ~AppointmentEditor() override;

    // The editor as it would be stored now (fields read from the controls).
    AppointmentEditorState currentState() const;
    bool hasChanges() const { return isDirty(); }
    // The state shown while Apply is enabled.
    std::optional<RecoveredEdit> unsavedEdit() const override;
    // Puts kept changes (unsavedEdit's state) into the editor, which then counts as changed.
    // False when the state does not read; nothing changes then.
    bool applyRecovered(const QByteArray &state);
    // A reminder was snoozed: "Remind before:" is ticked.
    void reminderSnoozed() override;
    // Marked completed elsewhere: completion 100 and the completion rule.
    void markedCompleted() override;

    void translateTexts() override;
    QString linkHint() const { return m_linkHint; }

    QWidget *controlBeforeEditor() const override;
    QWidget *okButton() const override;
    QWidget *hostWindow() const override { return const_cast<AppointmentEditor *>(this); }
    AppContext *appContext() const override { return services().context; }
    const HelpService *helpService() const override { return services().help; }

    // The controls, for the tests and the screenshots.
    RichTextEditor *richText() const { return m_richText; }
    QLineEdit *titleEdit() const { return m_title; }
    DateField *beginDate() const { return m_beginDate; }
    QTimeEdit *beginTime() const { return m_beginTime; }
    DateField *endDate() const { return m_endDate; }
    QTimeEdit *endTime() const { return m_endTime; }
    QCheckBox *reminderBox() const { return m_reminder; }
    NumericEdit *amountEdit() const { return m_amount; }
    QComboBox *unitBox() const { return m_unit; }
    QToolButton *alarmButton() const { return m_alarmButton; }
    QComboBox *priorityBox() const { return m_priority; }
    NumericEdit *completionEdit() const { return m_completion; }
    QToolButton *completedButton() const { return m_completedButton; }
    QComboBox *kindBox() const { return m_kind; }
    QToolButton *customizeButton() const { return m_customize; }
    TabButton *generalTab() const { return m_pages->generalTab(); }
    TabButton *descriptionTab() const { return m_pages->descriptionTab(); }
    void showPage(RichTextEditor::Page page) { m_pages->showPage(page); }

    // The designed client size, also the smallest.
    static QSize designedSize() { return {426, 348}; }

protected:
    void showing() override;
    // The save without closing: checks, writes, notifies. False when nothing was stored.
    bool storeRecord() override;
    bool ownsEnter(const QWidget *focus) const override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AppointmentEditor(const AppointmentEditorServices &services);
    void buildControls();
    void fill(const AppointmentEditorState &state);
    void markChanged();
    void updateReminderControls();
    void setBox(ReminderBox box);
    ReminderBox box() const;
    void showDates();
    void setDatesEnabled(bool enabled);

    void beginChanged();
    void endChanged();
    void kindPicked(int index);
    void customize();
    void takeRecurrence(const RecurrenceEdit &edited);
    void alarmOptions();
    void numberEdited(NumericEdit *field, const QString &text);
    void completionPosition(int value);
    void markCompletedClicked();
    void reminderClicked();
    void warn(const QString &text);

    AppointmentEditorServices m_services;
    AppointmentEditorState m_state;
    QString m_linkHint;
    bool m_filling = false;
    bool m_descriptionEdited = false;
    bool m_valueCut = false; // a stored value was longer than its line field holds
    bool m_descriptionDamaged = false;

    RichTextEditor *m_richText = nullptr;
    RichTextPages *m_pages = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_beginLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    QLabel *m_priorityLabel = nullptr;
    QLabel *m_completionLabel = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLineEdit *m_title = nullptr;
    DateField *m_beginDate = nullptr;
    QTimeEdit *m_beginTime = nullptr;
    DateField *m_endDate = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QCheckBox *m_reminder = nullptr;
    NumericEdit *m_amount = nullptr;
    QComboBox *m_unit = nullptr;
    QToolButton *m_alarmButton = nullptr;
    QComboBox *m_priority = nullptr;
    NumericEdit *m_completion = nullptr;
    QToolButton *m_completedButton = nullptr;
    QComboBox *m_kind = nullptr;
    QToolButton *m_customize = nullptr;
};
