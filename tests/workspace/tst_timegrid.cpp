/*
 * Drives a TimeGrid widget through synthesised mouse and key input and checks what it shows,
 * selects and signals. Painting is checked in two ways: single pixels are probed for known
 * colours, and whole views are compared with a reference picture in which each event box is drawn
 * from scratch. A fresh, visible grid with a fixed locale is set up before a test function and
 * destroyed after it. Tests that need keyboard focus build a host window of their own, so that the
 * focus has somewhere else to go.
 */
#include "../appointments/tasksdb.h"

#include "workspace/ui/gradientcache.h"
#include "workspace/ui/timegrid.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <QVBoxLayout>
#include <QLineEdit>

namespace {

// The day shown throughout. Event times are spelled out separately with at(2024, 4, 10, ...), so
// changing this date alone would move the events off the shown day.
const QDate Day(2024, 4, 10);

// Start and finish are taken as given, without ordering or clipping, so tests can pass backwards
// or overnight spans. The flags, priority and completion are strings, and a test overrides them on
// the returned event.
TimeGridEvent gridEvent(const QString &id, Moment start, Moment finish, const QString &caption = QStringLiteral("e"))
{
    TimeGridEvent e;
    e.caption = caption;
    e.start = start;
    e.finish = finish;
    e.myId = id;
    e.myReminder = e.myRepeat = e.myDescription = QStringLiteral("N");
    e.myPriority = QStringLiteral("1");
    e.myCompletion = QStringLiteral("0");
    return e;
}

// Takes viewport coordinates, as slotRect() and eventRect() return them. A call paints the whole
// viewport anew, so it shows the state at that moment. Inside it the parameter hides the function
// at().
QColor pixel(TimeGrid &grid, QPoint at) { return grid.viewport()->grab().toImage().pixelColor(at); }

// Within a step of a gradient's rounding.
bool near(QColor a, QColor b)
{
    // Up to 2 off in each channel passes: 227 against 229 is near, 227 against 230 is not. Alpha
    // is not looked at.
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// An event box as a picture of its own, painted the plain way: every text shaped and elided
// anew, nothing kept between boxes.
QPixmap plainBox(const TimeGrid &grid, const TimeGridEvent &event, QSize size, bool selected)
{
    // The gradients are the one thing that outlives a call; text and pictures are worked out for
    // each box.
    static GradientCache gradients;
    QPixmap pm(size);
    QPainter p(&pm);
    p.setFont(grid.font());
    const QRect rect(QPoint(0, 0), size);
    // A new pixmap has undefined content, so one of the two backgrounds must cover the full
    // rectangle before anything else is drawn.
    if (selected)
        p.fillRect(rect, QColor(182, 206, 251));
    else
        gradients.draw(p, rect, Qt::white, QColor(227, 240, 253), false);
    p.setPen(QColor(128, 128, 128));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height. For a box 100 wide the shrunk rectangle puts the right border on column 99, still
    // inside the pixmap.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    // Leaves 3 pixels at each side and 1 above and below. A box 6 pixels wide has no room inside
    // and keeps just its background and frame.
    const QRect inner = rect.adjusted(3, 1, -3, -1);
    if (inner.width() <= 0 || inner.height() <= 0)
        return pm;
    // Capping the line at the inner height lets a box lower than a text line still show its first
    // line, and keeps the divisor below above zero.
    const int line = std::min(inner.height(), grid.layout().lineHeight());
    const int pic = TimeGrid::PictureSize;
    int x = inner.left();
    if (inner.height() >= pic) {
        const QList<int> pictures = timeGridPictures(event);
        // A picture takes its width plus a one-pixel gap, and at least one picture's width is held
        // back for the text. When the box is narrower than a picture, the small negative numerator
        // divides to 0, so the count never falls below zero.
        const int fit = std::min<int>(int(pictures.size()), (inner.width() - pic) / (pic + 1));
        for (int i = 0; i < fit; ++i, x += pic + 1)
            p.drawPixmap(x, inner.top() + std::max(0, (line - pic) / 2), TimeGrid::picture(pictures[i]));
        if (fit > 0)
            x += 2;
    }
    // Cuts the seconds and the separator before them, so a format such as HH:mm:ss becomes HH:mm.
    QString format = naiveTimeFormat(QLocale(), QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]s+")));
    const QFontMetrics fm = p.fontMetrics();
    // QRect::right() is the last column inside the rectangle, hence the 1 added. The pictures have
    // already pushed x to the right, so this width holds for the first line only.
    const int width = inner.right() + 1 - x;
    const auto draw = [&](const QRect &r, const QString &text) {
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, r.width()));
    };
    p.setPen(Qt::black);
    QString time = QLocale().toString(event.start.time(), format);
    // For an event that ends before it begins the later time stands at both ends: 11:00 to 9:00
    // reads as 11:00 to 11:00. The span replaces the start time only where it fits whole, as it
    // would otherwise be elided in the middle of a time.
    const QString span = time + '-' + QLocale().toString(std::max(event.start, event.finish).time(), format);
    if (fm.horizontalAdvance(span) <= width)
        time = span;
    // Collapses tabs, line breaks and runs of spaces to single spaces, so the caption can be
    // measured and wrapped as one paragraph.
    const QString flat = event.caption.simplified();
    // Without room for two lines, the time and the caption share the first one and are elided
    // together.
    if (inner.height() < 2 * line) {
        draw(QRect(x, inner.top(), width, line), time + ' ' + flat);
        return pm;
    }
    draw(QRect(x, inner.top(), width, line), time);
    // Whole lines left under the time: an inner height of 50 with lines of 15 gives (50 - 15) / 15
    // = 2. The return above guarantees at least 1.
    const int lines = (inner.height() - line) / line;
    // Caption lines start at the inner left edge, under the pictures, and so have the full inner
    // width. Wrapping is needed only when there is more than one line and the caption overflows
    // the first.
    if (lines == 1 || fm.horizontalAdvance(flat) <= inner.width()) {
        draw(QRect(inner.left(), inner.top() + line, inner.width(), line), flat);
        return pm;
    }
    QTextLayout layout(flat, p.font());
    layout.beginLayout();
    for (int i = 0; i < lines; ++i) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(inner.width());
        // The last line that fits takes all the remaining text, not just its wrapped part, so that
        // eliding marks what was cut off. Earlier lines take their own part, whose trailing break
        // space is trimmed when it is drawn.
        const QString part = i == lines - 1 ? flat.mid(l.textStart()) : flat.mid(l.textStart(), l.textLength());
        draw(QRect(inner.left(), inner.top() + line * (i + 1), inner.width(), line), part.trimmed());
    }
    layout.endLayout();
    return pm;
}

