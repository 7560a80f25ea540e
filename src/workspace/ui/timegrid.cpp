/*
 * Draws one day as half-hour slots with a ruler and a header, lays the events over them, and lets
 * mouse and keys select, move and resize. setDay() stores the events and relayout() turns them
 * into boxes that share their indexes; viewY() and contentY() convert between day and viewport
 * coordinates. An event in m_selected takes precedence over the slot range in m_slots. Dragging
 * changes only m_preview until endDrag() offers it to m_moveHandler. Painting fills text caches
 * that relayout() and applyFont() empty, so events or fonts must change through them.
 */
#include "workspace/ui/timegrid.h"

#include "workspace/ui/gradientcache.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace {

const QColor HeaderColor(227, 240, 253);
const QColor SelectionColor(182, 206, 251);
const QColor RulerColor(220, 220, 220);
const QColor OffHoursColor(255, 255, 225);
const QColor HourLineColor(192, 192, 192);
const QColor HalfHourLineColor(220, 220, 220);
const QColor EventBottomColor(227, 240, 253);
const QColor GridFrameColor(128, 128, 128);
const QColor RulerTextColor(90, 90, 90);
constexpr int RightGap = 8; // free slot space right of the events, for picking slots
constexpr int EdgeGrip = 4; // pixels at an event's top and bottom that resize it

// One cache serves every grid and is built at the first call instead of at program start.
GradientCache &gradients()
{
    static GradientCache cache;
    return cache;
}

// The small pictures inside an event, 14 pixels square, drawn once.
QPixmap renderedPicture(int index)
{
    // Null until first drawn. A QPixmap needs the application object, so the drawing waits for the
    // first request.
    static QPixmap pictures[5];
    if (index < 0 || index > 4)
        return {};
    QPixmap &pm = pictures[index];
    if (!pm.isNull())
        return pm;
    // The coordinates below are written for a 14 pixel square, so a change of PictureSize means
    // new shapes as well.
    const int s = TimeGrid::PictureSize;
    pm = QPixmap(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: { // armed reminder: a bell
        p.setPen(QPen(QColor(160, 110, 0), 1));
        p.setBrush(QColor(250, 200, 40));
        QPainterPath bell;
        bell.moveTo(2, 11);
        bell.quadTo(4, 9.5, 4, 6.5);
        bell.quadTo(4, 2, 7, 2);
        bell.quadTo(10, 2, 10, 6.5);
        bell.quadTo(10, 9.5, 12, 11);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(7, 12), 1.5, 1.5);
        break;
    }
    case 1: { // series: a circling arrow
        p.setPen(QPen(QColor(3, 126, 226), 1.8));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 60 degrees and runs 280
        // counter-clockwise, leaving an 80 degree gap for the arrow head.
        p.drawArc(QRectF(2.5, 2.5, 9, 9), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(3, 126, 226));
        p.drawPolygon(QPolygonF{QPointF(8, 0.5), QPointF(12.5, 3), QPointF(8, 6)});
        break;
    }
    case 2: // high priority: a red arrow up
    case 3: { // low priority: a blue arrow down
        const bool up = index == 2;
        p.setPen(Qt::NoPen);
        p.setBrush(up ? QColor(220, 30, 30) : QColor(30, 90, 210));
        QPolygonF arrow{QPointF(7, 1), QPointF(12.5, 7), QPointF(9, 7), QPointF(9, 13),
                        QPointF(5, 13),  QPointF(5, 7),   QPointF(1.5, 7)};
        // Mirrored about the middle of the 14 pixel square: the tip at 1 moves to 13 and the foot
        // at 13 to 1.
        if (!up)
            for (QPointF &pt : arrow)
                pt.setY(14 - pt.y());
        p.drawPolygon(arrow);
        break;
    }
    case 4: { // completed: a green tick
        p.setPen(QPen(QColor(0, 150, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(2, 7.5), QPointF(5.5, 11), QPointF(12, 3)});
        break;
    }
    }
    return pm;
}

} // namespace

QPixmap TimeGrid::picture(int index) { return renderedPicture(index); }

