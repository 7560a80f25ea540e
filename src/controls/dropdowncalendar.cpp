/*
 * Measures, paints and drives a pop-up month grid whose drawing and hit testing use the same
 * geometry: the constructor settles column width and row heights, cellRect() turns them into
 * rectangles, and cellAt() leads back from a point to a cell. m_selection holds two things that
 * can differ: the picked date, which the title and the red frame follow, and the viewed month,
 * which fills the grid. Mouse and keys change it, then either repaint and notify assistive tools
 * or end in deliver(), which hands the date out and closes.
 */
#include "controls/dropdowncalendar.h"

#include "platform/clock.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>

#include <algorithm>

namespace {

// Design heights in pixels, 159 together; with the margins and seven columns of 26 the calendar
// measures 186 x 163 until the font asks for more.
constexpr int RowHeights[DropDownCalendar::Rows] = {25, 20, 16, 16, 16, 16, 16, 16, 18};
constexpr int GridMargin = 2;
constexpr int DesignColumnWidth = 26;
const QColor FrameBlue(55, 155, 205);
const QColor DayBlue(0, 0, 255);
const QColor Silver(192, 192, 192);
const QColor SelectionRed(255, 0, 0);

// Asks the calendar anew on each call, so the answers follow the selection without being stored
// here.
class CalendarAccessible final : public QAccessibleWidget
{
public:
    explicit CalendarAccessible(DropDownCalendar *calendar) : QAccessibleWidget(calendar, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *calendar = static_cast<const DropDownCalendar *>(widget());
        if (t == QAccessible::Name)
            return calendar->titleText();
        if (t == QAccessible::Value)
            return QLocale().toString(calendar->selection().pickedDate(), QLocale::LongFormat);
        if (t == QAccessible::Description)
            return calendar->todayText();
        return QAccessibleWidget::text(t);
    }
};

// Qt offers objects of other classes to an installed factory too; null leaves them to the next
// one.
QAccessibleInterface *calendarAccessible(const QString &, QObject *object)
{
    if (auto *calendar = qobject_cast<DropDownCalendar *>(object))
        return new CalendarAccessible(calendar);
    return nullptr;
}

// The name is announced along with the value because the title names the picked month, which may
// have changed too.
void notifySelectionChanged(DropDownCalendar *calendar)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent name(calendar, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleValueChangeEvent value(calendar, calendar->selection().pickedDate());
    QAccessible::updateAccessibility(&value);
}

// The QPointer clears itself when the calendar is deleted, so open() and current() never get a
// dangling address.
QPointer<DropDownCalendar> &currentCalendar()
{
    static QPointer<DropDownCalendar> calendar;
    return calendar;
}

} // namespace

DropDownCalendar *DropDownCalendar::open(const CalendarSettings &settings, QDate date, QRect anchor, int fallbackLeft,
                                         const QFont &font, QWidget *keyTarget)
{
    if (DropDownCalendar *old = currentCalendar())
        old->close();
    auto *calendar = new DropDownCalendar(settings, date, font);
    calendar->m_keyTarget = keyTarget;
    currentCalendar() = calendar;

    // An anchor whose centre lies on no screen is judged by the primary screen, and by a left edge
    // of 0 if there is none.
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int screenLeft = screen ? screen->availableGeometry().left() : 0;
    calendar->move(placement(anchor, calendar->size(), fallbackLeft, screenLeft));
    calendar->show();
    return calendar;
}

DropDownCalendar *DropDownCalendar::current()
{
    return currentCalendar();
}

// With the anchor at x 100 and 120 wide, a calendar 186 wide starts at 100 + 120 - 186 = 34. With
// the anchor at x 20 it would start at -46, so on a screen beginning at 0 fallbackLeft is taken.
// The + 1 leaves one pixel row free below the anchor.
QPoint DropDownCalendar::placement(QRect anchor, QSize size, int fallbackLeft, int screenLeft)
{
    int x = anchor.x() + anchor.width() - size.width();
    if (x < screenLeft)
        x = fallbackLeft;
    return {x, anchor.y() + anchor.height() + 1};
}

