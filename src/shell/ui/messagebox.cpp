#include "shell/ui/messagebox.h"

#include <QApplication>

#include <optional>

namespace {
MessageInterceptor g_interceptor;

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

void setMessageInterceptor(MessageInterceptor interceptor) { g_interceptor = std::move(interceptor); }

void showMessage(QWidget *parent, MessageKind kind, const QString &text, bool raiseFlag)
{
    std::optional<MessageBoxUpGuard> guard;
    if (raiseFlag)
        guard.emplace();
    if (g_interceptor) {
        g_interceptor({kind, text, false, isMessageBoxUp()});
        return;
    }
    QMessageBox box(iconOf(kind), QStringLiteral("Ambrell"), text, QMessageBox::Ok, parent);
    box.exec();
}

QMessageBox::StandardButton askQuestion(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    MessageBoxUpGuard guard;
    if (g_interceptor)
        return g_interceptor({MessageKind::Warning, text, true, true});
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ambrell"), text, buttons, parent);
    return QMessageBox::StandardButton(box.exec());
}