TimeGrid::TimeGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("timeGrid"));
    setAccessibleName(QStringLiteral("Appointments"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    // Moves without a button are needed for the resize cursor at an event's edges.
    viewport()->setMouseTracking(true);
    // paintEvent() lays down its own backgrounds.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(10);
    // Sets the layout, header height and ruler width, which the geometry methods rely on from the
    // first resize.
    applyFont();
}

TimeGrid::~TimeGrid() = default;

void TimeGrid::applyFont()
{
    // The grid's own face where it is installed, else the application's, both at 8 points.
    QFont f = QApplication::font();
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        f.setFamily(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    // setFont() sends a change event, so an unchanged font is not set again.
    if (font() != f)
        setFont(f);
    const QFontMetrics fm(f);
    const int line = fm.height();
    // A font line of 13 pixels gives 20 and 15 here and a header of 22. The floor of 18 takes
    // effect for lines under 11 pixels.
    m_layout = TimeGridLayout(std::max(18, line + 7), line + 2);
    m_headerHeight = line + 9;
    // Hours and minutes: the slots never show seconds.
    m_timeFormat = naiveTimeFormat(QLocale(), QLocale::ShortFormat);
    // Removes the seconds together with the separator before them: HH:mm:ss becomes HH:mm.
    m_timeFormat.remove(QRegularExpression(QStringLiteral("[:.]s+")));
    // These two depend on the font and the time format alone, so they are emptied here; relayout()
    // empties the other text caches.
    m_timeTexts.clear();
    m_pairAdvances.clear();
    // Whichever of the two ellipses elision uses, less a pixel for rounding.
    const QFontMetricsF fmf(f);
    m_narrowWidth = int(std::min(fmf.horizontalAdvance(QChar(0x2026)), fmf.horizontalAdvance(QStringLiteral("..."))) - 1);
    m_hourFont = f;
    m_hourFont.setPointSize(14);
    const QFontMetrics hm(m_hourFont);
    // Wide enough for two large hour digits beside two small minute digits, with 16 pixels for the
    // gaps.
    m_rulerWidth = hm.horizontalAdvance(QStringLiteral("00")) + fm.horizontalAdvance(QStringLiteral("00")) + 16;
    relayout();
}

void TimeGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Only the application's font matters here; the change event caused by applyFont()'s own
    // setFont() is a different type and does not lead back.
    if (event->type() == QEvent::ApplicationFontChange)
        applyFont();
}

void TimeGrid::setDay(QDate day, QList<TimeGridEvent> events)
{
    // A drag refers to its event by index, so it is dropped, unapplied, before the list is
    // replaced.
    if (m_drag != Drag::None)
        endDrag(false);
    m_day = day;
    m_events = std::move(events);
    // The old index means nothing in the new list. The slot range is kept, so the same times stay
    // selected on the new day, and no signal is emitted.
    m_selected = -1;
    relayout();
}

// Has to run after any change to m_events or m_layout: boxes and events are used by the same
// index, and the caches hold texts for the old widths and times.
void TimeGrid::relayout()
{
    m_content.clear();
    m_advances.clear();
    m_elided.clear();
    m_captionLines.clear();
    m_boxes = m_layout.arrange(m_events, m_day);
    // Starts at 1, so a day without events still has the width of one column.
    m_maxColumns = 1;
    for (const TimeGridBox &b : std::as_const(m_boxes))
        m_maxColumns = std::max(m_maxColumns, b.columns);
    updateScrollBars();
    viewport()->update();
}

int TimeGrid::contentWidth() const
{
    // When many overlapping events need more than the viewport offers, the content becomes wider
    // than the view and the horizontal bar gets a range.
    return std::max(viewport()->width() - m_rulerWidth, m_maxColumns * MinColumnWidth + RightGap);
}

void TimeGrid::updateScrollBars()
{
    const int visible = std::max(0, viewport()->height() - m_headerHeight);
    verticalScrollBar()->setPageStep(visible);
    // The header does not scroll, so its height is left out of the visible part. A day 960 pixels
    // high with 400 visible scrolls from 0 to 560.
    verticalScrollBar()->setRange(0, std::max(0, m_layout.dayHeight() - visible));
    const int across = std::max(0, viewport()->width() - m_rulerWidth);
    horizontalScrollBar()->setPageStep(across);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - across));
}

void TimeGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // A taller view lowers the scroll range and the value follows its end to any pixel: the top
    // row goes back to a whole slot, so nothing sits half under the day header.
    QScrollBar *v = verticalScrollBar();
    const int slotHeight = m_layout.slotHeight();
    // Integer division drops the part slot: with slots of 20 pixels, a value of 507 becomes 500.
    if (slotHeight > 0 && v->value() % slotHeight != 0)
        v->setValue(v->value() / slotHeight * slotHeight);
    // Waits for a view taller than its header, as there is nothing to scroll before that, and
    // happens once, so later resizes leave the user's position alone.
    if (!m_scrolledToWork && viewport()->height() > m_headerHeight) {
        // The grid opens at the start of the working hours.
        m_scrolledToWork = true;
        scrollToTime(TimeGridLayout::FirstWorkingSlot * TimeGridLayout::SlotMs);
    }
}

// A full repaint instead of shifting pixels: the header stays in place while the slots move, and
// the ruler follows vertical scrolling alone.
void TimeGrid::scrollContentsBy(int, int) { viewport()->update(); }

void TimeGrid::scrollToTime(qint64 msOfDay) { verticalScrollBar()->setValue(m_layout.yOf(msOfDay)); }

// With a header of 22 and the bar at 500, content position 600 appears at 122. contentY() is the
// exact inverse.
int TimeGrid::viewY(int contentY) const { return contentY + m_headerHeight - verticalScrollBar()->value(); }

int TimeGrid::contentY(int viewY) const { return viewY - m_headerHeight + verticalScrollBar()->value(); }

QRect TimeGrid::slotRect(int slot) const
{
    const int h = m_layout.slotHeight();
    // Spans the whole content width and may reach beyond the viewport, so painting has to
    // intersect it with the body.
    return QRect(slotsLeft() - horizontalScrollBar()->value(), viewY(slot * h), contentWidth(), h);
}

