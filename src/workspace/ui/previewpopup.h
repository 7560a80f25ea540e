#pragma once

#include "data/recordkind.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class QLabel;
class RecordTextViewer;

// The preview pop-up under a list row: a frameless, always-on-top tool window without a taskbar
// entry that shows an appointment's description, a note's body or an address-book record's
// details read-only. Until the mouse first enters its text it holds the mouse: a press outside
// closes it and does nothing else. Then it stays until clicked into; once it was active, losing
// the activation closes it, and so does Escape, which gives the keyboard back to its list. The
// tip over a link shows its target though the pop-up is shown without the keyboard. The header moves it, the side and bottom borders resize it.
class PreviewPopup : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPopup(AppContext &context, QWidget *parent = nullptr);
    ~PreviewPopup() override;

    // Reads and shows the record, with the kind's title and height; false when there is
    // nothing to show (the record is gone or the read failed).
    bool fill(RecordKind kind, qint64 id);
    RecordKind recordKind() const { return m_kind; }
    qint64 recordId() const { return m_id; }

    // Places the pop-up at `topLeft` with the width on the list's screen.
    void placeAt(QPoint topLeft, int width, const QScreen *screen);
    // Shows it without activating it, holding the mouse.
    void showInactive();
    bool holdsMouse() const { return m_holdsMouse; }
    bool wasActivated() const { return m_wasActivated; }
    QString resizeSide() const { return m_resizeSide; }

    // The list the pop-up belongs to: Escape gives the keyboard back to it.
    void setReturnFocus(QWidget *list) { m_returnFocus = list; }

    RecordTextViewer *viewer() const { return m_viewer; }
    // Show as sticker: raises an open sticker and stays; else opens it and closes.
    void showAsSticker();
    void translateTexts();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void releaseHold();
    bool inHeader(QPoint pos) const;
    void pressAt(QPoint pos, Qt::MouseButton button);
    void applyCursor(QPoint pos);

    AppContext &m_context;
    RecordKind m_kind = RecordKind::Appointment;
    qint64 m_id = 0;
    QLabel *m_title = nullptr;
    QWidget *m_sticker = nullptr;
    QWidget *m_close = nullptr;
    RecordTextViewer *m_viewer = nullptr;
    QPointer<QWidget> m_returnFocus;
    QString m_resizeSide;
    bool m_holdsMouse = false;
    bool m_wasActivated = false;
    bool m_resizing = false;
};
