// Live spelling marks at switch-on: a 10,000-word description marked whole (every word tested,
// the marks laid out), against laying out the same description without marks.
#include "benchmain.h"
#include "platform/spellchecker.h"
#include "richtext/spellinghighlighter.h"
#include "richtext/ui/richtextview.h"

#include "spellingsample.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// About one word in twenty misspelled, repeated words as a description has them.
const QStringList words = QStringLiteral(
    "the appointment reminder note password address record calendar meeting project review "
    "budget quarter summary detail contact phone office morning evening weekly monthly teh "
    "recieve adress")
                              .split(QLatin1Char(' '));

void fill(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QString paragraph;
    for (int i = 0; i < 10000; ++i) {
        paragraph += words.at((i * 7) % words.size());
        paragraph += QLatin1Char(i % 12 == 11 ? '.' : ' ');
        if (i % 50 == 49) {
            c.insertText(paragraph);
            c.insertBlock();
            paragraph.clear();
        }
    }
    c.insertText(paragraph);
    doc.setTextWidth(600);
}

void BM_LayoutWithoutMarks(benchmark::State &state)
{
    QTextDocument doc;
    fill(doc);
    for (auto _ : state) {
        doc.markContentsDirty(0, doc.characterCount());
        benchmark::DoNotOptimize(doc.size());
    }
}
BENCHMARK(BM_LayoutWithoutMarks)->Unit(benchmark::kMillisecond);

void BM_MarkAtSwitchOn(benchmark::State &state)
{
    QTextDocument doc;
    fill(doc);
    SpellChecker &spell = checker();
    for (auto _ : state) {
        // A new highlighter each time: its word cache starts empty, as in a newly opened editor.
        SpellingHighlighter marks(spell);
        marks.start(&doc);
        benchmark::DoNotOptimize(doc.size());
        state.PauseTiming();
        marks.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkAtSwitchOn)->Unit(benchmark::kMillisecond);

// A pasted 2 MB text (about 26,000 short lines) marked with live spelling on: the marks come in
// slices, and "longest_ms" is the longest single step the event loop spent on them (input waits
// at most that long; target: 50 ms); the time is the whole marking. "longest_cpu_ms" is the same
// step in the thread's own processor time: on a machine with more runnable threads than cores the
// wall time of a step also holds the time others ran.
void BM_Marking2MbLongestStep(benchmark::State &state)
{
    QString text;
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i)
        text += words.at(i % words.size()) + QStringLiteral(" line %1 of a pasted log recieve\n").arg(i);
    SpellChecker &spell = checker();
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As an editor shows it: a text view, laid out for its width, painting the marks it shows.
        RichTextView view;
        view.resize(600, 400);
        view.show();
        view.setPlainText(text);
        QCoreApplication::processEvents();
        QTextDocument &doc = *view.document();
        // The view's own lazy layout of the text (the same with spelling off) is finished first:
        // only the marks' steps are measured.
        doc.documentLayout()->documentSize();
        QCoreApplication::processEvents();
        SpellingHighlighter marks(spell);
        view.setSpellingMarks(&marks);
        QObject::connect(&marks, &SpellingHighlighter::marksChanged, &view, &RichTextView::updateRange);
        state.ResumeTiming();
        QElapsedTimer step;
        step.start();
        double cpu = threadCpuMs();
        marks.start(&doc);
        longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        while (marks.hasPendingMarks()) {
            step.restart();
            cpu = threadCpuMs();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
            longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        }
        // The paint of the last marks shown.
        step.restart();
        cpu = threadCpuMs();
        QCoreApplication::processEvents();
        longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_Marking2MbLongestStep)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 2 MB text pasted into a text view as an editor shows it, until it has settled: with
// spelling off (arg 0) the paste and its layout; with spelling on (arg 1) also every mark, the
// slices run by the event loop as they would be. Target: on within 1.5 times off.
void BM_Paste2MbSettled(benchmark::State &state)
{
    QString text;
    for (int i = 0; text.size() < 2 * 1024 * 1024; ++i)
        text += words.at(i % words.size()) + QStringLiteral(" line %1 of a pasted log recieve\n").arg(i);
    const bool spelling = state.range(0) != 0;
    SpellChecker &spell = checker();
    for (auto _ : state) {
        state.PauseTiming();
        RichTextView view;
        view.resize(600, 400);
        view.show();
        QCoreApplication::processEvents();
        std::unique_ptr<SpellingHighlighter> marks;
        if (spelling) {
            // A new highlighter: its word cache starts empty, as in a newly opened editor.
            marks = std::make_unique<SpellingHighlighter>(spell);
            view.setSpellingMarks(marks.get());
            QObject::connect(marks.get(), &SpellingHighlighter::marksChanged, &view, &RichTextView::updateRange);
            marks->start(view.document());
        }
        state.ResumeTiming();
        view.textCursor().insertText(text);
        view.document()->documentLayout()->documentSize();
        QCoreApplication::processEvents();
        while (marks && marks->hasPendingMarks())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (marks)
            marks->stop();
        view.setSpellingMarks(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste2MbSettled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
