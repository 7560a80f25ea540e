/*
 * Opens help pages through HelpService and turns a false result into one shared warning box; it
 * also binds F1 to a topic and sets the hand cursor.
 */
#include "shell/ui/help.h"

#include "shell/helpservice.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QShortcut>
#include <QWidget>

namespace {
void reportHelpFailure(QWidget *parent)
{
    showMessage(parent, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."));
}
} // namespace

bool showHelpTopic(QWidget *parent, const HelpService &help, int contextNumber)
{
    const bool opened = help.showContext(contextNumber);
    if (!opened)
        reportHelpFailure(parent);
    return opened;
}

bool showHelpContents(QWidget *parent, const HelpService &help)
{
    const bool opened = help.showContents();
    if (!opened)
        reportHelpFailure(parent);
    return opened;
}

void installHelpKey(QWidget *window, const HelpService &help, int contextNumber)
{
    // The window owns the shortcut, so both go together; the lambda holds `help` by reference
    // only.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // F1 works whichever child of the window has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [window, &help, contextNumber] { showHelpTopic(window, help, contextNumber); });
}

void setHandCursor(QWidget *widget)
{
    // A null widget is ignored.
    if (widget)
        widget->setCursor(Qt::PointingHandCursor);
}