// The grid's viewport as it shows now, against its empty day with every box pasted on in the
// grid's order (the selected one last).
void compareWithPlainBoxes(TimeGrid &grid)
{
    // Both sides are brought to one format without alpha, so the comparison is about colours
    // alone. A failing check in this helper returns from the helper only; the calling test goes
    // on.
    const QImage shown = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Painted again from what the first paint kept.
    QCOMPARE(grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32), shown);
    // The events, the selection and the rectangles are read before the day is emptied, because
    // setDay() drops the selection and the rectangles belong to the events.
    const QList<TimeGridEvent> events = grid.events();
    const int selected = grid.selectedIndex();
    QList<QRect> rects;
    for (int i = 0; i < events.size(); ++i)
        rects << grid.eventRect(i);
    // The part under the header and right of the ruler. Boxes scrolled partly out must be cut
    // here, or the reference would paint them over the ruler and the header.
    const QRect body(grid.rulerWidth(), grid.headerHeight(), grid.viewport()->width() - grid.rulerWidth(),
                     grid.viewport()->height() - grid.headerHeight());
    // The horizontal range depends on the columns the events need, so emptying the day can change
    // the value; it is put back below. The vertical value is not saved, so the comparison relies
    // on setDay() leaving it as it is.
    const int hValue = grid.horizontalScrollBar()->value();
    grid.setDay(grid.day(), {});
    QImage expected = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is compared.
        QPainter p(&expected);
        p.setClipRect(body);
        // Follows the list order, since later boxes may cover earlier ones, and leaves the
        // selected box for last so that it lies on top.
        for (int i = 0; i < events.size(); ++i)
            if (i != selected && rects[i].intersects(body) && !rects[i].isEmpty())
                p.drawPixmap(rects[i].topLeft(), plainBox(grid, events[i], rects[i].size(), false));
        if (selected >= 0)
            p.drawPixmap(rects[selected].topLeft(), plainBox(grid, events[selected], rects[selected].size(), true));
    }
    // Restores the caller's state. The selection is found again by id, so ids must be unique
    // within the day for this helper to pick the same event.
    grid.setDay(grid.day(), events);
    grid.horizontalScrollBar()->setValue(hValue);
    if (selected >= 0)
        QVERIFY(grid.selectEvent(events[selected].myId));
    // Checks first that the restored grid looks as it did, so that a failure here is told apart
    // from a difference to the plain boxes.
    QCOMPARE(grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32), shown);
    QVERIFY(shown == expected);
}

} // namespace

