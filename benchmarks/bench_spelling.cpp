// Live spelling marks at switch-on: a 10,000-word description marked whole (every word tested,
// the marks laid out), against laying out the same description without marks.
#include "platform/spellchecker.h"
#include "richtext/spellinghighlighter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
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

SpellChecker &checker()
{
    static QTemporaryDir user;
    static std::unique_ptr<SpellChecker> instance;
    if (!instance) {
        instance = std::make_unique<SpellChecker>(
            QStringList{QStringLiteral("/usr/share/hunspell"), QStringLiteral(AMBRELL_SOURCE_DIR "/tests/richtext/spelling")},
            user.filePath(QStringLiteral("user.dic")));
        if (!instance->load(QStringLiteral("en_US")))
            instance->load(QStringLiteral("test"));
    }
    return *instance;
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
