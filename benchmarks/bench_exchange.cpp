// Export of the sample database's 20,000 appointments to delimited text and to XML (which also
// reads its bytes back before it replaces the target), against the sqlite3 shell writing the
// same columns of the same rows as CSV in the same run; the read of 5,000 cards against the
// property layer alone; Add from on card and calendar files at the size limit; the contact editor of a card of 50 properties against the empty editor
// of New. Each runs repeatedly; min and median are reported.
#include "benchmain.h"
#include "benchhost.h"
#include "addressbook/ui/addresseditor.h"
#include "addressbook/ui/addresseditoropener.h"
#include "benchsample.h"
#include "data/database.h"
#include "data/schema.h"
#include "exchange/propertylines.h"
#include "exchange/textexportwriter.h"
#include "exchange/vcalendarreader.h"
#include "exchange/vcardreader.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

Database &sampleDatabase()
{
    static Database &db = openSample(QStringLiteral("sample.abx"));
    return db;
}

QTemporaryDir &outputDir()
{
    static QTemporaryDir dir;
    return dir;
}

// 5,000 cards with the usual properties and a quoted-printable note.
const QByteArray &cardFile()
{
    static const QByteArray bytes = [] {
        QByteArray out;
        for (int i = 0; i < 5000; ++i) {
            const QByteArray n = QByteArray::number(i);
            out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe" + n + ";John;Q.;Dr.;Jr.\r\nFN:John Doe " + n
                   + "\r\nORG:Acme;Sales\r\nTITLE:Manager\r\nTEL;WORK;VOICE:+1 555 01" + n + "\r\nTEL;HOME;FAX:+1 555 02" + n
                   + "\r\nTEL;CELL:+1 555 03" + n + "\r\nADR;HOME:;;Main Street " + n + ";Springfield;;12345;USA\r\n"
                   + "EMAIL;INTERNET:john" + n + "@example.com\r\nURL:http://example.com/" + n + "\r\nBDAY:19700315\r\n"
                   + "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Met at the caf=E9.=0D=0ALikes tea and long=\r\n"
                   + " walks.=0D=0ACall before noon.\r\nEND:VCARD\r\n";
        }
        return out;
    }();
    return bytes;
}

double minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// state.range(0): 0 delimited text, 1 XML.
void exportAppointments(benchmark::State &state)
{
    Database &db = sampleDatabase();
    TextExportWriter::Settings settings;
    settings.format = state.range(0) == 0 ? ExportFormat::DelimitedText : ExportFormat::Xml;
    settings.target = outputDir().filePath(state.range(0) == 0 ? QStringLiteral("a.csv") : QStringLiteral("a.xml"));
    settings.text = DelimitedTextFormat::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates),
                                                    QStringLiteral("mm/dd/yyyy"));
    int rows = 0;
    for (auto _ : state) {
        TextExportWriter writer(db, nullptr, ExportSelection{}, settings);
        if (!writer.run())
            state.SkipWithError(qPrintable(writer.error()));
        rows = writer.table().rowCount();
    }
    state.counters["records"] = double(rows);
}
BENCHMARK(exportAppointments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true);

// The reference: the sqlite3 shell writes the stored columns of the same rows as CSV.
void sqliteCsv(benchmark::State &state)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    const QString path = samplePath();
    const QString target = outputDir().filePath(QStringLiteral("sqlite.csv"));
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(target);
        process.start(sqlite, {QStringLiteral("-csv"), QStringLiteral("-header"), QStringLiteral("-readonly"), path,
                               QStringLiteral("SELECT Task, Description, Completion, B_Date, End_Date, Repeat, "
                                              "Remind_Check, Remind, Priority FROM Tasks ORDER BY ID")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}
// The whole read of the 5,000 cards, against the property layer alone over the same bytes (the
// lines split and every property's value decoded).
void readCards(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readVCards(cardFile(), nullptr, QDate(2024, 1, 1)).size());
}
BENCHMARK(readCards)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum);

