#pragma once

#include "shell/recordwindow.h"
#include "shell/ui/windowplacement.h"

#include <QSize>
#include <QString>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppContext;
class DialogButton;
class HelpService;
class WindowRegistry;

// What every record editor is given by its opener; all of it outlives the editors.
struct RecordEditorServices
{
    AppContext *context = nullptr;     // none: nothing is registered, placed from settings or stored
    const HelpService *help = nullptr; // F1; none in tests
    QWidget *mainWindow = nullptr;     // the window a new placement centres on
};

// What sets one kind of record editor apart.
struct RecordEditorSetup
{
    RecordKind kind = RecordKind::Password;
    QString settingsKey;  // placement under <key>/Width, Height, Left, Top, Maximized
    int helpContext = 0;  // F1; 0: none
    QSize designedSize;   // the client size as designed, also the smallest
    QString addModeText;  // "Passwords - add new record"
    QString editModeText; // "Passwords - edit record"
    // Other value names than <settingsKey>/Width, Height, Left, Top, Maximized.
    std::optional<PlacementPaths> placement;
    PlacementPaths placementPaths() const { return placement.value_or(PlacementPaths::underKey(settingsKey)); }
};

// The frame every record editor shares: a top-level window with a taskbar button of its own,
// deleted on close and listed in the window registry while open. Apply is the dirty flag (any
// change enables it, every show and save disables it). The window previews every key: Enter means
// OK unless the focused control owns it (ownsEnter) or a button has the focus, Ctrl+S means
// Apply while Apply is enabled, Esc closes; those keys reach no control. Closing while Apply is
// enabled asks "Record was modified. Save changes?" (Yes saves and closes, No discards, Cancel
// keeps the window and its changes). The placement is kept under the setup's settings key.
//
// A subclass builds its controls into contentArea(), fills them inside a FillScope, calls
// showEditor() once and writes its record in storeRecord().
class RecordEditorWindow : public QWidget, public RecordWindow
{
    Q_OBJECT

public:
    ~RecordEditorWindow() override;

    RecordKind recordKind() const override { return m_setup.kind; }
    // 0 while the new record has not been stored.
    qint64 recordId() const override { return m_recordId; }
    // The folder the record is stored under; 0 at the top level.
    qint64 ownerId() const { return m_ownerId; }
    QString modeText() const { return m_modeText; }
    bool isEditMode() const { return m_modeText == m_setup.editModeText; }
    // Changed since the last show or save: Apply is enabled.
    bool isDirty() const;
    quint64 editStamp() const override { return m_editStamp; }

    // Closes through the save question; false when the user kept the window open. Record deletes
    // use it. The window is deleted later.
    bool closeWithQuestion() { return close(); }
    bool closeRecord() override { return closeWithQuestion(); }
    void restoreAndRaise() override;
    QObject *windowObject() override { return this; }

    // OK (apply false: closes after a stored save) and Apply (stays open, add mode becomes edit
    // mode and the texts run again). False when nothing was stored; the window stays dirty.
    bool save(bool apply);

    DialogButton *ok() const { return m_ok; }
    DialogButton *cancel() const { return m_cancel; }
    DialogButton *apply() const { return m_apply; }
    const RecordEditorSetup &setup() const { return m_setup; }

signals:
    // A record was stored (after the notifications).
    void saved(qint64 id);

protected:
    RecordEditorWindow(const RecordEditorServices &services, RecordEditorSetup setup);

    const RecordEditorServices &services() const { return m_services; }
    // The area above the button row where the subclass puts its pages.
    QWidget *contentArea() const { return m_content; }
    void setRecordId(qint64 id) { m_recordId = id; }
    void setOwnerId(qint64 id) { m_ownerId = id; }
    // One of the setup's two mode texts; the caption follows through translateTexts().
    void setModeText(const QString &text) { m_modeText = text; }

    // Any change of a field: enables Apply, except while filling.
    void markChanged();
    void setApplyEnabled(bool enabled);
    // Changes made while one exists do not mark the record changed.
    class FillScope
    {
    public:
        explicit FillScope(RecordEditorWindow *window) : m_window(window) { ++m_window->m_filling; }
        ~FillScope() { --m_window->m_filling; }
        FillScope(const FillScope &) = delete;
        FillScope &operator=(const FillScope &) = delete;

    private:
        RecordEditorWindow *m_window;
    };
    bool isFilling() const { return m_filling > 0; }

    // Places the window (once), shows it, runs showing() and ends clean and in front.
    void showEditor();
    // The subclass's own showing steps (texts, pages, focus), run after the window is shown.
    virtual void showing() {}
    // Writes the record (setting recordId for a new one) and announces it; false when nothing
    // was stored, after telling the user why.
    virtual bool storeRecord() = 0;
    // Takes input still being typed (an open cell editor) into the record, so that it counts as
    // a change; true when there was such input. Esc does this first and closes only next time.
    virtual bool commitPendingInput() { return false; }
    // Whether Enter belongs to `focus` (a multi-line field, a size box) rather than meaning OK.
    virtual bool ownsEnter(const QWidget *focus) const
    {
        Q_UNUSED(focus)
        return false;
    }
    // The captions of OK, Cancel and Apply in the current language.
    void translateButtons();
    // True while a language file is loaded; without one a record editor's texts step only sets
    // the caption to the mode text and the link hint to English.
    static bool languageLoaded();

    // The order Tab and Shift+Tab take through the window's controls, in reading order; a control
    // hidden (on the other page) or disabled is passed over. Controls left out have no tab stop.
    void setTabChain(QList<QPointer<QWidget>> chain) { m_tabChain = std::move(chain); }

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool enterMeansOk(const QWidget *focus) const;
    void cancelClicked();
    // The context while it lives: a close or a deferred delete may come after the run's context
    // (and the registry it owns) is gone.
    AppContext *liveContext() const { return m_registry.isNull() ? nullptr : m_services.context; }

    RecordEditorServices m_services;
    QPointer<WindowRegistry> m_registry;
    RecordEditorSetup m_setup;
    QString m_modeText;
    qint64 m_recordId = 0;
    qint64 m_ownerId = 0;
    int m_filling = 0;
    quint64 m_editStamp = 0;
    bool m_placed = false;
    bool m_closed = false;
    QWidget *m_content = nullptr;
    DialogButton *m_ok = nullptr;
    DialogButton *m_cancel = nullptr;
    DialogButton *m_apply = nullptr;
    QList<QPointer<QWidget>> m_tabChain;
};
