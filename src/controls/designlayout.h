#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

// Lays a window's controls out at their design rectangles: the look at the default font. Where a
// control needs more room than its rectangle (its size hint: its text in the font at hand, a
// longer translation), the columns and rows it spans grow, everything right of or below it moves
// on by as much, and the widget that holds the layout grows with it. Nothing shrinks below its
// design. A word-wrapped label keeps its width and grows in height as its text needs.
//
// Set QLayout::SetFixedSize on the layout of a fixed-size window so that it takes the grown size.
class DesignLayout : public QLayout
{
    Q_OBJECT

public:
    // Where a control goes when the window grows wider than its own column: it keeps its left
    // edge, keeps to the right edge of the window (buttons at the right), or stretches to it
    // (headings and rules across the window).
    enum class Across { KeepLeft, KeepRight, Stretch };

    explicit DesignLayout(QSize designSize, QWidget *parent = nullptr);
    ~DesignLayout() override;

    // Places `widget` at `design`; `grow` names the directions in which its size hint may widen
    // or heighten its place (a label showing a file path, for one, must not widen the window).
    void addWidget(QWidget *widget, QRect design, Qt::Orientations grow = Qt::Horizontal | Qt::Vertical,
                   Across across = Across::KeepLeft);
    // Places a box of controls laid out by `layout` at `design`, growing as `layout` needs.
    void addLayout(QLayout *layout, QRect design);
    QRect designRect(QWidget *widget) const;
    QSize designSize() const { return m_designSize; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return QLayout::maximumSize(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    struct Entry
    {
        QLayoutItem *item;
        QRect design;
        Qt::Orientations grow;
        Across across = Across::KeepLeft;
    };
    struct Placement
    {
        QList<QRect> rects;
        QSize size;
    };
    const Placement &placement() const;

    QSize m_designSize;
    QList<Entry> m_items;
    mutable Placement m_placement;
    mutable bool m_valid = false;
};

// Lays out `widget` and every widget inside it now, before it is first shown (a hidden widget's
// layouts otherwise wait for the show).
void activateLayouts(QWidget *widget);

// Keeps a window built with box layouts at its design size, grown to what its layout needs at the
// font at hand (a wrapped text gets the height it needs at the window's width), and fixed there.
// It follows later changes of texts and fonts.
void keepDesignSize(QWidget *window, QSize design);