QRect TimeGrid::boxRect(const TimeGridBox &box) const
{
    // The gap at the right is taken off before the columns are divided, so slots stay reachable
    // beside a full row of events. One pixel of each box separates it from its neighbour.
    const auto [left, width] = TimeGridLayout::horizontal(box, contentWidth() - RightGap);
    return QRect(slotsLeft() - horizontalScrollBar()->value() + left, viewY(box.top), std::max(1, width - 1),
                 box.bottom - box.top);
}

QRect TimeGrid::eventRect(int index) const
{
    if (index < 0 || index >= m_boxes.size())
        return {};
    TimeGridBox box = m_boxes[index];
    // During a drag the selected event is shown at its preview times but keeps its column; the
    // others are not laid out again until the change is accepted.
    if (index == m_selected && m_preview) {
        const auto [from, to] = TimeGridLayout::partOnDay(m_preview->start, m_preview->finish, m_day);
        box.top = m_layout.yOf(from);
        // At least one text line high, so a very short event can still be seen and hit, and no
        // lower than the end of the day.
        box.bottom = std::min(m_layout.dayHeight(), std::max(m_layout.yOf(to), box.top + m_layout.lineHeight()));
    }
    return boxRect(box);
}

int TimeGrid::eventAt(const QPoint &pos) const
{
    if (pos.x() < slotsLeft() || pos.y() < m_headerHeight)
        return -1;
    // The selected event is painted last, so it is on top.
    if (m_selected >= 0 && eventRect(m_selected).contains(pos))
        return m_selected;
    // Backwards through the paint order, so the box painted on top is the one found.
    for (int i = int(m_events.size()) - 1; i >= 0; --i) {
        if (eventRect(i).contains(pos))
            return i;
    }
    return -1;
}

const TimeGridEvent *TimeGrid::selectedEvent() const
{
    return m_selected >= 0 && m_selected < m_events.size() ? &m_events[m_selected] : nullptr;
}

bool TimeGrid::selectEvent(const QString &id)
{
    // With a repeated ID the last event in the list is selected.
    for (int i = int(m_events.size()) - 1; i >= 0; --i) {
        if (m_events[i].myId == id) {
            selectIndex(i);
            return true;
        }
    }
    return false;
}

void TimeGrid::selectIndex(int index)
{
    m_selected = index;
    const QRect r = eventRect(index);
    const int top = contentY(r.top());
    const int visible = viewport()->height() - m_headerHeight;
    QScrollBar *v = verticalScrollBar();
    // An event taller than the view counts as visible once its top is at the top of the view;
    // demanding its whole height would make every selection scroll.
    if (top < v->value() || top + std::min(r.height(), visible) > v->value() + visible) {
        // Whole slots at the top: no event sits half under the day header.
        const int wanted = std::min(r.height() >= visible ? top : top + r.height() - visible + m_layout.slotHeight(),
                                    v->maximum());
        const int slot = m_layout.slotHeight();
        // The extra slot in the calculation makes up for rounding down here. With slots of 20 and
        // 400 visible, an event at 610 that is 60 high wants 610 + 60 - 400 + 20 = 290, rounded to
        // 280, and its end at 670 is above 680.
        v->setValue(slot > 0 ? wanted / slot * slot : wanted);
    }
    // The rectangle already contains the horizontal scroll offset, which is added back to get a
    // content position.
    const int left = r.left() - slotsLeft() + horizontalScrollBar()->value();
    QScrollBar *h = horizontalScrollBar();
    if (left < h->value() || left + r.width() > h->value() + h->pageStep())
        h->setValue(left);
    viewport()->update();
    emit selectionChanged(true);
}

void TimeGrid::scrollSlotIntoView(int slot)
{
    const int top = slot * m_layout.slotHeight();
    const int visible = viewport()->height() - m_headerHeight;
    QScrollBar *v = verticalScrollBar();
    // Scrolls by the least that shows the slot: to its top when it lies above, to its bottom when
    // it lies below.
    if (top < v->value())
        v->setValue(top);
    else if (top + m_layout.slotHeight() > v->value() + visible)
        v->setValue(top + m_layout.slotHeight() - visible);
}

void TimeGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QString text = event->text();
    // Printable text that is not just spaces, without Ctrl, Alt or Meta, so shortcuts are not
    // taken for typing.
    const bool typed = !text.isEmpty() && !text.trimmed().isEmpty()
                       && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); })
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && m_slots && m_selected < 0 && m_drag == Drag::None) {
        emit typedOnSlots(text);
        event->accept();
        return;
    }
    // Other keys, arrows with modifiers besides Shift, and arrows during a drag go to the base
    // class.
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || (event->modifiers() & ~Qt::ShiftModifier)
        || m_drag != Drag::None) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int step = key == Qt::Key_Up ? -1 : 1;
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const auto clampSlot = [](int slot) { return std::clamp(slot, 0, TimeGridLayout::Slots - 1); };
    int moved = 0; // the slot the key moved to
    if (m_selected >= 0 && m_selected < int(m_events.size())) {
        // From the selected event: its first slot, or the one above it going up.
        const Moment day = Moment::fromDate(m_day).value_or(Moment());
        // An event begun on an earlier day gives a negative number, clamped to slot 0. One
        // beginning at 09:10 is in slot 18: Down selects that slot and Up selects 17.
        const int first = clampSlot(int((m_events[m_selected].start.msecs() - day.msecs()) / TimeGridLayout::SlotMs));
        moved = step < 0 ? clampSlot(first - 1) : first;
        m_keyAnchor = moved;
        m_slots = std::make_pair(moved, moved);
    } else if (m_slots && extend) {
        // The range grows or shrinks at the end away from where it started.
        if (m_keyAnchor < m_slots->first || m_keyAnchor > m_slots->second)
            m_keyAnchor = step < 0 ? m_slots->second : m_slots->first;
        // The anchor stays and the other end moves: from 10 to 12 anchored at 10, Shift+Up leaves
        // 10 to 11, and from slot 10 alone it gives 9 to 10. A mouse selection sets no anchor, so
        // one outside the range is first replaced by the end opposite to the movement.
        moved = clampSlot((m_keyAnchor == m_slots->first ? m_slots->second : m_slots->first) + step);
        m_slots = std::make_pair(std::min(m_keyAnchor, moved), std::max(m_keyAnchor, moved));
    } else {
        // One slot on from the selection, or the first slot in view when nothing is selected.
        moved = m_slots ? clampSlot((step < 0 ? m_slots->first : m_slots->second) + step)
                        : clampSlot(m_layout.slotAt(contentY(m_headerHeight)));
        m_keyAnchor = moved;
        m_slots = std::make_pair(moved, moved);
    }
    // Cleared only now, because the first branch above reads the selected event.
    m_selected = -1;
    scrollSlotIntoView(moved);
    viewport()->update();
    emit selectionChanged(false);
    event->accept();
}

