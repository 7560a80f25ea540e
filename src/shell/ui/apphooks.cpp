#include "shell/ui/apphooks.h"

#include "shell/messageboxflag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

void bringApplicationToFront()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activePopupWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

ApplicationHooks::ApplicationHooks(QObject *parent) : QObject(parent) {}

ApplicationHooks::~ApplicationHooks()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void ApplicationHooks::install()
{
    if (m_installed || !qApp)
        return;
    m_installed = true;
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
}

void ApplicationHooks::applicationActivated()
{
    if (isMessageBoxUp())
        bringApplicationToFront();
}

bool ApplicationHooks::eventFilter(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(receiver, static_cast<QKeyEvent *>(event), true);
    case QEvent::ShortcutOverride:
        // A window shortcut on one of these keys must not take it from the calendar or a list:
        // accepting the override delivers it as a key press, which the filter then handles.
        if (handleKey(receiver, static_cast<QKeyEvent *>(event), false)) {
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Ctrl+Y redoes in every editable text, beside the platform's own redo key (Ctrl+Shift+Z under
// X11), as users of most editors expect.
static bool redoOnCtrlY(QObject *receiver, const QKeyEvent *key, bool press)
{
    if (key->key() != Qt::Key_Y || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(receiver); line && !line->isReadOnly()) {
        if (press)
            line->redo();
        return true;
    }
    if (auto *text = qobject_cast<QTextEdit *>(receiver); text && !text->isReadOnly()) {
        if (press)
            text->redo();
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(receiver); plain && !plain->isReadOnly()) {
        if (press)
            plain->redo();
        return true;
    }
    return false;
}

bool ApplicationHooks::handleKey(QObject *receiver, const QKeyEvent *key, bool press)
{
    if (redoOnCtrlY(receiver, key, press))
        return true;
    if (!m_targets)
        return false;
    const int k = key->key();
    if (k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home) {
        if (m_targets->isMonthCalendar(receiver)) {
            if (press) {
                if (k == Qt::Key_PageUp)
                    m_targets->previousMonth();
                else if (k == Qt::Key_PageDown)
                    m_targets->nextMonth();
                else
                    m_targets->goToToday();
            }
            return true;
        }
    }
    if (k != Qt::Key_Left && k != Qt::Key_Right && k != Qt::Key_Home && k != Qt::Key_End)
        return false;
    const WorkspaceList list = m_targets->listOf(receiver);
    if (list == WorkspaceList::None)
        return false;
    // No window shortcut takes these keys from a list.
    if (!press)
        return true;
    // The list moves to its first or last record itself, keeping its column.
    if (k == Qt::Key_Home || k == Qt::Key_End)
        return false;
    if (list == WorkspaceList::Passwords)
        return true;
    if (k == Qt::Key_Left) {
        if (m_targets->previewExists() && m_targets->previewVisible())
            m_targets->closePreview();
    } else if (!m_targets->previewExists() && m_targets->hasCurrentRecord(list)) {
        m_targets->showPreview(list);
    }
    return true;
}
