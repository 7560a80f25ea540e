#pragma once

#include "richtext/stride.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <memory>
#include <vector>

class QKeyEvent;

class SpellingHighlighter;

// One view of an editor's document. Tab types a tab and Enter starts a paragraph; Shift+Tab and
// Ctrl+Tab ask to leave the view. Copy gives the stored form, RTF, HTML and text (and the picture when
// one picture is selected); paste takes the stored form, a picture, HTML or text, in that order.
class RichTextView : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextView(QWidget *parent = nullptr);

    // Takes a document shared with other views: the view shown last lays it out for its width.
    void shareDocument(QTextDocument *document);

    // Runs a paste of the data the way Ctrl+V does; for tests and the Paste command.
    void pasteData(const QMimeData *data);

    // The tool tip over a link; the link's target shows below it.
    void setLinkHint(const QString &hint) { m_linkHint = hint; }
    QString linkHint() const { return m_linkHint; }
    // A plain click follows a link, with no hint shown (a read-only view's links act as buttons);
    // otherwise it takes Ctrl+click.
    void setPlainClickFollowsLinks(bool on) { m_plainClickFollows = on; }
    bool plainClickFollowsLinks() const { return m_plainClickFollows; }
    // The target of the link under a point of the viewport; empty when there is none.
    QString linkAt(const QPoint &viewportPos) const;
    // The visible text of the link under a point; empty when there is none.
    QString linkTextAt(const QPoint &viewportPos) const;

    // The live spelling marks painted over the text (null: none). They are no part of the
    // document, so printing and export never see them.
    void setSpellingMarks(SpellingHighlighter *marks);
    // Paints again what the view shows of the document range [from, to).
    void updateRange(int from, int to);

signals:
    void tabPrevRequested();
    void tabNextRequested();
    void focusEntered();
    void focusLeft();
    // A pasted picture was above the stored form's limits and was left out.
    void pictureRefused();
    // Pasted content was past the stored form's limits: it went in as plain text, shortened to
    // what fits.
    void pasteCut();
    // A paste went in without the pictures it named only by an address.
    void picturesLeftOut();
    // Ctrl+click on a link (a plain click when set so); `shownText` is its visible text.
    void linkActivated(const QString &target, const QString &shownText);

protected:
    bool event(QEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
public:
    // Cuts the selection to the clipboard, as QTextEdit::cut() does, keeping the paragraphs' space
    // below under their last pieces.
    void cut();
protected:
    void paintEvent(QPaintEvent *e) override;

private:
    class MarksWatch;
    void paintSpellingMarks(const QRect &area);
    void followDocument(bool follow);
    bool showScrollBarForLongText();
    bool followsWith(Qt::KeyboardModifiers modifiers) const
    {
        return (modifiers & Qt::ControlModifier) || m_plainClickFollows;
    }
    // The document position of the character under a viewport point; -1 for none.
    int characterAt(const QPoint &viewportPos) const;
    // Shows the link under the pointer as followable while Ctrl is held.
    void updateHover(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers);
    // A jump to the end before Qt has laid the document out that far would have it lay out the
    // rest at once (seconds, for a paragraph of millions of characters just opened): the rest is
    // laid out in steps first, and the jump and the keys typed meanwhile go through after, in
    // order. True when `e` is kept.
    bool keptForLayout(QKeyEvent *e);
    void layOutTowardsEnd();
    // The kept keys go through now (the jump lays out whatever is left).
    void releaseKeptKeys();

    QString m_linkHint = QStringLiteral("CTRL + Click to follow link");
    bool m_plainClickFollows = false;
    QString m_pressedLink;
    QElapsedTimer m_doubleClick;   // since the last double click: a press soon after is a third click
    int m_hoveredItem = -1;
    bool m_scrollBarForLongText = false;
    QPointer<SpellingHighlighter> m_spellingMarks;
    std::vector<std::unique_ptr<QKeyEvent>> m_keptKeys;
    QTimer m_layoutSteps;
    Stride m_layoutStride;
    int m_laidOutTo = 0;
    bool m_releasing = false;
};
