#include "exchange/ui/exchangemenu.h"

#include "addressbook/contactrecord.h"
#include "appointments/appointmentsave.h"
#include "exchange/importdisarm.h"
#include "exchange/importrun.h"
#include "exchange/propertylines.h"
#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwizard.h"
#include "exchange/vcalendarreader.h"
#include "exchange/vcardreader.h"
#include "richtext/storeddocument.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/messageboxflag.h"
#include "shell/options.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimeZone>

namespace {

// The readers give the notes as plain text; the editors take the stored document. It is written
// without a document: one would lay its text out, over half a minute for a 10 MB line.
QByteArray storedDescription(const QByteArray &plainUtf8)
{
    if (plainUtf8.isEmpty())
        return {};
    return RichText::storedPlainText({QString::fromUtf8(plainUtf8)});
}

QString valuesNotDecodedNotice(int count)
{
    return fillPlaceholders(uiText("Add from values not decoded message",
                                   "Values in the file that do not decode (base64) were left out: <%n>."),
                            {{QStringLiteral("<%n>"), QString::number(count)}});
}

// The values a notice names are the property names of the file, as the user finds them there.
QString valuesNotReadNotice(const QStringList &names)
{
    return fillPlaceholders(uiText("Add from values not read message",
                                   "Values in the file that do not read were left out: <%v>."),
                            {{QStringLiteral("<%v>"), names.join(QLatin1String(", "))}});
}

QString valuesCutNotice(const QStringList &names)
{
    return fillPlaceholders(uiText("Add from values cut message",
                                   "Values in the file longer than the editor holds were cut to their first part: "
                                   "<%v>."),
                            {{QStringLiteral("<%v>"), names.join(QLatin1String(", "))}});
}

} // namespace

ExchangeMenu::ExchangeMenu(AppContext &context, QWidget *mainWindow) : m_context(context), m_mainWindow(mainWindow) {}