bool TimeGrid::focusNextPrevChild(bool next)
{
    // The events in the order they begin (overlapping ones left to right), as a reader meets them.
    QList<int> order;
    for (int i = 0; i < int(m_events.size()); ++i)
        order << i;
    // A stable sort keeps events with the same begin in their list order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_events[a].start < m_events[b].start; });
    if (hasFocus() && !order.isEmpty()) {
        const qsizetype at = m_selected >= 0 ? order.indexOf(m_selected) : -1;
        // With no event selected, Tab starts at the first and Shift+Tab at the last. A step past
        // either end falls through to the base class, so focus can leave the grid.
        const qsizetype to = at < 0 ? (next ? 0 : order.size() - 1) : at + (next ? 1 : -1);
        if (to >= 0 && to < order.size()) {
            selectIndex(order.at(to));
            return true;
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Focus moves with every window activation: only the frame and the focus mark change, and a
// whole repaint would lay out and draw every box again.
void TimeGrid::focusInEvent(QFocusEvent *) { updateFocusMark(); }
void TimeGrid::focusOutEvent(QFocusEvent *) { updateFocusMark(); }

void TimeGrid::updateFocusMark()
{
    // The frame belongs to this widget and the mark to the viewport, a widget of its own, so each
    // needs its own update.
    update(QRegion(rect()).subtracted(QRegion(contentsRect())));
    const QRect mark = focusMarkRect(bodyRect());
    // The dotted pen's outline reaches one pixel past the rectangle's right and bottom edges.
    viewport()->update(QRegion(mark.adjusted(-1, -1, 2, 2)).subtracted(QRegion(mark.adjusted(2, 2, -2, -2))));
}

QRect TimeGrid::bodyRect() const
{
    const QRect all = viewport()->rect();
    return QRect(slotsLeft(), m_headerHeight, all.width() - slotsLeft(), all.height() - m_headerHeight);
}

QRect TimeGrid::focusMarkRect(const QRect &body) const
{
    // Around the selected event, else the selected slots, else the slots.
    if (m_selected >= 0 && m_selected < int(m_events.size()))
        return eventRect(m_selected).adjusted(2, 2, -3, -3);
    if (m_slots)
        return slotRect(m_slots->first).united(slotRect(m_slots->second)).adjusted(2, 2, -3, -3);
    return body.adjusted(2, 2, -3, -3);
}

// Emits no signal and keeps the slot range, which becomes the visible selection again.
void TimeGrid::clearEventSelection()
{
    if (m_selected < 0)
        return;
    m_selected = -1;
    viewport()->update();
}

std::optional<TimeGridSpan> TimeGrid::selectedRange() const
{
    const std::optional<Moment> day = Moment::fromDate(m_day);
    if (!m_slots || !day)
        return std::nullopt;
    // The end is the end of the last slot: slots 18 and 19 give 09:00 to 10:00.
    return TimeGridSpan{day->addMSecs(m_slots->first * TimeGridLayout::SlotMs),
                        day->addMSecs((m_slots->second + 1) * TimeGridLayout::SlotMs)};
}

// Takes the ends in either order and clamps them to the day. Emits no signal.
void TimeGrid::selectSlots(int first, int last)
{
    first = std::clamp(first, 0, TimeGridLayout::Slots - 1);
    last = std::clamp(last, 0, TimeGridLayout::Slots - 1);
    m_slots = std::make_pair(std::min(first, last), std::max(first, last));
    m_selected = -1;
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TimeGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A second button pressed during a drag is ignored, so it cannot change the selection the drag
    // works on.
    if (m_drag != Drag::None || pos.y() < m_headerHeight)
        return;
    const int index = eventAt(pos);
    m_pressPos = pos;
    if (index >= 0) {
        m_selected = index;
        m_slots.reset();
        viewport()->update();
        emit selectionChanged(true);
        // The slots connected to the signal may have changed the selection, and a drag must then
        // not start on the old index.
        if (event->button() != Qt::LeftButton || m_selected != index)
            return;
        const QRect r = eventRect(index);
        // Below 12 pixels the two edge grips would leave too little between them to move the event
        // by.
        const bool grips = r.height() >= 3 * EdgeGrip;
        // The move is counted in whole slots from here, so the event keeps its place under the
        // mouse wherever it was gripped.
        m_pressSlot = m_layout.slotAt(contentY(pos.y()));
        if (grips && pos.y() < r.top() + EdgeGrip)
            m_drag = Drag::ResizeTop;
        else if (grips && pos.y() >= r.bottom() - EdgeGrip)
            m_drag = Drag::ResizeBottom;
        else
            m_drag = Drag::MovePending;
        return;
    }
    const int slot = m_layout.slotAt(contentY(pos.y()));
    const bool inRange = m_slots && slot >= m_slots->first && slot <= m_slots->second;
    // A press inside the selected range keeps it, so that a double click there creates it.
    if (!inRange)
        m_slots = std::make_pair(slot, slot);
    m_selected = -1;
    viewport()->update();
    emit selectionChanged(false);
    // Another button selects the slot as well but starts no drag.
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag::Slots;
        m_anchorSlot = slot;
        m_pressSlot = slot;
    }
}

void TimeGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag == Drag::None) {
        const int index = eventAt(pos);
        const QRect r = index >= 0 ? eventRect(index) : QRect();
        const bool edge = index >= 0 && r.height() >= 3 * EdgeGrip
                          && (pos.y() < r.top() + EdgeGrip || pos.y() >= r.bottom() - EdgeGrip);
        viewport()->setCursor(edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const int slot = m_layout.slotAt(contentY(pos.y()));
    switch (m_drag) {
    case Drag::Slots:
        // While the mouse stays in a single pressed slot nothing changes. After a press inside a
        // kept range of several slots, the first move replaces that range with one starting at the
        // pressed slot.
        if (slot != m_pressSlot || m_slots->first != m_slots->second) {
            m_slots = std::make_pair(std::min(m_anchorSlot, slot), std::max(m_anchorSlot, slot));
            viewport()->update();
        }
        return;
    case Drag::MovePending:
        // A small tremble during a click must not shift the event; until this distance is reached
        // there is no preview.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag = Drag::Move;
        [[fallthrough]];
    case Drag::Move: {
        if (!viewport()->rect().contains(pos)) {
            // Copied before the signal, whose handlers may replace m_events. The drag is over by
            // then, so the grid's copy of the event keeps its times.
            const QString id = m_events[m_selected].myId;
            endDrag(false);
            emit draggedOut(id);
            return;
        }
        const TimeGridEvent &e = m_events[m_selected];
        // Worked out from the stored times on each move and not from the last preview: a press in
        // slot 18 with the mouse now in 21 gives a shift of 3, whatever lay between.
        m_preview = TimeGridLayout::moved(e.start, e.finish, slot - m_pressSlot, m_day);
        viewport()->update();
        return;
    }
    case Drag::ResizeTop:
    case Drag::ResizeBottom: {
        const TimeGridEvent &e = m_events[m_selected];
        const qint64 at = TimeGridLayout::snapped(m_layout.timeAt(contentY(pos.y())));
        // Also starts from the stored times, so dragging an edge back restores the earlier
        // preview.
        m_preview = TimeGridLayout::resized(e.start, e.finish,
                                            m_drag == Drag::ResizeTop ? TimeGridLayout::Edge::Top
                                                                      : TimeGridLayout::Edge::Bottom,
                                            at, m_day);
        viewport()->update();
        return;
    }
    case Drag::None: return;
    }
}

void TimeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        endDrag(true);
}

void TimeGrid::endDrag(bool apply)
{
    // Both are taken and cleared before anything else runs, so a setDay() from within the handler
    // finds no drag to end.
    const Drag drag = std::exchange(m_drag, Drag::None);
    const std::optional<TimeGridSpan> preview = std::exchange(m_preview, std::nullopt);
    // A slot selection is already in m_slots, and a pending move has not passed the drag distance,
    // so neither has anything to apply.
    const bool changes = drag == Drag::Move || drag == Drag::ResizeTop || drag == Drag::ResizeBottom;
    if (!apply || !changes || !preview || m_selected < 0) {
        viewport()->update();
        return;
    }
    const int index = m_selected;
    TimeGridEvent event = m_events[index];
    // Back where it started: the handler is not asked.
    if (preview->start == event.start && preview->finish == event.finish) {
        viewport()->update();
        return;
    }
    // The handler may refill the grid (a message box runs events); the event is only written
    // back into the list it came from.
    const QList<TimeGridEvent> before = m_events;
    // Without a handler a change counts as refused, and the event goes back to its stored times.
    const bool accepted = m_moveHandler && m_moveHandler(event, preview->start, preview->finish);
    // Equal lists mean that the index still names the same event. If the grid was refilled with
    // something else, the new content stands and nothing is written.
    if (accepted && m_events == before) {
        event.start = preview->start;
        event.finish = preview->finish;
        m_events[index] = event;
        relayout();
        return;
    }
    viewport()->update();
}

void TimeGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->position().y() < m_headerHeight)
        return;
    // mousePressEvent() returns at once while a drag is active, so an open one is ended first.
    endDrag(false);
    // Selected as by a press, for a double click that comes without one.
    mousePressEvent(event);
    // The press above has started a new drag, which must not outlive the double click.
    endDrag(false);
    emit doubleClicked();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TimeGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.setFont(font());
    const QRect all = viewport()->rect();
    const QRect body = bodyRect();

    p.save();
    // Keeps boxes that are partly scrolled away from being drawn over the ruler and the header.
    p.setClipRect(body);
    paintSlots(p, body);
    const int count = int(m_events.size());
    // Boxes outside the exposed part would be clipped away: they are not drawn at all.
    const QRegion exposedRegion = event->region().intersected(body);
    const QRect exposed = exposedRegion.boundingRect();
    const int visibleTop = contentY(exposed.top());
    const int visibleBottom = contentY(exposed.bottom() + 1);
    for (int i = 0; i < count && !exposed.isEmpty(); ++i) {
        // The stored top and bottom are enough for this cheap test, as a preview alters just the
        // selected event, which is drawn after the others to lie on top.
        if (i == m_selected || m_boxes[i].bottom < visibleTop || m_boxes[i].top > visibleBottom)
            continue;
        const QRect r = eventRect(i);
        if (exposedRegion.intersects(r))
            drawEventBox(p, i, r, false, body);
    }
    if (m_selected >= 0 && m_selected < count)
        drawEventBox(p, m_selected, eventRect(m_selected), true, body);
    if (hasFocus()) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(focusMarkRect(body));
    }
    p.restore();

    const QRect ruler(0, m_headerHeight, slotsLeft(), body.height());
    if (event->region().intersects(ruler)) {
        p.save();
        p.setClipRect(ruler);
        paintRuler(p, ruler);
        p.restore();
    }
    const QRect header(0, 0, all.width(), m_headerHeight);
    if (event->region().intersects(header))
        paintHeader(p, header);
}

