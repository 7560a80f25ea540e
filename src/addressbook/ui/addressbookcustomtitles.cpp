/*
 * Runs the window that builds custom titles, modally over the given parent, and reports whether it
 * was accepted; without an open database it returns false at once.
 */
#include "addressbook/ui/addressbookcustomtitles.h"

#include "addressbook/ui/customtitlesdialog.h"
#include "shell/appcontext.h"
#include "shell/ui/windowplacement.h"

bool AddressBookCustomTitles::runBuildWindow(QWidget *over)
{
    Database *db = m_context.database();
    if (!db || !db->isOpen())
        return false;
    CustomTitlesDialog dialog(*db, m_help, over);
    dialog.adjustSize();
    centreWindow(&dialog, over);
    return dialog.exec() == QDialog::Accepted;
}
