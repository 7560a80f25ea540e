#pragma once

#include "appointments/ui/appointmenteditor.h"
#include "appointments/ui/recurringitemdialog.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;

// The one opener of appointment editors: one editor per stored row, the recurring-item question
// before a series is opened or deleted, and new appointments. Record commands, reminder windows,
// Today, Find, links and imports go through here; nothing else creates appointment editors.
class AppointmentEditorManager : public QObject
{
    Q_OBJECT

public:
    explicit AppointmentEditorManager(const AppointmentEditorServices &services, QObject *parent = nullptr);

    // Opens the row `id`. `day` is the day the user picked it on (a day list's or time grid's
    // day, Today's agenda day); none from Find or a link. An editor already open on the ID is
    // raised as it is. A series asks first: this occurrence (split off, then opened as a row of
    // its own; only when the series occurs on `day`) or the series. Returns the ID opened, for
    // the caller to select; none when nothing was opened.
    std::optional<qint64> open(qint64 id, std::optional<QDate> day = std::nullopt);
    // Deletes the row `id` after the caller's confirmation: a series asks first, then every
    // editor of the ID closes through its own close path (its Cancel stops the delete), then the
    // row is deleted or the occurrence split off. True when something was deleted.
    bool remove(qint64 id, std::optional<QDate> day = std::nullopt);
    // Cut of a series: the occurrence at `day` goes without a question once the series' editors
    // have closed (one that keeps its changes stops it) and its stickers with them.
    bool removeOccurrence(qint64 id, QDate day);
    // A new, unsaved appointment from a seed.
    AppointmentEditor *openNew(const AppointmentEditorState &seed, bool startChanged = false);
    // A new appointment on a day with the options' defaults, beginning at the clock's hour and
    // minute, or at the time of day of the time grid's selected range [start, finish).
    AppointmentEditor *openNewOnDay(QDate day, std::optional<std::pair<Moment, Moment>> range = std::nullopt);
    // New on a day's range, as openNewOnDay, titled with text the user typed on the time grid.
    // Text typed there before that editor had the keyboard (the window system gives it a moment
    // later) goes on into its title instead of opening another one, until the user does anything
    // but type text there (a click, an arrow key).
    AppointmentEditor *openNewTitled(QDate day, std::optional<std::pair<Moment, Moment>> range, const QString &typed);

    AppointmentEditor *editorOf(qint64 id) const;

    // Kept changes from an earlier run in the row's editor, without the series question (the row
    // kept is the one that was edited); a row deleted meanwhile comes back as a new appointment.
    bool openRecovered(const RecoveredEdit &edit);

    // The recurring-item question; tests replace it.
    using Question = std::function<RecurringItemDialog::Choice(RecurringItemDialog::Mode, bool occurrenceAvailable)>;
    void setQuestion(Question question) { m_question = std::move(question); }

private:
    RecurringItemDialog::Choice ask(RecurringItemDialog::Mode mode, const AppointmentRecord &row,
                                    std::optional<QDate> day) const;
    void notFound() const;
    void readFailed(const QString &error) const;
    void writeFailed(const QString &error) const;
    void announce(const QList<qint64> &changed, const QList<qint64> &deleted) const;
    bool closeEditorsOf(qint64 id);
    bool removeChosen(qint64 id, RecurringItemDialog::Choice choice, std::optional<QDate> day);

    AppointmentEditorState seedOnDay(QDate day, std::optional<std::pair<Moment, Moment>> range) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether `key` goes on with the typing that opened m_typedInto.
    static bool goesOnTyping(const QKeyEvent *key);
    void forgetTyped();

    AppointmentEditorServices m_services;
    Question m_question;
    // Opened by typing on the grid, and taking the text typed there after it, as long as the user
    // goes on typing text and it has not had the keyboard. Held as a widget: the application-wide
    // filter tests it also while the editor is being destroyed, when it is no longer one.
    QPointer<QWidget> m_typedInto;
};