// File > Add from on a file just under the size limit: the first entry read, the others counted.
// state.range(0): 0 cards, 1 calendar events.
void addFromLargeFile(benchmark::State &state)
{
    static const QByteArray cards = [] {
        QByteArray out;
        while (out.size() + cardFile().size() <= PropertyLines::MaxBytes)
            out += cardFile();
        return out;
    }();
    static const QByteArray events = [] {
        QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
        const QByteArray event = "BEGIN:VEVENT\r\nSUMMARY:Weekly meeting of the sales team\r\nDTSTART;TZID=Europe/"
                                 "Berlin:20240513T090000\r\nDTEND;TZID=Europe/Berlin:20240513T100000\r\nRRULE:FREQ="
                                 "WEEKLY;BYDAY=MO\r\nDESCRIPTION:Figures of the week\\, plans\r\nBEGIN:VALARM\r\n"
                                 "TRIGGER:-PT15M\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\n";
        while (out.size() + event.size() + 15 <= PropertyLines::MaxBytes)
            out += event;
        return out + "END:VCALENDAR\r\n";
    }();
    qsizetype notRead = 0;
    for (auto _ : state) {
        if (state.range(0) == 0)
            notRead = readVCardFile(cards, nullptr, QDate(2024, 1, 1), 1).notRead;
        else
            notRead = readVCalendarFile(events, QTimeZone("Europe/Berlin"), {}, 1).notRead;
    }
    state.counters["entries counted"] = double(notRead);
    state.counters["MB"] = double(state.range(0) == 0 ? cards.size() : events.size()) / (1 << 20);
}
BENCHMARK(addFromLargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ComputeStatistics("min", minimum);

void propertyLinesAlone(benchmark::State &state)
{
    for (auto _ : state) {
        const PropertyLines lines(cardFile());
        qsizetype items = 0;
        for (int i = 0; i < lines.count(); ++i) {
            int last = i;
            items += lines.read(i, &last, false).items.size();
            i = last;
        }
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(propertyLinesAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum);

BENCHMARK(sqliteCsv)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly(true);

// One card of 50 properties: the names, company, title, birthday, web address, e-mail and a
// quoted-printable note, 30 telephone numbers of mixed types and 12 addresses.
const QByteArray &largeCard()
{
    static const QByteArray bytes = [] {
        QByteArray out = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;John;Quincy;Dr.;Jr.\r\nFN:John Doe\r\n"
                         "ORG:Acme;Sales\r\nTITLE:Manager\r\nBDAY:1970-03-15\r\nURL:http://example.com/john\r\n"
                         "EMAIL;INTERNET:john@example.com\r\n"
                         "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Met at the caf=E9.=0D=0ALikes tea.\r\n";
        const char *const phoneTypes[] = {"WORK;VOICE", "HOME", "CELL", "HOME;FAX", "WORK;FAX", "PAGER"};
        for (int i = 0; i < 30; ++i)
            out += "TEL;" + QByteArray(phoneTypes[i % 6]) + ":+1 555 01" + QByteArray::number(10 + i) + "\r\n";
        for (int i = 0; i < 12; ++i)
            out += QByteArray(i % 2 ? "ADR;WORK" : "ADR;HOME") + ":;;Main Street " + QByteArray::number(i + 1)
                   + ";Springfield;;12345;USA\r\n";
        return out + "END:VCARD\r\n";
    }();
    return bytes;
}

// The composed pieces the contact editor needs, on an empty database.
struct EditorHost : BenchHost
{
    AddressEditorOpener opener{AddressEditorServices{{&context, nullptr, nullptr}, nullptr, [] { return false; }, {}}};

    EditorHost()
    {
        const QString path = dir.filePath(QStringLiteral("bench.abx"));
        createEmptyDatabase(path);
        open(path);
    }
    // The editor just opened, shown and painted once.
    bool settle()
    {
        const QList<RecordWindow *> &open = context.windows().openAddressEditors();
        if (open.isEmpty())
            return false;
        QCoreApplication::processEvents();
        return true;
    }
    void closeAll()
    {
        const QList<RecordWindow *> open = context.windows().openAddressEditors();
        for (RecordWindow *editor : open)
            delete editor->windowObject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

EditorHost &editorHost()
{
    static EditorHost host;
    return host;
}

// File > New of a contact: the empty editor.
void openNewEditor(benchmark::State &state)
{
    EditorHost &host = editorHost();
    for (auto _ : state) {
        host.opener.openNew(0);
        if (!host.settle())
            state.SkipWithError("no editor");
        state.PauseTiming();
        host.closeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(openNewEditor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();

// Add from a card: the card's bytes read and its editor opened filled.
void openCardEditor(benchmark::State &state)
{
    EditorHost &host = editorHost();
    int rows = 0;
    for (auto _ : state) {
        const QList<ContactRecord> cards = readVCards(largeCard(), &host.options, QDate(2024, 1, 1));
        if (cards.isEmpty() || !host.opener.openFilled(cards.constFirst()) || !host.settle())
            state.SkipWithError("no editor");
        rows = cards.isEmpty() ? 0 : cards.constFirst().fields.count();
        state.PauseTiming();
        host.closeAll();
        state.ResumeTiming();
    }
    state.counters["field rows"] = double(rows);
}
BENCHMARK(openCardEditor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The editors are widgets, drawn off screen.
    return runBenchmarks<QApplication>(argc, argv);
}
