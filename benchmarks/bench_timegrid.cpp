// What the time grid costs: arranging a crowded day, and painting it whole into an image (the
// offscreen platform), against painting the empty grid in the same run.
#include "benchmain.h"
#include "appointments/dayoccurrences.h"
#include "benchsample.h"
#include "workspace/dayentries.h"
#include "workspace/timegridlayout.h"
#include "workspace/ui/timegrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

namespace {

const QDate Day(2025, 3, 10);

Moment at(int minutes) { return Moment::fromDate(Day).value().addMinutes(minutes); }

// count events; overlapping: all from 09:00 to 12:00, else one every 7 minutes, an hour long.
QList<TimeGridEvent> dayOf(int count, bool overlapping)
{
    QList<TimeGridEvent> events;
    for (int i = 0; i < count; ++i) {
        TimeGridEvent e;
        const int start = overlapping ? 9 * 60 : (i * 7) % (23 * 60);
        e.start = at(start);
        e.finish = at(start + (overlapping ? 180 : 60));
        e.caption = QStringLiteral("Appointment number %1 with a longer title").arg(i);
        e.myId = QString::number(i + 1);
        e.myReminder = i % 2 ? QStringLiteral("Y") : QStringLiteral("N");
        e.myRepeat = i % 3 ? QStringLiteral("N") : QStringLiteral("Y");
        e.myPriority = QString::number(i % 3);
        e.myCompletion = i % 5 ? QStringLiteral("0") : QStringLiteral("100");
        e.myDescription = QStringLiteral("N");
        events.append(e);
    }
    return events;
}

void arrange(benchmark::State &state)
{
    const QList<TimeGridEvent> events = dayOf(int(state.range(0)), true);
    const TimeGridLayout layout(20, 15);
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.arrange(events, Day));
}
BENCHMARK(arrange)->Arg(200)->Unit(benchmark::kMicrosecond);

// state.range(0): events; state.range(1): 1 when they all overlap.
void repaint(benchmark::State &state)
{
    TimeGrid grid;
    grid.resize(800, 1100); // the whole day in view
    grid.setDay(Day, dayOf(int(state.range(0)), state.range(1)));
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&image); // the first paint renders the gradients and pictures
    for (auto _ : state) {
        grid.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(repaint)->Args({0, 0})->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMillisecond);

// The first paint of a newly listed day: every event box rendered afresh (the gradients stay cached).
void repaintNewDay(benchmark::State &state)
{
    TimeGrid grid;
    grid.resize(800, 1100);
    const QList<TimeGridEvent> events = dayOf(int(state.range(0)), state.range(1));
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&image);
    for (auto _ : state) {
        grid.setDay(Day, events);
        grid.viewport()->render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(repaintNewDay)->Args({0, 0})->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMillisecond);

// A day switch in the time grid on the 20,000 sample (state.range(0) 1) and one five times its
// size (5): the kept reader, the day's entries, the grid's events and their first paint, a new day
// every time.
void timeGridSwitch(benchmark::State &state)
{
    static Database &small = openSample(QStringLiteral("sample.abx"));
    static Database &large = openScaledSample(QStringLiteral("sample100k.abx"), 5);
    Database &db = state.range(0) == 1 ? small : large;
    DayReader reader(db);
    TimeGrid grid;
    grid.resize(800, 1100);
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&image);
    int offset = 0;
    qint64 shown = 0, days = 0;
    for (auto _ : state) {
        const QDate day = SampleToday.date().addDays(offset++ % 60 - 30);
        const auto rows = reader.read(day, day);
        const QList<DayEntry> entries =
            rows ? buildDayEntries(*rows, day, {DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, false})
                 : QList<DayEntry>();
        grid.setDay(day, timeGridEvents(entries));
        grid.viewport()->render(&image);
        benchmark::ClobberMemory();
        shown += entries.size();
        ++days;
    }
    state.counters["shown"] = double(shown) / double(std::max<qint64>(1, days));
}
BENCHMARK(timeGridSwitch)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
