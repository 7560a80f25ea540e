/*
 * Runs one dialer at a time: open makes a line, shows the dialer over the given window and waits
 * until it closes.
 */
#include "addressbook/ui/phonedialeropener.h"

#include "platform/modulefolders.h"
#include "platform/telephonyline.h"
#include "shell/ui/windowplacement.h"

#include <QCoreApplication>

PhoneDialerOpener::PhoneDialerOpener(AppContext &context, const HelpService *help, LineFactory lines)
    : m_context(context), m_help(help), m_lines(std::move(lines))
{
}

void PhoneDialerOpener::open(QWidget *over, const DialerContacts &contacts, int current)
{
    if (m_open)
        return;
    m_open = true;
    std::unique_ptr<TelephonyLine> line =
        m_lines ? m_lines() : createModemLine(moduleFolders(QCoreApplication::applicationDirPath()));
    {
        // The inner block destroys the dialer before m_open admits another; the line it refers to
        // is freed later.
        PhoneDialer dialer(m_context, *line, m_help, over);
        dialer.setContacts(contacts, current);
        dialer.adjustSize();
        centreWindow(&dialer, over);
        dialer.exec();
    }
    m_open = false;
}
