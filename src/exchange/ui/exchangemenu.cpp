#include "exchange/ui/exchangemenu.h"

#include "addressbook/contactrecord.h"
#include "appointments/appointmenteditorstate.h"
#include "exchange/propertylines.h"
#include "exchange/ui/exportwindow.h"
#include "exchange/ui/importwizard.h"
#include "exchange/vcalendarreader.h"
#include "exchange/vcardreader.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/messageboxflag.h"
#include "shell/options.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextDocument>
#include <QTimeZone>

namespace {

// The readers give the notes as plain text; the editors take the stored document.
QByteArray storedDescription(const QByteArray &plainUtf8)
{
    if (plainUtf8.isEmpty())
        return {};
    QTextDocument document;
    RichText::setPlainTextDocument(&document, QString::fromUtf8(plainUtf8));
    return RichText::saveDocument(&document);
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
}

void ExchangeMenu::openImport(MainPage page)
{
    ImportWizard wizard(m_context, m_help, m_importers, m_mainWindow);
    wizard.openFromMenu(page);
    wizard.adjustSize();
    centreWindow(&wizard, m_mainWindow);
    wizard.exec();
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
    QFile file(path);
    if (!info.isFile() || info.size() > PropertyLines::MaxBytes || !file.open(QIODevice::ReadOnly)) {
        reportFileError();
        return std::nullopt;
    }
    QByteArray bytes = file.read(PropertyLines::MaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > PropertyLines::MaxBytes) {
        reportFileError();
        return std::nullopt;
    }
    return bytes;
}

void ExchangeMenu::reportFileError()
{
    showMessage(m_mainWindow, MessageKind::Error, uiText("Error reading file message", "Error reading file."));
}

void ExchangeMenu::reportEntriesNotRead(qsizetype count)
{
    if (count <= 0)
        return;
    showMessage(m_mainWindow, MessageKind::Information,
                fillPlaceholders(uiText("Add from more entries message", "Entries in the file not read: <%n>."),
                                 {{QStringLiteral("<%n>"), QString::number(count)}}));
}

void ExchangeMenu::addFromVCard()
{
    const std::optional<QByteArray> bytes = chooseAndRead(QStringLiteral("vCard files (*.vcf)"));
    if (!bytes)
        return;
    const QList<ContactRecord> cards = readVCards(*bytes, m_context.options(), m_context.clock().now().date());
    if (cards.isEmpty()) {
        reportFileError();
        return;
    }
    ContactRecord card = cards.constFirst();
    card.description = storedDescription(card.description);
    if (m_openCard)
        m_openCard(card);
    reportEntriesNotRead(cards.size() - 1);
}

void ExchangeMenu::addFromVCalendar()
{
    const std::optional<QByteArray> bytes = chooseAndRead(QStringLiteral("vCalendar files (*.vcs)"));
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
    const QList<AppointmentEditorState> events = readVCalendar(*bytes, QTimeZone::systemTimeZone(), defaults);
    if (events.isEmpty()) {
        reportFileError();
        return;
    }
    AppointmentEditorState event = events.constFirst();
    event.description = storedDescription(event.description);
    if (m_openEvent)
        m_openEvent(event);
    reportEntriesNotRead(events.size() - 1);
}