void TimeGrid::paintHeader(QPainter &p, const QRect &rect) const
{
    p.fillRect(rect, HeaderColor);
    p.setPen(HourLineColor);
    p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    p.drawLine(slotsLeft() - 1, rect.top(), slotsLeft() - 1, rect.bottom());
    p.setPen(Qt::black);
    const QRect text(slotsLeft(), rect.top(), rect.width() - slotsLeft(), rect.height() - 1);
    const QString day = m_day.isValid() ? QLocale().toString(m_day, QLocale::LongFormat) : QString();
    p.drawText(text, Qt::AlignCenter, p.fontMetrics().elidedText(day, Qt::ElideRight, text.width()));
}

void TimeGrid::paintRuler(QPainter &p, const QRect &rect) const
{
    // An hour is two slots high. With slots of 20 and the bar at 500, the first hour drawn is 500
    // / 40 = 12.
    const int hourHeight = 2 * m_layout.slotHeight();
    const int first = std::max(0, contentY(rect.top()) / hourHeight);
    const int last = std::min(23, contentY(rect.bottom()) / hourHeight);
    const QFontMetrics small = p.fontMetrics();
    const int minutesWidth = small.horizontalAdvance(QStringLiteral("00")) + 4;
    for (int hour = first; hour <= last; ++hour) {
        const QRect cell(rect.left(), viewY(hour * hourHeight), rect.width() - 1, hourHeight);
        gradients().draw(p, cell, RulerColor, Qt::white, true);
        p.setPen(HourLineColor);
        p.drawLine(cell.left() + 4, cell.top(), cell.right() - 1, cell.top());
        p.drawLine(cell.right() - minutesWidth, cell.top() + m_layout.slotHeight(), cell.right() - 1,
                   cell.top() + m_layout.slotHeight());
        p.setPen(RulerTextColor);
        p.setFont(m_hourFont);
        const QRect hourText(cell.left(), cell.top() + 1, cell.width() - minutesWidth - 2, hourHeight - 2);
        p.drawText(hourText, Qt::AlignRight | Qt::AlignTop, QString::number(hour).rightJustified(2, QLatin1Char('0')));
        // Back to the small font for the minutes, which were measured with it.
        p.setFont(font());
        p.drawText(QRect(cell.right() - minutesWidth, cell.top() + 2, minutesWidth, small.height()), Qt::AlignLeft,
                   QStringLiteral("00"));
        p.drawText(QRect(cell.right() - minutesWidth, cell.top() + m_layout.slotHeight() + 2, minutesWidth,
                         small.height()),
                   Qt::AlignLeft, QStringLiteral("30"));
    }
    p.setPen(QColor(160, 160, 160));
    p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

void TimeGrid::paintSlots(QPainter &p, const QRect &rect) const
{
    const int first = m_layout.slotAt(contentY(rect.top()));
    const int last = m_layout.slotAt(contentY(rect.bottom()));
    for (int slot = first; slot <= last; ++slot) {
        const QRect cell = slotRect(slot).intersected(rect);
        // While an event is selected the slot range is kept but not coloured.
        const bool selected = m_slots && slot >= m_slots->first && slot <= m_slots->second && m_selected < 0;
        p.fillRect(cell, selected ? SelectionColor : TimeGridLayout::isWorkingSlot(slot) ? QColor(Qt::white)
                                                                                          : OffHoursColor);
        // The line is drawn at the slot's real top. The clipped cell of a partly scrolled slot
        // begins at the body's edge and would put a false line there.
        const QRect full = slotRect(slot);
        p.setPen(slot % 2 == 0 ? HourLineColor : HalfHourLineColor);
        p.drawLine(cell.left(), full.top(), cell.right(), full.top());
    }
}

// Returns a reference into the cache, where a later insertion can move the text, so callers copy
// it before the next lookup. Invalid times share the key -1.
const QString &TimeGrid::timeText(const QTime &time) const
{
    const int key = time.isValid() ? time.msecsSinceStartOfDay() : -1;
    auto it = m_timeTexts.constFind(key);
    if (it == m_timeTexts.cend())
        it = m_timeTexts.insert(key, QLocale().toString(time, m_timeFormat));
    return *it;
}

// Boxes of a day share widths and times, so most elisions are found rather than shaped again.
QString TimeGrid::elided(const QString &text, int width) const
{
    // Answered before the cache, so texts that show nothing are neither shaped nor stored.
    if (showsNothingAt(text, width))
        return {};
    const std::pair<QString, int> key(text, width);
    auto it = m_elided.constFind(key);
    if (it == m_elided.cend())
        it = m_elided.insert(key, fontMetrics().elidedText(text, Qt::ElideRight, width));
    return *it;
}

int TimeGrid::advanceOf(const QString &text) const
{
    auto it = m_advances.constFind(text);
    if (it == m_advances.cend())
        it = m_advances.insert(text, fontMetrics().horizontalAdvance(text));
    return *it;
}

// Where even the ellipsis does not fit, elision leaves a text that does not fit empty. A text of
// two or more plain ASCII characters is at least as wide as its first two, so their width alone
// decides, and the whole text (often a title in a box a few pixels wide) is never shaped.
bool TimeGrid::showsNothingAt(QStringView text, int width) const
{
    if (width >= m_narrowWidth || text.size() < 2)
        return false;
    const auto plain = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; };
    if (!plain(text[0]) || !plain(text[1]))
        return false;
    // Both characters are below 0x7f, so each fits in 8 bits and every pair has its own key: A and
    // B give 0x4142.
    const quint32 key = quint32(text[0].unicode()) << 8 | text[1].unicode();
    auto it = m_pairAdvances.constFind(key);
    if (it == m_pairAdvances.cend())
        it = m_pairAdvances.insert(key, fontMetrics().horizontalAdvance(text.first(2).toString()));
    return *it > width;
}

