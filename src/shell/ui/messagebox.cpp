#include "shell/ui/messagebox.h"

#include <QApplication>

namespace {
int g_messageBoxDepth = 0;

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: break;
    }
    return QMessageBox::Warning;
}
} // namespace

bool isMessageBoxUp() { return g_messageBoxDepth > 0; }

MessageBoxUpGuard::MessageBoxUpGuard() { ++g_messageBoxDepth; }
MessageBoxUpGuard::~MessageBoxUpGuard() { --g_messageBoxDepth; }

void showMessage(QWidget *parent, MessageKind kind, const QString &text, bool raiseFlag)
{
    QMessageBox box(iconOf(kind), QStringLiteral("Ambrell"), text, QMessageBox::Ok, parent);
    if (raiseFlag) {
        MessageBoxUpGuard guard;
        box.exec();
    } else {
        box.exec();
    }
}

QMessageBox::StandardButton askQuestion(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    MessageBoxUpGuard guard;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ambrell"), text, buttons, parent);
    return QMessageBox::StandardButton(box.exec());
}
