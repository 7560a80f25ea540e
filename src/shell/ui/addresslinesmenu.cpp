/*
 * Fills a reusable pop-up menu with the non-blank lines and opens the chosen one as a mail or web
 * address.
 */
#include "shell/ui/addresslinesmenu.h"

#include "platform/shell.h"
#include "platform/weburls.h"
#include "shell/ui/desktopopen.h"
#include "shell/ui/menustyle.h"

#include <QMenu>

QString AddressLinesMenu::caption(const QString &line)
{
    QString text = line;
    // "R&D" becomes "R&&D", which the menu shows as "R&D".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool AddressLinesMenu::fill(QMenu *&menu, QWidget *parent, const QStringList &lines, Kind kind, Shell &shell)
{
    bool any = false;
    for (const QString &line : lines)
        any = any || !line.trimmed().isEmpty();
    // Leaves before the menu is touched, so an existing one keeps its old items.
    if (!any)
        return false;
    if (!menu) {
        menu = new QMenu(parent);
        MenuStyle::setIconless(menu);
    }
    menu->clear();
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QAction *item = menu->addAction(caption(line));
        // The line is copied because the list may be gone by the click; `shell` is a reference and
        // must outlive the menu.
        QObject::connect(item, &QAction::triggered, menu, [&shell, line, kind, parent] {
            const std::optional<QUrl> url = kind == Kind::Mail ? mailAddressUrl(line) : webAddressUrl(line);
            if (url)
                openOnDesktop(shell, *url, parent);
        });
    }
    return true;
}
