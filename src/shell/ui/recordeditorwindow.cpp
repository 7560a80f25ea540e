#include "shell/ui/recordeditorwindow.h"

#include "controls/buttonkeys.h"
#include "controls/dialogbutton.h"
#include "controls/dialogglyphs.h"
#include "controls/typededit.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

RecordEditorWindow::RecordEditorWindow(const RecordEditorServices &services, RecordEditorSetup setup)
    : QWidget(nullptr, Qt::Window)
    , m_services(services)
    , m_setup(std::move(setup))
    , m_modeText(m_setup.addModeText)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowBackground(this);
    setWindowTitle(m_modeText);

    m_content = new QWidget(this);
    m_ok = new DialogButton(QStringLiteral("OK"));
    m_cancel = new DialogButton(QStringLiteral("Cancel"));
    m_apply = new DialogButton(QStringLiteral("Apply"));
    // Both save what the fields show: a date still being typed is taken, or the click refused.
    TypedInput::guardClicks(m_ok);
    TypedInput::guardClicks(m_apply);
    m_ok->setGlyph(DialogGlyphs::ok());
    m_cancel->setGlyph(DialogGlyphs::cancel());
    setApplyEnabled(false);
    connect(m_ok, &DialogButton::clicked, this, [this] { save(false); });
    connect(m_cancel, &DialogButton::clicked, this, &RecordEditorWindow::cancelClicked);
    connect(m_apply, &DialogButton::clicked, this, [this] { save(true); });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 6);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_content, 1);
    box->addLayout(buttons);

    setMinimumSize(m_setup.designedSize);
    resize(m_setup.designedSize);

    if (m_services.context) {
        m_registry = &m_services.context->windows();
        m_registry->add(static_cast<RecordWindow *>(this));
    }
    if (m_services.help && m_setup.helpContext > 0)
        installHelpKey(this, *m_services.help, m_setup.helpContext);
    // The window previews the keys of all its controls.
    qApp->installEventFilter(this);
}

RecordEditorWindow::~RecordEditorWindow()
{
    qApp->removeEventFilter(this);
    if (m_registry)
        m_registry->remove(static_cast<RecordWindow *>(this));
}

bool RecordEditorWindow::isDirty() const
{
    return m_apply->isEnabled();
}

void RecordEditorWindow::restoreAndRaise()
{
    restoreAndRaiseWindow(this);
    activateWindow();
}

void RecordEditorWindow::setApplyEnabled(bool enabled)
{
    ++m_editStamp;
    m_apply->setEnabled(enabled);
    m_apply->setGlyph(DialogGlyphs::apply(enabled));
    m_apply->update();
}

void RecordEditorWindow::markChanged()
{
    if (isFilling())
        return;
    ++m_editStamp;
    if (m_apply->isEnabled())
        return;
    setApplyEnabled(true);
}

void RecordEditorWindow::showEditor()
{
    if (!m_placed) {
        m_placed = true;
        restoreStoredPlacement(this, m_services.context ? &m_services.context->settings() : nullptr,
                               m_setup.placementPaths(), m_setup.designedSize,
                               m_services.mainWindow);
    }
    show();
    showing();
    // A shown window is clean, whatever its showing steps changed.
    setApplyEnabled(false);
    raise();
    activateWindow();
}

bool RecordEditorWindow::save(bool apply)
{
    // OK and Apply take no focus, and Return and Ctrl+S reach this window first: a date or time
    // still being typed is taken (or refused) here, before its field is read.
    if (!TypedInput::takeTypedTexts(this))
        return false;
    if (!storeRecord())
        return false;
    setApplyEnabled(false);
    emit saved(m_recordId);
    if (!apply) {
        close();
        return true;
    }
    if (!isEditMode()) {
        m_modeText = m_setup.editModeText;
        translateTexts();
    }
    return true;
}

void RecordEditorWindow::cancelClicked()
{
    setApplyEnabled(false);
    close();
}

void RecordEditorWindow::translateButtons()
{
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
    m_apply->setCaption(uiText("Apply", "Apply"));
}

bool RecordEditorWindow::languageLoaded()
{
    return activeTextSource() != nullptr;
}

void RecordEditorWindow::closeEvent(QCloseEvent *event)
{
    commitPendingInput();
    // A date or time typed and not yet taken is a change too.
    if (m_apply->isEnabled() || TypedInput::holdsTypedTexts(this)) {
        const QMessageBox::StandardButton answer =
            askQuestion(this, uiText("Record modified message", "Record was modified. Save changes?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // A refused save keeps the window open with its changes.
        const bool stored = answer == QMessageBox::Yes && TypedInput::takeTypedTexts(this) && storeRecord();
        if (answer == QMessageBox::Yes ? !stored : answer != QMessageBox::No) {
            event->ignore();
            return;
        }
        setApplyEnabled(false);
        if (answer == QMessageBox::Yes)
            emit saved(m_recordId);
    }
    if (!m_closed) {
        m_closed = true;
        if (AppContext *context = liveContext())
            storeStoredPlacement(this, context->settings(), m_setup.placementPaths());
    }
    // Closed: no opener finds it any more, though it is deleted only later.
    if (m_registry)
        m_registry->remove(static_cast<RecordWindow *>(this));
    qApp->removeEventFilter(this);
    event->accept();
}

bool RecordEditorWindow::enterMeansOk(const QWidget *focus) const
{
    // A focused button (OK, Cancel, Apply, a copy or picture button) takes Enter as Space.
    if (ButtonKeys::takesEnter(focus))
        return false;
    return !ownsEnter(focus);
}

bool RecordEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != this)
        return QWidget::eventFilter(watched, event);
    // The window's own focus child: the key event may be on its way up from there to the window.
    const QWidget *focus = focusWidget();
    if (!focus)
        focus = target;
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!enterMeansOk(focus))
            break;
        save(false);
        return true;
    case Qt::Key_S:
        if (!(key->modifiers() & Qt::ControlModifier))
            break;
        // A date or time typed and not yet taken is a change to save too.
        if (m_apply->isEnabled() || TypedInput::holdsTypedTexts(this))
            save(true);
        return true;
    case Qt::Key_Escape:
        if (!commitPendingInput())
            close();
        return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool RecordEditorWindow::focusNextPrevChild(bool next)
{
    // Qt's own chain follows the order the controls were made in, which is not the order the
    // user reads them; with compound fields it can even close into a loop that skips the rest.
    if (m_tabChain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const QWidget *focus = QApplication::focusWidget();
    const qsizetype count = m_tabChain.size();
    qsizetype at = -1;
    for (qsizetype i = 0; i < count && focus; ++i) {
        const QWidget *w = m_tabChain.at(i);
        if (w && (w == focus || w->isAncestorOf(focus))) {
            at = i;
            break;
        }
    }
    if (at < 0)
        at = next ? count - 1 : 0;
    for (qsizetype step = 1; step <= count; ++step) {
        QWidget *w = m_tabChain.at((at + (next ? step : count - step)) % count);
        if (w && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
