/*
 * Paints a month grid with title, weekday names and week numbers, and turns mouse, keyboard and
 * drag input into signals. The dates, the selection and the marks are read from a workspace state
 * held by const reference, so a click or key only emits a request and the receiver has to change
 * the state. Painting and hit testing share the same cell geometry, which follows the column width
 * set with the day names. Cells are passed as column and week, but the grid's dateAt() takes the
 * week first. A drag keeps its own hover cell, separate from the selection.
 */
#include "workspace/ui/monthcalendar.h"

#include "controls/core/monthgrid.h"
#include "controls/imagebutton.h"
#include "workspace/workspacestate.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

namespace {

const QColor FrameColor(55, 155, 205);
const QColor Background(248, 250, 252);
const QColor HeaderText(3, 126, 226);
const QColor Silver(192, 192, 192);
const QColor TitleGrey(128, 128, 128);

// Places at the design width; the right-hand arrows and the grids move with the extra width.
constexpr int GridLeft = 29;
constexpr int HeaderTop = 36;
constexpr int DaysTop = 56;
constexpr int WeeksLeft = 3;
constexpr int DesignWidth = 211;
// The frame is 172 high; the panel that holds it 197.
constexpr int DesignFrameHeight = 172;
constexpr int BelowFrame = 25;
// At the design height the row covers 156 to 168, which leaves three pixels to the frame's end at
// 172.
constexpr int TodayRowTop = 156;
constexpr int TodayRowLeft = 6;
constexpr int TodayRowHeight = 13;

// One or two triangles pointing left (-1) or right (1).
QPixmap arrowPicture(int width, int direction, int count)
{
    QPixmap pixmap(width, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(3, 126, 226));
    for (int n = 0; n < count; ++n) {
        // Triangles are 7 wide and start 9 apart: a single one covers 2 to 9 of 11 pixels, a pair
        // 2 to 9 and 11 to 18 of 22.
        const qreal left = 2 + n * 9;
        const qreal top = 5;
        QPolygonF triangle;
        if (direction < 0)
            triangle << QPointF(left + 7, top) << QPointF(left + 7, top + 10) << QPointF(left, top + 5);
        else
            triangle << QPointF(left, top) << QPointF(left, top + 10) << QPointF(left + 7, top + 5);
        p.drawPolygon(triangle);
    }
    return pixmap;
}

} // namespace

