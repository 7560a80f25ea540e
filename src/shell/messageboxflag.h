#pragma once

// `MessageBoxUp`: set while the program shows a modal message box or dialog. Meanwhile the main
// timer fires no reminders and the tray icon only raises the application. Kept apart from the
// message boxes themselves so that logic (the timer's decisions) can read it without widgets.
bool isMessageBoxUp();

// Raises `MessageBoxUp` for its lifetime; nests (the flag drops when the outermost guard ends).
class MessageBoxUpGuard
{
public:
    MessageBoxUpGuard();
    ~MessageBoxUpGuard();
    MessageBoxUpGuard(const MessageBoxUpGuard &) = delete;
    MessageBoxUpGuard &operator=(const MessageBoxUpGuard &) = delete;
};
