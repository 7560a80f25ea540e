/*
 * Checks the sticker rules that need no window: which frame zone a point hits, how a drag changes
 * a rectangle, how text is shortened, what the stored columns mean and what a save writes. The
 * geometry, text and colour cases are plain calls with fixed input, so the point, the time and the
 * list of screens are passed in instead of being read from the desktop. The save and index cases
 * work on a fresh database file in a temporary directory and read it back after writing. Where a
 * function with the _data suffix exists, it fills a table and its partner runs once per row.
 */
#include "data/database.h"
#include "data/schema.h"
#include "reminders/stickergeometry.h"
#include "reminders/stickeropening.h"
#include "reminders/stickerstate.h"
#include "shell/notecolors.h"

#include <QTemporaryDir>
#include <QTest>

using namespace StickerGeometry;

// QTest columns and QFETCH carry their values by meta-type, which these declarations supply for
// the enums used in the tables below.
Q_DECLARE_METATYPE(StickerGeometry::Side)
Q_DECLARE_METATYPE(StickerGeometry::FrameCursor)
Q_DECLARE_METATYPE(RecordKind)

namespace {

// Takes value() unconditionally, so the arguments must form a valid date and time.
Moment at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).value();
}

} // namespace

// QTest finds the private slots through the meta-object, so a _data slot must keep the exact name
// of its partner, or the partner runs without its rows.
class TestStickerLogic : public QObject
{
    Q_OBJECT
private slots:
    void frameCursor_data();
    void frameCursor();
    void pressChoosesSide_data();
    void pressChoosesSide();
    void dragStopsAtTheMinimum_data();
    void dragStopsAtTheMinimum();
    void ruleIsLightAtTheEndsDarkInTheMiddle();
    void shortenedTextFitsAndGrowsBack();
    void colorDecision();
    void randomColorFollowsTheSecond();
    void boundsAndOnTop();
    void alphaOnlyBetweenOneAnd254_data();
    void alphaOnlyBetweenOneAnd254();
    void storedPlaceOnTheScreens();
    void saveWritesTheColumns();
    void openStickersAreFoundByIndex_data();
    void openStickersAreFoundByIndex();
};

// In a 261 x 166 window the last column is x 260 and the last row y 165. The edge rows lie one or
// two pixels from a border, the corner rows up to five from both of theirs, as (255, 160) does.
void TestStickerLogic::frameCursor_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<FrameCursor>("cursor");
    // A 261 x 166 window.
    QTest::newRow("left edge") << QPoint(2, 80) << FrameCursor::LeftRight;
    QTest::newRow("right edge") << QPoint(259, 80) << FrameCursor::LeftRight;
    QTest::newRow("bottom") << QPoint(100, 164) << FrameCursor::UpDown;
    QTest::newRow("top") << QPoint(100, 1) << FrameCursor::UpDown;
    // Opposite corners share a cursor, because the resize arrow runs along the same diagonal for
    // both: lower left with upper right, and upper left with lower right.
    QTest::newRow("lower left") << QPoint(3, 160) << FrameCursor::DownLeft;
    QTest::newRow("upper right") << QPoint(255, 3) << FrameCursor::DownLeft;
    QTest::newRow("lower right") << QPoint(255, 160) << FrameCursor::DownRight;
    QTest::newRow("upper left") << QPoint(3, 3) << FrameCursor::DownRight;
    QTest::newRow("inside") << QPoint(10, 80) << FrameCursor::Default;
}

void TestStickerLogic::frameCursor()
{
    QFETCH(QPoint, pos);
    QFETCH(FrameCursor, cursor);
    QCOMPARE(cursorAt(QSize(261, 166), pos), cursor);
}