// A title in up to `lines` lines of a width, the last one elided. Titles repeat within a day and
// columns share a width, so each is broken once.
const QStringList &TimeGrid::captionLines(const QString &flat, int width, int lines) const
{
    const CaptionKey key{flat, width, lines};
    auto it = m_captionLines.constFind(key);
    if (it != m_captionLines.cend())
        return *it;
    QStringList parts;
    // Each line holds a word or the rest of the title, and each of those elides to nothing when
    // every word does: a narrow box's title is then not broken into lines at all.
    const auto elidesAway = [&] {
        if (width >= m_narrowWidth)
            return false;
        for (const QStringView word : QStringView(flat).split(QLatin1Char(' ')))
            if (!showsNothingAt(word, width))
                return false;
        return true;
    };
    if (lines > 0 && width > 0 && !elidesAway()) {
        // A single line, or a title that fits whole, needs no line breaking.
        if (lines == 1 || advanceOf(flat) <= width) {
            parts << elided(flat, width);
        } else {
            QTextLayout layout(flat, font());
            layout.beginLayout();
            for (int i = 0; i < lines; ++i) {
                QTextLine textLine = layout.createLine();
                if (!textLine.isValid())
                    break;
                textLine.setLineWidth(width);
                // The last line takes all the remaining text and not just its own share, so
                // elision marks what was cut off.
                const bool last = i == lines - 1;
                const QString part =
                    last ? flat.mid(textLine.textStart()) : flat.mid(textLine.textStart(), textLine.textLength());
                // A line broken between words keeps the space at its end, which is trimmed before
                // eliding.
                parts << elided(part.trimmed(), width);
            }
            layout.endLayout();
        }
    }
    return *m_captionLines.insert(key, parts);
}

