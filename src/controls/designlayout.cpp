#include "controls/designlayout.h"

#include "controls/paintedbutton.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>
#include <QMap>
#include <QWidget>

#include <algorithm>

namespace {

// The growth of each design coordinate: a coordinate moves at least as far as the one before
// it, and an item's far edge at least as far as its near edge plus what the item lacks.
// `spans` holds (near, far, lack) per item.
QMap<int, int> growth(const QList<std::array<int, 3>> &spans, int extent)
{
    QMap<int, int> shift;
    shift.insert(0, 0);
    shift.insert(extent, 0);
    for (const auto &s : spans) {
        shift.insert(s[0], 0);
        shift.insert(s[1], 0);
    }
    int carried = 0;
    for (auto it = shift.begin(); it != shift.end(); ++it) {
        int value = carried;
        for (const auto &s : spans)
            if (s[1] == it.key())
                value = std::max(value, shift.value(s[0]) + s[2]);
        it.value() = value;
        carried = value;
    }
    return shift;
}

// The program's painted buttons hint exactly what their painting needs.
bool isPainted(const QWidget *widget)
{
    return qobject_cast<const PaintedButton *>(widget) != nullptr;
}

// Styles hint a few pixels of air after a control's text, and a label's hint includes the last
// letter's overhang; the design's columns keep their width while only that is missing.
int styleAir(const QWidget *widget)
{
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget))
        return 4;
    if (qobject_cast<const QLabel *>(widget))
        return 1;
    return 0;
}

// The height a control showing one line of text needs: its tallest font's line and a little air.
// A style may hint more (an indicator's margins); the design's rows are kept while the text fits.
int lineHeight(const QWidget *widget)
{
    if (!widget)
        return 0;
    int tallest = widget->fontMetrics().height();
    const auto children = widget->findChildren<QWidget *>();
    for (const QWidget *child : children)
        tallest = std::max(tallest, child->fontMetrics().height());
    return tallest + 3;
}

} // namespace

DesignLayout::DesignLayout(QSize designSize, QWidget *parent) : QLayout(parent), m_designSize(designSize)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

DesignLayout::~DesignLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void DesignLayout::addWidget(QWidget *widget, QRect design, Qt::Orientations grow, Across across)
{
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), design, grow, across});
    invalidate();
}

void DesignLayout::addLayout(QLayout *layout, QRect design)
{
    addChildLayout(layout);
    m_items.append({layout, design, Qt::Horizontal | Qt::Vertical});
    invalidate();
}

QRect DesignLayout::designRect(QWidget *widget) const
{
    for (const Entry &e : m_items)
        if (e.item->widget() == widget)
            return e.design;
    return {};
}

void DesignLayout::addItem(QLayoutItem *item)
{
    // Items without a design rectangle stand at the top-left at their hinted size.
    m_items.append({item, QRect(QPoint(0, 0), item->sizeHint()), {}});
    invalidate();
}

QLayoutItem *DesignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem *DesignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

void DesignLayout::invalidate()
{
    m_valid = false;
    QLayout::invalidate();
}