// The cursor alone does not decide a resize: a press can fall where the frame shows an arrow and
// still choose no side, so the cursor and the side have separate tables.
void TestStickerLogic::pressChoosesSide_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Side>("side");
    const QSize design(261, 166);
    QTest::newRow("right") << design << QPoint(258, 80) << Side::Right;
    QTest::newRow("left") << design << QPoint(2, 80) << Side::Left;
    // The left-right cursor at x 4 is neither within the text's right edge nor left of 4.
    QTest::newRow("left-right, no side") << design << QPoint(4, 80) << Side::None;
    QTest::newRow("down") << design << QPoint(100, 164) << Side::Down;
    QTest::newRow("up") << design << QPoint(100, 1) << Side::Up;
    QTest::newRow("right down") << design << QPoint(258, 163) << Side::RightDown;
    QTest::newRow("left down") << design << QPoint(2, 163) << Side::LeftDown;
    QTest::newRow("left up") << design << QPoint(2, 2) << Side::LeftUp;
    QTest::newRow("right up") << design << QPoint(258, 2) << Side::RightUp;
    // Well inside the frame there is nothing to drag, so a press there must not start a resize.
    QTest::newRow("default arrow") << design << QPoint(100, 80) << Side::None;
    // The side follows the minimum size, not the window's: at the minimum a lower corner press
    // near the top counts as an upper one.
    QTest::newRow("small window lower right") << QSize(180, 100) << QPoint(178, 98) << Side::RightDown;
}

void TestStickerLogic::pressChoosesSide()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, pos);
    QFETCH(Side, side);
    QCOMPARE(sideAt(size, pos), side);
}

// The pointer is relative to the window's top left corner. Dragging the left edge adds x to the
// left and takes it from the width: 20 gives left 120 and width 241. Dragging the right edge makes
// x the new width itself. The same holds for y with the top and the bottom.
void TestStickerLogic::dragStopsAtTheMinimum_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("expected");
    const QRect g(100, 100, 261, 166); // right edge 360, bottom 265
    QTest::newRow("left a little") << Side::Left << QPoint(20, 50) << QRect(120, 100, 241, 166);
    // 150 would leave 111 pixels of width. The width stops at 180 instead, and the left edge is
    // set back from the fixed right side: 361 - 180 = 181.
    QTest::newRow("left past the minimum") << Side::Left << QPoint(150, 50) << QRect(181, 100, 180, 166);
    QTest::newRow("left outwards") << Side::Left << QPoint(-30, 50) << QRect(70, 100, 291, 166);
    // The height would be 166 - 120 = 46. It stops at 100, so the top becomes 266 - 100 = 166,
    // which only by chance equals the old height.
    QTest::newRow("top past the minimum") << Side::Up << QPoint(50, 120) << QRect(100, 166, 261, 100);
    QTest::newRow("right below the minimum") << Side::Right << QPoint(40, 50) << QRect(100, 100, 180, 166);
    QTest::newRow("down") << Side::Down << QPoint(40, 300) << QRect(100, 100, 261, 300);
    // Width and height are limited separately: x 300 is taken as it is, while y 50 is raised to
    // the minimum of 100.
    QTest::newRow("right down") << Side::RightDown << QPoint(300, 50) << QRect(100, 100, 300, 100);
    QTest::newRow("left up") << Side::LeftUp << QPoint(10, 10) << QRect(110, 110, 251, 156);
    QTest::newRow("right up") << Side::RightUp << QPoint(200, -20) << QRect(100, 80, 200, 186);
    QTest::newRow("left down") << Side::LeftDown << QPoint(-10, 200) << QRect(90, 100, 271, 200);
    QTest::newRow("none") << Side::None << QPoint(10, 10) << g;
    // QRect::right() is left + width - 1, so 360 and not 361. The expected rectangles above rest
    // on that count.
    QVERIFY(g.right() == 360);
}