DropDownCalendar::DropDownCalendar(const CalendarSettings &settings, QDate date, const QFont &font)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_settings(settings),
      m_selection(CalendarSelection::on(date))
{
    // The static's initialiser runs once, so further calendars do not install the factory again.
    static const bool factoryInstalled = (QAccessible::installFactory(calendarAccessible), true);
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_DeleteOnClose);
    // The press that closes the calendar from outside must not reach the window underneath.
    setAttribute(Qt::WA_NoMouseReplay);
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // follow a plain hover.
    setMouseTracking(true);
    setFont(font);
    m_boldFont = font;
    m_boldFont.setBold(true);

    // Any count but seven is replaced as a whole, because dayName() indexes the list by weekday.
    // It has to happen before the names are measured below; QLocale's day 1 is Monday, which
    // matches the order of the setting.
    if (m_settings.shortDayNames.size() != 7) {
        m_settings.shortDayNames.clear();
        const QLocale locale;
        for (int d = 1; d <= 7; ++d)
            m_settings.shortDayNames.append(locale.dayName(d, QLocale::ShortFormat));
    }

    // Long day names widen every column to the widest of them.
    const QFontMetrics fm(font);
    int widest = DesignColumnWidth;
    for (const QString &name : std::as_const(m_settings.shortDayNames))
        widest = std::max(widest, fm.horizontalAdvance(name));
    // Day numbers, the title and the today row need their text's height; a larger font
    // grows the rows (and the title and today text widen the columns) instead of clipping.
    const QFontMetrics boldMetrics(m_boldFont);
    const int textHeight = std::max(fm.height(), boldMetrics.height());
    // With a text height of 17 the rows become 25, 20, six times 17, and 19; the last one gets 2
    // more for the rule along its top.
    for (int r = 0; r < Rows; ++r)
        m_rowHeights[r] = std::max(RowHeights[r], textHeight + (r == 8 ? 2 : 0));
    const int todayWidth = boldMetrics.horizontalAdvance(todayText()) + 4;
    // The today text may use all seven columns. Adding 6 before dividing by 7 rounds up: 200
    // pixels ask for 29 per column, not 28.
    widest = std::max({widest, (todayWidth + 6) / 7, fm.horizontalAdvance(QStringLiteral("00")) + 6});
    const QLocale locale;
    for (int m = 1; m <= 12; ++m) {
        const QString title = locale.standaloneMonthName(m, QLocale::LongFormat) + QStringLiteral(", 0000");
        // The title has the five columns between the arrows, less a pixel at each side, again
        // rounded up: 140 pixels give (140 + 2 + 4) / 5 = 29. All twelve months are measured
        // because the size is fixed here, before the user steps to another month.
        widest = std::max(widest, (boldMetrics.horizontalAdvance(title) + 2 + 4) / 5);
    }
    m_columnWidth = widest;
    setFixedSize(2 * GridMargin + 7 * m_columnWidth, 2 * GridMargin + gridHeight());
}

// Takes 0 to Rows; rowTop(Rows) is the height of the whole grid, which gridHeight() relies on.
int DropDownCalendar::rowTop(int row) const
{
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += m_rowHeights[r];
    return y;
}

QRect DropDownCalendar::gridRect() const
{
    return QRect(GridMargin, GridMargin, 7 * m_columnWidth, gridHeight());
}

QRect DropDownCalendar::cellRect(int column, int row) const
{
    return QRect(GridMargin + column * m_columnWidth, GridMargin + rowTop(row), m_columnWidth, m_rowHeights[row]);
}

// Leaves column and row untouched when the point is off the grid, and the 2 pixel margin counts as
// off. At the design sizes (60, 50) gives column 58 / 26 = 2, and as 48 lies between rowTop(2) =
// 45 and rowTop(3) = 61, row 2.
bool DropDownCalendar::cellAt(QPoint pos, int *column, int *row) const
{
    if (!gridRect().contains(pos))
        return false;
    *column = (pos.x() - GridMargin) / m_columnWidth;
    const int y = pos.y() - GridMargin;
    int r = 0;
    while (r < Rows - 1 && y >= rowTop(r + 1))
        ++r;
    *row = r;
    return true;
}

