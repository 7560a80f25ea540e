#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

// The available areas of the present screens, the primary's first.
QList<QRect> availableScreenAreas();
// The frame the window system puts around `window` (none known before it is first shown).
QMargins windowFrameMargins(const QWidget *window);
// Gives `window` a stored rectangle (its geometry, without the frame), fitted to the screens by
// fitToScreens. Every window that reopens at a stored place goes through here.
void restoreWindowRect(QWidget *window, QPoint topLeft, QSize size);

// Places `window` centred on `over` when that is visible, else centred on the screen.
void centreWindow(QWidget *window, const QWidget *over);
// Shows `window` in its normal state (neither minimized nor maximized) and brings it forward.
void restoreAndRaiseWindow(QWidget *window);
// The background of the program's windows, RGB(244,244,244).
void setWindowBackground(QWidget *window);