// Qt Test calls the private slots by itself: init() and cleanup() around each test function and
// each data row, and a slot ending in _data to supply the rows for its namesake. The helper drag()
// is not a slot, or it would be taken for a test.
class TestTimeGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pixelProbes();
    void oddEventsPaint();
    void busyDayPaintsAsPlainBoxes();
    void moveWithTheMouse_data();
    void moveWithTheMouse();
    void resizeWithTheMouse();
    void draggedOutGoesBack();
    void selection();
    void selectEventTakesTheLastAndShowsIt();
    void keyboardSelectsSlotsAndEvents();
    void focusRepaintsItsMarkOnly_data();
    void focusRepaintsItsMarkOnly();
    void growingKeepsTheTopRowWhole();
    void hundredsOfOverlappingEventsStaySelectable();
    void gradientCache();

private:
    void drag(QPoint from, QPoint to);

    std::unique_ptr<TimeGrid> m_grid;
};

void TestTimeGrid::init()
{
    // Fixes the time format, which both the grid's boxes and plainBox() depend on, whatever the
    // machine's own locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_grid = std::make_unique<TimeGrid>();
    // Tall enough for the whole day with some pixels to spare, so a test can use the rectangle of
    // any slot without scrolling first.
    m_grid->resize(600, m_grid->layout().dayHeight() + m_grid->headerHeight() + 40);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    // The argument counts milliseconds from midnight; 0 puts the start of the day at the top.
    m_grid->scrollToTime(0);
}

void TestTimeGrid::cleanup() { m_grid.reset(); }

