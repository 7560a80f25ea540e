// Live spelling switched on over a 100-page report: the time until every word has its mark (the
// marking runs in slices between events, as in the report window), against laying the same report
// out without marks, in the same run. Target: at most 5 times the plain layout. "longest_ms" is the
// longest single step the event loop spent on the marks, "longest_cpu_ms" that step in the
// thread's own processor time.
#include "platform/spellchecker.h"
#include "reports/reportstyles.h"
#include "richtext/richdocument.h"
#include "richtext/spellinghighlighter.h"

#include "spellingsample.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

// About one word in twenty misspelled, as in typed descriptions.
const QStringList Words = QStringLiteral(
    "the appointment reminder note password address record calendar meeting project review "
    "budget quarter summary detail contact phone office morning evening weekly monthly teh "
    "recieve adress")
                              .split(QLatin1Char(' '));

constexpr qreal PageWidth = 700;
constexpr qreal PageHeight = 1000;

// Records as a report lays them out: a table per record with its title and a description of a
// few sentences.
void fillDescriptionReport(QTextDocument &document, int records)
{
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    int word = 0;
    for (int i = 0; i < records; ++i) {
        QTextTable *table = cursor.insertTable(2, 1);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Meeting %1").arg(i),
                                                               ReportStyles::textStyle(ReportStyles::Title));
        QString text;
        for (int w = 0; w < 60; ++w, ++word)
            text += Words.at((word * 7) % Words.size()) + QLatin1Char(w % 12 == 11 ? '.' : ' ');
        table->cellAt(1, 0).firstCursorPosition().insertText(text, ReportStyles::textStyle(ReportStyles::Normal));
        cursor.movePosition(QTextCursor::End);
    }
}

QTextDocument &report()
{
    static QTextDocument document;
    if (document.isEmpty()) {
        document.setPageSize(QSizeF(PageWidth, PageHeight));
        // Sized from a first build so that the report fills 100 pages.
        fillDescriptionReport(document, 200);
        int records = 200 * 100 / std::max(1, document.pageCount());
        do {
            document.clear();
            fillDescriptionReport(document, records);
            records += std::max(5, records / 50);
        } while (document.pageCount() < 100);
    }
    return document;
}

void liveSpellingOver100Pages(benchmark::State &state)
{
    report(); // built once, outside the timings
    SpellChecker &spell = checker();
    double plainMs = 0, spellingMs = 0, longest = 0, longestCpu = 0;
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> copy(report().clone());
        copy->setPageSize(QSizeF(PageWidth, PageHeight));
        QElapsedTimer clock;
        clock.start();
        copy->markContentsDirty(0, copy->characterCount());
        benchmark::DoNotOptimize(copy->pageCount());
        const double plain = double(clock.nsecsElapsed()) / 1e6;

        // Switched on over the laid-out report; each step of the loop is one event round.
        SpellingHighlighter marks(spell);
        clock.restart();
        QElapsedTimer step;
        step.start();
        double cpu = threadCpuMs();
        marks.start(copy.get());
        longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        while (marks.hasPendingMarks()) {
            step.restart();
            cpu = threadCpuMs();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
            longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        }
        benchmark::DoNotOptimize(copy->pageCount());
        spellingMs += double(clock.nsecsElapsed()) / 1e6;
        plainMs += plain;
        state.PauseTiming();
        marks.stop();
        copy.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["pages"] = report().pageCount();
    state.counters["plain_ms"] = plainMs / n;
    state.counters["spelling_ms"] = spellingMs / n;
    state.counters["times_plain"] = plainMs > 0 ? spellingMs / plainMs : 0;
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
}
BENCHMARK(liveSpellingOver100Pages)->Unit(benchmark::kMillisecond);

} // namespace
