/*
 * Finds the HTML page of a help context number and opens it through Shell. showContext looks the
 * number up in a fixed table and showContents takes the start page; both end in open(), which
 * checks the file before passing on its URL. A failure comes back as false, without a message from
 * here.
 */
#include "shell/helpservice.h"

#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <map>

namespace {

// Windows that share a topic share a number (Options > Backup and the automatic backup; Options >
// Address Book and custom titles; the three report windows; the three dialer windows).
const std::map<int, const char *> &pages()
{
    // Built on the first call and shared from then on. The map is ordered, so contextNumbers
    // returns ascending numbers. Gaps such as 2 and 6 are numbers without a page.
    static const std::map<int, const char *> map = {
        {1, "appointments.html"},
        {3, "address-book.html"},
        {4, "passwords.html"},
        {5, "notes.html"},
        {7, "appointment-editor.html"},
        {8, "recurring-item.html"},
        {9, "appointment-reminder.html"},
        {10, "options-general.html"},
        {11, "options-sound.html"},
        {12, "options-additional.html"},
        {13, "options-backup.html"},
        {17, "note-editor.html"},
        {19, "rich-text.html"},
        {20, "print-appointments.html"},
        {21, "address-editor.html"},
        {22, "birthday-reminder.html"},
        {23, "print-address-book.html"},
        {24, "password-editor.html"},
        {26, "stickers.html"},
        {27, "print-notes.html"},
        {31, "find.html"},
        {32, "today.html"},
        {34, "export.html"},
        {35, "import.html"},
        {38, "backup.html"},
        {39, "restore.html"},
        {40, "alarm-options.html"},
        {41, "recurrence-options.html"},
        {43, "version2-import.html"},
        {44, "newsletter.html"},
        {45, "calendar-drag-and-drop.html"},
        {47, "reports.html"},
        {48, "options-appointments.html"},
        {49, "options-address-book.html"},
        {50, "options-reminders.html"},
        {51, "phone-dialer.html"},
        {52, "print-passwords.html"},
    };
    return map;
}

} // namespace

HelpService::HelpService(QString helpDir, Shell &shell) : m_helpDir(std::move(helpDir)), m_shell(shell) {}

QString HelpService::pageOf(int contextNumber)
{
    const auto it = pages().find(contextNumber);
    return it == pages().end() ? QString() : QString::fromLatin1(it->second);
}

QList<int> HelpService::contextNumbers()
{
    QList<int> numbers;
    for (const auto &[number, page] : pages())
        numbers.append(number);
    return numbers;
}

bool HelpService::showContext(int contextNumber) const
{
    const QString page = pageOf(contextNumber);
    // Number 3 opens address-book.html; number 2 gives an empty name, and open() is not called.
    return !page.isEmpty() && open(page);
}

bool HelpService::showContents() const { return open(startPage()); }

bool HelpService::open(const QString &page) const
{
    const QFileInfo file(QDir(m_helpDir).filePath(page));
    // A missing page, a folder or an unreadable file ends here, so the caller gets false without
    // the desktop being asked.
    if (!file.isFile() || !file.isReadable())
        return false;
    // The path is made absolute because a help folder given as a relative path would otherwise
    // yield a relative file URL.
    return m_shell.openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}
