#pragma once

class QToolButton;

// A flat (auto-raised) tool button draws no focus: raised while it has the keyboard, it shows
// where Tab has come to and looks flat again when the keyboard leaves.
void showFocusWhenFlat(QToolButton *button);
