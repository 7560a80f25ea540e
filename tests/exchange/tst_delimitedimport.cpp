/*
 * Tests bringing delimited text into the database as appointments, address book contacts,
 * passwords and notes, from splitting cells and reading dates up to whole imports. An import test
 * fills a DelimitedImportInput, lets DelimitedImporter::prepare() turn it into a job, drives that
 * job through ImportRun's begin(), step() and land(), and reads the stored rows back with SQL. The
 * database, a clock standing at a fixed moment and the password vault are shared members; init()
 * renews the database before each test, so tests do not see each other's records. The round-trip
 * tests put TextExportWriter and readDelimitedFile() in front, so that the imported table is one
 * the export wrote.
 */
#include "exportdb.h"
#include "importfixture.h"

#include "../support/fakeclock.h"
#include "../support/fulldiskvfs.h"
#include "data/passwordvault.h"
#include "data/rowappender.h"
#include "exchange/delimitedimport.h"
#include "exchange/delimitedreader.h"
#include "exchange/delimitedtext.h"
#include "exchange/delimitedvalues.h"
#include "exchange/exportselection.h"
#include "exchange/importrun.h"
#include "exchange/textexportwriter.h"
#include "platform/keystore.h"
#include "richtext/richdocument.h"
#include "shell/notecolors.h"

#include <QFile>
#include <QSqlError>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

namespace {

// Separates the lines inside one cell. It differs from CR, LF and CR LF, which splitsCells()
// expects to stay ordinary characters of a line.
const QString LB = cellLineBreak();
// The three locales differ in what the readers depend on: US dates put the month first, GB dates
// the day, and DE uses dots in dates and a decimal comma in seconds.
const QLocale US(QLocale::English, QLocale::UnitedStates);
const QLocale GB(QLocale::English, QLocale::UnitedKingdom);
const QLocale DE(QLocale::German, QLocale::Germany);

// The result is dereferenced without a check, so the arguments must form a real date and time.
Moment at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return *Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The plain text of a stored document, paragraphs joined by LF.
QString plainOf(const QVariant &stored)
{
    return RichText::plainTextOfStored(stored.toByteArray());
}

} // namespace

// One object runs the whole suite: the clock, key id and vault live through all tests, while m_db
// is rebuilt by init().
class TestDelimitedImport : public QObject
{
    Q_OBJECT

    ImportDb m_db;
    // Dates without a year take theirs from this clock, so "5/6" becomes 2026 in appointments(),
    // and notes whose creation date cannot be read get exactly this moment.
    FakeClock m_clock{at(2026, 6, 15, 12, 0)};
    // Declared before m_vault because the vault's callbacks read and write it: members are built
    // in this order and destroyed in reverse. init() does not reset it, so an id stored during one
    // test is still there in the next.
    QString m_keyId;
    PasswordVault m_vault{std::make_shared<MemoryKeyStore>(),
                          {[this] { return m_keyId; }, [this](const QString &id) { m_keyId = id; }}};

    // Imports `rows` under `header` with the given pairs (destination = source unless named).
    RecordedProgress import(ImportKind kind, const QStringList &header, const QList<QStringList> &rows,
                            const QStringList &destinations, const QLocale &locale = US,
                            const QStringList &unpaired = {}, const QStringList &sources = {})
    {
        // Pairs are formed by position: entry i of the source names feeds entry i of the
        // destination names. With no sources given, the columns must therefore be headed with the
        // destination names themselves.
        DelimitedImportInput input;
        input.kind = kind;
        input.table = DelimitedTable::fromRows(header, rows);
        input.destFieldNames = destinations;
        input.sourceFieldNames = sources.isEmpty() ? destinations : sources;
        input.unpairedSources = unpaired;
        return run(input, locale);
    }

    // Runs one import from prepare() to land(). A refusal comes back as a single "refused: ..."
    // row and leaves *landed untouched, so a caller that reads it must set it beforehand.
    RecordedProgress run(const DelimitedImportInput &input, const QLocale &locale, bool *landed = nullptr)
    {
        RecordedProgress progress;
        DelimitedImporter importer(m_clock, m_vault, [] { return QStringLiteral("locked"); });
        importer.setLocale(locale);
        // The ImportRun below works on *start.job, so start has to stay alive until the run has
        // landed.
        ImportStart start = importer.prepare(m_db.db, input);
        if (start.status != ImportStart::Status::Ready) {
            progress.rows << QStringLiteral("refused: ") + start.message;
            return progress;
        }
        ImportRun importRun(m_db.db, *start.job, progress);
        bool ok = importRun.begin();
        // Steps of two make a test with three or more records cross a step boundary, so state
        // carried between steps is exercised as well.
        while (ok && importRun.step(2)) {}
        // This replaces the result of begin(): what the caller learns through landed is whether
        // the import was committed.
        ok = importRun.land();
        if (landed)
            *landed = ok;
        return progress;
    }

    // A failing statement gives a warning and an empty list, so a mistake in the SQL shows up in
    // the test as a wrong number of rows.
    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        QSqlQuery q = m_db.db.query();
        if (!q.exec(sql))
            qWarning() << q.lastError().text();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    // The first column of the first row, or an invalid QVariant when the query yields no row.
    QVariant value(const QString &sql)
    {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    // Leaves exactly one preference row. Fields lists field names, each closed by CR LF; Val2 "1"
    // joins their contents with a comma and "0" with a blank; Val3 "Y" lets the title stand in
    // when the joined result is empty. A QVERIFY failing here returns from this helper, not from
    // the calling test.
    void setCustomTitles(const QString &fields, const QString &val2, const QString &val3)
    {
        QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM ABPreferences")));
        RowValues v;
        v.setText(QStringLiteral("Fields"), fields).setText(QStringLiteral("Val2"), val2).setText(QStringLiteral("Val3"), val3);
        QVERIFY(m_db.db.append(QStringLiteral("ABPreferences"), v));
    }

private slots:
    // Qt Test calls this before each test function and again for each data row of one.
    void init()
    {
        // The fixture is destroyed and built again in place, so m_db keeps its address and is a
        // live object when the test class is destroyed. Nothing may use it between these two
        // lines.
        m_db.~ImportDb();
        new (&m_db) ImportDb;
        QVERIFY(m_db.open());
        // This ties the new database to the vault's key before any test stores a password.
        // lockedVaultRefusesPasswords() builds on it: a second vault with a key store of its own
        // finds the key missing in the same database.
        QCOMPARE(m_vault.check(m_db.db).finding, PasswordVault::Finding::None);
    }

    // The break closes a line rather than opening the next one. So "a" plus a break is one line, a
    // break alone is one empty line, and only the empty cell has no line at all.
    void splitsCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one") << "a" << QStringList{"a"};
        QTest::newRow("two") << "a" + LB + "b" << QStringList{"a", "b"};
        QTest::newRow("trailing break") << "a" + LB << QStringList{"a"};
        QTest::newRow("break alone") << LB << QStringList{""};
        QTest::newRow("two breaks") << "a" + LB + LB + "b" << QStringList{"a", "", "b"};
        QTest::newRow("lone CR and LF stay") << "a\rb\nc" << QStringList{"a\rb\nc"};
        QTest::newRow("CR LF is no cell break") << "a\r\nb" << QStringList{"a\r\nb"};
    }
    void splitsCells()
    {
        QFETCH(QString, cell);
        QFETCH(QStringList, lines);
        QCOMPARE(splitCellLines(cell), lines);
        // The second form ends each line with CR LF, the last one included: an empty cell gives an
        // empty string, a lone break gives "\r\n".
        QString expected;
        for (const QString &l : lines)
            expected += l + "\r\n";
        QCOMPARE(cellAsLines(cell), expected);
    }

