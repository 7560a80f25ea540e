#include "shell/ui/messagebox.h"

#include "shell/ui/latewindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace {
MessageInterceptor g_interceptor;

// A box runs its own event loop. A window that closes meanwhile (the preview pop-up closes when
// its message takes the activation) would be deleted there, and with it the box on the stack
// and the caller's frame. The box's window and the active one are held instead: a close only
// hides them, and they are deleted once the box has returned to its caller.
class CloseHold final : public QObject
{
public:
    explicit CloseHold(QWidget *parent)
    {
        hold(parent ? parent->window() : nullptr);
        hold(QApplication::activeWindow());
    }
    ~CloseHold() override
    {
        for (const Held &held : m_held) {
            if (!held.window)
                continue;
            held.window->removeEventFilter(this);
            held.window->setAttribute(Qt::WA_DeleteOnClose);
            if (held.closed && !held.window->isVisible())
                held.window->deleteLater();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            for (Held &held : m_held)
                if (held.window == watched)
                    held.closed = true;
        return false;
    }

private:
    struct Held
    {
        QPointer<QWidget> window;
        bool closed = false;
    };

    void hold(QWidget *window)
    {
        // A window held by an outer box stays that box's.
        if (!window || !window->testAttribute(Qt::WA_DeleteOnClose))
            return;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->installEventFilter(this);
        m_held.append({window});
    }

    QList<Held> m_held;
};

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: break;
    }
    return QMessageBox::Warning;
}
// Texts carry file names and record titles: never let them be read as markup.
void prepareLook(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    // A fixed border with the system menu and close box only: without the customize hint the
    // window manager adds its own minimise and maximise buttons.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);
}

void prepare(QMessageBox &box)
{
    prepareLook(box);
    box.setWindowModality(Qt::ApplicationModal);
    // A box shown before any window of the program is active (at start) takes the keyboard too.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
}
} // namespace

QMessageBox::StandardButton askQuestionWithOptOut(QWidget *parent, const QString &text, const QString &optOutText,
                                                  bool *optedOut)
{
    MessageBoxUpGuard guard;
    *optedOut = false;
    if (g_interceptor)
        return g_interceptor({MessageKind::Warning, text, true, true, optedOut});
    CloseHold hold(parent);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ambrell"), text, QMessageBox::Yes | QMessageBox::No,
                    parent ? parent : QApplication::activeWindow());
    prepare(box);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    auto *tick = new QCheckBox(optOutText, &box);
    box.setCheckBox(tick);
    const int answer = box.exec();
    *optedOut = tick->isChecked();
    return answer == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No;
}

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
    CloseHold hold(parent);
    QMessageBox box(iconOf(kind), QStringLiteral("Ambrell"), text, QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
    prepare(box);
    box.exec();
}

void showNotice(MessageKind kind, const QString &text)
{
    if (g_interceptor) {
        g_interceptor({kind, text, false, isMessageBoxUp(), nullptr, true});
        return;
    }
    auto *box = new QMessageBox(iconOf(kind), QStringLiteral("Ambrell"), text, QMessageBox::Ok);
    prepareLook(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    LateWindows::show(box);
}

QMessageBox::StandardButton askQuestion(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    MessageBoxUpGuard guard;
    if (g_interceptor)
        return g_interceptor({MessageKind::Warning, text, true, true});
    CloseHold hold(parent);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ambrell"), text, buttons,
                    parent ? parent : QApplication::activeWindow());
    prepare(box);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    else if (buttons.testFlag(QMessageBox::Yes))
        box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No);
    const int answer = box.exec();
    // Closing the box from its title bar counts as the escape answer.
    return answer == 0 || !buttons.testFlag(QMessageBox::StandardButton(answer))
        ? (buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No)
        : QMessageBox::StandardButton(answer);
}
