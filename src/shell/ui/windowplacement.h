#pragma once

class QWidget;

// Places `window` centred on `over` when that is visible, else centred on the screen.
void centreWindow(QWidget *window, const QWidget *over);
// Shows `window` in its normal state (neither minimized nor maximized) and brings it forward.
void restoreAndRaiseWindow(QWidget *window);
// The background of the program's windows, RGB(244,244,244).
void setWindowBackground(QWidget *window);