    // An invalid QDate() in the last column means that the text has to be refused.
    void readsDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("date");
        QTest::newRow("month first") << "05/06/2024" << US << QDate(2024, 5, 6);
        QTest::newRow("day first") << "05/06/2024" << GB << QDate(2024, 6, 5);
        QTest::newRow("German dots") << "24.12.2025" << DE << QDate(2025, 12, 24);
        // The missing year comes from the day readsDates() passes as today, 15 June 2026.
        QTest::newRow("two numbers: this year") << "5/6" << US << QDate(2026, 5, 6);
        QTest::newRow("two numbers, day first") << "5/6" << GB << QDate(2026, 6, 5);
        // These two rows pin the border for two-digit years with today in 2026: 76 goes back to
        // 1976, while 75 goes forward to 2075.
        QTest::newRow("76 is 1976") << "1/2/76" << US << QDate(1976, 1, 2);
        QTest::newRow("75 is 2075") << "1/2/75" << US << QDate(2075, 1, 2);
        QTest::newRow("blanks and closing separator") << " 5 / 6 / 2024/ " << US << QDate(2024, 5, 6);
        // Leading zeros do not count towards the length of a number: "002024" reads as 2024,
        // whereas the five significant digits of "20245" are refused further down.
        QTest::newRow("leading zeros") << "0005/06/002024" << US << QDate(2024, 5, 6);
        // Well formed for a day-first locale, but February has no 31st, so it has to be refused
        // rather than rolled over into March.
        QTest::newRow("not a real date") << "31/02/2024" << GB << QDate();
        QTest::newRow("text after") << "5/6/2024x" << US << QDate();
        QTest::newRow("one number") << "9" << US << QDate();
        QTest::newRow("four numbers") << "1/2/3/4" << US << QDate();
        QTest::newRow("five digits") << "1/2/20245" << US << QDate();
        QTest::newRow("wrong separator") << "5.6.2024" << US << QDate();
        QTest::newRow("empty") << "" << US << QDate();
        // Twenty nines exceed even an unsigned 64-bit integer, so the digits must be refused and
        // not wrap round to some small year.
        QTest::newRow("huge number") << "1/2/99999999999999999999" << US << QDate();
    }
    void readsDates()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(QDate, date);
        // value_or() turns a refusal into the invalid QDate, which compares equal to the invalid
        // QDate of the data row.
        QCOMPARE(readLocaleDate(text, locale, QDate(2026, 6, 15)).value_or(QDate()), date);
    }

    // As with the dates, an invalid QTime() stands for a refused text.
    void readsTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTime>("time");
        QTest::newRow("hours and minutes") << "9:05" << US << QTime(9, 5);
        QTest::newRow("PM") << "9:05 PM" << US << QTime(21, 5);
        QTest::newRow("pm before, any case") << "pm 9:05" << US << QTime(21, 5);
        // Twelve is the special hour of the 12-hour clock: 12 AM is hour 0 and 12 PM stays 12,
        // while other PM hours gain twelve, as 9:05 PM becomes 21:05. With a marker the hour may
        // stand alone; without one, "9" is refused below.
        QTest::newRow("12 AM") << "12 AM" << US << QTime(0, 0);
        QTest::newRow("12 PM") << "12 PM" << US << QTime(12, 0);
        QTest::newRow("1 PM") << "1:00PM" << US << QTime(13, 0);
        // The digits after the decimal sign are a fraction of a second, not a count of
        // milliseconds: .5 is 500 ms, and ,25 in the German row is 250 ms.
        QTest::newRow("milliseconds") << "1:02:03.5" << US << QTime(1, 2, 3, 500);
        QTest::newRow("German decimal comma") << "1:02:03,25" << DE << QTime(1, 2, 3, 250);
        QTest::newRow("blanks") << " 23 : 59 : 59 " << US << QTime(23, 59, 59);
        QTest::newRow("hours alone") << "9" << US << QTime();
        // Beside AM or PM the hour must lie between 1 and 12, so both 13 PM and 0:30 AM are
        // refused although 13:00 and 0:30 alone would be valid times.
        QTest::newRow("13 PM") << "13:00 PM" << US << QTime();
        QTest::newRow("0 AM") << "0:30 AM" << US << QTime();
        QTest::newRow("hour 24") << "24:00" << US << QTime();
        QTest::newRow("minute 60") << "10:60" << US << QTime();
        QTest::newRow("text after") << "10:00x" << US << QTime();
        QTest::newRow("two markers") << "AM 10:00 PM" << US << QTime();
        QTest::newRow("empty") << "" << US << QTime();
    }
    void readsTimes()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(QTime, time);
        QCOMPARE(readLocaleTime(text, locale).value_or(QTime()), time);
    }

    // The import writes formatted text straight from a list of lines. These rows hold the cases in
    // which that shortcut could drift from what a real document saves.
    void storedPlainTextMatchesTheEditorsForm_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one") << QStringList{"Hello"};
        QTest::newRow("three") << QStringList{"one", "two", "three"};
        // Empty lines must survive at the start, in the middle and at the end, as each one is a
        // paragraph in the editor's document.
        QTest::newRow("empty lines") << QStringList{"", "a", "", ""};
        QTest::newRow("one empty line") << QStringList{""};
        QTest::newRow("two empty lines") << QStringList{"", ""};
        // The editor's side gets the lines joined by LF, so it cannot tell a break inside a line
        // from one between lines; the direct form must split there too. U+2029 is Unicode's
        // paragraph separator, and U+FFFC is the character QTextDocument uses for embedded
        // objects.
        QTest::newRow("breaks and odd characters inside") << QStringList{"a\rb\nc\r\nd", QString("x") + QChar(0x2029) + "\ty" + QChar(0xFFFC)};
        QTest::newRow("unicode") << QStringList{"Grüße 😀", "日本"};
        // The editor breaks a long word for its layout; the breaks are never stored.
        QTest::newRow("long word") << QStringList{"before " + QString(1000, 'b') + " after", QString(600, 'c')};
    }
    // Compares the saved bytes, not just the text, so an imported description cannot be told from
    // one that was set in the editor's document and saved.
    void storedPlainTextMatchesTheEditorsForm()
    {
        QFETCH(QStringList, lines);
        QTextDocument document;
        RichText::setPlainTextDocument(&document, lines.join('\n'));
        QCOMPARE(RichText::storedPlainText(lines), RichText::saveDocument(&document));
    }

    // The headers are deliberately unlike the destinations, so this also proves that columns are
    // found through the pairs and not through their names.
    void appointments()
    {
        const QStringList header{"T", "D", "C", "BD", "BT", "ED", "ET"};
        const QStringList dest{"Task", "Description", "%Complete", "BeginDate", "BeginTime", "EndDate", "EndTime"};
        // Each row holds one case: an end before the beginning, an end equal to it, percentages
        // out of range or not numeric, dates without a year, an unreadable time, a row without
        // cells, and a good row after the failures. Cells missing from a short row count as empty.
        const QList<QStringList> input = {
            {"Earlier end", "one" + LB + "two" + LB + "three", "100", "5/6/2024", "10:00", "5/6/2024", "9:00"},
            {"Equal end", "", "150", "5/6/2024", "10:00", "5/6/2024", "10:00"},
            {"Minus", "", "-5", "5/6/2024", "9:05 PM", "5/7/2024", "12 AM"},
            {"Word" + LB + "line", "", "abc", "5/6", "1:02:03.5", "5/6", "12 PM"},
            {"Bad time", "x", "50", "5/6/2024", "9", "5/6/2024", "10:00"},
            {},
            {"After", "", "", "5/6/2024", "8:00", "5/6/2024", "9:00"},
        };
        const RecordedProgress progress = import(ImportKind::Appointments, header, input, dest, US, {}, header);
        QCOMPARE(progress.minimum, 0);
        QCOMPARE(progress.maximum, 7);
        // Failed rows count as well: all seven source rows move the position, though only five are
        // stored.
        QCOMPARE(progress.position, 7);
        // A row is logged under its task name even when it fails; the row without cells has no
        // name, which leaves " failed". The line break inside "Word" and "line" arrives as CR LF,
        // without a closing one.
        QCOMPARE(progress.rows, (QStringList{"Earlier end ok", "Equal end ok", "Minus ok", "Word\r\nline ok",
                                             "Bad time failed", " failed", "After ok"}));

        const QList<QVariantList> stored =
            rows("SELECT Task, Completion, B_Date, End_Date, Description FROM Tasks ORDER BY ID");
        QCOMPARE(stored.size(), 5);
        // An end before the beginning is replaced by the beginning plus 30 minutes, so 10:00 to
        // 9:00 becomes 10:00 to 10:30, while an end equal to the beginning is kept. Of the
        // percentages only 100 survives: 150, -5, "abc" and the empty cell become 0 rather than
        // being clamped.
        const QList<std::tuple<QString, int, Moment, Moment>> expected = {
            {"Earlier end", 100, at(2024, 5, 6, 10), at(2024, 5, 6, 10, 30)},
            {"Equal end", 0, at(2024, 5, 6, 10), at(2024, 5, 6, 10)},
            {"Minus", 0, at(2024, 5, 6, 21, 5), at(2024, 5, 7, 0)},
            {"Word\r\nline", 0, at(2026, 5, 6, 1, 2, 3, 500), at(2026, 5, 6, 12)},
            {"After", 0, at(2024, 5, 6, 8), at(2024, 5, 6, 9)},
        };
        for (int i = 0; i < expected.size(); ++i) {
            const auto &[task, completion, begin, end] = expected.at(i);
            QCOMPARE(stored.at(i).at(0).toString(), task);
            QCOMPARE(stored.at(i).at(1).toInt(), completion);
            QCOMPARE(Moment::fromSerial(stored.at(i).at(2).toDouble()), begin);
            QCOMPARE(Moment::fromSerial(stored.at(i).at(3).toDouble()), end);
        }
        QCOMPARE(plainOf(stored.at(0).at(4)), QString("one\ntwo\nthree"));
        // An empty description is stored as NULL, not as a document without text.
        QVERIFY(stored.at(1).at(4).isNull());

        // The fixed columns: a one-time appointment of normal priority without reminder.
        const QList<QVariantList> fixed = rows(
            "SELECT Remind, Remind_Check, Remind_Before, Remind_Before_Val, Alarm_Action, Alarm_Tasks, Play_Sound, "
            "Sound_File, Priority, Repeat, Per_Date, Repeat_Count, Per_Type, Count_Val, Week_Days, Day_M, Month_Y, "
            "W_NUM, DOW, OwnerID, Type, Modified FROM Tasks ORDER BY ID LIMIT 1");
        // In the order of the SELECT above; QVariant() stands for NULL.
        const QVariantList want = {QVariant(), "N", 0, "", "0", "", "", "", "1", "0", QVariant(), 0, "0", 0, "",
                                   0, 0, 0, 0, QVariant(), QVariant(), QVariant()};
        // Comparing as text lets a number match the same digits stored as text. The "<null>"
        // suffix is needed because NULL and an empty string would both turn into "" and pass for
        // each other.
        for (int i = 0; i < want.size(); ++i)
            QCOMPARE(fixed.at(0).at(i).toString() + (fixed.at(0).at(i).isNull() ? "<null>" : ""),
                     want.at(i).toString() + (want.at(i).isNull() ? "<null>" : ""));
    }

    // The two expected titles belong to the two records of addressBook(): one with first and last
    // name, one where both are empty. The title stands in for an empty result only if fields are
    // configured: with an empty list and "Y" the custom title stays empty.
    void addressBook_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("val2");
        QTest::addColumn<QString>("val3");
        QTest::addColumn<QStringList>("customTitles");
        QTest::newRow("comma") << "First name\r\nLast name\r\n" << "1" << "N" << QStringList{"John, Doe", ""};
        QTest::newRow("blank") << "First name\r\nLast name\r\n" << "0" << "N" << QStringList{"John Doe", ""};
        QTest::newRow("empty result takes the title") << "First name\r\nLast name\r\n" << "0" << "Y"
                                                      << QStringList{"John Doe", "Nobody"};
        QTest::newRow("no names") << "" << "0" << "Y" << QStringList{"", ""};
    }
    void addressBook()
    {
        QFETCH(QString, fields);
        QFETCH(QString, val2);
        QFETCH(QString, val3);
        QFETCH(QStringList, customTitles);
        setCustomTitles(fields, val2, val3);
        // The order of the columns matters, since a free field is numbered by the position of its
        // column. "Note" is neither paired nor listed as unpaired, so its content must not appear
        // anywhere.
        const QStringList header{"First name", "Phone", "Title", "Birthday", "Fax", "Email", "Last name", "Note"};
        const QList<QStringList> input = {
            {"John", "555" + LB + "556", "Johnny", "5/6/2024", "777", "a@x" + LB + "b@x", "Doe", "unmarked"},
            {"", "", "Nobody", "31/02/2024", "", "", "", ""},
        };
        // The unpaired names are given in another order than the columns, to show that the order
        // of this list does not decide the numbering.
        const RecordedProgress progress =
            import(ImportKind::AddressBook, header, input, {"Title", "Birthday", "Email"}, GB,
                   {"Fax", "Last name", "First name", "Phone"});
        QCOMPARE(progress.rows, (QStringList{"Johnny ok", "Nobody ok"}));

        const QList<QVariantList> records =
            rows("SELECT ID, Title, Birthday, Email, CustomTitle, Type, OwnerID FROM AddressBook ORDER BY ID");
        QCOMPARE(records.size(), 2);
        QCOMPARE(Moment::fromSerial(records.at(0).at(2).toDouble()), at(2024, 6, 5));
        // 31 February cannot be read, yet the contact is stored with an empty birthday. This
        // differs from appointments, where an unreadable time makes the whole record fail.
        QVERIFY(records.at(1).at(2).isNull());
        // Multi-line contact fields end each line with CR LF, the last one included.
        QCOMPARE(records.at(0).at(3).toString(), QString("a@x\r\nb@x\r\n"));
        QVERIFY(records.at(1).at(3).isNull());
        for (int i = 0; i < 2; ++i) {
            // The names are free fields of the contact and are stored with a closing CR LF; the
            // custom title is built from them without it.
            QCOMPARE(records.at(i).at(4).toString(), customTitles.at(i));
            QCOMPARE(records.at(i).at(5).toString(), QString("1"));
        }
        const QList<QVariantList> free = rows(
            "SELECT OwnerID, RNo, FieldName, Contents, AsTitle FROM AddressBookFields ORDER BY OwnerID, RNo");
        // AddressBookFields keeps its owner as text, so the numeric ID is converted before
        // comparing.
        const QString owner = records.at(0).at(0).toString();
        // RNo is the column index in the header: First name 0, Phone 1, Fax 4, Last name 6. The
        // second contact's empty cells produce no rows at all.
        QCOMPARE(free, (QList<QVariantList>{{owner, 0, "First name", "John\r\n", "0"},
                                            {owner, 1, "Phone", "555\r\n556\r\n", "0"},
                                            {owner, 4, "Fax", "777\r\n", "0"},
                                            {owner, 6, "Last name", "Doe\r\n", "0"}}));
    }

    // A column "Name 2", "Name 3" ... after a column "Name" (in any letter case) is a further field
    // of that name, as the export writes several fields of one name; any other header names its
    // field.
    void furtherColumnsOfOneName()
    {
        // A suffix counts if it is one blank and a plain number from 2 upwards, and an earlier
        // column bears the name before it. "Phone 2 2" is thus a further "Phone 2"; "Fax 2" has no
        // "Fax" column; "02", "1", "2x" and the double blank do not qualify. "phone 4" matches
        // regardless of case but keeps its own spelling, "phone".
        const QStringList header{"Title", "Phone", "Phone 2", "Email", "Email 2", "Phone 3", "Phone 2 2", "Fax 2",
                                 "Phone 02", "Phone 1", "Phone 2x", "phone 4", "Phone  5"};
        const QStringList cells{"Ann", "1", "2", "e@x", "f@x", "3", "own", "fax", "02", "p1", "2x", "p4", "p5"};
        // Title and Email are paired with fixed columns and drop out of this list. "Email 2" stays
        // in it and becomes a free field named "Email" beside the fixed column.
        QStringList unpaired = header.mid(1);
        unpaired.removeOne("Email");
        import(ImportKind::AddressBook, header, {cells}, {"Title", "Email"}, US, unpaired);
        const QList<QVariantList> free = rows("SELECT RNo, FieldName, Contents FROM AddressBookFields ORDER BY RNo");
        QCOMPARE(free, (QList<QVariantList>{{1, "Phone", "1\r\n"},
                                            {2, "Phone", "2\r\n"},
                                            {4, "Email", "f@x\r\n"},
                                            {5, "Phone", "3\r\n"},
                                            {6, "Phone 2", "own\r\n"},
                                            {7, "Fax 2", "fax\r\n"},
                                            {8, "Phone 02", "02\r\n"},
                                            {9, "Phone 1", "p1\r\n"},
                                            {10, "Phone 2x", "2x\r\n"},
                                            {11, "phone", "p4\r\n"},
                                            {12, "Phone  5", "p5\r\n"}}));
    }

    // Contacts with several fields of one name (a phone's two mobile numbers), one named like a
    // fixed column and formula-like values: exported, imported into an empty book and exported
    // again give the same file, and every field comes back with its name and value.
    void furtherColumnsRoundTrip()
    {
        // Ann has a free field named like the fixed Email column, and Bob has one really named
        // "Phone (CELL) 2", which is just what the export would call a second "Phone (CELL)". Cy
        // needs three columns of one name. Values starting with "+", "-" or "=" pass through the
        // export's apostrophe handling.
        const QList<std::pair<QString, QList<std::pair<QString, QString>>>> contacts = {
            {"Ann", {{"Phone (CELL)", "+46 70 555 0001\r\n"}, {"Phone (CELL)", "+46 70 555 0002\r\n"},
                     {"Email", "second@example.org\r\n"}, {"Zeta", "=z\r\n"}}},
            {"Bob", {{"Phone (CELL)", "-1\r\n"}, {"Phone (CELL) 2", "own\r\n"}}},
            {"Cy", {{"Phone (CELL)", "a\r\n"}, {"Phone (CELL)", "b\r\n"}, {"Phone (CELL)", "c\r\n"}}},
        };
        for (const auto &[title, fields] : contacts) {
            RowValues c;
            c.setText("Title", title).setText("Type", "1").setText("OwnerID", "0");
            const qint64 id = *m_db.db.append("AddressBook", c);
            for (int k = 0; k < fields.size(); ++k) {
                RowValues f;
                f.setText("OwnerID", QString::number(id)).setInt("RNo", k + 1).setText("FieldName", fields.at(k).first)
                    .setText("Contents", fields.at(k).second);
                QVERIFY(m_db.db.append("AddressBookFields", f));
            }
        }
        // Returns the path of the written file, or an empty string if the export failed.
        const auto exportTo = [this](const QString &name) {
            TextExportWriter::Settings settings;
            settings.target = m_db.dir.filePath(name);
            settings.text = DelimitedTextFormat::fromLocale(US, QStringLiteral("mm/dd/yyyy"));
            ExportSelection selection;
            selection.page = MainPage::AddressBook;
            TextExportWriter writer(m_db.db, &m_vault, selection, settings);
            return writer.run() ? settings.target : QString();
        };
        const QString first = exportTo("first.csv");
        QVERIFY(!first.isEmpty());
        // With the book emptied, whatever is found afterwards can only have come from the file.
        QVERIFY(m_db.db.exec("DELETE FROM AddressBookFields") && m_db.db.exec("DELETE FROM AddressBook"));

        DelimitedTable table;
        QCOMPARE(readDelimitedFile(first, QLatin1Char(','), &table), DelimitedReadStatus::Done);
        FieldMapping mapping;
        // The mapping gets nothing but the kind and the header, so pairs and free fields are
        // worked out from the column titles alone.
        mapping.enter(ImportKind::AddressBook, table.header);
        DelimitedImportInput input;
        input.kind = ImportKind::AddressBook;
        input.table = table;
        input.sourceFieldNames = mapping.sourceFieldNames();
        input.destFieldNames = mapping.destinationFieldNames();
        input.unpairedSources = mapping.unpairedSources();
        QCOMPARE(run(input, US).rows, (QStringList{"Ann ok", "Bob ok", "Cy ok"}));

        for (const auto &[title, fields] : contacts) {
            QList<QVariantList> expected;
            for (const auto &[name, contents] : fields)
                expected.append({name, contents});
            // The cast is needed because the fields hold the owner's ID as text while AddressBook
            // has it as a number.
            const QList<QVariantList> stored =
                rows(QStringLiteral("SELECT f.FieldName, f.Contents FROM AddressBookFields f JOIN AddressBook a "
                                    "ON f.OwnerID = CAST(a.ID AS TEXT) WHERE a.Title = '%1' ORDER BY f.RNo")
                         .arg(title));
            // After an import RNo follows the columns of the file, which all contacts share, so a
            // contact's fields may return in another order than they were created in. Sorting both
            // sides by name and then contents leaves that order out of the comparison.
            QList<QVariantList> sortedStored = stored;
            const auto byName = [](const QVariantList &a, const QVariantList &b) {
                return a.at(0).toString() != b.at(0).toString() ? a.at(0).toString() < b.at(0).toString()
                                                                : a.at(1).toString() < b.at(1).toString();
            };
            std::sort(sortedStored.begin(), sortedStored.end(), byName);
            std::sort(expected.begin(), expected.end(), byName);
            QCOMPARE(sortedStored, expected);
        }
        const QString second = exportTo("second.csv");
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Comparing the files byte by byte also covers what the sorting above hides, such as the
        // order of several fields of one name.
        QCOMPARE(b.readAll(), a.readAll());
    }

    // "ENC1:abc" is a typed password that happens to begin like a protected one. It has to be
    // protected like any other text; if it were taken as already protected, the password could not
    // be read back.
    void passwords()
    {
        const QStringList header{"Title", "Location", "UserName", "AccountID", "Password", "Description"};
        const RecordedProgress progress =
            import(ImportKind::Passwords, header,
                   {{"Bank", "https://bank", "me", "42", "secret", "a" + LB + "b"}, {"Tricky", "", "", "", "ENC1:abc", ""}},
                   header);
        QCOMPARE(progress.rows, (QStringList{"Bank ok", "Tricky ok"}));
        const QList<QVariantList> stored =
            rows("SELECT Title, Location, UserNames, AccountID, Passwords, Description, Type FROM Passwords ORDER BY ID");
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).mid(0, 4), (QVariantList{"Bank", "https://bank", "me", "42"}));
        QCOMPARE(plainOf(stored.at(0).at(5)), QString("a\nb"));
        QCOMPARE(stored.at(0).at(6).toString(), QString("1"));
        const QStringList typed{"secret", "ENC1:abc"};
        for (int i = 0; i < 2; ++i) {
            // Three things together prove the protection: the stored text has the prefix, it is
            // not the typed text, and revealing it gives the typed text back.
            const QString inDatabase = stored.at(i).at(4).toString();
            QVERIFY(inDatabase.startsWith("ENC1:"));
            QVERIFY(inDatabase != typed.at(i));
            const PasswordVault::Revealed revealed = m_vault.reveal(inDatabase);
            QVERIFY(revealed.ok());
            QCOMPARE(revealed.text, typed.at(i));
        }
    }

    void lockedVaultRefusesPasswords()
    {
        QString otherId;
        // The callbacks hold otherId by reference, so it is declared first and outlives the vault.
        PasswordVault away(std::make_shared<MemoryKeyStore>(), {[&] { return otherId; }, [&](const QString &id) { otherId = id; }});
        QCOMPARE(away.check(m_db.db).finding, PasswordVault::Finding::KeyMissing);
        DelimitedImportInput input;
        input.kind = ImportKind::Passwords;
        input.table = DelimitedTable::fromRows({"Title"}, {{"Bank"}});
        // Even a table without a password column is refused: the state of the vault decides, not
        // the columns that were chosen.
        input.sourceFieldNames = input.destFieldNames = {"Title"};
        DelimitedImporter importer(m_clock, away, [] { return QStringLiteral("key missing"); });
        const ImportStart start = importer.prepare(m_db.db, input);
        QCOMPARE(start.status, ImportStart::Status::Refused);
        // The wording is the one supplied by the callback given to the importer, passed on
        // unchanged.
        QCOMPARE(start.message, QString("key missing"));
        QVERIFY(!start.job);
        QCOMPARE(value("SELECT COUNT(*) FROM Passwords").toInt(), 0);
    }

    void notes()
    {
        // There is no Title column, so the first line of Text becomes the title: "Hello" out of
        // "Hello" and "World". Color is an index into NoteColors: 9 is accepted, while 10, -1 and
        // "x" leave the color empty without failing the note.
        const QStringList header{"DateCreate", "Text", "Color"};
        const RecordedProgress progress = import(
            ImportKind::Notes, header,
            {{"05/06/2024", "Hello" + LB + "World", "9"}, {"soon", "", "10"}, {"", "", "-1"}, {"", "", "x"}}, header);
        QCOMPARE(progress.rows, (QStringList{"Hello ok", " ok", " ok", " ok"}));
        const QList<QVariantList> stored = rows("SELECT Title, Notes, Modified, S_Color, Type FROM Notes ORDER BY ID");
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.at(0).at(0).toString(), QString("Hello"));
        QCOMPARE(plainOf(stored.at(0).at(1)), QString("Hello\nWorld"));
        // A creation date without a time gets 08:00:00.546 as its time of day.
        QCOMPARE(Moment::fromSerial(stored.at(0).at(2).toDouble()), at(2024, 5, 6, 8, 0, 0, 546));
        QCOMPARE(stored.at(0).at(3).toLongLong(), qint64(NoteColors.at(9)));
        // The literal pins the table entry itself; the comparison with NoteColors alone would
        // still pass if the entry changed.
        QCOMPARE(stored.at(0).at(3).toLongLong(), 16737945);
        for (int i = 1; i < 4; ++i) {
            // With a DateCreate column present, a date that is empty or unreadable falls back to
            // the clock's present moment.
            QCOMPARE(Moment::fromSerial(stored.at(i).at(2).toDouble()), m_clock.now());
            QVERIFY(stored.at(i).at(3).isNull());
            QVERIFY(stored.at(i).at(0).isNull());
            QCOMPARE(stored.at(i).at(4).toString(), QString("1"));
        }

        // A title and a creation time of their own; no DateCreate: Modified stays empty.
        QVERIFY(m_db.db.exec("DELETE FROM Notes"));
        import(ImportKind::Notes, {"Title", "DateCreate", "TimeCreate", "Text"},
               {{"Own", "05/06/2024", "9:30 PM", "Body"}, {"", "05/06/2024", "late", ""}},
               {"Title", "DateCreate", "TimeCreate", "Text"});
        import(ImportKind::Notes, {"Title"}, {{"Undated"}}, {"Title"});
        const QList<QVariantList> more = rows("SELECT Title, Modified FROM Notes ORDER BY ID");
        // The two imports above add to the same table: two dated notes, then the one without a
        // date.
        QCOMPARE(more.size(), 3);
        QCOMPARE(more.at(0).at(0).toString(), QString("Own"));
        QCOMPARE(Moment::fromSerial(more.at(0).at(1).toDouble()), at(2024, 5, 6, 21, 30));
        QCOMPARE(more.at(1).at(0).toString(), QString(""));
        // The time "late" cannot be read, so the note gets the same default time of day as one
        // without a TimeCreate column; the date is kept.
        QCOMPARE(Moment::fromSerial(more.at(1).at(1).toDouble()), at(2024, 5, 6, 8, 0, 0, 546));
        QVERIFY(more.at(2).at(1).isNull());
    }

    // The rows of a large file are given back as they are written: the job ends holding none of
    // the file, the records all stored.
    void writtenRowsAreGivenBack()
    {
        DelimitedImportInput input;
        input.kind = ImportKind::Notes;
        input.table.header = {QStringLiteral("Title")};
        // This hides the method rows() inside the test, which is why the queries below go through
        // value().
        const int rows = 40000;
        for (int r = 0; r < rows; ++r)
            input.table.appendRow({QStringLiteral("Note number %1 ").arg(r) + QString(100, QLatin1Char('.'))});
        input.sourceFieldNames = input.destFieldNames = QStringList{QStringLiteral("Title")};
        DelimitedImporter importer(m_clock, m_vault, [] { return QString(); });
        ImportStart start = importer.prepare(m_db.db, input);
        QVERIFY(start.job);
        // Empties the test's own input before anything is measured, so that the job alone is left
        // to hold the table.
        input = DelimitedImportInput();
        const qsizetype whole = start.job->sourceBytesHeld();
        QVERIFY(whole > 0);
        RecordedProgress progress;
        ImportRun run(m_db.db, *start.job, progress);
        QVERIFY(run.begin());
        QVERIFY(run.step(rows / 2));
        // With half of the records written, about half of the text should be left. The limit of
        // three fifths allows a tenth for memory that is given back in larger pieces.
        QVERIFY2(start.job->sourceBytesHeld() < whole * 3 / 5,
                 qPrintable(QStringLiteral("%1 of %2").arg(start.job->sourceBytesHeld()).arg(whole)));
        while (run.step(1000)) {}
        QVERIFY(run.land());
        // A small remainder is allowed, so this is a limit and not a test for zero. It is tiny
        // against 40000 rows of more than 100 characters each.
        QVERIFY(start.job->sourceBytesHeld() < 1024);
        QCOMPARE(value("SELECT count(*) FROM Notes").toInt(), rows);
        const QString last = QStringLiteral("Note number 39999 ") + QString(100, QLatin1Char('.'));
        QCOMPARE(value("SELECT Title FROM Notes ORDER BY ID DESC LIMIT 1").toString(), last);
        QCOMPARE(progress.rows.size(), rows);
        QCOMPARE(progress.rows.constLast(), last + QStringLiteral(" ok"));
    }

    // A record the database refuses leaves nothing, is logged as failed, and the import goes on.
    void refusedRecordsAreLoggedAndTheImportGoesOn_data()
    {
        // The "table" and "column" values say where the database refuses; "destination" is the
        // field that the first source column fills. They differ for the free field, where the
        // contact itself is accepted and one of its fields is not.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("destination");
        QTest::newRow("appointments") << int(ImportKind::Appointments) << "Tasks" << "Task" << "Task";
        QTest::newRow("address book") << int(ImportKind::AddressBook) << "AddressBook" << "Title" << "Title";
        QTest::newRow("free field") << int(ImportKind::AddressBook) << "AddressBookFields" << "Contents" << "Title";
        QTest::newRow("passwords") << int(ImportKind::Passwords) << "Passwords" << "Title" << "Title";
        QTest::newRow("notes") << int(ImportKind::Notes) << "Notes" << "Title" << "Title";
    }
    void refusedRecordsAreLoggedAndTheImportGoesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, destination);
        // RAISE(ABORT) undoes the refused statement but leaves the transaction open, so the import
        // is able to go on with the next record. Free fields match as well, since their contents
        // begin with "bad" despite the closing CR LF.
        QVERIFY(m_db.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2 LIKE 'bad%' "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(table, column)));
        QStringList header{destination, "Extra", "BeginDate", "BeginTime", "EndDate", "EndTime"};
        // "bad free" in the first record must do no harm as long as the trigger watches another
        // column: the kinds other than the address book do not import Extra at all.
        QList<QStringList> input = {{"good 1", "bad free", "5/6/2024", "10:00", "5/6/2024", "11:00"},
                                    {"bad", "fine", "5/6/2024", "10:00", "5/6/2024", "11:00"},
                                    {"good 2", "fine", "5/6/2024", "10:00", "5/6/2024", "11:00"}};
        // For the free field the refused content moves to the second record. Its contact is then
        // inserted before the field fails, so the contact has to be taken back along with it.
        if (table == "AddressBookFields")
            std::swap(input[0][1], input[1][1]), input[1][0] = "bad owner";
        QStringList dest{destination};
        if (kind == int(ImportKind::Appointments))
            dest << "BeginDate" << "BeginTime" << "EndDate" << "EndTime";
        const RecordedProgress progress =
            import(ImportKind(kind), header, input, dest, US, kind == int(ImportKind::AddressBook) ? QStringList{"Extra"} : QStringList{});
        QCOMPARE(progress.rows, (QStringList{"good 1 ok", input[1][0] + " failed", "good 2 ok"}));
        const QString main = kind == int(ImportKind::Appointments) ? "Tasks" : table == "AddressBookFields" ? "AddressBook" : table;
        const QString title = kind == int(ImportKind::Appointments) ? "Task" : "Title";
        // For the free field this looks at AddressBook, proving that no contact without its field
        // was left behind.
        QCOMPARE(value(QStringLiteral("SELECT group_concat(%1, '|') FROM %2").arg(title, main)).toString(),
                 QString("good 1|good 2"));
        // One Extra field for each of the two surviving contacts.
        if (kind == int(ImportKind::AddressBook))
            QCOMPARE(value("SELECT COUNT(*) FROM AddressBookFields").toInt(), 2);
    }

    // The import lands whole: a commit the database refuses leaves it as it was.
    void failedCommitLeavesNothing()
    {
        // SQLite does not enforce foreign keys unless told to, and ignores this setting inside a
        // transaction, so it comes before the import begins.
        QVERIFY(m_db.db.exec("PRAGMA foreign_keys = ON"));
        QVERIFY(m_db.db.exec("CREATE TABLE Parent (id INTEGER PRIMARY KEY)"));
        // A deferred constraint is checked at the commit. The trigger's row 99 has no parent, yet
        // each INSERT succeeds and the failure arises in land().
        QVERIFY(m_db.db.exec("CREATE TABLE Child (p INTEGER REFERENCES Parent(id) DEFERRABLE INITIALLY DEFERRED)"));
        QVERIFY(m_db.db.exec("CREATE TRIGGER dangle AFTER INSERT ON Notes WHEN NEW.Title = 'last' "
                             "BEGIN INSERT INTO Child VALUES (99); END"));
        DelimitedImportInput input;
        input.kind = ImportKind::Notes;
        input.table = DelimitedTable::fromRows({"Title"}, {{"first"}, {"second"}, {"last"}});
        input.sourceFieldNames = input.destFieldNames = {"Title"};
        // Starts as true, so the check below can pass only if run() really reported a failed
        // landing.
        bool landed = true;
        const RecordedProgress progress = run(input, US, &landed);
        QVERIFY(!landed);
        // The three records were logged as they were written, before the commit failed, so the log
        // says nothing about what was kept.
        QCOMPARE(progress.rows.size(), 3);
        QCOMPARE(value("SELECT COUNT(*) FROM Notes").toInt(), 0);
    }

    // A disk that fills up midway ends the run as failed before anything more is written, and
    // nothing of it stays, though SQLite rolled the transaction back by itself and the records
    // after it would otherwise land one by one (the address book's through savepoints of their own).
    void fullDiskLeavesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::newRow("notes") << int(ImportKind::Notes) << "Notes";
        QTest::newRow("address book") << int(ImportKind::AddressBook) << "AddressBook";
    }
    void fullDiskLeavesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        FullDiskVfs disk;
        // Declared after disk and therefore run before its destructor: the database has to close
        // its files while the file system beneath them still exists.
        const auto closeFirst = qScopeGuard([this] { m_db.db.close(); });
        // The fixture's database is opened again now that the test's disk is in place, so that its
        // writes go through it.
        QVERIFY(m_db.db.open(m_db.dir.filePath(QStringLiteral("test.abx")), false).ok());
        // A small page cache spills to the file during the run, as a large import's does.
        QVERIFY(m_db.db.exec("PRAGMA cache_size = 8"));
        QList<QStringList> records;
        // 2000 descriptions of 300 characters make 600,000, more than eight pages hold even at
        // SQLite's largest page size of 65536 bytes (524,288). Pages must therefore be written out
        // while the run is still stepping, not just at the commit.
        for (int i = 0; i < 2000; ++i)
            records.append({QStringLiteral("Record %1").arg(i), QString(300, QLatin1Char('x'))});
        DelimitedImportInput input;
        input.kind = ImportKind(kind);
        input.table = DelimitedTable::fromRows({"Title", "Description"}, records);
        input.sourceFieldNames = input.destFieldNames = {"Title", "Description"};
        DelimitedImporter importer(m_clock, m_vault, [] { return QString(); });
        ImportStart start = importer.prepare(m_db.db, input);
        QVERIFY(start.job);
        RecordedProgress progress;
        ImportRun run(m_db.db, *start.job, progress);
        QVERIFY(run.begin());
        // Armed after begin(), so that opening the file, preparing the job and starting the run
        // work on an undisturbed disk.
        disk.failAfter(40);
        while (run.step(50)) {
        }
        // Exactly one failure: after the first refused write nothing tried to write again.
        QCOMPARE(disk.failures(), 1);
        QCOMPARE(run.state(), ImportRun::State::Failed);
        QCOMPARE(run.error(), QStringLiteral("The disk is full."));
        QVERIFY(progress.rows.size() < records.size());
        // A failed run must refuse to land, as a commit now would have no transaction to act on.
        QVERIFY(!run.land());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
        QCOMPARE(value("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // The one Transaction class: once SQLite has dropped the transaction, neither a write nor a
    // savepoint may run on its own in autocommit.
    void lostTransactionRefusesWrites()
    {
        Transaction outer(m_db.db);
        QVERIFY(outer.isActive());
        RowValues note;
        note.setText("Type", "1").setText("Title", "inside");
        QVERIFY(m_db.db.append("Notes", note));
        // What SQLite does on a full disk: the whole transaction rolled back behind our back.
        QSqlQuery rollback = m_db.db.query();
        // Sent as plain SQL past the Transaction class, so outer still counts itself as open while
        // SQLite is back in autocommit.
        QVERIFY(rollback.exec("ROLLBACK"));
        QCOMPARE(m_db.db.storageFault(), Database::StorageFault::TransactionLost);
        QVERIFY(!m_db.db.append("Notes", note));
        Transaction inner(m_db.db);
        // Without this refusal a savepoint opened in autocommit would start a transaction of its
        // own, and its release would commit the records.
        QVERIFY(!inner.isActive());
        // RowAppender is a second way of writing beside Database::append(), so it needs the same
        // refusal.
        RowAppender appender(m_db.db, "Notes");
        QVERIFY(!appender.append(note));
        // The commit has to report the loss, since "inside" went with the rollback. It also clears
        // the way for the next transaction, although outer is still in scope.
        QVERIFY(!outer.commit());
        QCOMPARE(value("SELECT COUNT(*) FROM Notes").toInt(), 0);
        // The next transaction starts clean.
        Transaction next(m_db.db);
        QVERIFY(m_db.db.append("Notes", note));
        QVERIFY(next.commit());
        QCOMPARE(value("SELECT COUNT(*) FROM Notes").toInt(), 1);
    }

    // Text cells a spreadsheet would run go out with an apostrophe and come back without it.
    void formulaCellsComeBack()
    {
        // The export adds an apostrophe if the text starts with =, +, -, @ or a tab, or has such a
        // character after leading apostrophes. "'=quoted" thus goes out as "''=quoted" and loses
        // just one on the way back, while "'plain" and "a=b" stay as they are.
        const QStringList titles{"=1+1", "=HYPERLINK(\"http://x.example/?\"&B2,\"open\")", "+49 30 1234", "-minus",
                                 "@home", "\tTabbed", "'=quoted", "''=twice", "'plain", "plain", "a=b"};
        for (const QString &title : titles) {
            RowValues n;
            n.setText("Type", "1").setText("Title", title);
            QVERIFY(m_db.db.append("Notes", n));
        }
        TextExportWriter::Settings settings;
        settings.format = ExportFormat::DelimitedText;
        settings.target = m_db.dir.filePath(QStringLiteral("formulas.csv"));
        ExportSelection selection;
        selection.page = MainPage::Notes;
        TextExportWriter writer(m_db.db, &m_vault, selection, settings);
        QVERIFY(writer.run());
        QFile file(settings.target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Looks at the raw bytes, because reading the file back would also succeed if export and
        // reader both left the apostrophes out.
        for (const char *cell : {"\"'=1+1\"", "\"'+49 30 1234\"", "\"'-minus\"", "\"'@home\"", "\"'\tTabbed\"",
                                 "\"''=quoted\"", "\"'''=twice\"", "\"'plain\"", "\"a=b\""})
            QVERIFY2(bytes.contains(cell), cell);

        DelimitedTable table;
        QCOMPARE(readDelimitedFile(settings.target, QLatin1Char(','), &table), DelimitedReadStatus::Done);
        QStringList read;
        for (int r = 0; r < table.rowCount(); ++r)
            read.append(table.cell(r, int(table.header.indexOf("Title"))));
        QStringList expected = titles;
        read.sort();
        expected.sort();
        // The reader has already taken the added apostrophes off, before any import sees the
        // cells.
        QCOMPARE(read, expected);

        QVERIFY(m_db.db.exec("DELETE FROM Notes"));
        DelimitedImportInput input;
        input.kind = ImportKind::Notes;
        input.table = table;
        input.sourceFieldNames = input.destFieldNames = {"Title"};
        run(input, US);
        QStringList stored;
        for (const QVariantList &row : rows("SELECT Title FROM Notes"))
            stored.append(row.at(0).toString());
        stored.sort();
        // The import must not strip a second time: "'=quoted" would otherwise be stored as
        // "=quoted".
        QCOMPARE(stored, expected);
    }

    // A pair whose source is no column of the table (names of an earlier preview) is refused
    // rather than storing every record without its value.
    void pairWithoutAColumnIsRefused()
    {
        DelimitedImportInput input;
        input.kind = ImportKind::AddressBook;
        input.table = DelimitedTable::fromRows({"Name", "Email"}, {{"Ann", "ann@example.org"}});
        // One name made of both headers, as a header line read with another separator would give.
        input.sourceFieldNames = {"Name;Email"};
        input.destFieldNames = {"Title"};
        DelimitedImporter importer(m_clock, m_vault, [] { return QString(); });
        const ImportStart start = importer.prepare(m_db.db, input);
        QCOMPARE(start.status, ImportStart::Status::Refused);
        // The message must name the missing column, so that the user can see which pair is meant.
        QVERIFY2(start.message.contains("Name;Email"), qPrintable(start.message));
        QCOMPARE(value("SELECT COUNT(*) FROM AddressBook").toInt(), 0);
    }

    // What the export writes comes back through the import.
    void roundTrip_data()
    {
        // The two locales disagree on the order of day and month and on the separators. The file
        // itself is comma-delimited in both runs.
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("en_US") << US;
        QTest::newRow("de_DE") << DE;
    }
    void roundTrip()
    {
        QFETCH(QLocale, locale);
        // The custom title is taken from Phone, which is a free field, so it comes out right only
        // if the import has that field at hand when it builds the title.
        setCustomTitles("Phone\r\n", "0", "N");
        const QByteArray description = ExportDb::document("first\nsecond");
        {
            RowValues v;
            // Repeat, Priority and the reminder are set to values that differ from those the
            // import gives every appointment, so the check below can tell a copied value from a
            // fixed one.
            v.setText("Task", "Meeting").setBlob("Description", description).setInt("Completion", 40)
                .setMoment("B_Date", at(2024, 5, 6, 9, 15)).setMoment("End_Date", at(2024, 5, 6, 21, 45, 30))
                .setText("Repeat", "1").setText("Priority", "0").setText("Remind_Check", "Y")
                .setMoment("Remind", at(2024, 5, 6, 9)).setText("Type", "1");
            QVERIFY(m_db.db.append("Tasks", v));
            RowValues c;
            c.setText("Title", "Ann").setText("Email", "ann@x\r\n").setBlob("Description", description)
                .setMoment("Birthday", at(1980, 2, 29)).setText("Type", "1").setText("OwnerID", "0");
            const qint64 id = *m_db.db.append("AddressBook", c);
            for (const auto &[rno, name, contents] : {std::tuple{1, "Phone", "555\r\n"}, std::tuple{2, "Fax", "777\r\n"}}) {
                RowValues f;
                f.setText("OwnerID", QString::number(id)).setInt("RNo", rno).setText("FieldName", name).setText("Contents", contents);
                QVERIFY(m_db.db.append("AddressBookFields", f));
            }
            RowValues n;
            n.setText("Title", "Memo").setBlob("Notes", description).setMoment("Modified", at(2024, 5, 6, 14, 30, 5))
                .setInt("S_Color", NoteColors.at(3)).setText("Type", "1");
            QVERIFY(m_db.db.append("Notes", n));
            RowValues p;
            p.setText("Title", "Bank").setText("Passwords", *m_vault.protect("pw")).setText("UserNames", "me").setText("Type", "1");
            QVERIFY(m_db.db.append("Passwords", p));
        }

        const QList<std::pair<MainPage, ImportKind>> kinds = {{MainPage::Appointments, ImportKind::Appointments},
                                                              {MainPage::AddressBook, ImportKind::AddressBook},
                                                              {MainPage::Passwords, ImportKind::Passwords},
                                                              {MainPage::Notes, ImportKind::Notes}};
        // The originals stay in the tables, so an import adds a second record, and the checks
        // after the loop compare the record at index 1.
        for (const auto &[page, kind] : kinds) {
            TextExportWriter::Settings settings;
            settings.format = ExportFormat::DelimitedText;
            settings.target = m_db.dir.filePath(QStringLiteral("%1.csv").arg(int(page)));
            // The date pattern has to agree with the locale given to run() below: 6 May written
            // day first but read month first would become 5 June.
            settings.text = DelimitedTextFormat::fromLocale(
                locale, locale.language() == QLocale::German ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy"));
            ExportSelection selection;
            selection.page = page;
            TextExportWriter writer(m_db.db, &m_vault, selection, settings);
            QVERIFY(writer.run());
            DelimitedTable table;
            QCOMPARE(readDelimitedFile(settings.target, QLatin1Char(','), &table), DelimitedReadStatus::Done);
            FieldMapping mapping;
            mapping.enter(kind, table.header);
            DelimitedImportInput input;
            input.kind = kind;
            input.table = table;
            input.sourceFieldNames = mapping.sourceFieldNames();
            input.destFieldNames = mapping.destinationFieldNames();
            // Only contacts have free fields to take up the columns left without a partner.
            if (kind == ImportKind::AddressBook)
                input.unpairedSources = mapping.unpairedSources();
            const RecordedProgress progress = run(input, locale);
            QCOMPARE(progress.rows.size(), 1);
            QVERIFY2(progress.rows.first().endsWith(" ok"), qPrintable(progress.rows.first() + " " + table.header.join('|')));
        }

        const QList<QVariantList> tasks = rows(
            "SELECT Task, Completion, B_Date, End_Date, Repeat, Priority, Remind_Check, Remind, Description FROM Tasks ORDER BY ID");
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks.at(1).mid(0, 2), (QVariantList{"Meeting", 40}));
        QCOMPARE(Moment::fromSerial(tasks.at(1).at(2).toDouble()), at(2024, 5, 6, 9, 15));
        QCOMPARE(Moment::fromSerial(tasks.at(1).at(3).toDouble()), at(2024, 5, 6, 21, 45, 30));
        // The original had "1", "0" and "Y" with a reminder time; the imported appointment has the
        // fixed values, does not repeat and has no reminder.
        QCOMPARE(tasks.at(1).mid(4, 3), (QVariantList{"0", "1", "N"}));
        QVERIFY(tasks.at(1).at(7).isNull());
        QCOMPARE(plainOf(tasks.at(1).at(8)), QString("first\nsecond"));

        const QList<QVariantList> contacts = rows("SELECT ID, Title, Email, Birthday, CustomTitle, Description FROM AddressBook ORDER BY ID");
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts.at(1).mid(1, 2), (QVariantList{"Ann", "ann@x\r\n"}));
        QCOMPARE(Moment::fromSerial(contacts.at(1).at(3).toDouble()), at(1980, 2, 29));
        QCOMPARE(contacts.at(1).at(4).toString(), QString("555"));
        QCOMPARE(plainOf(contacts.at(1).at(5)), QString("first\nsecond"));
        const QList<QVariantList> fields = rows(
            QStringLiteral("SELECT FieldName, Contents FROM AddressBookFields WHERE OwnerID = '%1' ORDER BY RNo")
                .arg(contacts.at(1).at(0).toLongLong()));
        // The order is that of the exported columns, Fax before Phone, although the original
        // contact numbered Phone 1 and Fax 2.
        QCOMPARE(fields, (QList<QVariantList>{{"Fax", "777\r\n"}, {"Phone", "555\r\n"}}));

        const QList<QVariantList> notes = rows("SELECT Title, Modified, S_Color, Notes FROM Notes ORDER BY ID");
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.at(1).at(0).toString(), QString("Memo"));
        QCOMPARE(Moment::fromSerial(notes.at(1).at(1).toDouble()), at(2024, 5, 6, 14, 30, 5));
        QCOMPARE(notes.at(1).at(2).toLongLong(), qint64(NoteColors.at(3)));
        QCOMPARE(plainOf(notes.at(1).at(3)), QString("first\nsecond"));

        const QList<QVariantList> passwords = rows("SELECT Title, UserNames, Passwords FROM Passwords ORDER BY ID");
        QCOMPARE(passwords.size(), 2);
        QCOMPARE(passwords.at(1).mid(0, 2), (QVariantList{"Bank", "me"}));
        // The file must have carried the readable password. Had the protected text been exported,
        // the import would have protected it once more, and revealing it would give an "ENC1:"
        // text instead of "pw".
        QCOMPARE(m_vault.reveal(passwords.at(1).at(2).toString()).text, QString("pw"));
    }
};

// Supplies main(). As the class with Q_OBJECT is defined in a source file and not in a header, its
// generated moc code has to be included after it.
QTEST_MAIN(TestDelimitedImport)
#include "tst_delimitedimport.moc"
