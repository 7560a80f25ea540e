#include "richtext/steppedlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// SteppedLayout stands in for Qt's lazy layout pass by taking the timer events Qt sends the
// document's layout for it. These tests hold Qt to that: a Qt that drove its pass otherwise
// would again lay long reports out in strides of seconds, unseen by the other tests.
class TestSteppedLayout : public QObject
{
    Q_OBJECT
private slots:
    void qtsLazyPassRunsOnTheLayoutsTimer_data();
    void qtsLazyPassRunsOnTheLayoutsTimer();
};

namespace {

// Counts the timer events reaching an object, passing them on.
class TimerCount : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

bool laidOut(const QTextBlock &block)
{
    return block.layout() && block.layout()->lineCount() > 0;
}

} // namespace

void TestSteppedLayout::qtsLazyPassRunsOnTheLayoutsTimer_data()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("Qt's own pass") << false;
    QTest::newRow("its timer taken") << true;
}

// A long document given a width: Qt lays out its beginning at once and the rest on timer events
// to the layout, which get it to the end; with those events taken, the rest stays as it was.
void TestSteppedLayout::qtsLazyPassRunsOnTheLayoutsTimer()
{
    QFETCH(bool, taken);
    QTextDocument document;
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("Line %1 of a long document laid out lazily").arg(i);
    document.setPlainText(lines.join(QLatin1Char('\n')));
    if (taken)
        new SteppedLayout(&document);   // never asked to step: it only takes Qt's timer
    TimerCount timers;
    // Filters installed later see the events first.
    document.documentLayout()->installEventFilter(&timers);
    document.setPageSize(QSizeF(400, 1e9));
    QVERIFY(laidOut(document.firstBlock()));
    QVERIFY(!laidOut(document.lastBlock()));
    if (taken) {
        // Qt's pass would be at the end after a dozen of them (its strides double).
        QTRY_VERIFY(timers.count >= 20);
        QVERIFY(!laidOut(document.lastBlock()));
    } else {
        QTRY_VERIFY(laidOut(document.lastBlock()));
        QVERIFY(timers.count > 0);
    }
}

QTEST_MAIN(TestSteppedLayout)
#include "tst_steppedlayout.moc"
