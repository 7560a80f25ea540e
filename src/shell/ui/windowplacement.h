#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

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

class SettingsStore;

// The settings paths of one window's stored placement ("Passwords/Width"...).
struct PlacementPaths
{
    QString width, height, left, top, maximized;
    // The usual names under one key: Width, Height, Left, Top, Maximized.
    static PlacementPaths underKey(const QString &key);
};

// Sizes and places `window` from the stored values: a width or height outside the minimum and
// 16384 drops both; a position is used only with both coordinates, a valid size and a rectangle
// touching a screen; anything else opens at `designed` size (or the stored one) centred on
// `centreOn`. A stored Maximized maximizes it. `settings` may be null (designed and centred).
void restoreStoredPlacement(QWidget *window, const SettingsStore *settings, const PlacementPaths &paths,
                            QSize designed, const QWidget *centreOn);
// Writes Maximized, and the normal bounds only while the window is not maximized.
void storeStoredPlacement(const QWidget *window, SettingsStore &settings, const PlacementPaths &paths);