TimeGrid::BoxContent &TimeGrid::boxContent(int index, QSize size) const
{
    // relayout() empties the list, and it grows back to one entry per event at the first use.
    if (m_content.size() != m_events.size())
        m_content = QList<BoxContent>(m_events.size());
    BoxContent &c = m_content[index];
    // One size is kept per event: a box that changes height during a resize is worked out again,
    // while moving or scrolling it at the same size reuses the entry.
    if (c.size == size)
        return c;
    c = BoxContent{size, 0, 0, {}};
    const TimeGridEvent &event = m_events[index];
    const QRect inner = QRect(QPoint(0, 0), size).adjusted(3, 1, -3, -1);
    if (inner.width() <= 0 || inner.height() <= 0)
        return c;
    const int line = std::min(inner.height(), m_layout.lineHeight());
    int x = inner.left();
    if (inner.height() >= PictureSize) {
        // Pictures that do not fit are left out, from the last one.
        const int fit = std::min<int>(int(timeGridPictures(event).size()), (inner.width() - PictureSize) / (PictureSize + 1));
        // With 50 pixels inside, (50 - 14) / 15 gives room for 2 pictures. They take 30 pixels and
        // 2 more of spacing, which leaves 18 for the text.
        c.pictures = std::max(0, fit);
        c.pictureTop = inner.top() + std::max(0, (line - PictureSize) / 2);
        x += c.pictures * (PictureSize + 1) + (c.pictures > 0 ? 2 : 0);
    }
    const int width = inner.right() + 1 - x;
    // Where begin and end do not fit side by side, the begin stands alone.
    QString time = timeText(event.start.time());
    // An event whose finish lies before its start shows the start twice.
    const QString span = time + QLatin1Char('-') + timeText(std::max(event.start, event.finish).time());
    if (!showsNothingAt(span, width) && advanceOf(span) <= width)
        time = span;
    const QRect first(x, inner.top(), width, line);
    // With less than two lines of height, the time and the caption share one line.
    if (inner.height() < 2 * line) {
        c.runs.append({first, elided(time + QLatin1Char(' ') + event.caption.simplified(), width)});
        return c;
    }
    c.runs.append({first, elided(time, width)});
    // The caption in the lines below, the last one elided.
    const QRect rest(inner.left(), inner.top() + line, inner.width(), inner.height() - line);
    // Whole lines only; a remainder lower than a line stays empty.
    const QStringList &parts = captionLines(event.caption.simplified(), rest.width(), rest.height() / line);
    for (int i = 0; i < parts.size(); ++i)
        c.runs.append({QRect(rest.left(), rest.top() + i * line, rest.width(), line), parts[i]});
    return c;
}

void TimeGrid::drawEventBox(QPainter &p, int index, const QRect &rect, bool selected, const QRect &clip) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (selected)
        p.fillRect(rect, SelectionColor);
    else
        gradients().draw(p, rect, Qt::white, EventBottomColor, false);
    p.setPen(GridFrameColor);
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    BoxContent &c = boxContent(index, rect.size());
    if (c.pictures > 0) {
        // The same list from which boxContent() took its count, so the index stays within it.
        const QList<int> pictures = timeGridPictures(m_events[index]);
        int x = rect.left() + 3;
        for (int i = 0; i < c.pictures; ++i, x += PictureSize + 1)
            p.drawPixmap(x, rect.top() + c.pictureTop, renderedPicture(pictures[i]));
    }
    if (c.runs.isEmpty())
        return;
    // Text stays inside its box, as glyphs that overhang would spill into the neighbours.
    const QRect inBox = rect.intersected(clip);
    // This replaces the clip set by the caller, which is why it is intersected with it here and
    // put back at the end.
    p.setClipRect(inBox);
    p.setPen(Qt::black);
    for (TextRun &run : c.runs) {
        if (run.text.isEmpty())
            continue;
        const QRect at = run.rect.translated(rect.topLeft());
        // The first painting uses drawText(); a layout is shaped and kept from the second one on,
        // so a text shown once does not pay for it.
        if (!run.painted) {
            run.painted = true;
            p.drawText(at, Qt::AlignLeft | Qt::AlignVCenter, run.text);
            continue;
        }
        if (!run.layout)
            shape(run, p.font());
        // The narrower clip is set just for runs whose text reaches out of their own rectangle.
        if (run.clip)
            p.setClipRect(at.intersected(inBox));
        run.layout->lineAt(0).draw(&p, QPointF(at.x(), at.y() + run.top));
        if (run.clip)
            p.setClipRect(inBox);
    }
    p.setClipRect(clip);
}

// As QPainter::drawText() lays out one line left and vertically centred in a rectangle.
void TimeGrid::shape(TextRun &run, const QFont &font)
{
    run.layout = std::make_shared<QTextLayout>(run.text, font);
    QTextLayout &layout = *run.layout;
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(QGuiApplication::layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // So wide that the text stays on one line; it has been elided to its width already.
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const qreal height = line.ascent() + line.descent();
    // Centred like AlignVCenter: a text 13 high in a line of 15 starts 1 pixel down. A taller text
    // gives a negative offset and overhangs evenly.
    run.top = (run.rect.height() - height) / 2;
    // Decided once from the natural width and the height, so drawEventBox() can leave the clip
    // alone for texts that fit.
    run.clip = !QRectF(run.rect).contains(QRectF(run.rect.x(), run.rect.y() + run.top, line.naturalTextWidth(), height));
}