void ExchangeMenu::openExport(MainPage page)
{
    // The time grid counts as the appointments page.
    auto *window = new ExportWindow(m_context, page == MainPage::None ? MainPage::Appointments : page, m_mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setHelp(m_help);
    if (m_workspace)
        window->setSelectedRecord([workspace = m_workspace](MainPage p) { return workspace->selectedRecordId(p); });
    if (m_databaseWriter)
        window->setDatabaseWriter(m_databaseWriter);
    window->adjustSize();
    centreWindow(window, m_mainWindow);
    window->exec();
    giveKeyboardBack();
}

void ExchangeMenu::openImport(MainPage page)
{
    ImportWizard wizard(m_context, m_help, m_importers, m_mainWindow);
    wizard.openFromMenu(page);
    wizard.adjustSize();
    centreWindow(&wizard, m_mainWindow);
    wizard.exec();
    giveKeyboardBack();
}

// The window and its last message close one right after the other; a window manager may then
// leave the keyboard with neither the main window nor any other.
void ExchangeMenu::giveKeyboardBack()
{
    if (m_mainWindow && m_mainWindow->isVisible() && !QApplication::activeModalWidget())
        m_mainWindow->activateWindow();
}

std::optional<QByteArray> ExchangeMenu::chooseAndRead(const QString &filter)
{
    QString path;
    {
        MessageBoxUpGuard up;
        if (m_openFile) {
            path = m_openFile(filter, m_lastAddFromFile);
        } else {
            QFileDialog dialog(m_mainWindow, QString(), QFileInfo(m_lastAddFromFile).path(), filter);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setOption(QFileDialog::DontUseNativeDialog); // as the export window's dialogs
            if (!m_lastAddFromFile.isEmpty())
                dialog.selectFile(m_lastAddFromFile);
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                path = dialog.selectedFiles().constFirst();
        }
    }
    if (path.isEmpty())
        return std::nullopt;
    m_lastAddFromFile = path;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile()) {
        reportFileError(uiText("Add from not a file message", "It is not a regular file."));
        return std::nullopt;
    }
    if (info.size() > PropertyLines::MaxBytes) {
        reportRefusal(EntryFileRefusal::TooLarge, false);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportFileError(file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.read(PropertyLines::MaxBytes + 1);
    if (bytes.size() > PropertyLines::MaxBytes) {
        reportRefusal(EntryFileRefusal::TooLarge, false);
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        reportFileError(file.errorString());
        return std::nullopt;
    }
    return bytes;
}

void ExchangeMenu::reportFileError(const QString &reason)
{
    QString text = uiText("Error reading file message", "Error reading file.");
    if (!reason.isEmpty())
        text += u'\n' + reason;
    showMessage(m_mainWindow, MessageKind::Error, text);
}

void ExchangeMenu::reportRefusal(EntryFileRefusal refusal, bool calendar)
{
    switch (refusal) {
    case EntryFileRefusal::None: return reportFileError();
    case EntryFileRefusal::TooLarge:
        return reportFileError(uiText("Add from too large message", "The file is larger than 32 MB."));
    case EntryFileRefusal::NotText:
        return reportFileError(uiText("Add from not text message", "The file is not a text file."));
    case EntryFileRefusal::NoFrame:
        return reportFileError(calendar ? uiText("Add from no calendar message",
                                                 "It is not a calendar file: it does not begin with BEGIN:VCALENDAR "
                                                 "and end with END:VCALENDAR.")
                                        : uiText("Add from no card message",
                                                 "It is not a vCard file: it does not begin with BEGIN:VCARD and end "
                                                 "with END:VCARD."));
    case EntryFileRefusal::NoEntry:
        return reportFileError(calendar ? uiText("Add from no event message",
                                                 "The file holds no event that can be read: tasks and journal "
                                                 "entries are not read, and an event needs a begin that reads.")
                                        : uiText("Add from no whole card message", "The file holds no complete card."));
    case EntryFileRefusal::TooManyFields:
        return reportFileError(uiText("Add from too many fields message", "The card has more than 500 fields."));
    case EntryFileRefusal::NoOccurrence:
        return reportFileError(uiText("Add from every occurrence cancelled message",
                                      "The file holds no event that can be read: every occurrence of the series is "
                                      "cancelled (EXDATE)."));
    }
}

void ExchangeMenu::finishAddFrom(QWidget *editor, int notRead, QStringList notices)
{
    if (notRead > 0)
        notices.prepend(fillPlaceholders(uiText("Add from more entries message", "Entries in the file not read: <%n>."),
                                         {{QStringLiteral("<%n>"), QString::number(notRead)}}));
    if (!notices.isEmpty())
        showMessage(editor ? editor : m_mainWindow.data(), MessageKind::Information, notices.join(u'\n'));
    if (editor) {
        // The box hands the focus back to whichever window the system picks: the new editor is
        // what the user is after.
        editor->raise();
        editor->activateWindow();
    }
}

void ExchangeMenu::addFromVCard()
{
    const std::optional<QByteArray> bytes = chooseAndRead(QStringLiteral("vCard files (*.vcf)"));
    if (!bytes)
        return;
    // Only the first card opens: the others are counted, not read.
    const VCardFile file = readVCardFile(*bytes, m_context.options(), m_context.clock().now().date(), 1);
    if (file.cards.isEmpty()) {
        reportRefusal(file.refusal, false);
        return;
    }
    ContactRecord card = file.cards.constFirst();
    card.description = storedDescription(card.description);
    QWidget *editor = m_openCard ? m_openCard(card) : nullptr;
    QStringList notices;
    if (file.birthdaysWithoutYear > 0)
        notices << uiText("Add from birthday without year message",
                          "The birthday has no year and was left out: the birthday field holds whole dates only.");
    if (file.valuesNotDecoded > 0)
        notices << valuesNotDecodedNotice(file.valuesNotDecoded);
    if (!file.valuesNotRead.isEmpty())
        notices << valuesNotReadNotice(file.valuesNotRead);
    if (!file.valuesCut.isEmpty())
        notices << valuesCutNotice(file.valuesCut);
    finishAddFrom(editor, file.notRead, notices);
}

void ExchangeMenu::addFromVCalendar()
{
    const std::optional<QByteArray> bytes =
        chooseAndRead(QStringLiteral("vCalendar files (*.vcs *.ics);;All files (*)"));
    if (!bytes)
        return;
    NewAppointmentDefaults defaults;
    if (const Options *options = m_context.options()) {
        defaults.reminder = options->appointmentView.defaultReminder;
        defaults.amount = options->appointmentView.reminderValue;
        defaults.unit = options->appointmentView.reminderUnit;
        defaults.playSound = options->appointments.playSound;
        defaults.soundFile = options->appointments.soundFile;
    }
    const bool sundayFirst = m_context.localeValues().sundayFirst;
    const CalendarFile file = readVCalendarFile(*bytes, QTimeZone::systemTimeZone(), defaults, 1, sundayFirst);
    if (file.events.isEmpty()) {
        reportRefusal(file.refusal, true);
        return;
    }
    AppointmentEditorState event = file.events.constFirst();
    event.description = storedDescription(event.description);
    for (AppointmentEditorState::AddedOccurrence &added : event.addedOccurrences)
        if (added.description)
            added.description = storedDescription(*added.description);
    // An event from the past arrives with its reminder given, as every import brings it, rather
    // than one that fires the moment it is saved; a series still going on reminds at its next
    // occurrence. The save applies the same rule again at its own moment.
    DisarmTally disarmed;
    // The added dates save as one-time rows by the same rule: those already past arrive given.
    if (event.reminderBox != ReminderBox::Unchecked) {
        for (const AppointmentEditorState::AddedOccurrence &added : std::as_const(event.addedOccurrences)) {
            bool given = false;
            AppointmentSave::reminderToSave(AppointmentSave::addedOccurrenceState(event, added),
                                            m_context.clock().now(), sundayFirst, &given);
            disarmed.remindersGiven += given ? 1 : 0;
        }
    }
    if (event.reminderBox == ReminderBox::Checked) {
        event.remindsAsImported = true;
        bool given = false;
        AppointmentSave::reminderToSave(event, m_context.clock().now(), sundayFirst, &given);
        if (given) {
            event.reminderBox = ReminderBox::Grayed;
            event.remindsAsImported = false;
            ++disarmed.remindersGiven; // beside those of the added dates
        }
    }
    QWidget *editor = m_openEvent ? m_openEvent(event) : nullptr;
    QStringList notices;
    if (file.repetitionsNotKept > 0)
        notices << uiText("Add from repetition not kept message",
                          "The repetition of the event was not kept: the program cannot repeat it that way.");
    if (file.zonesReadAsLocal.size() == 1)
        notices << fillPlaceholders(uiText("Add from zone read as local message",
                                           "The time zone <%z> is not known: the times were read as local time."),
                                    {{QStringLiteral("<%z>"), file.zonesReadAsLocal.constFirst()}});
    else if (file.zonesReadAsLocal.size() > 1)
        notices << fillPlaceholders(uiText("Add from zones read as local message",
                                           "The time zones <%z> and <%l> are not known: the times were read as local "
                                           "time."),
                                    {{QStringLiteral("<%z>"), file.zonesReadAsLocal.mid(0, file.zonesReadAsLocal.size() - 1)
                                                                  .join(QLatin1String(", "))},
                                     {QStringLiteral("<%l>"), file.zonesReadAsLocal.constLast()}});
    if (!file.seriesZonesOffLocal.isEmpty())
        notices << fillPlaceholders(
            uiText("Add from series in local time message",
                   "The repetition of the event was not kept as the file means: it repeats in local time, so while "
                   "only one of the time zone <%z> and the local one is on summer time, its occurrences are an "
                   "hour off."),
            {{QStringLiteral("<%z>"), file.seriesZonesOffLocal.join(QLatin1String(", "))}});
    if (file.cancellationsNotKept > 0)
        notices << fillPlaceholders(
            uiText("Add from cancelled dates not kept message",
                   "The series has more cancelled dates than can be taken out: the last <%n> of them still show "
                   "as occurrences."),
            {{QStringLiteral("<%n>"), QString::number(file.cancellationsNotKept)}});
    if (file.valuesNotDecoded > 0)
        notices << valuesNotDecodedNotice(file.valuesNotDecoded);
    if (!file.overridesNotKept.isEmpty())
        notices << fillPlaceholders(uiText("Add from moved occurrences not kept message",
                                           "Moved occurrences of the event (RECURRENCE-ID) not kept: <%v>."),
                                    {{QStringLiteral("<%v>"), file.overridesNotKept.join(QLatin1String("; "))}});
    if (file.cancelledDatesNotRead > 0)
        notices << fillPlaceholders(
            uiText("Add from cancelled dates not read message",
                   "Cancelled dates of the event (EXDATE) that do not read: <%n>. Those occurrences still show."),
            {{QStringLiteral("<%n>"), QString::number(file.cancelledDatesNotRead)}});
    if (!file.valuesNotRead.isEmpty())
        notices << valuesNotReadNotice(file.valuesNotRead);
    if (!file.valuesCut.isEmpty())
        notices << valuesCutNotice(file.valuesCut);
    if (file.addedDatesNotKept > 0)
        notices << fillPlaceholders(
            uiText("Add from added dates not kept message",
                   "Added dates of the event (RDATE) not kept: <%n>. They do not read, fall in the hour the clocks "
                   "go back at a time another one keeps, or go beyond the <%m> the program adds."),
            {{QStringLiteral("<%n>"), QString::number(file.addedDatesNotKept)},
             {QStringLiteral("<%m>"), QString::number(AppointmentEditorState::MaxAddedOccurrences)}});
    if (disarmed.remindersGiven > 0)
        notices << disarmedNotice(disarmed);
    finishAddFrom(editor, file.notRead, notices);
}
