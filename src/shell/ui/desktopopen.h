#pragma once

class QUrl;
class QWidget;
class Shell;

// Hands a web or mail address, a location or a file to the desktop through `shell`. When the
// desktop cannot open it (no program for it, nothing there) the user is told so in a message box
// over `parent`: a click that does nothing would look as if it had worked. Returns whether it
// opened.
bool openOnDesktop(Shell &shell, const QUrl &url, QWidget *parent);
