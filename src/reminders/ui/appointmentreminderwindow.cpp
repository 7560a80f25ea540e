/*
 * Fills the shared reminder window with appointments. Most overrides pass straight to the
 * AppointmentReminderStore, while showRecord reads the full record from the database to fill the
 * begin, end and description fields. The constructor adds those fields and a completed button to
 * the areas the base class offers. Completing a row writes to the store first and touches the list
 * only when that succeeded.
 */
#include "reminders/ui/appointmentreminderwindow.h"

#include "appointments/appointmentrecord.h"
#include "controls/imagebutton.h"
#include "controls/plainlabel.h"
#include "data/database.h"
#include "reminders/reminderstore.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/menupictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// An unset moment gives an empty string, so the label beside the caption stays blank instead of
// showing a made-up date.
QString momentText(const std::optional<Moment> &m)
{
    if (!m)
        return QString();
    const QLocale locale;
    return locale.toString(m->date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(m->time(), naiveTimeFormat(locale, QLocale::LongFormat));
}
} // namespace

AppointmentReminderWindow::AppointmentReminderWindow(AppContext &context, AppointmentReminderStore &store,
                                                     SoundPlayer &sound, QWidget *parent)
    : ReminderWindow(context, sound, RecordKind::Appointment, parent), m_store(store)
{
    setMinimumSize(407, 325);
    resize(407, 325);

    m_completed = reminderToolButton(this, MenuPicture::Completed);
    // Index 0 puts the button ahead of whatever the tool row already holds.
    toolRow()->insertWidget(0, m_completed);
    // The click target that shows the appointment's day in the calendar.
    model().setPicture(menuPicture(MenuPicture::Calendar));

    m_beginCaption = plainLabel(new QLabel(this));
    m_endCaption = plainLabel(new QLabel(this));
    m_begin = plainLabel(new QLabel(this));
    m_end = plainLabel(new QLabel(this));
    m_descriptionCaption = plainLabel(new QLabel(this));
    m_description = new RecordTextViewer(context.hooks(), this);

    auto *times = new QGridLayout;
    times->addWidget(m_beginCaption, 0, 0);
    times->addWidget(m_begin, 0, 1);
    times->addWidget(m_endCaption, 1, 0);
    times->addWidget(m_end, 1, 1);
    // Spare width goes to the values in column 1, so the captions stay as narrow as their text.
    times->setColumnStretch(1, 1);
    detailsArea()->addLayout(times);
    detailsArea()->addWidget(m_descriptionCaption);
    detailsArea()->addWidget(m_description, 1);

    connect(m_completed, &ImageButton::clicked, this, &AppointmentReminderWindow::markSelectedCompleted);

    // Must follow the creation of the labels, the button and the viewer, because translateTexts
    // uses them without a null check.
    translateTexts();
    // Centres the window in the screen area left free by taskbars. With a free area of 1920 x 1040
    // at the origin the centres are (959, 519) and (203, 162), so the window lands at (756, 357).
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

AppointmentReminderWindow::~AppointmentReminderWindow() = default;

void AppointmentReminderWindow::translateTexts()
{
    setWindowTitle(uiText("Appointments - Reminder", "Appointments - Reminder"));
    m_completed->setHint(uiText("Mark as completed", "Mark as completed"));
    translateSharedTexts();
    m_beginCaption->setText(uiText("Begin", "Begin:"));
    m_endCaption->setText(uiText("End", "End:"));
    m_descriptionCaption->setText(uiText("Description", "Description:"));
    m_description->textMenu()->translateTexts();
}

ReminderFill AppointmentReminderWindow::takeDueReminders() { return m_store.fill(); }

// The store fills `armed` itself; `error` is written only when the snooze fails.
bool AppointmentReminderWindow::storeSnooze(const QList<qint64> &ids, Moment at, QList<qint64> &armed, QString &error)
{
    if (m_store.snooze(ids, at, &armed))
        return true;
    error = m_store.lastError();
    return false;
}

void AppointmentReminderWindow::storeDismiss(const QList<qint64> &ids) { m_store.dismiss(ids); }

std::optional<ListedReminder> AppointmentReminderWindow::stillListed(qint64 id) { return m_store.stillListed(id); }

std::pair<int, int> AppointmentReminderWindow::snoozeDefaults() const
{
    // The options must exist by now, as the pointer is used unchecked. The pair holds the value
    // first, then its unit.
    const Options *options = context().options();
    return {options->reminders.appointmentSnoozeValue, options->reminders.appointmentSnoozeUnit};
}

QString AppointmentReminderWindow::beginText() const { return m_begin->text(); }

void AppointmentReminderWindow::showRecord(qint64 id)
{
    // Two cases end early: the read itself fails, or it succeeds but finds no record with this id.
    // Both leave the fields as they were.
    const ReadResult<std::optional<AppointmentRecord>> read = AppointmentStore::read(*context().database(), id);
    if (read.failed())
        return;
    const std::optional<AppointmentRecord> &record = *read;
    if (!record)
        return;
    m_begin->setText(momentText(record->bDate));
    m_end->setText(momentText(record->endDate));
    m_description->loadStored(record->description.value_or(QByteArray()));
}

void AppointmentReminderWindow::announce()
{
    emit context().events().appointmentsChanged();
    ReminderWindow::announce();
}

void AppointmentReminderWindow::markSelectedCompleted()
{
    const int row = selectedRow();
    // Covers a selection that does not stand for a listed reminder.
    if (!model().isListed(row))
        return;
    // Taken before removeRow, after which the row number no longer stands for this reminder.
    const qint64 id = model().idAt(row);
    if (!m_store.markCompleted(id)) {
        writeFailed(m_store.lastError());
        return;
    }
    announce();
    removeRow(row);
    // The command may be unset. It runs last, when the store and the list already agree.
    if (commands().markedCompleted)
        commands().markedCompleted(id);
}
