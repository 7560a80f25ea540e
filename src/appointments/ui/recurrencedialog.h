#pragma once

#include "appointments/recurrencedraft.h"
#include "appointments/ui/appointmenteditordialogs.h"
#include "controls/dropdowncalendar.h"
#include "shell/messageboxflag.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class BlueFrame;
class DateField;
class DialogButton;
class HelpService;
class NumericEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;

// "Advanced Recurrence Options": how an appointment repeats, when the series ends, and the begin
// and end of its first occurrence. Works on a copy of the editor's values (setUp) and hands them
// back only after Save (handBack); every opening starts afresh from daily, every day, does not end.
class RecurrenceDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 41;

    // `help` must outlive the dialog; `calendar` carries the week start of the weekday boxes.
    RecurrenceDialog(const HelpService &help, const CalendarSettings &calendar, QWidget *parent = nullptr);
    ~RecurrenceDialog() override;

    // The hand-over before showing: the editor's begin, end and pattern.
    void setUp(const RecurrenceEdit &current);
    // After Save: the new begin, end and the editor's pattern with the dialog's members written.
    RecurrenceEdit handBack(const RecurrencePattern &state) const;

    const RecurrenceDraft &draft() const { return *m_draft; }

    // Save's checks; closes with Accepted when they pass.
    void save();

    void done(int result) override;

    // The controls, for the tests.
    DateField *beginDateField() const { return m_beginDate; }
    QTimeEdit *beginTimeEdit() const { return m_beginTime; }
    DateField *endDateField() const { return m_endDate; }
    QTimeEdit *endTimeEdit() const { return m_endTime; }
    QRadioButton *kindRadio(RecurrenceKind kind) const { return m_kindRadios[size_t(kind)]; }
    QStackedWidget *pages() const { return m_pages; }
    QRadioButton *everyDaysRadio() const { return m_everyDaysRadio; }
    QRadioButton *everyWeekdayRadio() const { return m_everyWeekdayRadio; }
    NumericEdit *daysEdit() const { return m_daysEdit; }
    NumericEdit *weeksEdit() const { return m_weeksEdit; }
    QCheckBox *dayBox(int box) const { return m_dayBoxes[size_t(box - 1)]; } // 1..7
    QRadioButton *monthDayRadio() const { return m_monthDayRadio; }
    NumericEdit *monthDayEdit() const { return m_monthDayEdit; }
    NumericEdit *monthDayMonthsEdit() const { return m_monthDayMonthsEdit; }
    QRadioButton *monthWeekdayRadio() const { return m_monthWeekdayRadio; }
    QComboBox *monthWeekCombo() const { return m_monthWeekCombo; }
    QComboBox *monthWeekdayCombo() const { return m_monthWeekdayCombo; }
    NumericEdit *monthWeekdayMonthsEdit() const { return m_monthWeekdayMonthsEdit; }
    QRadioButton *yearDayRadio() const { return m_yearDayRadio; }
    QComboBox *yearMonthCombo() const { return m_yearMonthCombo; }
    NumericEdit *yearDayEdit() const { return m_yearDayEdit; }
    QRadioButton *yearWeekdayRadio() const { return m_yearWeekdayRadio; }
    QComboBox *yearWeekCombo() const { return m_yearWeekCombo; }
    QComboBox *yearWeekdayCombo() const { return m_yearWeekdayCombo; }
    QComboBox *yearWeekdayMonthCombo() const { return m_yearWeekdayMonthCombo; }
    QRadioButton *endRadio(RecurrenceEnd end) const { return m_endRadios[size_t(end)]; }
    NumericEdit *countEdit() const { return m_countEdit; }
    DateField *endsOnField() const { return m_endsOn; }
    DialogButton *saveButton() const { return m_save; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void buildPages();
    void translateTexts();
    void connectControls();
    // Shows the draft in every control, without running their handlers.
    void showDraft();
    // A change of the draft by a handler, then shown.
    void change(const std::function<void(RecurrenceDraft &)> &step);
    void onBeginChanged();
    void onEndChanged();
    void onEndsOnLeft();
    void checkNumber(NumericEdit *field);
    void focusOn(RecurrenceFocus focus);

    const HelpService &m_help;
    CalendarSettings m_calendar;
    std::optional<RecurrenceDraft> m_draft;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    bool m_filling = false;
    // Which controls leave with a synchronisation of the end of the series.
    QList<QWidget *> m_syncOnLeave;

    QLabel *m_picture = nullptr;
    QLabel *m_beginLabel = nullptr;
    QLabel *m_endLabel = nullptr;
    DateField *m_beginDate = nullptr;
    QTimeEdit *m_beginTime = nullptr;
    DateField *m_endDate = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QWidget *m_patternFrame = nullptr;
    std::array<QRadioButton *, 4> m_kindRadios{};
    QStackedWidget *m_pages = nullptr;

    QRadioButton *m_everyDaysRadio = nullptr;
    NumericEdit *m_daysEdit = nullptr;
    QLabel *m_daysLabel = nullptr;
    QRadioButton *m_everyWeekdayRadio = nullptr;

    QLabel *m_recurEveryLabel = nullptr;
    NumericEdit *m_weeksEdit = nullptr;
    QLabel *m_weeksOnLabel = nullptr;
    std::array<QCheckBox *, 7> m_dayBoxes{};

    QRadioButton *m_monthDayRadio = nullptr;
    NumericEdit *m_monthDayEdit = nullptr;
    QLabel *m_ofEveryLabel1 = nullptr;
    NumericEdit *m_monthDayMonthsEdit = nullptr;
    QLabel *m_monthsLabel1 = nullptr;
    QRadioButton *m_monthWeekdayRadio = nullptr;
    QComboBox *m_monthWeekCombo = nullptr;
    QComboBox *m_monthWeekdayCombo = nullptr;
    QLabel *m_ofEveryLabel2 = nullptr;
    NumericEdit *m_monthWeekdayMonthsEdit = nullptr;
    QLabel *m_monthsLabel2 = nullptr;

    QRadioButton *m_yearDayRadio = nullptr;
    QComboBox *m_yearMonthCombo = nullptr;
    NumericEdit *m_yearDayEdit = nullptr;
    QRadioButton *m_yearWeekdayRadio = nullptr;
    QComboBox *m_yearWeekCombo = nullptr;
    QComboBox *m_yearWeekdayCombo = nullptr;
    QComboBox *m_yearWeekdayMonthCombo = nullptr;

    QLabel *m_endOfRecurrenceLabel = nullptr;
    std::array<QRadioButton *, 3> m_endRadios{};
    NumericEdit *m_countEdit = nullptr;
    QLabel *m_occurrencesLabel = nullptr;
    DateField *m_endsOn = nullptr;

    DialogButton *m_save = nullptr;
    DialogButton *m_cancel = nullptr;
};
