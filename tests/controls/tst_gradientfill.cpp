/*
 * Checks how a rectangle is split into solid colour bands, how the colour steps are rounded, and
 * how the bands are painted. A data table gives the edges, direction, band count, two colours and
 * the exact bands expected; one test runs gradientBands on each row and compares the result in
 * order. Two further tests call mulDivRounded and gradientFill directly, the latter reading pixels
 * back from a small image. Right and bottom edges are exclusive throughout, while QRect corners
 * are inclusive, so expected rectangles go through a converting helper.
 */
#include "controls/core/gradientfill.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using Bands = QList<GradientBand>;
// Makes the element type known to Qt's meta-type system, so a QList of it can be a test data
// column.
Q_DECLARE_METATYPE(GradientBand)

namespace {
// Takes exclusive right and bottom edges and subtracts 1, because a QRect built from two points
// includes both corners: band(0, 0, 4, 6, c) covers x 0 to 3 and y 0 to 5.
GradientBand band(int l, int t, int r, int b, QColor c)
{
    return {QRect(QPoint(l, t), QPoint(r - 1, b - 1)), c};
}
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
} // namespace

class TestGradientFill : public QObject
{
    Q_OBJECT

private slots:
    void bands_data()
    {
        QTest::addColumn<QRect>("edges"); // left, top, right, bottom as x, y, width, height fields
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("count");
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<Bands>("expected");

        // The QRect only carries four numbers: right travels in the width field and bottom in the
        // height field. edges(1, 1, 6, 3) therefore means columns 1 to 5, not a width of 6, and
        // bands() has to unpack it the same way.
        auto edges = [](int l, int t, int r, int b) { return QRect(l, t, r, b); };

        // A right edge equal to the left, or a bottom (3) above the top (7), is an empty area and
        // yields no bands.
        QTest::newRow("empty width") << edges(5, 0, 5, 10) << 0 << 5 << White << Black << Bands{};
        QTest::newRow("empty height") << edges(0, 7, 10, 3) << 0 << 5 << White << Black << Bands{};
        // Below 2 bands there is nothing to grade, so the whole area takes the from colour.
        // Directions 1 and 3 do not swap the colours here: the result is White, not Black.
        QTest::newRow("count 0 fills from") << edges(0, 0, 4, 6) << 1 << 0 << White << Black
                                            << Bands{band(0, 0, 4, 6, White)};
        QTest::newRow("count 1 fills from") << edges(0, 0, 4, 6) << 3 << 1 << White << Black
                                            << Bands{band(0, 0, 4, 6, White)};
        // 2 bands of size 0: only the one-pixel remainder in the end colour.
        QTest::newRow("one pixel high") << edges(0, 0, 10, 1) << 0 << 12 << White << Black
                                        << Bands{band(0, 0, 10, 1, Black)};

        // 25 / 10 gives bands of 2 pixels that cover rows 0 to 19; the 5 rows left over become an
        // eleventh band in the end colour.
        Bands tenOver25;
        for (int i = 0; i < 10; ++i) {
            // Adding 4 before dividing by 9 rounds to the nearest: i = 5 gives 504 / 9 = 56, so v
            // is 156.
            const int v = 100 + (i * 100 + 4) / 9; // 100 + MulDiv(i, 100, 9); no halves over 9
            tenOver25.append(band(0, 2 * i, 3, 2 * i + 2, QColor(v, v, v)));
        }
        tenOver25.append(band(0, 20, 3, 25, QColor(200, 200, 200)));
        QTest::newRow("10 bands over 25, 5-pixel strip") << edges(0, 0, 3, 25) << 0 << 10 << QColor(100, 100, 100)
                                                         << QColor(200, 200, 200) << tenOver25;

        QTest::newRow("direction 1 swaps, top is to") << edges(0, 0, 2, 4) << 1 << 2 << White << Black
                                                      << Bands{band(0, 0, 2, 2, Black), band(0, 2, 2, 4, White)};
        // Five columns over 2 bands give 5 / 2 = 2 each; column 5 is left over and stays a
        // separate band, although its colour equals the one before it.
        QTest::newRow("direction 2 left to right") << edges(1, 1, 6, 3) << 2 << 2 << White << Black
                                                   << Bands{band(1, 1, 3, 3, White), band(3, 1, 5, 3, Black),
                                                            band(5, 1, 6, 3, Black)};
        // The colours swap, but the bands are still listed from left to right.
        QTest::newRow("direction 3 right to left") << edges(0, 0, 4, 1) << 3 << 2 << White << Black
                                                   << Bands{band(0, 0, 2, 1, Black), band(2, 0, 4, 1, White)};
        // d = -1 over 2 steps: the middle band is -0.5 away from the start, rounded away from zero.
        QTest::newRow("negative half rounds away from zero")
            << edges(0, 0, 1, 3) << 0 << 3 << QColor(10, 20, 30) << QColor(9, 19, 29)
            << Bands{band(0, 0, 1, 1, QColor(10, 20, 30)), band(0, 1, 1, 2, QColor(9, 19, 29)),
                     band(0, 2, 1, 3, QColor(9, 19, 29))};
        QTest::newRow("positive half rounds up") << edges(0, 0, 1, 3) << 0 << 3 << QColor(9, 9, 9) << QColor(10, 10, 10)
                                                 << Bands{band(0, 0, 1, 1, QColor(9, 9, 9)),
                                                          band(0, 1, 1, 2, QColor(10, 10, 10)),
                                                          band(0, 2, 1, 3, QColor(10, 10, 10))};
        // A 24-pixel tab face: 12 bands of 1 pixel, then the rest in the bottom colour.
        Bands tab;
        // Rows 2 to 23 are 22 pixels, and 22 / 12 = 1. Direction 1 starts from 250 at the top: i =
        // 1 gives 15 / 11 = 1, so 249, and i = 11 gives 115 / 11 = 10, so 240.
        for (int i = 0; i < 12; ++i)
            tab.append(band(2, 2 + i, 77, 3 + i, QColor(250 - (i * 10 + 5) / 11, 250 - (i * 10 + 5) / 11, 250 - (i * 10 + 5) / 11)));
        tab.append(band(2, 14, 77, 24, QColor(240, 240, 240)));
        QTest::newRow("tab face") << edges(2, 2, 77, 24) << 1 << 12 << QColor(240, 240, 240) << QColor(250, 250, 250) << tab;
    }

