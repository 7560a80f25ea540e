#pragma once

#include <functional>

class QObject;
class QWidget;

// Runs `job` once, right after `window` has painted for the first time, so that what the first
// paint does not show waits for it; jobs for one window run in the order given. A window that is
// not shown runs them at the next turn of the event loop, one that never paints after FallbackMs.
// A job whose `context` is gone is dropped.
void runAfterFirstPaint(QWidget *window, QObject *context, std::function<void()> job);

// Shows `window` and lets the repaints Qt posts for it and each of its newly shown children join
// its first paint: delivered after the window system's first expose, they would paint it again.
void showPaintedOnce(QWidget *window);

namespace AfterFirstPaint {
inline constexpr int FallbackMs = 1000;
}
