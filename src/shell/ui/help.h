#pragma once

class HelpService;
class QWidget;

// F1, help buttons and help links: opens the page of `contextNumber`; when that fails shows
// "Cannot open file." (warning, `MessageBoxUp` raised). Returns whether the page opened.
bool showHelpTopic(QWidget *parent, const HelpService &help, int contextNumber);
// Help > Contents: the start page, with the same failure message.
bool showHelpContents(QWidget *parent, const HelpService &help);

// Makes F1 anywhere in `window` open its help topic. `help` must outlive the window.
void installHelpKey(QWidget *window, const HelpService &help, int contextNumber);

// The hand cursor over a clickable picture or link label.
void setHandCursor(QWidget *widget);
