#pragma once

#include <QTextEdit>

class ReadOnlyTextMenu;
class RecordHooks;

// A read-only view of a record's stored text (a description, a note body) in the reminder
// windows, stickers and the preview pop-up. The text can be selected and copied in the stored
// form, HTML and plain text; a click on a link hands its target to the program's link follower.
// Right click clears the selection and opens the read-only text menu.
class RecordTextViewer : public QTextEdit
{
    Q_OBJECT
public:
    // `hooks` gives the link follower at the moment of a click; not owned.
    explicit RecordTextViewer(RecordHooks &hooks, QWidget *parent = nullptr);

    // Empties the view and loads a stored document into it; an empty or null value leaves it
    // empty, a damaged one loads as far as it can be read.
    void loadStored(const QByteArray &stored);
    ReadOnlyTextMenu *textMenu() const { return m_menu; }
    // The link target at a point of the viewport; empty when there is no link.
    QString linkAt(const QPoint &viewportPos) const;
    // The visible text of the link at a point; empty when there is no link.
    QString linkTextAt(const QPoint &viewportPos) const;

signals:
    // A link was clicked (after its target went to the link follower).
    void linkClicked(const QString &target);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void setHoveredLink(const QString &target);

    RecordHooks &m_hooks;
    ReadOnlyTextMenu *m_menu;
    QString m_pressedLink;
    QString m_hoveredLink;
};