void TestStickerLogic::dragStopsAtTheMinimum()
{
    QFETCH(Side, side);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, expected);
    // Must stay equal to the rectangle in the _data function, as the expected results were worked
    // out from it.
    const QRect g(100, 100, 261, 166);
    const QRect after = dragged(g, side, pointer);
    QCOMPARE(after, expected);
    // A dragged left or top edge never moves the opposite one.
    if (side == Side::Left || side == Side::LeftUp || side == Side::LeftDown)
        QCOMPARE(after.right(), g.right());
    // The bottom is compared for the sides that move the top. A limit applied to the height alone,
    // without correcting the top, would push the bottom down and fail here.
    if (side == Side::Up || side == Side::LeftUp || side == Side::RightUp)
        QCOMPARE(after.bottom(), g.bottom());
}

// The grey falls from 240 at the start to 210 at the middle and rises again. The last of 230
// pixels is index 229, one step short of the full length, so it gives 239 and not 240.
void TestStickerLogic::ruleIsLightAtTheEndsDarkInTheMiddle()
{
    QCOMPARE(ruleGrey(0, 230), 240);
    QCOMPARE(ruleGrey(115, 230), 210);
    QCOMPARE(ruleGrey(116, 230), 210);
    QCOMPARE(ruleGrey(229, 230), 239);
    // A rule of one pixel is the edge case: half its length is 0 in integer arithmetic, and the
    // result still has to be the light end.
    QCOMPARE(ruleGrey(0, 1), 240);
}

void TestStickerLogic::shortenedTextFitsAndGrowsBack()
{
    // Six units per UTF-16 unit replace real font metrics, so the widths can be worked out by hand
    // and do not depend on the installed fonts.
    const auto measure = [](const QString &t) { return 6 * int(t.size()); };
    const QString title = QStringLiteral("Dentist & checkup");
    QCOMPARE(shortenText(title, 200, measure), title);
    // The title has 17 characters, 102 units. A text that fits exactly is left whole. With 101
    // units, 16 characters fit: 13 of the title and the three dots.
    QCOMPARE(shortenText(title, 6 * 17, measure), title);
    QCOMPARE(shortenText(title, 6 * 17 - 1, measure), QStringLiteral("Dentist & che..."));
    QCOMPARE(shortenText(title, 60, measure), QStringLiteral("Dentist..."));
    // 66 units hold 11 characters, so eight of the title remain and the eighth is the space, which
    // is kept before the dots.
    QCOMPARE(shortenText(title, 66, measure), QStringLiteral("Dentist ..."));
    // The dots are the shortest result. They are 18 units wide and are returned even though only 5
    // are available.
    QCOMPARE(shortenText(title, 5, measure), QStringLiteral("..."));
    // A cut never splits a character made of two UTF-16 units.
    const QString emoji = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("cdef");
    // The text is 8 units long and 6 fit, which leaves 3 beside the dots. The third is the first
    // half of the pair, so the cut moves back to "ab".
    QCOMPARE(shortenText(emoji, 6 * 6, measure), QStringLiteral("ab..."));
}

// A stored colour wins over the options. Without one, the selected index is used: 10 means the
// custom colour, and an index outside the known range, such as 11 or -1, falls back to the first
// note colour.
void TestStickerLogic::colorDecision()
{
    const Moment now = at(2026, 5, 1, 10, 0, 0);
    StickerOptions selected;
    selected.randomColor = false;
    selected.selectedColor = true;
    selected.colorIndex = 3;
    selected.customStickerColor = ColorValues::rgb(1, 2, 3);
    StickerColumns c;
    QCOMPARE(StickerOpening::color(c, selected, now), NoteColors[3]);
    selected.colorIndex = 10;
    QCOMPARE(StickerOpening::color(c, selected, now), ColorValues::rgb(1, 2, 3));
    selected.colorIndex = 11;
    QCOMPARE(StickerOpening::color(c, selected, now), NoteColors[0]);
    selected.colorIndex = -1;
    QCOMPARE(StickerOpening::color(c, selected, now), NoteColors[0]);
    // Only an empty S_Color takes the options: 0 is black.
    c.color = 0;
    QCOMPARE(StickerOpening::color(c, selected, now), ColorValues::Black);
    // The top byte is dropped when it does not mark a system colour: 0x7F123456 becomes 0x123456.
    c.color = 0x7F123456;
    QCOMPARE(StickerOpening::color(c, selected, now), ColorValue(0x123456));
    // A system colour, stored signed or unsigned, keeps its index.
    c.color = -2147483643;
    QCOMPARE(StickerOpening::color(c, selected, now), ColorValues::system(5));
    c.color = 0x80000005;
    QCOMPARE(StickerOpening::color(c, selected, now), ColorValues::system(5));
    // Written back, a system colour takes the signed form: 0x80000005 read as a signed 32-bit
    // number is -2147483648 + 5.
    QCOMPARE(storedColorValue(ColorValues::system(5)), qint64(-2147483643));
    // Red is the lowest byte and blue the highest, so full red and green without blue give
    // 0x00FFFF.
    QCOMPARE(storedColorValue(ColorValues::rgb(255, 255, 0)), qint64(0x00FFFF));
}