// Sends the events to the viewport, where a scroll area receives its mouse input. From (100, 100)
// to (100, 160) the pointer passes y = 103, 130 and 160 before the button is released.
void TestTimeGrid::drag(QPoint from, QPoint to)
{
    QWidget *vp = m_grid->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // Past the drag distance first, then to the target.
    QTest::mouseMove(vp, from + QPoint(0, from.y() < to.y() ? 3 : -3));
    QTest::mouseMove(vp, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
}

void TestTimeGrid::pixelProbes()
{
    // With no events the middle of a slot shows its plain background. Slots are half hours counted
    // from midnight, so slot 15 begins at 07:30 and slot 34 at 17:00.
    m_grid->setDay(Day, {});
    const auto probe = [this](int slot) { return pixel(*m_grid, m_grid->slotRect(slot).center()); };
    QCOMPARE(probe(15), QColor(255, 255, 225)); // 07:30
    QCOMPARE(probe(16), QColor(Qt::white));     // 08:00
    QCOMPARE(probe(33), QColor(Qt::white));     // 16:30
    QCOMPARE(probe(34), QColor(255, 255, 225)); // 17:00
    QCOMPARE(pixel(*m_grid, QPoint(0, m_grid->slotRect(15).center().y())), QColor(220, 220, 220));
    // The line on a full hour, here 08:00, is darker than the one on the half hour at 08:30
    // checked next.
    QCOMPARE(pixel(*m_grid, QPoint(m_grid->slotRect(16).left() + 20, m_grid->slotRect(16).top())),
             QColor(192, 192, 192));
    QCOMPARE(pixel(*m_grid, QPoint(m_grid->slotRect(17).left() + 20, m_grid->slotRect(17).top())),
             QColor(220, 220, 220));
    QCOMPARE(pixel(*m_grid, QPoint(m_grid->width() / 2, 2)), QColor(227, 240, 253));

    // Both ends are included: slots 28 to 30 cover 14:00 to 15:30, and slot 31 keeps its
    // working-hours white.
    m_grid->selectSlots(28, 30);
    QCOMPARE(probe(29), QColor(182, 206, 251));
    QCOMPARE(probe(31), QColor(Qt::white));

    // An unselected event runs from white at its top to the header's blue at its bottom.
    m_grid->setDay(Day, {gridEvent("1", at(2024, 4, 10, 20), at(2024, 4, 10, 22))});
    // The probes lie just inside the frame at the right edge, away from the text on the left. The
    // gradient needs near(); the flat selection colour must match exactly.
    const QRect r = m_grid->eventRect(0);
    QVERIFY(near(pixel(*m_grid, QPoint(r.right() - 2, r.bottom() - 1)), QColor(227, 240, 253)));
    QVERIFY(near(pixel(*m_grid, QPoint(r.right() - 2, r.top() + 1)), Qt::white));
    QVERIFY(m_grid->selectEvent("1"));
    QCOMPARE(pixel(*m_grid, QPoint(r.right() - 2, r.bottom() - 1)), QColor(182, 206, 251));
}

void TestTimeGrid::oddEventsPaint()
{
    // A begin after its end draws as an empty event a line high; any title elides.
    TimeGridEvent backwards = gridEvent("1", at(2024, 4, 10, 11), at(2024, 4, 10, 9), QString(5000, QLatin1Char('x')));
    // Values beyond the ordinary ones. The test asks only that painting them comes through with a
    // picture.
    backwards.myPriority = QStringLiteral("9");
    backwards.myCompletion = QStringLiteral("250");
    TimeGridEvent all = gridEvent("2", at(2024, 4, 10, 13), at(2024, 4, 10, 13, 10), QStringLiteral("tiny"));
    all.myReminder = all.myRepeat = QStringLiteral("Y");
    all.myPriority = QStringLiteral("0");
    all.myCompletion = QStringLiteral("100");
    m_grid->setDay(Day, {backwards, all});
    QCOMPARE(m_grid->eventRect(0).height(), m_grid->layout().lineHeight());
    QVERIFY(!m_grid->viewport()->grab().isNull());
    m_grid->resize(80, 200); // too narrow for the pictures
    QVERIFY(!m_grid->viewport()->grab().isNull());
}

void TestTimeGrid::busyDayPaintsAsPlainBoxes()
{
    // Crowded morning columns, line-high events, events from the day before and into the next,
    // the whole day, pictures, long words, empty and one-letter titles.
    QList<TimeGridEvent> events;
    const QStringList words{"Standup", "Budget review with the regional sales team and finance", "x", "",
                            "Supercalifragilisticexpialidocious", "Call   the\tdentist about the appointment moved twice"};
    // All 24 overlap, since the latest start is 9:40 and the earliest finish 11:00. For i = 7 the
    // event has id 8, runs from 9:20 to 12:45, takes words[1] and has its reminder on.
    for (int i = 0; i < 24; ++i) {
        TimeGridEvent e = gridEvent(QString::number(i + 1), at(2024, 4, 10, 9, (i % 5) * 10),
                                    at(2024, 4, 10, 11 + i % 3, (i % 4) * 15), words[i % words.size()]);
        e.myReminder = i % 2 ? "Y" : "N";
        e.myRepeat = i % 3 ? "N" : "Y";
        e.myPriority = QString::number(i % 3);
        e.myCompletion = i % 4 ? "0" : "100";
        events << e;
    }
    TimeGridEvent allDay = gridEvent("100", at(2024, 4, 10), at(2024, 4, 11), words[1]);
    allDay.myReminder = allDay.myRepeat = "Y";
    allDay.myPriority = "0";
    TimeGridEvent overnight = gridEvent("101", at(2024, 4, 9, 22), at(2024, 4, 10, 2, 30), words[5]);
    TimeGridEvent late = gridEvent("102", at(2024, 4, 10, 21), at(2024, 4, 11, 3), words[4]);
    late.myCompletion = "100";
    TimeGridEvent tiny = gridEvent("103", at(2024, 4, 10, 14), at(2024, 4, 10, 14, 5), words[1]);
    tiny.myReminder = "Y";
    tiny.myPriority = "2";
    TimeGridEvent tall = gridEvent("104", at(2024, 4, 10, 14, 30), at(2024, 4, 10, 19), words[5] + ' ' + words[1]);
    tall.myRepeat = "Y";
    events << allDay << overnight << late << tiny << tall;
    // An evening of thirty at once: boxes a few pixels wide, where one-letter words, narrow
    // letters and letters outside ASCII may still show a glyph.
    const QStringList narrow{"a I", "il", "l. ,", "x y z", "Il Ill", "''", "Meeting in Oslo.", "", "i",
                             "\u00e9", "\u00dc \u00f6l", ". a", "Budget review", "ii ll"};
    // Ids 200 to 229 stay clear of those used above, as selection goes by id. The thirty all share
    // the time from 19:20 to 20:30, which forces them side by side.
    for (int i = 0; i < 30; ++i)
        events << gridEvent(QString::number(200 + i), at(2024, 4, 10, 19, i % 3 * 10), at(2024, 4, 10, 20 + i % 2, 30),
                            narrow[i % narrow.size()]);
    m_grid->clearFocus(); // the focus mark is no part of the boxes
    m_grid->setDay(Day, events);
    compareWithPlainBoxes(*m_grid);
    // The same day is compared three times: with nothing selected, with a tall box selected, and
    // with one from the crowded morning.
    QVERIFY(m_grid->selectEvent("104"));
    compareWithPlainBoxes(*m_grid);
    QVERIFY(m_grid->selectEvent("7"));
    compareWithPlainBoxes(*m_grid);

    // Narrower than the columns need: the grid scrolls sideways, the boxes keep their least width.
    m_grid->resize(260, 500);
    m_grid->scrollToTime(8 * 3600000);
    // Halfway along, boxes can be cut by the ruler on the left as well as by the right edge of the
    // view.
    m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->maximum() / 2);
    compareWithPlainBoxes(*m_grid);
    // Columns from 12 pixels wide up, around the width an ellipsis needs.
    m_grid->clearEventSelection();
    for (const int width : {440, 470, 500, 530}) {
        m_grid->resize(width, 500);
        m_grid->scrollToTime(18 * 3600000);
        compareWithPlainBoxes(*m_grid);
    }
    m_grid->resize(260, 500);
    m_grid->scrollToTime(8 * 3600000);
    m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->maximum() / 2);

    // A repaint of part of the view paints that part as the whole view does.
    const QImage whole = m_grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Offsets from the corner of the body that need not meet a column or slot border, so boxes and
    // texts may be cut at any point.
    const QRect part(m_grid->rulerWidth() + 17, m_grid->headerHeight() + 33, 61, 95);
    QImage partial = whole;
    // Red shows any pixel within the part that the partial paint leaves out.
    partial.fill(Qt::red);
    // The target offset is where the region's top left corner lands. Passing the part's own corner
    // keeps its place in the image, so the same rectangle can be cut from both pictures.
    m_grid->viewport()->render(&partial, part.topLeft(), QRegion(part));
    QCOMPARE(partial.copy(part), whole.copy(part));
}

