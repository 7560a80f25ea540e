/*
 * Drives a date field and its drop-down calendar with synthetic mouse and key events and checks
 * the picked moment, the emitted signals, the layout and the accessible texts. Most tests build a
 * FieldFixture, open the calendar through it for a chosen moment, press cells by column and row,
 * and then compare the field's moment and the signal spies. DropDownCalendar::current() is state
 * shared between tests, so it must be null again before the next test starts; cleanup() sees to
 * that. Today's date comes from a fake clock, so results do not depend on the day of the run.
 */
#include "controls/datefield.h"
#include "controls/dropdowncalendar.h"

#include "../support/fakeclock.h"

#include <QAccessible>
#include <QDateTimeEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

Moment at(int y, int m, int d, int h = 0, int min = 0)
{
    return Moment::fromDateTime(QDate(y, m, d), QTime(h, min)).value();
}

// Cells are addressed on a grid of seven columns: row 0 holds the title with the month arrows in
// columns 0 and 6, row 1 the day names, rows 2 to 7 the dates and row 8 the today line.
void pressCell(DropDownCalendar *calendar, int column, int row)
{
    const QPoint pos = calendar->cellRect(column, row).center();
    QTest::mousePress(calendar, Qt::LeftButton, {}, pos);
    // A press can pick a date and close the calendar, so the release is sent only if it is still
    // open. The pointer comparison must come first: it keeps isVisible() from being called on a
    // calendar that is already gone.
    if (DropDownCalendar::current() == calendar && calendar->isVisible())
        QTest::mouseRelease(calendar, Qt::LeftButton, {}, pos);
}

// Counts the mouse presses that reach a widget.
struct PressCounter : QObject
{
    int presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Qt delivers the second press of a quick pair as a double click, so that type counts as a
        // press too. The condition adds 0 or 1.
        presses += e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        // Returning false lets the event go on to its target, so counting does not change what is
        // tested.
        return false;
    }
};

// Member order matters. The clock precedes the window, so it outlives the field that was given its
// address, and the field precedes the spies, whose initialisers use it. The window owns the field
// and the widget below it as their parent.
struct FieldFixture
{
    FakeClock clock{at(2025, 3, 3, 9, 0)};
    QWidget window;
    DateField *field = new DateField(&window);
    QWidget *below = new QWidget(&window);
    QSignalSpy pickedSpy{field, &DateField::pickedFromCalendar};
    QSignalSpy changedSpy{field->editor(), &QDateTimeEdit::dateTimeChanged};

    explicit FieldFixture(bool sundayFirst = false)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        // The height leaves room for a press outside the calendar: a point 5 pixels above the
        // bottom edge lies at least 195 pixels down, beyond the calendar's 163.
        below->setMinimumSize(300, 200);
        layout->addWidget(below);
        CalendarSettings settings;
        settings.clock = &clock;
        settings.sundayFirst = sundayFirst;
        settings.shortDayNames = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        field->setCalendarSettings(settings);
        window.move(100, 100);
        window.show();
        window.activateWindow();
        // Widgets have keyboard focus only in an active window, and the focus checks depend on
        // that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Returns null if no calendar opened. The pointer must not be used after a pick or close,
    // because the calendar is destroyed then.
    DropDownCalendar *open(Moment m)
    {
        field->setMoment(m);
        // Drops the signal caused by setMoment(), so the spy counts just the changes made from
        // here on.
        changedSpy.clear();
        field->openCalendar();
        DropDownCalendar *calendar = DropDownCalendar::current();
        if (calendar)
            QTest::qWaitForWindowExposed(calendar);
        return calendar;
    }
};

} // namespace