// The time is an argument, which makes the random choice repeatable: milliseconds 0 and 999 of one
// second must give the same colour, and it must come from NoteColors.
void TestStickerLogic::randomColorFollowsTheSecond()
{
    const StickerOptions random; // "Random" is the default
    QVERIFY(random.randomColor);
    const StickerColumns c;
    QSet<ColorValue> seen;
    for (int s = 0; s < 40; ++s) {
        const ColorValue first = StickerOpening::color(c, random, at(2026, 5, 1, 10, 0, s, 0));
        QCOMPARE(StickerOpening::color(c, random, at(2026, 5, 1, 10, 0, s, 999)), first);
        QVERIFY(std::find(NoteColors.begin(), NoteColors.end(), first) != NoteColors.end());
        seen.insert(first);
    }
    // A loose lower bound. It shows that the seconds do change the colour without fixing how they
    // map to it.
    QVERIFY(seen.size() > 3);
}

// The width decides whether the row counts as stored at all. Without it the design place and on
// top apply, even though the column says "N". With it, a missing left or top is read as 0 and the
// on-top column is obeyed.
void TestStickerLogic::boundsAndOnTop()
{
    StickerColumns c;
    c.onTop = QStringLiteral("N");
    StickerOpening::Bounds b = StickerOpening::bounds(c);
    QCOMPARE(b.rect, QRect(209, 167, 261, 166));
    QVERIFY(b.onTop);
    c.hasWidth = true;
    c.width = 300;
    c.height = 200;
    b = StickerOpening::bounds(c);
    QCOMPARE(b.rect, QRect(0, 0, 300, 200));
    QVERIFY(!b.onTop);
    c.left = 40;
    c.top = 50;
    c.onTop = QStringLiteral("Y");
    b = StickerOpening::bounds(c);
    QCOMPARE(b.rect, QRect(40, 50, 300, 200));
    QVERIFY(b.onTop);
}

// Outside 1 to 254 there is no translucency to apply, so the result is an empty optional and not a
// clamped number: 300 does not become 254.
void TestStickerLogic::alphaOnlyBetweenOneAnd254_data()
{
    QTest::addColumn<std::optional<qint64>>("stored");
    QTest::addColumn<std::optional<int>>("alpha");
    QTest::newRow("empty") << std::optional<qint64>() << std::optional<int>();
    QTest::newRow("0") << std::optional<qint64>(0) << std::optional<int>();
    QTest::newRow("negative") << std::optional<qint64>(-5) << std::optional<int>();
    QTest::newRow("153") << std::optional<qint64>(153) << std::optional<int>(153);
    QTest::newRow("254") << std::optional<qint64>(254) << std::optional<int>(254);
    QTest::newRow("255") << std::optional<qint64>(255) << std::optional<int>();
    QTest::newRow("300") << std::optional<qint64>(300) << std::optional<int>();
}

