// The address-book and appointments prints over the sample database, each against the raw
// read of the same records in the same run.
//  - addressBookRead/N: the records and free fields of N contacts (every folder, by title);
//    addressBookList/N and addressBookCards/N: that read and the report through the shipped
//    "list" and "cards" templates.
//  - cardPages/N: the cards of N contacts laid out on A4 pages at 600 dpi, each card that fits
//    kept on one page; cardPagesUnkept/N the same with the cards left to split, the layout alone.
//  - dayTables/D: the day tables of D days from 1 January 2024 (one range read, the engine per
//    day); appointmentsList/31: the grouped "list" report of March 2025, the sample's busiest
//    month (its today is 10 March 2025).
#include "data/database.h"
#include "reports/addressbookreportsource.h"
#include "reports/daytable.h"
#include "reports/reportbuilder.h"
#include "reports/reportpaginator.h"
#include "reports/reportstyles.h"
#include "reports/reporttemplate.h"
#include "reports/ui/appointmentsprintdialog.h"
#include "tools/sampledatabase.h"

#include "benchsample.h"

#include <benchmark/benchmark.h>

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <map>

namespace {

// The default sample holds 5,000 contacts; smaller ones are written on first use.
Database &contacts(int count)
{
    static auto *opened = new std::map<int, Database *>;
    Database *&db = (*opened)[count];
    if (db)
        return *db;
    if (count == SampleSizes().contacts) {
        db = &openSample(QStringLiteral("sample.abx"));
        return *db;
    }
    SampleSizes sizes;
    sizes.appointments = 10;
    sizes.series = 1;
    sizes.contacts = count;
    sizes.passwords = 10;
    sizes.notes = 10;
    const QString path = sampleDir().filePath(QStringLiteral("contacts%1.abx").arg(count));
    QString error;
    if (!writeSampleDatabase(path, sizes, SampleToday, &error))
        qFatal("cannot write the contacts sample: %s", qPrintable(error));
    db = new Database;
    if (!db->open(path, true).ok())
        qFatal("cannot open the contacts sample");
    return *db;
}

const ReportTemplate &shipped(const char *file)
{
    static std::map<QString, ReportTemplate> read;
    const QString path = QStringLiteral(AMBRELL_BIN_DIR "/Templates.RPT/") + QLatin1String(file);
    auto it = read.find(path);
    if (it == read.end()) {
        std::optional<ReportTemplate> chosen = ReportTemplates::read(path);
        if (!chosen)
            qFatal("no template %s", qPrintable(path));
        it = read.emplace(path, std::move(*chosen)).first;
    }
    return it->second;
}

// What the print dialog does after its read: the build, straight into the report's document (a
// document with a layout of its own, as the report window's is).
void buildInto(ReportFieldSource &source, const ReportTemplate &chosen, const ReportGroups *groups = nullptr)
{
    QTextDocument report;
    ReportBuilder builder(source);
    if (groups)
        builder.build(chosen, &report, *groups);
    else
        builder.build(chosen, &report);
    benchmark::DoNotOptimize(report.characterCount());
}

void addressBookRead(benchmark::State &state)
{
    Database &db = contacts(int(state.range(0)));
    for (auto _ : state) {
        AddressBookFilter filter;
        filter.itemsOnly = true;
        filter.orderByTitle = true;
        Cursor records = db.addressBook(filter);
        QList<Row> rows;
        while (records.next())
            rows.append(records.row());
        ReadResult<QHash<qint64, QList<Row>>> fields = db.allAddressBookFields();
        benchmark::DoNotOptimize(rows.size() + fields.value().size());
    }
}
BENCHMARK(addressBookRead)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

void addressBookReport(benchmark::State &state, const char *file)
{
    Database &db = contacts(int(state.range(0)));
    const ReportTemplate &chosen = shipped(file);
    for (auto _ : state) {
        AddressBookReportSource source;
        if (!source.read(db, std::nullopt)) {
            state.SkipWithError("read failed");
            return;
        }
        buildInto(source, chosen);
    }
}
BENCHMARK_CAPTURE(addressBookReport, list, "AddressBook2.rep")->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(addressBookReport, cards, "AddressBook1.rep")->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The cards report of `count` contacts, built once; `kept` false: without the marks the printout
// keeps cards whole by.
const QTextDocument &cardsReport(int count, bool kept)
{
    static std::map<std::pair<int, bool>, QTextDocument *> built;
    QTextDocument *&report = built[{count, kept}];
    if (report)
        return *report;
    report = new QTextDocument;
    AddressBookReportSource source;
    if (!source.read(contacts(count), std::nullopt))
        qFatal("cannot read the contacts");
    ReportBuilder(source).build(shipped("AddressBook1.rep"), report);
    if (!kept) {
        for (QTextBlock block = report->begin(); block.isValid(); block = block.next()) {
            if (!block.blockFormat().hasProperty(ReportStyles::SectionBegins))
                continue;
            QTextBlockFormat format = block.blockFormat();
            format.clearProperty(ReportStyles::SectionBegins);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    return *report;
}

void cardPages(benchmark::State &state, bool kept)
{
    const QTextDocument &report = cardsReport(int(state.range(0)), kept);
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("cards.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(600);
    for (auto _ : state) {
        ReportPaginator pages(report, writer, PrintSettings(), QDate(2026, 12, 16), QTime(9, 0));
        benchmark::DoNotOptimize(pages.pageCount());
    }
}
BENCHMARK_CAPTURE(cardPages, kept, true)->Arg(500)->Arg(2500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cardPages, unkept, false)->Arg(500)->Arg(2500)->Unit(benchmark::kMillisecond);

// The default sample, written here around its today.
Database &appointments()
{
    static Database *db = [] {
        const QString path = sampleDir().filePath(QStringLiteral("appointments.abx"));
        QString error;
        if (!writeSampleDatabase(path, SampleSizes(), Moment::fromDate(QDate(2025, 3, 10)).value(), &error))
            qFatal("cannot write the appointments sample: %s", qPrintable(error));
        auto *opened = new Database;
        if (!opened->open(path, true).ok())
            qFatal("cannot open the appointments sample");
        return opened;
    }();
    return *db;
}

void dayTables(benchmark::State &state)
{
    Database &db = appointments();
    const QDate first(2024, 1, 1);
    const QDate last = first.addDays(state.range(0) - 1);
    for (auto _ : state) {
        QString error;
        std::optional<DayTable> table = DayTable::read(db, first, last, true, &error);
        if (!table) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        qint64 listed = 0;
        for (QDate day = first; day <= last; day = day.addDays(1))
            listed += table->rowsOf(day, DayTable::ByBegin).size();
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(dayTables)->Arg(1)->Arg(31)->Arg(366)->Unit(benchmark::kMillisecond);

void busyMonthTables(benchmark::State &state)
{
    Database &db = appointments();
    const QDate first(2025, 3, 1);
    const QDate last(2025, 3, 31);
    qint64 listed = 0;
    for (auto _ : state) {
        QString error;
        std::optional<DayTable> table = DayTable::read(db, first, last, true, &error);
        if (!table) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        listed = 0;
        for (QDate day = first; day <= last; day = day.addDays(1))
            listed += table->rowsOf(day, DayTable::ByBegin).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["appointments"] = double(listed);
}
BENCHMARK(busyMonthTables)->Unit(benchmark::kMillisecond);

void busyMonthListReport(benchmark::State &state)
{
    Database &db = appointments();
    const QDate first(2025, 3, 1);
    const QDate last(2025, 3, 31);
    const ReportTemplate &chosen = shipped("Appointments1.rep");
    for (auto _ : state) {
        std::optional<DayTable> table = DayTable::read(db, first, last, true);
        if (!table) {
            state.SkipWithError("the day range could not be read");
            return;
        }
        AppointmentsReportSource source(&db, std::move(*table), DayTable::ByBegin);
        const ReportGroups groups = source.dayGroups(first, last, true);
        buildInto(source, chosen, &groups);
    }
}
BENCHMARK(busyMonthListReport)->Unit(benchmark::kMillisecond);

} // namespace