const DesignLayout::Placement &DesignLayout::placement() const
{
    if (m_valid)
        return m_placement;
    // Across first: a wrapped label's height depends on the width it gets.
    QList<std::array<int, 3>> spans;
    for (const Entry &e : m_items) {
        int lack = 0;
        if (!e.item->isEmpty() && (e.grow & Qt::Horizontal) && !e.item->hasHeightForWidth()) {
            const int air = styleAir(e.item->widget());
            lack = std::max(0, e.item->sizeHint().width() - air - e.design.width());
        }
        spans.append({e.design.left(), e.design.left() + e.design.width(), lack});
    }
    const QMap<int, int> across = growth(spans, m_designSize.width());
    QList<int> lefts, widths;
    // Controls kept to the right edge grow leftwards, measured from that edge as a mirror.
    const int extent = m_designSize.width();
    const int grownExtent = extent + across.value(extent);
    QList<std::array<int, 3>> mirrored;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Entry &e = m_items.at(i);
        if (e.across == Across::KeepRight)
            mirrored.append({extent - e.design.left() - e.design.width(), extent - e.design.left(), spans.at(i)[2]});
    }
    const QMap<int, int> fromRight = growth(mirrored, extent);
    const auto mirror = [&](int x) { return grownExtent - (extent - x) - fromRight.value(extent - x); };
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Entry &e = m_items.at(i);
        int left = e.design.left() + across.value(e.design.left());
        int right = e.design.left() + e.design.width() + across.value(e.design.left() + e.design.width());
        if (e.across == Across::Stretch) {
            right = e.design.left() + e.design.width() + grownExtent - extent;
        } else if (e.across == Across::KeepRight) {
            right = mirror(e.design.left() + e.design.width());
            left = mirror(e.design.left());
        }
        lefts.append(left);
        widths.append(right - left);
    }
    spans.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Entry &e = m_items.at(i);
        int lack = 0;
        if (!e.item->isEmpty() && (e.grow & Qt::Vertical)) {
            const QSize hint = e.item->sizeHint();
            const QWidget *w = e.item->widget();
            const int needed = e.item->hasHeightForWidth() ? e.item->heightForWidth(widths.at(i))
                               : !w || isPainted(w)        ? hint.height()
                                                           : std::min(hint.height(), lineHeight(w));
            lack = std::max(0, needed - e.design.height());
        }
        spans.append({e.design.top(), e.design.top() + e.design.height(), lack});
    }
    const QMap<int, int> down = growth(spans, m_designSize.height());
    m_placement.rects.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRect &d = m_items.at(i).design;
        const int top = d.top() + down.value(d.top());
        const int bottom = d.top() + d.height() + down.value(d.top() + d.height());
        m_placement.rects.append(QRect(lefts.at(i), top, widths.at(i), bottom - top));
    }
    m_placement.size = QSize(m_designSize.width() + across.value(m_designSize.width()),
                             m_designSize.height() + down.value(m_designSize.height()));
    m_valid = true;
    return m_placement;
}

QSize DesignLayout::sizeHint() const
{
    return placement().size;
}

void DesignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Placement &p = placement();
    // Room beyond the hint (a page among wider ones) goes to what keeps to the right edge.
    const int extra = std::max(0, rect.width() - p.size.width());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QRect r = p.rects.at(i).translated(rect.topLeft());
        if (m_items.at(i).across == Across::Stretch)
            r.setWidth(r.width() + extra);
        else if (m_items.at(i).across == Across::KeepRight)
            r.translate(extra, 0);
        m_items.at(i).item->setGeometry(r);
    }
}

namespace {

class DesignSizeKeeper final : public QObject
{
public:
    DesignSizeKeeper(QWidget *window, QSize design) : QObject(window), m_window(window), m_design(design)
    {
        window->installEventFilter(this);
        fit();
    }

    void fit()
    {
        QLayout *layout = m_window->layout();
        if (!layout) {
            m_window->setFixedSize(m_design);
            return;
        }
        const QSize minimum = layout->totalMinimumSize();
        const int w = std::max(m_design.width(), minimum.width());
        const int h = std::max({m_design.height(), minimum.height(),
                                layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : 0});
        if (m_window->minimumSize() != QSize(w, h) || m_window->maximumSize() != QSize(w, h))
            m_window->setFixedSize(w, h);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange
                                    || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    QWidget *m_window;
    QSize m_design;
};

} // namespace

void activateLayouts(QWidget *widget)
{
    if (widget->layout())
        widget->layout()->activate();
    const auto children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (!child->isWindow())
            activateLayouts(child);
}

void keepDesignSize(QWidget *window, QSize design)
{
    new DesignSizeKeeper(window, design);
}