MonthCalendar::MonthCalendar(const WorkspaceState &state, std::function<QDate()> today, QWidget *parent)
    : QWidget(parent), m_state(state), m_today(std::move(today))
{
    setObjectName(QStringLiteral("monthCalendar"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Month calendar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAcceptDrops(true);
    // Picture arrows that nudge one pixel right and down while held, clicked by any button.
    const struct { int months; const char *name; int width; int direction; int count; } arrows[4] = {
        {-12, "previousYear", 22, -1, 2}, {-1, "previousMonth", 11, -1, 1},
        {1, "nextMonth", 11, 1, 1}, {12, "nextYear", 22, 1, 2}};
    for (int i = 0; i < 4; ++i) {
        auto *button = new ImageButton(this);
        button->setObjectName(QLatin1String(arrows[i].name));
        button->setClickBy(ImageButton::ClickBy::AnyButton);
        button->setNudges(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(QLatin1String(arrows[i].name));
        const QPixmap arrow = arrowPicture(arrows[i].width, arrows[i].direction, arrows[i].count);
        button->setPictures(arrow, arrow);
        // Copied out because the lambda outlives the local array and the loop variable.
        const int months = arrows[i].months;
        connect(button, &ImageButton::clicked, this, [this, months] { emit stepRequested(months); });
        m_arrows[i] = button;
    }
    // Kept Monday first whatever day the week starts with; painting maps the columns to this
    // order.
    m_dayNames = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                  QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    // Needs the four arrows to exist, since it places them without a null test.
    placeChildren();
}

QFont MonthCalendar::headerFont() const
{
    QFont f = font();
    f.setBold(true);
    return f;
}

int MonthCalendar::widestName(const QStringList &names, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &n : names)
        widest = qMax(widest, metrics.horizontalAdvance(n));
    return widest;
}

void MonthCalendar::setDayNames(const QStringList &names)
{
    // A list of another length is ignored and the old names stay, so the seven columns have a name
    // each.
    if (names.size() != 7)
        return;
    m_dayNames = names;
    // Measured in the bold header font, the one the names are painted with. Columns grow for long
    // names but do not fall below CellWidth.
    m_columnWidth = qMax(int(CellWidth), widestName(names, headerFont()));
    placeChildren();
    // The size policy is fixed, so the parent's layout has to be told that sizeHint() has changed.
    updateGeometry();
    update();
}

void MonthCalendar::setTodayRow(QWidget *row)
{
    m_todayRow = row;
    if (row) {
        // setParent() hides the widget, which is why show() has to follow.
        row->setParent(this);
        row->show();
    }
    placeChildren();
    updateGeometry();
    update();
}

int MonthCalendar::todayRowHeight() const
{
    // A row with a larger font may ask for more than the design height; a smaller one does not
    // shrink the frame.
    return m_todayRow ? qMax(TodayRowHeight, m_todayRow->sizeHint().height()) : TodayRowHeight;
}

// Swaps the design row for the real one: a row 20 high gives 172 - 13 + 20 = 179, and sizeHint()
// then 204.
int MonthCalendar::frameHeight() const { return DesignFrameHeight - TodayRowHeight + todayRowHeight(); }

QSize MonthCalendar::sizeHint() const { return QSize(DesignWidth + extraWidth(), frameHeight() + BelowFrame); }

void MonthCalendar::placeChildren()
{
    const int extra = extraWidth();
    // The left pair stays put and the right pair moves with the extra width, so the title between
    // them gains the room.
    const QRect places[4] = {{3, 2, 22, 20}, {30, 2, 11, 20}, {170 + extra, 2, 11, 20}, {186 + extra, 2, 22, 20}};
    for (int i = 0; i < 4; ++i) {
        // The picture button's own fixed size would clip the double arrows.
        m_arrows[i]->setFixedSize(places[i].size());
        m_arrows[i]->move(places[i].topLeft());
    }
    // The same margin of 6 is left on both sides: at the design width the row is 211 - 12 = 199
    // wide.
    if (m_todayRow)
        m_todayRow->setGeometry(TodayRowLeft, TodayRowTop, DesignWidth + extra - 2 * TodayRowLeft, todayRowHeight());
}

void MonthCalendar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

QRect MonthCalendar::cellRect(int column, int week) const
{
    // cellAt() is the inverse of this, so a change of origin or cell size has to reach both.
    return QRect(GridLeft + column * m_columnWidth, DaysTop + week * CellHeight, m_columnWidth, CellHeight);
}

bool MonthCalendar::cellAt(QPoint pos, int *column, int *week) const
{
    const int x = pos.x() - GridLeft;
    const int y = pos.y() - DaysTop;
    // Negative offsets must be refused before the division, which rounds towards zero and would
    // put a point just left of the grid into column 0. On false the outputs are left untouched.
    if (x < 0 || y < 0 || x >= 7 * m_columnWidth || y >= MonthGrid::Weeks * CellHeight)
        return false;
    *column = x / m_columnWidth;
    *week = y / CellHeight;
    return true;
}

void MonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int extra = extraWidth();
    // Fetched once, so names, days and frames of this paint agree on the same month.
    const MonthGrid grid = m_state.grid();

    // Title strip, calendar background, frame and the two separating lines.
    const QList<QColor> &strip = calendarTitleStripColors();
    // One row of pixels per colour, from the top down, so the list's length sets the strip's
    // height.
    for (int y = 0; y < strip.size(); ++y)
        p.fillRect(QRect(1, y, 209 + extra, 1), strip.at(y));
    const int frame = frameHeight();
    // With a frame of 172 this fills rows 26 to 170 and leaves row 171 to the frame's lower edge.
    p.fillRect(QRect(2, 26, 208 + extra, frame - 27), Background);
    p.setPen(FrameColor);
    // A one-pixel pen makes drawRect() cover one pixel more than the given size, hence the -1 here
    // and on the cell frames below.
    p.drawRect(QRect(0, 0, DesignWidth + extra - 1, frame - 1));
    p.fillRect(QRect(25, 53, 1, 97), FrameColor);
    p.fillRect(QRect(26, 53, 182 + extra, 1), FrameColor);

    // Title: the selected day's month and year.
    QFont title = headerFont();
    p.setFont(title);
    p.setPen(TitleGrey);
    const QDate selected = m_state.selectedDate();
    const QString titleText = QLocale().toString(selected, QStringLiteral("MMMM, yyyy"));
    // The text runs from 43 to 168 plus the extra width, between the month arrows that end at 41
    // and start at 170. A month name too long for it is elided.
    p.drawText(QRect(43, 0, 125 + extra, 25), Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(title).elidedText(titleText, Qt::ElideRight, 125 + extra));

    // Weekday names and week numbers.
    p.setPen(HeaderText);
    for (int c = 0; c < MonthGrid::Columns; ++c) {
        // The grid translates the column to a Monday-first index, taking into account whether its
        // weeks start on Sunday.
        const QString name = m_dayNames.value(MonthGrid::dayNameIndexOfColumn(c, grid.sundayFirst()));
        p.drawText(QRect(GridLeft + c * m_columnWidth, HeaderTop, m_columnWidth, CellHeight).adjusted(1, 1, -1, -1),
                   Qt::AlignCenter | Qt::TextSingleLine, name);
    }
    for (int w = 0; w < MonthGrid::Weeks; ++w)
        p.drawText(QRect(WeeksLeft, DaysTop + w * CellHeight, 20, CellHeight).adjusted(1, 1, -1, -1),
                   Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_state.weekNumber(w)));

    // Days.
    const QDate today = m_today ? m_today() : QDate();
    QFont regular = font();
    QFont bold = regular;
    bold.setBold(true);
    for (int w = 0; w < MonthGrid::Weeks; ++w) {
        for (int c = 0; c < MonthGrid::Columns; ++c) {
            const QDate d = grid.dateAt(w, c);
            const QRect cell = cellRect(c, w);
            const bool inMonth = grid.inMonth(d);
            // The month test comes first: today is silver, not blue, when it appears among the
            // days of a neighbouring month.
            p.setPen(!inMonth ? Silver : d == today ? QColor(0, 0, 255) : QColor(Qt::black));
            p.setFont(m_state.isMarked(c, w) ? bold : regular);
            p.drawText(cell.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, QString::number(d.day()));
            // Painted after the number and tested on its own, so the selected day gets its frame
            // inside or outside the month.
            if (d == selected) {
                p.setPen(QColor(255, 0, 0));
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    }
    // The selected day keeps its red frame while a record is dragged over it. The hover point
    // holds the column in x and the week in y.
    if (m_dragHover && grid.dateAt(m_dragHover->y(), m_dragHover->x()) != selected) {
        p.setPen(QColor::fromRgb(DragFrameColor));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(m_dragHover->x(), m_dragHover->y()).adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        // The selected day may lie outside the grid, and then there is no cell for the focus mark.
        // The dotted frame sits one pixel inside the selection's frame, so both stay visible.
        if (const auto cell = grid.cellOf(selected)) {
            p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
            p.drawRect(cellRect(cell->x(), cell->y()).adjusted(1, 1, -2, -2));
        }
    }
}

void MonthCalendar::mousePressEvent(QMouseEvent *event)
{
    int column = 0, week = 0;
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), &column, &week)) {
        // Set before the signal, so that the matching release is recognised as the end of this
        // pick.
        m_picking = true;
        emit cellSelected(column, week);
        return;
    }
    QWidget::mousePressEvent(event);
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    // Position does not matter: Qt sends the release to the widget that got the press, so a pick
    // also ends when the mouse has left the cell. A release without a pick goes to the base class.
    if (m_picking && event->button() == Qt::LeftButton) {
        m_picking = false;
        emit pickReleased();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MonthCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    int column = 0, week = 0;
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), &column, &week)) {
        m_picking = true; // the release that follows ends the pick
        // The first click of the pair has already asked for its cell. A new request is needed only
        // when the second click hit another one, and it must precede dayDoubleClicked(), which
        // carries no cell.
        if (m_state.grid().dateAt(week, column) != m_state.selectedDate())
            emit cellSelected(column, week);
        emit dayDoubleClicked();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void MonthCalendar::keyPressEvent(QKeyEvent *event)
{
    const MonthGrid grid = m_state.grid();
    // Empty when the selected day is not in the grid; the arrow keys then start from the first
    // cell.
    const auto cell = grid.cellOf(m_state.selectedDate());
    int column = cell ? cell->x() : 0;
    int week = cell ? cell->y() : 0;
    switch (event->key()) {
    // The arrows stop at the grid's edges and do not turn the month: Right in the last column
    // leaves the column at 6.
    case Qt::Key_Left: column = qMax(0, column - 1); break;
    case Qt::Key_Right: column = qMin(MonthGrid::Columns - 1, column + 1); break;
    case Qt::Key_Up: week = qMax(0, week - 1); break;
    case Qt::Key_Down: week = qMin(MonthGrid::Weeks - 1, week + 1); break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        // Only passed on; the calendar does not move its selection for these keys.
        emit pageKey(event->key());
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A key that was stopped at an edge emits nothing. Without a starting cell the signal is sent
    // even for the first cell.
    if (!cell || column != cell->x() || week != cell->y())
        emit cellSelected(column, week);
}

// ---------------------------------------------------------------------------------------------
// Records dropped on a day

void MonthCalendar::setDragHover(std::optional<QPoint> cell)
{
    // Move events arrive many times within one cell; leaving here avoids a repaint for each.
    if (cell == m_dragHover)
        return;
    // The old cell is repainted to remove its frame and the new one to draw it, so the rest of the
    // calendar is not invalidated.
    if (m_dragHover)
        update(cellRect(m_dragHover->x(), m_dragHover->y()));
    m_dragHover = cell;
    if (m_dragHover)
        update(cellRect(m_dragHover->x(), m_dragHover->y()));
}

void MonthCalendar::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the data is tested, not the position: the drag may enter over the title, and an ignored
    // enter event would keep the later move events away.
    if (RecordDrag::fromMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MonthCalendar::dragMoveEvent(QDragMoveEvent *event)
{
    int column = 0, week = 0;
    // Over the title, the names or the week numbers the drop is refused and the frame removed,
    // until a later move reaches a day again.
    if (!RecordDrag::fromMimeData(event->mimeData()) || !cellAt(event->position().toPoint(), &column, &week)) {
        setDragHover(std::nullopt);
        event->ignore();
        return;
    }
    setDragHover(QPoint(column, week));
    event->acceptProposedAction();
}

void MonthCalendar::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDragHover(std::nullopt);
    QWidget::dragLeaveEvent(event);
}

void MonthCalendar::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the hover frame has to be cleared here, also when
    // the drop is refused.
    setDragHover(std::nullopt);
    int column = 0, week = 0;
    const std::optional<RecordDrag> drag = RecordDrag::fromMimeData(event->mimeData());
    if (!drag || !cellAt(event->position().toPoint(), &column, &week)) {
        event->ignore();
        return;
    }
    // The drop is answered before the signal, so the event is already settled when the receivers
    // start their work with the record.
    event->acceptProposedAction();
    emit recordDropped(column, week, *drag);
}