// The column names must match those that the test fetches, including the string given to QTEST.
void TestTimeGrid::moveWithTheMouse_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<Moment>("shownStart");
    QTest::newRow("written") << true << at(2024, 4, 10, 10);
    QTest::newRow("refused goes back") << false << at(2024, 4, 10, 9);
}

void TestTimeGrid::moveWithTheMouse()
{
    QFETCH(bool, accept);
    m_grid->setDay(Day, {gridEvent("7", at(2024, 4, 10, 9), at(2024, 4, 10, 10))});
    QList<TimeGridSpan> asked;
    // The handler may change the event it is given, and its result decides whether the move
    // stands. It sets the id to 8 in both rows, yet after a refusal the grid must still hold 7, so
    // a refused change is dropped along with the new times.
    m_grid->setMoveHandler([&](TimeGridEvent &e, Moment start, Moment finish) {
        asked << TimeGridSpan{start, finish};
        e.myId = QStringLiteral("8"); // the row after a split
        return accept;
    });
    // Gripped in the middle, the event moves as a whole; near its top or bottom edge it would be
    // resized.
    const QPoint from = m_grid->eventRect(0).center();
    // Two slots are one hour, so 9:00 to 10:00 becomes 10:00 to 11:00 with its length kept.
    drag(from, from + QPoint(0, 2 * m_grid->layout().slotHeight()));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].start, at(2024, 4, 10, 10));
    QCOMPARE(asked[0].finish, at(2024, 4, 10, 11));
    QTEST(m_grid->events()[0].start, "shownStart");
    QCOMPARE(m_grid->events()[0].myId, accept ? QStringLiteral("8") : QStringLiteral("7"));
    QCOMPARE(m_grid->eventRect(0).top(), m_grid->slotRect(accept ? 20 : 18).top());

    // A click without moving writes nothing.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->eventRect(0).center());
    QCOMPARE(asked.size(), 1);
}

void TestTimeGrid::resizeWithTheMouse()
{
    m_grid->setDay(Day, {gridEvent("7", at(2024, 4, 10, 9), at(2024, 4, 10, 10))});
    QList<TimeGridSpan> asked;
    m_grid->setMoveHandler([&](TimeGridEvent &, Moment start, Moment finish) {
        asked << TimeGridSpan{start, finish};
        return true;
    });
    const QRect r = m_grid->eventRect(0);
    // Slot 22 begins at 11:00. Letting go 2 pixels below that line still gives 11:00 as the
    // finish, and the start stays put.
    drag(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), m_grid->slotRect(22).top() + 2));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].start, at(2024, 4, 10, 9));
    QCOMPARE(asked[0].finish, at(2024, 4, 10, 11));
    // The top edge dragged below the bottom keeps one slot.
    const QRect r2 = m_grid->eventRect(0);
    // Slot 30 begins at 15:00, far past the finish at 11:00, so the start stops one slot short of
    // it at 10:30. The rectangle was read again because the first drag had made the event longer.
    drag(QPoint(r2.center().x(), r2.top() + 1), QPoint(r2.center().x(), m_grid->slotRect(30).top()));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].start, at(2024, 4, 10, 10, 30));
    QCOMPARE(asked[1].finish, at(2024, 4, 10, 11));
}