void TestStickerLogic::alphaOnlyBetweenOneAnd254()
{
    QFETCH(std::optional<qint64>, stored);
    QFETCH(std::optional<int>, alpha);
    StickerColumns c;
    c.transparency = stored;
    QCOMPARE(StickerOpening::alpha(c), alpha);
}

void TestStickerLogic::storedPlaceOnTheScreens()
{
    // The first rectangle is the primary screen's, which takes in a sticker that lies on none of
    // them.
    const QList<QRect> areas{QRect(0, 0, 1280, 1000), QRect(1280, 0, 1024, 768)};
    // On a screen, even partly: kept.
    QCOMPARE(StickerOpening::placed(QRect(1250, 100, 261, 166), areas), QRect(1250, 100, 261, 166));
    // On no screen: onto the primary's area, its size kept.
    QCOMPARE(StickerOpening::placed(QRect(5000, 3000, 261, 166), areas), QRect(1019, 834, 261, 166));
    // A place beyond the right and bottom is pulled back so that the sticker ends at the border:
    // 1280 - 261 = 1019 and 1000 - 166 = 834. One beyond the left and top starts at 0, 0.
    QCOMPARE(StickerOpening::placed(QRect(-900, -900, 300, 200), areas), QRect(0, 0, 300, 200));
    // Below the minimum: the minimum; larger than the screen: the screen's.
    QCOMPARE(StickerOpening::placed(QRect(10, 10, 20, 20), areas).size(), QSize(180, 100));
    QCOMPARE(StickerOpening::placed(QRect(10, 10, 99999, 99999), areas).size(), QSize(1280, 1000));
    // The limit comes from the screen the sticker lies on: x 1300 is on the second one, so 1024 x
    // 768 applies and not the primary's size.
    QCOMPARE(StickerOpening::placed(QRect(1300, 10, 5000, 5000), areas).size(), QSize(1024, 768));
    // With no screens known there is nothing to measure against, so the rectangle comes back as it
    // was.
    QCOMPARE(StickerOpening::placed(QRect(5000, 10, 300, 200), {}), QRect(5000, 10, 300, 200));
}

void TestStickerLogic::saveWritesTheColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.abx"));
    QVERIFY(createEmptyDatabase(path));
    Database db;
    QVERIFY(db.open(path, false).ok());
    // The row starts with values that differ from those saved below, so a column left alone can be
    // told from one written.
    const std::optional<qint64> id = db.append(QStringLiteral("Notes"), RowValues()
                                                                         .setText(QStringLiteral("Title"), QStringLiteral("N"))
                                                                         .setText(QStringLiteral("S_Visible"), QStringLiteral("Y"))
                                                                         .setInt(QStringLiteral("S_Left"), 7)
                                                                         .setInt(QStringLiteral("S_Top"), 8)
                                                                         .setInt(QStringLiteral("S_Transparency"), 99));
    QVERIFY(id);
    // Reads the row afresh at each call. It takes the value unconditionally, so it may be used
    // only while the row exists.
    const auto read = [&] { return db.readById(QStringLiteral("Notes"), *id).value().value(); };

    StickerState s;
    s.color = NoteColors[2];
    s.bounds = QRect(10, 20, 300, 200);
    s.onTop = false;
    // Not closing, no translucency, no positions: S_Visible, S_Left, S_Top and S_Transparency stay.
    s.positionKnown = false;
    QCOMPARE(s.save(db, RecordKind::Note, *id), WriteResult::Ok);
    Row r = read();
    QCOMPARE(r.text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    QCOMPARE(r.integer(QStringLiteral("S_Color")), qint64(0x00FFFF));
    QCOMPARE(r.integer(QStringLiteral("S_Left")), 7);
    QCOMPARE(r.integer(QStringLiteral("S_Top")), 8);
    QCOMPARE(r.integer(QStringLiteral("S_Width")), 300);
    QCOMPARE(r.integer(QStringLiteral("S_Height")), 200);
    QCOMPARE(r.text(QStringLiteral("S_OnTop")), QStringLiteral("N"));
    QCOMPARE(r.integer(QStringLiteral("S_Transparency")), 99);

    s.closing = true;
    s.positionKnown = true;
    // A transparency that is set to 0 is written, unlike one that was not set, which left the
    // stored 99 alone above.
    s.transparency = 0;
    QCOMPARE(s.save(db, RecordKind::Note, *id), WriteResult::Ok);
    r = read();
    QCOMPARE(r.text(QStringLiteral("S_Visible")), QStringLiteral("N"));
    QCOMPARE(r.integer(QStringLiteral("S_Left")), 10);
    QCOMPARE(r.integer(QStringLiteral("S_Top")), 20);
    QCOMPARE(r.integer(QStringLiteral("S_Transparency")), 0);

    // Marks the row as open again without needing a StickerState.
    QCOMPARE(markStickerVisible(db, RecordKind::Note, *id), WriteResult::Ok);
    QCOMPARE(read().text(QStringLiteral("S_Visible")), QStringLiteral("Y"));
    // A deleted record takes nothing.
    QCOMPARE(db.deleteById(QStringLiteral("Notes"), *id), WriteResult::Ok);
    QCOMPARE(s.save(db, RecordKind::Note, *id), WriteResult::NoSuchRow);
    // The file holds no password record with this id either, so the answer is the same.
    QCOMPARE(s.save(db, RecordKind::Password, *id), WriteResult::NoSuchRow);
}