class TestDropDownCalendar : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the locale for the whole run, since the expected titles such as "March, 2025" are
    // English.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void cleanup()
    {
        if (DropDownCalendar *c = DropDownCalendar::current())
            c->close();
        // Keeps processing events until the calendar is gone, as closing need not take effect at
        // once. Several tests return with it still open.
        QTRY_VERIFY(!DropDownCalendar::current());
    }

    void opensRightAlignedUnderTheButton()
    {
        FieldFixture f;
        DropDownCalendar *calendar = f.open(at(2025, 3, 10, 14, 30));
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->size(), QSize(186, 163));
        const QToolButton *button = f.field->calendarButton();
        const QPoint buttonTopLeft = button->mapToGlobal(QPoint(0, 0));
        // A rectangle's right() is x + width - 1, so both sides name the last pixel column inside
        // the button.
        QCOMPARE(calendar->geometry().right(), buttonTopLeft.x() + button->width() - 1);
        // The button's y plus its height is the first pixel row under it; the extra 1 leaves a gap
        // of one row.
        QCOMPARE(calendar->y(), buttonTopLeft.y() + button->height() + 1);
        QVERIFY(f.field->editor()->hasFocus() || QApplication::focusWidget() == f.field->editor());
        QCOMPARE(calendar->titleText(), QStringLiteral("March, 2025"));
        QCOMPARE(calendar->todayText(), QStringLiteral("Today: ") + QLocale().toString(QDate(2025, 3, 3), QLocale::ShortFormat));
    }

    void placementFallsBackInsideTheScreen()
    {
        const QSize size(186, 163);
        // Right-aligned, x is 300 + 20 - 186 = 134, which is on the screen. For y, 50 + 21 is the
        // row under the button, plus 1 for the gap, giving 72.
        QCOMPARE(DropDownCalendar::placement(QRect(300, 50, 20, 21), size, 120, 0), QPoint(300 + 20 - 186, 72));
        // Right-aligned it would start left of the screen: it starts at the field's left edge.
        QCOMPARE(DropDownCalendar::placement(QRect(100, 50, 20, 21), size, 5, 0), QPoint(5, 72));
    }

    void dateOfEachCell_data()
    {
        QTest::addColumn<bool>("sundayFirst");
        QTest::addColumn<QDate>("row2column0");
        // June 2025 starts on a Sunday.
        QTest::newRow("sunday first") << true << QDate(2025, 6, 1);
        // With Monday first, Sunday 1 June falls in the last column, so its row starts six days
        // earlier.
        QTest::newRow("monday first") << false << QDate(2025, 5, 26);
    }

    void dateOfEachCell()
    {
        QFETCH(bool, sundayFirst);
        QFETCH(QDate, row2column0);
        FieldFixture f(sundayFirst);
        DropDownCalendar *calendar = f.open(at(2025, 6, 18));
        // Dates run on without gaps over 42 cells, whatever month they belong to. With Sunday
        // first, the last cell is 1 June plus 41 days, 12 July.
        for (int row = 2; row <= 7; ++row)
            for (int col = 0; col < 7; ++col)
                QCOMPARE(calendar->dateOfCell(col, row), row2column0.addDays(7 * (row - 2) + col));
    }

    void monthStepping()
    {
        FieldFixture f;
        DropDownCalendar *calendar = f.open(at(2024, 12, 31));
        pressCell(calendar, 6, 0);
        QCOMPARE(calendar->selection().pickedDate(), QDate(2025, 1, 31));
        pressCell(calendar, 0, 0);
        pressCell(calendar, 0, 0);
        // Two steps back from 31 January: 31 December, then November, which has no 31st, so the
        // day is cut to 30.
        QCOMPARE(calendar->selection().pickedDate(), QDate(2024, 11, 30));
        pressCell(calendar, 6, 0);
        pressCell(calendar, 6, 0);
        pressCell(calendar, 6, 0);
        // Three steps on from 30 November: 30 December, 30 January, then 28 February, the last day
        // of that month.
        QCOMPARE(calendar->selection().pickedDate(), QDate(2025, 2, 28));
        QCOMPARE(calendar->titleText(), QStringLiteral("February, 2025"));
        pressCell(calendar, 6, 0);
        QCOMPARE(calendar->selection().pickedDate(), QDate(2025, 3, 28)); // not restored
        // Title and day names do nothing; the calendar stays open through all of it.
        pressCell(calendar, 3, 0);
        pressCell(calendar, 3, 1);
        QVERIFY(calendar->isVisible());
        QCOMPARE(f.pickedSpy.count(), 0);
    }

    void pickKeepsTimeOfDay()
    {
        FieldFixture f;
        DropDownCalendar *calendar = f.open(at(2025, 3, 10, 14, 30));
        // Created after open(), so the date set there is not counted.
        QSignalSpy dateSpy(f.field->editor(), &QDateTimeEdit::dateChanged);
        // March 2025, Monday first: row 2 starts on Monday 24 February; the 20th is row 5, column 3.
        QCOMPARE(calendar->dateOfCell(3, 5), QDate(2025, 3, 20));
        pressCell(calendar, 3, 5);
        QCOMPARE(f.field->moment(), at(2025, 3, 20, 14, 30));
        QCOMPARE(f.pickedSpy.count(), 1);
        // A pick is announced by pickedFromCalendar alone. The editor's own change signals stay
        // silent, so code that listens just to the editor does not learn of it.
        QCOMPARE(f.changedSpy.count(), 0);
        QCOMPARE(dateSpy.count(), 0);
        QTRY_VERIFY(!DropDownCalendar::current());
    }

    void pickOfAnotherMonthsDay()
    {
        FieldFixture f;
        DropDownCalendar *calendar = f.open(at(2025, 3, 10, 8, 15));
        const QDate silver = calendar->dateOfCell(6, 7);
        QCOMPARE(silver, QDate(2025, 4, 6));
        pressCell(calendar, 6, 7);
        QCOMPARE(f.field->moment(), at(2025, 4, 6, 8, 15));
        QCOMPARE(f.pickedSpy.count(), 1);
    }

    void todayRowPicksToday()
    {
        FieldFixture f;
        DropDownCalendar *calendar = f.open(at(2024, 11, 5, 14, 30));
        pressCell(calendar, 2, 8);
        // The date comes from the clock but the time from the field: 14:30 stays, not the clock's
        // 9:00.
        QCOMPARE(f.field->moment(), at(2025, 3, 3, 14, 30));
        QCOMPARE(f.pickedSpy.count(), 1);
        QTRY_VERIFY(!DropDownCalendar::current());
    }

    void outsidePressClosesAndReachesNothing()
    {
        FieldFixture f;
        PressCounter counter;
        f.below->installEventFilter(&counter);
        f.window.installEventFilter(&counter);
        f.field->installEventFilter(&counter);
        DropDownCalendar *calendar = f.open(at(2025, 3, 10, 14, 30));
        QVERIFY(calendar);
        const QPoint outside = f.below->mapTo(&f.window, QPoint(f.below->width() - 5, f.below->height() - 5));
        QVERIFY(!calendar->geometry().contains(f.window.mapToGlobal(outside)));
        // Sent to the native window rather than to a widget, so Qt routes the press as it would a
        // real one, with the open popup taking part. A press sent straight to the widget below
        // would skip that.
        QTest::mousePress(f.window.windowHandle(), Qt::LeftButton, {}, outside);
        QTest::mouseRelease(f.window.windowHandle(), Qt::LeftButton, {}, outside);
        QTRY_VERIFY(!DropDownCalendar::current());
        QCOMPARE(counter.presses, 0);
        QCOMPARE(f.field->moment(), at(2025, 3, 10, 14, 30));
        QCOMPARE(f.pickedSpy.count(), 0);
    }

    void oneCalendarAtATime()
    {
        FieldFixture f;
        DateField *second = new DateField(&f.window);
        second->show();
        QPointer<DropDownCalendar> first = f.open(at(2025, 3, 10));
        second->openCalendar();
        // A QPointer turns null when its object is destroyed, so this proves the first calendar
        // was deleted and not just hidden.
        QTRY_VERIFY(!first);
        QVERIFY(DropDownCalendar::current());
        pressCell(DropDownCalendar::current(), 3, 3);
        QCOMPARE(f.pickedSpy.count(), 0); // the pick goes to the field that opened it
    }

    void keyboardOpensAndPicks()
    {
        FieldFixture f;
        f.field->setMoment(at(2025, 3, 10, 14, 30));
        f.changedSpy.clear();
        // The button is a tab stop next to the edit.
        QVERIFY(f.field->calendarButton()->focusPolicy() & Qt::TabFocus);
        QCOMPARE(f.field->calendarButton()->accessibleName(), QStringLiteral("Calendar"));

        f.field->editor()->setFocus();
        QTest::keyClick(f.field->editor(), Qt::Key_Down, Qt::AltModifier);
        DropDownCalendar *calendar = DropDownCalendar::current();
        QVERIFY(calendar);
        QCOMPARE(f.field->moment(), at(2025, 3, 10, 14, 30)); // Alt+Down does not step the date
        // Arrows move the selection, Page Down steps the month, Enter picks.
        QTest::keyClick(calendar, Qt::Key_Right);
        QTest::keyClick(calendar, Qt::Key_Down);
        // Right goes from the 10th to the 11th, and Down adds a week.
        QCOMPARE(calendar->selection().pickedDate(), QDate(2025, 3, 18));
        QTest::keyClick(calendar, Qt::Key_PageDown);
        QCOMPARE(calendar->titleText(), QStringLiteral("April, 2025"));
        QTest::keyClick(calendar, Qt::Key_Return);
        QCOMPARE(f.field->moment(), at(2025, 4, 18, 14, 30));
        QCOMPARE(f.pickedSpy.count(), 1);
        QTRY_VERIFY(!DropDownCalendar::current());

        // Moving off the shown weeks moves the grid; Esc closes without a pick; F4 opens too.
        QTest::keyClick(f.field->editor(), Qt::Key_F4);
        calendar = DropDownCalendar::current();
        QVERIFY(calendar);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(calendar, Qt::Key_Up);
        // Five weeks back from 18 April, the date picked above, is 35 days and lands in March, so
        // the grid must show March again.
        QCOMPARE(calendar->selection().pickedDate(), QDate(2025, 3, 14));
        QCOMPARE(calendar->dateOfCell(0, 2), QDate(2025, 2, 24));
        QTest::keyClick(calendar, Qt::Key_Escape);
        QTRY_VERIFY(!DropDownCalendar::current());
        // Still the one pick made with Enter.
        QCOMPARE(f.pickedSpy.count(), 1);
    }

    void accessibleNameAndRole()
    {
        FieldFixture f;
        DropDownCalendar *calendar = f.open(at(2025, 3, 10));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(calendar);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("March, 2025"));
        QCOMPARE(iface->text(QAccessible::Value), QLocale().toString(QDate(2025, 3, 10), QLocale::LongFormat));
    }

    void largerFontGrowsRowsAndColumns()
    {
        FakeClock clock(at(2025, 3, 3));
        CalendarSettings settings;
        settings.clock = &clock;
        QFont big;
        big.setPointSize(14);
        // Opened without a field, so the font and the anchor rectangle are given directly.
        // September is the longest English month name, which makes the title check a demanding
        // one.
        DropDownCalendar *calendar = DropDownCalendar::open(settings, QDate(2025, 9, 30), QRect(400, 100, 20, 20), 0, big);
        const QFontMetrics fm(big);
        QFont bold = big;
        bold.setBold(true);
        const QFontMetrics bm(bold);
        for (int r = 0; r < DropDownCalendar::Rows; ++r)
            QVERIFY2(calendar->rowHeight(r) >= fm.height(), qPrintable(QString::number(r)));
        // The title has the five columns between the two arrows, while the today line below spans
        // all seven. Both texts are measured in bold, which usually runs wider than the regular
        // face.
        const QRect title = calendar->cellRect(1, 0).united(calendar->cellRect(5, 0));
        QVERIFY(bm.horizontalAdvance(calendar->titleText()) <= title.width() - 2);
        const QRect today = calendar->cellRect(0, 8).united(calendar->cellRect(6, 8));
        QVERIFY(bm.horizontalAdvance(calendar->todayText()) <= today.width() - 2);
        QVERIFY(calendar->width() > 186 && calendar->height() > 163);
        // Closed while the clock, a local whose address went into the settings, still exists.
        calendar->close();
    }

    void longDayNamesWidenColumns()
    {
        FieldFixture f;
        CalendarSettings settings = f.field->calendarSettings();
        settings.shortDayNames = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
        f.field->setCalendarSettings(settings);
        DropDownCalendar *calendar = f.open(at(2025, 3, 10));
        const int widest = QFontMetrics(f.field->font()).horizontalAdvance(QStringLiteral("Donnerstag"));
        // Guards the next checks: 26 is the normal column width, and a narrower name would not
        // widen anything.
        QVERIFY(widest > 26);
        QCOMPARE(calendar->columnWidth(), widest);
        // Each extra pixel of column width counts seven times. If the name were 60 pixels wide,
        // the calendar would be 186 + 7 * 34 = 424 wide.
        QCOMPARE(calendar->width(), 186 + 7 * (widest - 26));
        QCOMPARE(calendar->height(), 163);
    }
};

QTEST_MAIN(TestDropDownCalendar)
#include "tst_dropdowncalendar.moc"