void TestTimeGrid::draggedOutGoesBack()
{
    m_grid->setDay(Day, {gridEvent("7", at(2024, 4, 10, 9), at(2024, 4, 10, 10))});
    int asked = 0;
    // Counts the call and accepts it, so a handler wrongly asked would show both in the count and
    // in a moved event.
    m_grid->setMoveHandler([&](TimeGridEvent &, Moment, Moment) { return ++asked, true; });
    QSignalSpy out(m_grid.get(), &TimeGrid::draggedOut);
    const QPoint from = m_grid->eventRect(0).center();
    // Let go 30 pixels right of the viewport and 60 lower. The grid reports the id once and leaves
    // the event at 9:00 in spite of the vertical distance.
    drag(from, QPoint(m_grid->viewport()->width() + 30, from.y() + 60));
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0][0].toString(), QStringLiteral("7"));
    QCOMPARE(asked, 0);
    QCOMPARE(m_grid->events()[0].start, at(2024, 4, 10, 9));
    QCOMPARE(m_grid->eventRect(0).top(), m_grid->slotRect(18).top());
}

void TestTimeGrid::selection()
{
    m_grid->setDay(Day, {gridEvent("1", at(2024, 4, 10, 9), at(2024, 4, 10, 10)),
                         gridEvent("2", at(2024, 4, 10, 11), at(2024, 4, 10, 12))});
    QSignalSpy changed(m_grid.get(), &TimeGrid::selectionChanged);
    QSignalSpy doubles(m_grid.get(), &TimeGrid::doubleClicked);
    QWidget *vp = m_grid->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, m_grid->eventRect(0).center());
    // Holding Ctrl does not add to the selection: the second event replaces the first, and the
    // change is signalled once more.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, m_grid->eventRect(1).center());
    QCOMPARE(m_grid->selectedIndex(), 1);
    QCOMPARE(m_grid->selectedEvent()->myId, QStringLiteral("2"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last()[0].toBool(), true);

    // Dragging over slots selects the time range; the event selection goes.
    drag(m_grid->slotRect(28).center(), m_grid->slotRect(30).center());
    QVERIFY(!m_grid->selectedEvent());
    QCOMPARE(changed.last()[0].toBool(), false);
    QCOMPARE(m_grid->selectedRange(), (std::optional<TimeGridSpan>{{at(2024, 4, 10, 14), at(2024, 4, 10, 15, 30)}}));
    // A double click inside the range keeps it; one outside picks its own slot.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, m_grid->slotRect(29).center());
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(m_grid->selectedRange()->start, at(2024, 4, 10, 14));
    QTest::mouseClick(vp, Qt::LeftButton, {}, m_grid->slotRect(40).center());
    QCOMPARE(m_grid->selectedRange(), (std::optional<TimeGridSpan>{{at(2024, 4, 10, 20), at(2024, 4, 10, 20, 30)}}));
}

void TestTimeGrid::keyboardSelectsSlotsAndEvents()
{
    // The line edits before and after the grid give Tab a place to come from and go to. The
    // children are created in tab order and are deleted with the host.
    QWidget host;
    auto *before = new QLineEdit(&host);
    auto *grid = new TimeGrid(&host);
    auto *after = new QLineEdit(&host);
    auto *box = new QVBoxLayout(&host);
    box->addWidget(before);
    box->addWidget(grid, 1);
    box->addWidget(after);
    host.resize(600, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the focus checks below depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // Listed out of order on purpose of the Tab check: stepping must follow the start times, not
    // the positions in the list.
    grid->setDay(Day, {gridEvent("late", at(2024, 4, 10, 11), at(2024, 4, 10, 12)),
                       gridEvent("early", at(2024, 4, 10, 9), at(2024, 4, 10, 10))});
    grid->scrollToTime(8 * 3600 * 1000);
    grid->setFocus(Qt::TabFocusReason);
    const auto range = [grid] { return grid->selectedRange(); };
    const auto span = [](int h1, int m1, int h2, int m2) {
        return std::optional<TimeGridSpan>{{at(2024, 4, 10, h1, m1), at(2024, 4, 10, h2, m2)}};
    };
    // The first arrow selects the first slot in view, the next ones move it.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(range(), span(8, 0, 8, 30));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(range(), span(8, 30, 9, 0));
    // Shift moves the far end and holds the start: 8:30 to 9:00 grows to 10:00 in two steps, and
    // Shift+Up takes one slot off again.
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(range(), span(8, 30, 10, 0));
    QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(range(), span(8, 30, 9, 30));
    QVERIFY(!grid->selectedEvent());
    // Tab steps through the events in the order they begin, then leaves the grid.
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(grid->selectedEvent()->myId, QStringLiteral("early"));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(grid->selectedEvent()->myId, QStringLiteral("late"));
    QCOMPARE(QApplication::focusWidget(), grid);
    // From an event the arrows go on in the slots: up from 11:00 is 10:30.
    QTest::keyClick(grid, Qt::Key_Up);
    QVERIFY(!grid->selectedEvent());
    QCOMPARE(range(), span(10, 30, 11, 0));
    // With slots selected, stepping backwards enters at the last event. Tab from that one finds no
    // further event and passes the focus on.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(grid->selectedEvent()->myId, QStringLiteral("late"));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    // The focus is drawn: a dotted mark around the selection, gone with the focus.
    grid->setFocus();
    grid->selectSlots(20, 20);
    const QRect slot = grid->slotRect(20);
    // Both pictures are of the same slot with the same selection; only the focus differs between
    // them.
    const QImage focused = grid->viewport()->grab(slot).toImage();
    after->setFocus();
    const QImage unfocused = grid->viewport()->grab(slot).toImage();
    QVERIFY(focused != unfocused);
}

namespace {
// The parts of a widget that paint events ask for.
class PaintedParts final : public QObject
{
public:
    // Grows with each paint event, including those caused by grab() and render(), so the test must
    // empty it before each step it wants to measure.
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // Returning false passes the event on, so the watched widget still paints.
        return false;
    }
};
} // namespace

