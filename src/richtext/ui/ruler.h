#pragma once

#include "richtext/paragraphformatting.h"

#include <QPointer>
#include <QTextBlock>
#include <QWidget>

class RichTextView;
class QTextTable;

// The ruler above a view: the caret paragraph's first, hanging, left and right indents and its
// tab stops, and the column borders of the caret's table, shown in inches and dragged to change
// them. Changes go to the selected paragraphs (columns: to the table) as one undo step each. A
// left click on the text area adds a left tab stop; a stop dragged off the ruler is removed. A
// right-button release on a stop asks for the tab menu.
class Ruler : public QWidget
{
    Q_OBJECT

public:
    enum class Part { None, FirstIndent, HangingIndent, LeftIndent, RightIndent, Tab, Column };

    explicit Ruler(RichTextView *view, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(200, 23); }
    QSize minimumSizeHint() const override { return QSize(0, 23); }

    // The caret paragraph's stops, in position order.
    QList<RichText::RulerTab> tabs() const;
    // The x of a stop mark's left edge; a right release in [left, left + 5] opens the tab menu.
    int tabStopLeft(int index) const;
    // The ruler x of a position in the caret paragraph (pixels from its text edge).
    int xOf(qreal position) const;
    void setTabAlign(int index, RichText::TabAlign align);
    void removeTab(int index);
    // The hint of the part under `pos`; empty over no part.
    QString hintAt(const QPoint &pos) const;
    Part partAt(const QPoint &pos, int *index = nullptr) const;

signals:
    void tabMenuRequested(int index, const QPoint &globalPos);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    struct Area
    {
        QTextBlock block;
        qreal left = 0;    // ruler x of the paragraph area's left edge
        qreal width = 0;   // width the paragraph's text can take
    };
    Area area() const;
    QList<qreal> columnBorders(QTextTable **table = nullptr, int *row = nullptr) const;
    void applyTabs(const QList<RichText::RulerTab> &tabs);
    void applyDrag(const QPoint &pos);
    qreal positionAt(int x) const;
    void paintTab(QPainter &p, int x, RichText::TabAlign align) const;

    QPointer<RichTextView> m_view;
    Part m_drag = Part::None;
    int m_dragIndex = -1;
    int m_dragX = 0;
    bool m_dragOff = false;
};