    void bands()
    {
        QFETCH(QRect, edges);
        QFETCH(int, direction);
        QFETCH(int, count);
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(Bands, expected);
        const Bands got = gradientBands(from, to, edges.x(), edges.y(), edges.width(), edges.height(), direction, count);
        // A mismatch ends the test here, so the loop cannot index past the end of expected.
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].rect, expected[i].rect);
            QCOMPARE(got[i].color.rgb(), expected[i].color.rgb());
        }
    }

    void mulDivRounds()
    {
        QCOMPARE(mulDivRounded(1, -1, 2), -1);
        QCOMPARE(mulDivRounded(1, 1, 2), 1);
        // -35 / 11 is about -3.18 and goes to the nearer -3; only exact halves, as in the lines
        // around it, move away from zero.
        QCOMPARE(mulDivRounded(1, -35, 11), -3);
        QCOMPARE(mulDivRounded(3, -5, 2), -8);
        QCOMPARE(mulDivRounded(3, 5, -2), -8);
    }

    void paintsOnlyInsideAndLeavesBrush()
    {
        QImage img(6, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        QPainter p(&img);
        p.setBrush(Qt::green);
        gradientFill(p, White, Black, 1, 1, 5, 5, 0, 2);
        // Read before end(), because a painter that is no longer active does not report the brush
        // set on it.
        QCOMPARE(p.brush().color(), QColor(Qt::green));
        p.end();
        // Edges 1 to 5 cover pixels 1 to 4: rows 1 and 2 are White, rows 3 and 4 Black. (0, 0) and
        // (5, 5) lie just outside and keep the red.
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(img.pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(img.pixelColor(1, 1), White);
        QCOMPARE(img.pixelColor(4, 4), Black);
    }
};

QTEST_GUILESS_MAIN(TestGradientFill)
#include "tst_gradientfill.moc"