void TestStickerLogic::openStickersAreFoundByIndex_data()
{
    QTest::addColumn<RecordKind>("kind");
    QTest::newRow("appointments") << RecordKind::Appointment;
    QTest::newRow("contacts") << RecordKind::Address;
    QTest::newRow("notes") << RecordKind::Note;
}

// Read at every start: a scan would pull every record of the kind into memory.
void TestStickerLogic::openStickersAreFoundByIndex()
{
    QFETCH(RecordKind, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.abx"));
    QVERIFY(createEmptyDatabase(path));
    Database db;
    QVERIFY(db.open(path, false).ok());
    const QString table = stickerTable(kind);
    QList<qint64> open;
    // Only an exact "Y" counts as open. "N", the empty text and the small "y" must be left out.
    // Two matches are needed to check the order as well.
    for (const char *visible : {"Y", "N", "", "Y", "y"}) {
        const std::optional<qint64> id =
            db.append(table, RowValues().setText(QStringLiteral("S_Visible"), QLatin1String(visible)));
        QVERIFY(id);
        if (qstrcmp(visible, "Y") == 0)
            open << *id;
    }
    Cursor rows = db.select(openStickersQuery(kind));
    QList<qint64> found;
    while (rows.next())
        found << rows.id();
    // Compares the order too: the open records must come in the order they were added.
    QCOMPARE(found, open);

    Cursor plan = db.select(QStringLiteral("EXPLAIN QUERY PLAN ") + openStickersQuery(kind));
    QStringList steps;
    // Column 3 of SQLite's query plan is the readable description of a step, the part that names
    // the table and the index.
    while (plan.next())
        steps << plan.query().value(3).toString();
    const QString joined = steps.join(QLatin1Char('|'));
    QVERIFY2(joined.contains(table + QStringLiteral("_Sticker")), qPrintable(joined));
    // A step that starts with SCAN passes only if it names an index. A scan of the table itself
    // fails, and the whole plan is printed.
    for (const QString &step : std::as_const(steps))
        QVERIFY2(!step.startsWith(QLatin1String("SCAN")) || step.contains(QLatin1String("INDEX")), qPrintable(joined));
}

// A core application is enough, as nothing here creates a widget, so the tests run without a
// display.
QTEST_GUILESS_MAIN(TestStickerLogic)
#include "tst_stickerlogic.moc"