void TestTimeGrid::focusRepaintsItsMarkOnly_data()
{
    QTest::addColumn<int>("selection"); // 0 none, 1 slots, 2 an event
    QTest::newRow("around the slots") << 0;
    QTest::newRow("around selected slots") << 1;
    QTest::newRow("around the selected event") << 2;
}

// Gaining or losing the focus repaints the mark and the frame, not every box; what shows then
// is what a whole paint shows.
void TestTimeGrid::focusRepaintsItsMarkOnly()
{
    QFETCH(int, selection);
    QWidget host;
    auto *grid = new TimeGrid(&host);
    auto *other = new QLineEdit(&host);
    auto *box = new QVBoxLayout(&host);
    box->addWidget(grid, 1);
    box->addWidget(other);
    host.resize(600, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    QList<TimeGridEvent> events;
    for (int i = 0; i < 12; ++i)
        events << gridEvent(QString::number(i), at(2024, 4, 10, 8 + i % 4, (i % 3) * 20), at(2024, 4, 10, 10 + i % 4),
                            QStringLiteral("Event %1 with a caption").arg(i));
    grid->setDay(Day, events);
    grid->scrollToTime(8 * 3600 * 1000);
    if (selection == 1)
        grid->selectSlots(18, 19);
    else if (selection == 2)
        QVERIFY(grid->selectEvent(QStringLiteral("5")));
    // Starts the loop without focus in the grid, and the wait lets paints still pending run before
    // they are recorded.
    other->setFocus();
    QTest::qWait(20);
    PaintedParts painted;
    grid->viewport()->installEventFilter(&painted);
    // The picture before the focus changes. It is carried through both rounds and only ever
    // updated in the regions the grid asked to repaint.
    QImage shown = grid->viewport()->grab().toImage();
    for (const bool focus : {true, false}) {
        painted.region = QRegion();
        if (focus)
            grid->setFocus();
        else
            other->setFocus();
        // Paint events arrive later through the event loop. After the first one, a short further
        // wait gathers any that follow.
        QTRY_VERIFY(!painted.region.isEmpty());
        QTest::qWait(20);
        const QRegion asked = painted.region;
        // A thin ring, far from the whole view.
        qint64 area = 0;
        for (const QRect &r : asked)
            area += qint64(r.width()) * r.height();
        // The rectangles of a region do not overlap, so their areas add up to its size. The limit
        // is a tenth of the view: 600 by 400 pixels would allow less than 24,000.
        QVERIFY2(area * 10 < qint64(grid->viewport()->width()) * grid->viewport()->height(), qPrintable(QString::number(area)));
        painted.region = QRegion();
        // Painted over what showed before, at its place.
        grid->viewport()->render(&shown, asked.boundingRect().topLeft(), asked);
        // If the repainted region were too small, part of the old picture would remain, such as a
        // piece of the mark after the focus has gone.
        QCOMPARE(shown, grid->viewport()->grab().toImage());
    }
}

void TestTimeGrid::growingKeepsTheTopRowWhole()
{
    const int slot = m_grid->layout().slotHeight();
    m_grid->resize(600, 12 * slot + m_grid->headerHeight());
    QScrollBar *v = m_grid->verticalScrollBar();
    v->setValue(v->maximum());
    // Maximised: the range shrinks by a part of a slot and the value follows its end.
    m_grid->resize(600, 30 * slot + slot / 2 + m_grid->headerHeight());
    QCOMPARE(v->value() % slot, 0);
    QVERIFY(v->value() <= v->maximum());
    // Scrolled to show a selected event: the top row is whole too.
    m_grid->resize(600, 7 * slot + slot / 3 + m_grid->headerHeight());
    v->setValue(0);
    // The event begins within a slot, so scrolling straight to its top edge would cut the top row.
    m_grid->setDay(Day, {gridEvent("1", at(2024, 4, 10, 13, 57), at(2024, 4, 10, 14, 27))});
    QVERIFY(m_grid->selectEvent("1"));
    QVERIFY(v->value() > 0);
    QCOMPARE(v->value() % slot, 0);
    QVERIFY(m_grid->viewport()->rect().intersects(m_grid->eventRect(0)));
    // Also for the day's last slot, where the scroll range ends within a slot.
    m_grid->setDay(Day, {gridEvent("2", at(2024, 4, 10, 23, 30), at(2024, 4, 10, 23, 59))});
    QVERIFY(m_grid->selectEvent("2"));
    QCOMPARE(v->value() % slot, 0);
    QVERIFY(m_grid->viewport()->rect().intersects(m_grid->eventRect(0)));
}

void TestTimeGrid::selectEventTakesTheLastAndShowsIt()
{
    m_grid->resize(400, 200);
    m_grid->scrollToTime(0);
    // The id 5 occurs twice and is followed by another id, so index 1 shows that the last match is
    // taken and not simply the last event.
    m_grid->setDay(Day, {gridEvent("5", at(2024, 4, 10, 8), at(2024, 4, 10, 9)),
                         gridEvent("5", at(2024, 4, 10, 22), at(2024, 4, 10, 23)),
                         gridEvent("6", at(2024, 4, 10, 1), at(2024, 4, 10, 2))});
    QSignalSpy changed(m_grid.get(), &TimeGrid::selectionChanged);
    QVERIFY(m_grid->selectEvent("5"));
    QCOMPARE(m_grid->selectedIndex(), 1);
    QCOMPARE(changed.size(), 1);
    QVERIFY(m_grid->viewport()->rect().contains(m_grid->eventRect(1)));
    // An unknown id reports failure and leaves the present selection alone.
    QVERIFY(!m_grid->selectEvent("99"));
    QCOMPARE(m_grid->selectedIndex(), 1);
    // Setting a day drops the selection even when the day and its events are the same.
    m_grid->setDay(Day, m_grid->events());
    QCOMPARE(m_grid->selectedIndex(), -1);
}

void TestTimeGrid::hundredsOfOverlappingEventsStaySelectable()
{
    QList<TimeGridEvent> events;
    // Equal times put all 300 side by side, which at the least column width is far wider than the
    // grid and brings up horizontal scrolling.
    for (int i = 0; i < 300; ++i)
        events << gridEvent(QString::number(i), at(2024, 4, 10, 9), at(2024, 4, 10, 12), QStringLiteral("overlap %1").arg(i));
    m_grid->setDay(Day, events);
    QVERIFY(m_grid->horizontalScrollBar()->maximum() > 0);
    for (int i = 0; i < 300; i += 37) {
        QVERIFY(m_grid->selectEvent(QString::number(i)));
        const QRect r = m_grid->eventRect(i);
        // A box may be one pixel narrower than its column.
        QVERIFY(r.width() >= TimeGrid::MinColumnWidth - 1);
        // Selecting must scroll sideways too. The click that follows then has to hit this event
        // and not a neighbour.
        QVERIFY2(m_grid->viewport()->rect().contains(r.center()), qPrintable(QString::number(i)));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(m_grid->selectedIndex(), i);
    }
}

void TestTimeGrid::gradientCache()
{
    GradientCache cache;
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // An empty rectangle must neither render a gradient nor touch the image, which stays black.
    cache.draw(p, QRect(0, 0, 0, 10), Qt::white, Qt::red, true);
    cache.draw(p, QRect(0, 0, 10, 0), Qt::white, Qt::red, true);
    QCOMPARE(cache.renders(), 0);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    cache.draw(p, QRect(0, 0, 10, 10), QColor(220, 220, 220), Qt::white, true);
    // Same size, colours and direction at another place: the first rendering is reused and the
    // count stays at 1. The other colours and direction drawn next make it 2.
    cache.draw(p, QRect(20, 20, 10, 10), QColor(220, 220, 220), Qt::white, true);
    QCOMPARE(cache.renders(), 1);
    cache.draw(p, QRect(0, 20, 10, 10), Qt::white, QColor(227, 240, 253), false);
    QCOMPARE(cache.renders(), 2);
    p.end();
    // Reads the reused copy, which runs from left to right over columns 20 to 29. The outermost
    // pixels carry the two given colours exactly. The last argument false turns the run from top
    // to bottom, as rows 20 to 29 of the other gradient show.
    QCOMPARE(image.pixelColor(20, 25), QColor(220, 220, 220));
    QCOMPARE(image.pixelColor(29, 25), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 20), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 29), QColor(227, 240, 253));
}

// Supplies main() with an application object for the widgets. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestTimeGrid)
#include "tst_timegrid.moc"