QDate DropDownCalendar::dateOfCell(int column, int row) const
{
    const MonthGrid grid(m_selection.viewYear, m_selection.viewMonth, m_settings.sundayFirst);
    return grid.dateAt(row - 2, column);
}

QDate DropDownCalendar::today() const
{
    if (m_settings.clock)
        return m_settings.clock->today().date();
    return SystemClock().today().date();
}

// Uses the picked month, not the viewed one: a move from 31 January to 1 February within the shown
// weeks puts February above January's grid.
QString DropDownCalendar::titleText() const
{
    const QLocale locale;
    return locale.standaloneMonthName(m_selection.pickMonth, QLocale::LongFormat) + QStringLiteral(", ")
           + QString::number(m_selection.pickYear).rightJustified(4, QLatin1Char('0'));
}

QString DropDownCalendar::todayText() const
{
    return m_settings.todayPrefix + QLocale().toString(today(), QLocale::ShortFormat);
}

QString DropDownCalendar::dayName(int column) const
{
    return m_settings.shortDayNames.at(MonthGrid::dayNameIndexOfColumn(column, m_settings.sundayFirst));
}

void DropDownCalendar::stepMonth(int delta)
{
    m_selection.stepMonth(delta);
    update();
    notifySelectionChanged(this);
}

void DropDownCalendar::moveSelection(int days)
{
    const QDate d = m_selection.pickedDate().addDays(days);
    const MonthGrid grid(m_selection.viewYear, m_selection.viewMonth, m_settings.sundayFirst);
    if (grid.cellOf(d)) {
        // As a press on a cell: the selection moves, the shown weeks stay.
        m_selection.pickYear = d.year();
        m_selection.pickMonth = d.month();
        m_selection.pickDay = d.day();
    } else {
        m_selection.showDate(d);
    }
    update();
    notifySelectionChanged(this);
}

// Hides first, so the calendar is off the screen while the receivers of picked() run. One of them
// may delete it, which self detects, so callers must touch no member after this. Hiding does not
// delete; close() does, through WA_DeleteOnClose.
void DropDownCalendar::deliver(QDate date)
{
    QPointer<DropDownCalendar> self(this);
    hide();
    emit picked(date);
    if (self)
        close();
}

void DropDownCalendar::paintArrow(QPainter &p, QRect cell, bool left, bool pressed) const
{
    // 20 x 20 pictures centred in the cell: a green triangle, one pixel further and lighter when
    // pressed.
    const int off = pressed ? 1 : 0;
    // In the design cell of 26 x 25 the picture starts 3 pixels in and 2 down.
    const QPoint origin(cell.x() + (cell.width() - 20) / 2 + off, cell.y() + (cell.height() - 20) / 2 + off);
    QPolygon tri;
    if (left)
        tri << QPoint(6, 10) << QPoint(13, 4) << QPoint(13, 16);
    else
        tri << QPoint(14, 10) << QPoint(7, 4) << QPoint(7, 16);
    tri.translate(origin);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = pressed ? QColor(92, 196, 92) : QColor(40, 160, 40);
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(130), 1));
    p.drawPolygon(tri);
    p.restore();
}

void DropDownCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(FrameBlue);
    // With a one pixel pen drawRect() reaches one pixel beyond the width and height, so both are
    // cut by 1 to keep the frame visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect grid = gridRect();
    const QList<QColor> &strip = calendarTitleStripColors();
    // The strip's 25 rows stretch over a taller title row.
    for (int y = 0; y < m_rowHeights[0]; ++y)
        p.fillRect(QRect(grid.left(), grid.top() + y, grid.width(), 1),
                   strip.at(std::min<int>(y * RowHeights[0] / m_rowHeights[0], strip.size() - 1)));

    paintArrow(p, cellRect(0, 0), true, m_pressedArrow == 0);
    paintArrow(p, cellRect(6, 0), false, m_pressedArrow == 6);

    const QRect title = cellRect(1, 0).united(cellRect(5, 0));
    p.setFont(m_boldFont);
    p.setPen(Qt::black);
    p.drawText(title.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, titleText());

    p.setFont(font());
    for (int c = 0; c < 7; ++c) {
        const QRect cell = cellRect(c, 1);
        p.setPen(DayBlue);
        p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, dayName(c));
        p.fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 1), FrameBlue);
    }

    const MonthGrid month(m_selection.viewYear, m_selection.viewMonth, m_settings.sundayFirst);
    const QDate todayDate = today();
    const QDate selected = m_selection.pickedDate();
    for (int r = 2; r <= 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            const QRect cell = cellRect(c, r);
            const QDate d = month.dateAt(r - 2, c);
            QColor color = Qt::black;
            // Tested before today, so today stays silver when it shows up among a neighbouring
            // month's days.
            if (!month.inMonth(d))
                color = Silver;
            else if (d == todayDate)
                color = DayBlue;
            p.setPen(color);
            p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(d.day()));
            if (d == selected) {
                p.setPen(SelectionRed);
                p.drawRect(cell.adjusted(1, 1, -2, -2));
            }
        }
    }

    const QRect todayRow = cellRect(0, 8).united(cellRect(6, 8));
    p.fillRect(QRect(todayRow.left(), todayRow.top() + 1, todayRow.width(), 1), FrameBlue);
    p.setFont(m_boldFont);
    p.setPen(Qt::black);
    p.drawText(todayRow.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, todayText());
}

// A popup also receives presses outside its own area; cellAt() failing tells them apart, and then
// any button closes, while inside only the left one acts. The selection is set before deliver(),
// so a receiver of picked() finds the same date in selection().
void DropDownCalendar::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    int column = 0, row = 0;
    if (!cellAt(pos, &column, &row)) {
        close();
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (row == 8) {
        m_selection.showDate(today());
        update();
        deliver(today());
    } else if (row == 0 && (column == 0 || column == 6)) {
        // Set before stepMonth(), whose update() then shows the arrow pressed until the release
        // clears it.
        m_pressedArrow = column;
        stepMonth(column == 0 ? -1 : 1);
    } else if (row >= 2) {
        const QDate d = dateOfCell(column, row);
        m_selection.pickYear = d.year();
        m_selection.pickMonth = d.month();
        m_selection.pickDay = d.day();
        deliver(d);
    }
}

void DropDownCalendar::mouseReleaseEvent(QMouseEvent *)
{
    if (m_pressedArrow >= 0) {
        m_pressedArrow = -1;
        update();
    }
}

void DropDownCalendar::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    int column = 0, row = 0;
    const bool clickable = pos.y() > 0 && cellAt(pos, &column, &row)
                           && (row == 8 || (row == 0 && (column == 0 || column == 6)));
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DropDownCalendar::keyPressEvent(QKeyEvent *e)
{
    // Keypad arrows carry KeypadModifier; dropping it makes them work like the others, while Shift
    // or Ctrl with an arrow still goes on to the field.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    if (key == Qt::Key_Escape || (key == Qt::Key_Up && mods == Qt::AltModifier)) {
        close();
        return;
    }
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Left: moveSelection(-1); return;
        case Qt::Key_Right: moveSelection(1); return;
        case Qt::Key_Up: moveSelection(-7); return;
        case Qt::Key_Down: moveSelection(7); return;
        case Qt::Key_PageUp: stepMonth(-1); return;
        case Qt::Key_PageDown: stepMonth(1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: deliver(m_selection.pickedDate()); return;
        default: break;
        }
    }
    // Other keys stay with the field.
    if (m_keyTarget)
        QCoreApplication::sendEvent(m_keyTarget, e);
}

void DropDownCalendar::keyReleaseEvent(QKeyEvent *e)
{
    if (m_keyTarget)
        QCoreApplication::sendEvent(m_keyTarget, e);
}
