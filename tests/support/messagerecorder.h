#pragma once

#include "shell/ui/messagebox.h"

#include <QStringList>

// Keeps every message box a test raises instead of showing it; questions get `answer`, the
// other boxes OK.
struct MessageRecorder
{
    QList<ShownMessage> messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    MessageRecorder()
    {
        setMessageInterceptor([this](const ShownMessage &m) {
            messages.append(m);
            return m.isQuestion ? answer : QMessageBox::Ok;
        });
    }
    ~MessageRecorder() { setMessageInterceptor({}); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList texts() const
    {
        QStringList out;
        for (const ShownMessage &m : messages)
            out << m.text;
        return out;
    }
};
