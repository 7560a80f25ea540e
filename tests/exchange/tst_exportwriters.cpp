#include "exportdb.h"
#include "../support/filesizelimit.h"

#include "data/datapacket.h"
#include "data/passwordvault.h"
#include "exchange/databaseexportwriter.h"
#include "exchange/delimitedreader.h"
#include "exchange/delimitedtext.h"
#include "exchange/exportformat.h"
#include "exchange/exportselection.h"
#include "exchange/textexportwriter.h"
#include "platform/apppaths.h"
#include "platform/keystore.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList columnNames(const DataTable &table)
{
    QStringList names;
    for (const FieldDef &f : table.fields())
        names << f.name;
    return names;
}

} // namespace

class TestExportWriters : public QObject
{
    Q_OBJECT

    ExportDb m_db;

    TextExportWriter::Settings settings(ExportFormat format, const QString &name,
                                        const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates))
    {
        TextExportWriter::Settings s;
        s.format = format;
        s.target = m_db.dir.filePath(name);
        s.text = DelimitedTextFormat::fromLocale(locale, locale.language() == QLocale::German ? QStringLiteral("dd/mm/yyyy")
                                                                                             : QStringLiteral("mm/dd/yyyy"));
        return s;
    }
    static ExportSelection all(MainPage page)
    {
        ExportSelection s;
        s.page = page;
        return s;
    }
    void clear(const QString &table) { QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM ") + table)); }

private slots:
    void init()
    {
        if (!m_db.db.isOpen())
            QVERIFY(m_db.open());
        for (const char *table : {"Tasks", "AddressBook", "AddressBookFields", "Passwords", "Notes"})
            clear(QString::fromLatin1(table));
    }

    void forceExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "/d/x" << "/d/x.csv";
        QTest::newRow("other") << "/d/x.txt" << "/d/x.csv";
        QTest::newRow("capitals") << "/d/x.CSV" << "/d/x.csv";
        QTest::newRow("kept") << "/d/x.csv" << "/d/x.csv";
        QTest::newRow("dotted folder") << "/d.e/x" << "/d.e/x.csv";
        QTest::newRow("two dots") << "/d/x.tar.txt" << "/d/x.tar.csv";
    }
    void forceExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(::forceExtension(name, QStringLiteral(".csv")), expected);
    }

    void defaultTargets()
    {
        const AppPaths paths(QStringLiteral("/res"), QStringLiteral("/home/u/data"));
        QCOMPARE(exportDefaultTarget(paths, MainPage::Appointments, ExportFormat::DelimitedText),
                 QStringLiteral("/home/u/data/Export/Appointments.csv"));
        QCOMPARE(exportDefaultTarget(paths, MainPage::AddressBook, ExportFormat::Xml),
                 QStringLiteral("/home/u/data/Export/Address.xml"));
        QCOMPARE(exportDefaultName(MainPage::Passwords, ExportFormat::Database), QStringLiteral("Passwords.abx"));
        QCOMPARE(exportDefaultName(MainPage::Notes, ExportFormat::DelimitedText), QStringLiteral("Notes.csv"));
        QCOMPARE(exportSaveFilter(ExportFormat::Xml), QStringLiteral("*.xml"));
    }

    // Codes become words, memo line breaks become CR LF, dates and times follow the locale, rows
    // are sorted by begin; the file ends with CR LF.
    void appointmentsFile_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray header = "\"Task\",\"Description\",\"%Complete\",\"BeginDate\",\"BeginTime\",\"EndDate\",\"EndTime\","
                                  "\"Repeat\",\"Remind\",\"RemindDate\",\"RemindTime\",\"Priority\"\r\n";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << header + "\"x,y\",\"a\r\n\r\nb\",,\"03/04/2027\",\"2:05:09 PM\",\"03/04/2027\",\"2:35:09 PM\",\"Monthly\",\"Y\",,,\r\n"
                                           "\"say \"\"hi\"\"\",,\"50\",\"03/05/2027\",\"9:30:00 AM\",\"03/05/2027\",\"10:00:00 AM\",\"Daily\",\"N\",,,\"High\"\r\n"
                                           ",,\"0\",\"03/06/2027\",\"8:00:00 AM\",\"03/06/2027\",\"8:30:00 AM\",\"Annually\",\"Y\",\"03/06/2027\",\"7:45:00 AM\",\"Normal\"\r\n";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                               << header + "\"x,y\",\"a\r\n\r\nb\",,\"04.03.2027\",\"14:05:09\",\"04.03.2027\",\"14:35:09\",\"Monthly\",\"Y\",,,\r\n"
                                           "\"say \"\"hi\"\"\",,\"50\",\"05.03.2027\",\"09:30:00\",\"05.03.2027\",\"10:00:00\",\"Daily\",\"N\",,,\"High\"\r\n"
                                           ",,\"0\",\"06.03.2027\",\"08:00:00\",\"06.03.2027\",\"08:30:00\",\"Annually\",\"Y\",\"06.03.2027\",\"07:45:00\",\"Normal\"\r\n";
    }
    void appointmentsFile()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, expected);
        const qint64 hi = m_db.appointment(QStringLiteral("say \"hi\""), ExportDb::at(QDate(2027, 3, 5), QTime(9, 30)),
                                           QStringLiteral("12"));
        const qint64 xy = m_db.appointment(QStringLiteral("x,y"), ExportDb::at(QDate(2027, 3, 4), QTime(14, 5, 9)),
                                           QStringLiteral("32"));
        const qint64 none = m_db.appointment(QString(), ExportDb::at(QDate(2027, 3, 6), QTime(8, 0)), QStringLiteral("42"));
        const auto set = [this](qint64 id, const RowValues &v) {
            QCOMPARE(m_db.db.updateById(QStringLiteral("Tasks"), id, v), WriteResult::Ok);
        };
        // A disarmed reminder ("G") exports "N" without its moment; an armed one without a moment
        // exports "Y" and nothing else; an unknown priority exports nothing.
        set(hi, RowValues().setInt(QStringLiteral("Completion"), 50).setText(QStringLiteral("Remind_Check"), QStringLiteral("G"))
                    .setMoment(QStringLiteral("Remind"), ExportDb::at(QDate(2027, 3, 5), QTime(9, 0)))
                    .setText(QStringLiteral("Priority"), QStringLiteral("0")));
        set(xy, RowValues().setBlob(QStringLiteral("Description"), ExportDb::document(QStringLiteral("a\n\nb\n")))
                    .setText(QStringLiteral("Remind_Check"), QStringLiteral("Y")).setText(QStringLiteral("Priority"), QStringLiteral("7")));
        set(none, RowValues().setInt(QStringLiteral("Completion"), 0).setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"))
                      .setMoment(QStringLiteral("Remind"), ExportDb::at(QDate(2027, 3, 6), QTime(7, 45)))
                      .setText(QStringLiteral("Priority"), QStringLiteral("1")));

        TextExportWriter writer(m_db.db, nullptr, all(MainPage::Appointments),
                                settings(ExportFormat::DelimitedText, QStringLiteral("a.csv"), locale));
        QVERIFY(writer.run());
        QCOMPARE(readAll(m_db.dir.filePath(QStringLiteral("a.csv"))), expected);
        // The user's data: nobody else may read it.
        QCOMPARE(QFile::permissions(m_db.dir.filePath(QStringLiteral("a.csv"))) & 0x00FF, QFileDevice::Permissions());
    }

    void codeWords()
    {
        const QStringList repeats = {"0", "11", "12", "2", "31", "32", "41", "42", "5", ""};
        QStringList words;
        for (const QString &code : repeats)
            words << repeatWord(code);
        QCOMPARE(words, QStringList({"One time", "Daily", "Daily", "Weekly", "Monthly", "Monthly", "Annually", "Annually", "", ""}));
        QCOMPARE(QStringList({priorityWord("0"), priorityWord("1"), priorityWord("2"), priorityWord("7")}),
                 QStringList({"High", "Normal", "Low", ""}));
    }

    // Free fields: one column per name whatever its case (first spelling), sorted without regard
    // to case; a further field of a name fills "Name 2", and one named like a fixed column goes
    // after it ("Email 2"), so no value is left out.
    void addressFreeFields()
    {
        const qint64 ann = m_db.item(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        QCOMPARE(m_db.db.updateById(QStringLiteral("AddressBook"), ann,
                                    RowValues().setText(QStringLiteral("Email"), QStringLiteral("a\r\n\r\nb\r\n"))),
                 WriteResult::Ok);
        m_db.freeField(ann, 1, QStringLiteral("Zeta"), QStringLiteral("z"));
        m_db.freeField(ann, 2, QStringLiteral("Phone"), QStringLiteral("1"));
        m_db.freeField(ann, 3, QStringLiteral("EMAIL"), QStringLiteral("second@example.org"));
        m_db.freeField(ann, 4, QStringLiteral("phone"), QStringLiteral("2"));
        m_db.freeField(ann, 5, QStringLiteral("Phone (WORK)"), QStringLiteral("w\nx"));
        const qint64 bob = m_db.item(QStringLiteral("AddressBook"), QStringLiteral("Bob"));
        m_db.freeField(bob, 1, QStringLiteral("PHONE"), QStringLiteral("3"));
        m_db.freeField(bob, 2, QStringLiteral("alpha \"a\""), QStringLiteral("a"));
        const qint64 folder = m_db.item(QStringLiteral("AddressBook"), QStringLiteral("Folder"), QStringLiteral("0"));
        m_db.freeField(folder, 1, QStringLiteral("Folder field"), QStringLiteral("f"));

        TextExportWriter writer(m_db.db, nullptr, all(MainPage::AddressBook),
                                settings(ExportFormat::DelimitedText, QStringLiteral("ab.csv")));
        QVERIFY(writer.run());
        const DataTable &t = writer.table();
        QCOMPARE(columnNames(t), QStringList({"Title", "Birthday", "Email", "Internet", "Description", "alpha \"a\"",
                                              "Email 2", "Phone", "Phone 2", "Phone (WORK)", "Zeta"}));
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.value(0, QStringLiteral("Phone")).toString(), QStringLiteral("1"));
        QCOMPARE(t.value(0, QStringLiteral("Phone 2")).toString(), QStringLiteral("2"));
        QCOMPARE(t.value(1, QStringLiteral("Phone")).toString(), QStringLiteral("3"));
        QVERIFY(t.value(1, QStringLiteral("Phone 2")).isNull());
        QVERIFY(t.value(1, QStringLiteral("Zeta")).isNull());
        const QByteArray file = readAll(m_db.dir.filePath(QStringLiteral("ab.csv")));
        QVERIFY(file.startsWith("\"Title\",\"Birthday\",\"Email\",\"Internet\",\"Description\",\"alpha \"\"a\"\"\",\"Email 2\","));
        QVERIFY(file.contains("\"Ann\",,\"a\r\n\r\nb\",,,,\"second@example.org\",\"1\",\"2\",\"w\r\nx\",\"z\"\r\n"));

        // The XML file carries the same table; names that are no XML names come back too.
        TextExportWriter xml(m_db.db, nullptr, all(MainPage::AddressBook), settings(ExportFormat::Xml, QStringLiteral("ab.xml")));
        QVERIFY(xml.run());
        DataTable back;
        QVERIFY(readDataPacketFile(m_db.dir.filePath(QStringLiteral("ab.xml")), &back).ok);
        QCOMPARE(back.fields(), t.fields());
        QCOMPARE(back.value(0, QStringLiteral("Phone (WORK)")).toString(), QStringLiteral("w\nx"));
    }

    // Every stored value of a free field reaches the file in both formats, read back as the
    // program reads them: a phone's two mobile numbers, a third of the name in other letter case,
    // a field named like a fixed column, and one named like a further column.
    void everyFreeFieldReachesTheFile_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("csv") << ExportFormat::DelimitedText;
        QTest::newRow("xml") << ExportFormat::Xml;
    }
    void everyFreeFieldReachesTheFile()
    {
        QFETCH(ExportFormat, format);
        const qint64 ann = m_db.item(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        const QList<std::pair<QString, QString>> annFields = {{"Phone (CELL)", "+46 70 555 0001"},
                                                              {"Phone (CELL)", "+46 70 555 0002"},
                                                              {"EMAIL", "second@example.org"},
                                                              {"phone (cell)", "third"},
                                                              {"Phone (CELL) 2", "own name"}};
        for (int k = 0; k < annFields.size(); ++k)
            m_db.freeField(ann, k + 1, annFields.at(k).first, annFields.at(k).second);
        m_db.freeField(m_db.item(QStringLiteral("AddressBook"), QStringLiteral("Bob")), 1, QStringLiteral("Phone (CELL)"),
                       QStringLiteral("bob"));

        const QString name = QStringLiteral("free") + exportExtension(format);
        TextExportWriter writer(m_db.db, nullptr, all(MainPage::AddressBook), settings(format, name));
        QVERIFY(writer.run());
        QStringList header;
        QList<QStringList> rows;
        if (format == ExportFormat::Xml) {
            DataTable back;
            QVERIFY(readDataPacketFile(m_db.dir.filePath(name), &back).ok);
            header = columnNames(back);
            for (int r = 0; r < back.rowCount(); ++r) {
                rows.append(QStringList());
                for (int f = 0; f < back.fieldCount(); ++f)
                    rows.last().append(back.value(r, f).toString());
            }
        } else {
            DelimitedTable back;
            QCOMPARE(readDelimitedFile(m_db.dir.filePath(name), QLatin1Char(','), &back), DelimitedReadStatus::Done);
            header = back.header;
            for (int r = 0; r < back.rowCount(); ++r) {
                rows.append(QStringList());
                for (int f = 0; f < back.columnCount(); ++f)
                    rows.last().append(back.cell(r, f));
            }
        }
        QCOMPARE(header, QStringList({"Title", "Birthday", "Email", "Internet", "Description", "Email 2", "Phone (CELL)",
                                      "Phone (CELL) 2", "Phone (CELL) 3", "Phone (CELL) 2 2"}));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).mid(5), QStringList({"second@example.org", "+46 70 555 0001", "+46 70 555 0002", "third",
                                                 "own name"}));
        QCOMPARE(rows.at(1).mid(5), QStringList({"", "bob", "", "", ""}));
    }

    // Values a spreadsheet would run as a formula go out with an apostrophe, and the writer
    // counts them (cells and names) for the end message; the XML file changes none.
    void neutralizedCellsAreCounted_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<int>("count");
        QTest::newRow("csv") << ExportFormat::DelimitedText << 5;
        QTest::newRow("xml") << ExportFormat::Xml << 0;
    }
    void neutralizedCellsAreCounted()
    {
        QFETCH(ExportFormat, format);
        QFETCH(int, count);
        const qint64 ann = m_db.item(QStringLiteral("AddressBook"), QStringLiteral("-Ann"));
        m_db.freeField(ann, 1, QStringLiteral("Phone"), QStringLiteral("+49 221 555 0101"));
        m_db.freeField(ann, 2, QStringLiteral("Sum"), QStringLiteral("=1+1"));
        m_db.freeField(ann, 3, QStringLiteral("Quoted"), QStringLiteral("'@x"));
        m_db.freeField(ann, 4, QStringLiteral("Plain"), QStringLiteral("a+b"));
        m_db.freeField(ann, 5, QStringLiteral("@name"), QStringLiteral("y"));
        TextExportWriter writer(m_db.db, nullptr, all(MainPage::AddressBook),
                                settings(format, QStringLiteral("n") + exportExtension(format)));
        QVERIFY(writer.run());
        QCOMPARE(writer.neutralizedCells(), count);
        if (format == ExportFormat::DelimitedText) {
            const QByteArray file = readAll(m_db.dir.filePath(QStringLiteral("n.csv")));
            for (const char *written : {"\"'@name\"", "\"'-Ann\"", "\"'+49 221 555 0101\"", "\"'=1+1\"", "\"''@x\"", "\"a+b\""})
                QVERIFY2(file.contains(written), written);
        }
        QCOMPARE(neutralizedCellsNotice(0), QString());
        QVERIFY(neutralizedCellsNotice(1).startsWith(QStringLiteral("1 value begins with =, +, -, @")));
        QVERIFY(neutralizedCellsNotice(5).startsWith(QStringLiteral("5 values begin with =, +, -, @")));
    }

    void addressWithoutFreeFields()
    {
        m_db.item(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        TextExportWriter writer(m_db.db, nullptr, all(MainPage::AddressBook),
                                settings(ExportFormat::DelimitedText, QStringLiteral("ab0.csv")));
        QVERIFY(writer.run());
        QCOMPARE(writer.table().fieldCount(), 5);
    }

    // A long title goes out whole in both formats; the XML still declares 250.
    void notesColorsAndLongTitles()
    {
        const QString longTitle(300, u'T');
        const qint64 a = m_db.item(QStringLiteral("Notes"), longTitle);
        const qint64 b = m_db.item(QStringLiteral("Notes"), QStringLiteral("other"));
        QCOMPARE(m_db.db.updateById(QStringLiteral("Notes"), a,
                                    RowValues().setInt(QStringLiteral("S_Color"), 10053375)
                                        .setMoment(QStringLiteral("Modified"), ExportDb::at(QDate(2027, 1, 2), QTime(3, 4, 5)))),
                 WriteResult::Ok);
        QCOMPARE(m_db.db.updateById(QStringLiteral("Notes"), b, RowValues().setInt(QStringLiteral("S_Color"), 12345)),
                 WriteResult::Ok);
        TextExportWriter csv(m_db.db, nullptr, all(MainPage::Notes), settings(ExportFormat::DelimitedText, QStringLiteral("n.csv")));
        QVERIFY(csv.run());
        QCOMPARE(readAll(m_db.dir.filePath(QStringLiteral("n.csv"))),
                 QByteArray("\"Title\",\"DateCreate\",\"TimeCreate\",\"Text\",\"Color\"\r\n"
                            "\"other\",,,,\r\n\"")
                     + longTitle.toLatin1() + "\",\"01/02/2027\",\"3:04:05 AM\",,\"3\"\r\n");

        TextExportWriter xml(m_db.db, nullptr, all(MainPage::Notes), settings(ExportFormat::Xml, QStringLiteral("n.xml")));
        QVERIFY(xml.run());
        DataTable back;
        QVERIFY(readDataPacketFile(m_db.dir.filePath(QStringLiteral("n.xml")), &back).ok);
        QCOMPARE(back.fields().constFirst().width, 250);
        QCOMPARE(back.value(1, QStringLiteral("Title")).toString(), longTitle);
    }

    void passwords()
    {
        const qint64 a = m_db.item(QStringLiteral("Passwords"), QStringLiteral("a"));
        const qint64 b = m_db.item(QStringLiteral("Passwords"), QStringLiteral("b"));
        QCOMPARE(m_db.db.updateById(QStringLiteral("Passwords"), a, RowValues().setText(QStringLiteral("Passwords"), QStringLiteral("s3cret"))),
                 WriteResult::Ok);
        QCOMPARE(m_db.db.updateById(QStringLiteral("Passwords"), b, RowValues().setText(QStringLiteral("Passwords"), QStringLiteral("ENC1:AAAA"))),
                 WriteResult::Ok);
        PasswordVault clear(nullptr, {});
        QCOMPARE(clear.check(m_db.db).finding, PasswordVault::Finding::NoKeyStore);
        TextExportWriter writer(m_db.db, &clear, all(MainPage::Passwords), settings(ExportFormat::Xml, QStringLiteral("p.xml")));
        QVERIFY(writer.run());
        QCOMPARE(writer.table().value(0, QStringLiteral("Password")).toString(), QStringLiteral("s3cret"));
        // A damaged value goes out empty and is reported by the caller.
        QVERIFY(writer.table().value(1, QStringLiteral("Password")).isNull());
        QVERIFY(writer.passwordDamaged());
    }

    void lockedVaultRefusesPasswords()
    {
        QCOMPARE(m_db.db.updateById(QStringLiteral("Passwords"), m_db.item(QStringLiteral("Passwords"), QStringLiteral("a")),
                                    RowValues().setText(QStringLiteral("Passwords"), QStringLiteral("s3cret"))),
                 WriteResult::Ok);
        QString keyId;
        PasswordVault home(std::make_shared<MemoryKeyStore>(), {[&] { return keyId; }, [&](const QString &id) { keyId = id; }});
        QCOMPARE(home.check(m_db.db).finding, PasswordVault::Finding::None);
        QString otherId;
        PasswordVault away(std::make_shared<MemoryKeyStore>(), {[&] { return otherId; }, [&](const QString &id) { otherId = id; }});
        QCOMPARE(away.check(m_db.db).finding, PasswordVault::Finding::KeyMissing);

        TextExportWriter writer(m_db.db, &away, all(MainPage::Passwords),
                                settings(ExportFormat::DelimitedText, QStringLiteral("locked.csv")));
        QVERIFY(!writer.run());
        QCOMPARE(writer.failure(), TextExportWriter::Failure::PasswordsLocked);
        QVERIFY(!QFile::exists(m_db.dir.filePath(QStringLiteral("locked.csv"))));
        QVERIFY(m_db.db.exec(QStringLiteral("DELETE FROM PasswordProtection")));
    }

    // Day ranges are whole days; a series counts by its stored begin only.
    void appointmentRange_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one day") << QDate(2027, 3, 10) << QDate(2027, 3, 10)
                                 << QStringList({"first minute", "last minute", "series inside"});
        QTest::newRow("two days") << QDate(2027, 3, 9) << QDate(2027, 3, 10)
                                  << QStringList({"day before", "first minute", "last minute", "series before", "series inside"});
        QTest::newRow("nothing") << QDate(2030, 1, 1) << QDate(2030, 1, 2) << QStringList();
    }
    void appointmentRange()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        m_db.appointment(QStringLiteral("day before"), ExportDb::at(QDate(2027, 3, 9), QTime(23, 59, 59)));
        m_db.appointment(QStringLiteral("first minute"), ExportDb::at(QDate(2027, 3, 10)));
        m_db.appointment(QStringLiteral("last minute"), ExportDb::at(QDate(2027, 3, 10), QTime(23, 59, 59, 999)));
        m_db.appointment(QStringLiteral("day after"), ExportDb::at(QDate(2027, 3, 11)));
        m_db.appointment(QStringLiteral("series before"), ExportDb::at(QDate(2027, 3, 9), QTime(8, 0)), QStringLiteral("11"));
        m_db.appointment(QStringLiteral("series inside"), ExportDb::at(QDate(2027, 3, 10), QTime(8, 0)), QStringLiteral("11"),
                         QStringLiteral("7"));
        ExportSelection selection;
        selection.allRecords = false;
        selection.from = from;
        selection.to = to;
        QCOMPARE(selection.problem(), ExportSelection::Problem::None);
        TextExportWriter writer(m_db.db, nullptr, selection, settings(ExportFormat::DelimitedText, QStringLiteral("r.csv")));
        QVERIFY(writer.run());
        QStringList tasks;
        for (int row = 0; row < writer.table().rowCount(); ++row)
            tasks << writer.table().value(row, 0).toString();
        tasks.sort();
        QCOMPARE(tasks, expected);
        if (expected.isEmpty()) // the header line alone
            QVERIFY(readAll(m_db.dir.filePath(QStringLiteral("r.csv"))).endsWith("\"Priority\"\r\n"));

        selection.allRecords = true;
        QList<Row> rows;
        QVERIFY(selection.read(m_db.db, &rows, nullptr));
        QCOMPARE(rows.size(), 6); // every row, whatever its Type
    }

    void selectionProblemsAndSelectedRecord()
    {
        ExportSelection range;
        range.allRecords = false;
        range.from = QDate(2027, 3, 11);
        range.to = QDate(2027, 3, 10);
        QCOMPARE(range.problem(), ExportSelection::Problem::FromAfterTo);

        const qint64 item = m_db.item(QStringLiteral("Notes"), QStringLiteral("item"));
        const qint64 folder = m_db.item(QStringLiteral("Notes"), QStringLiteral("folder"), QStringLiteral("0"));
        m_db.item(QStringLiteral("Notes"), QStringLiteral("another"));
        ExportSelection selected;
        selected.page = MainPage::Notes;
        selected.allRecords = false;
        QCOMPARE(selected.problem(), ExportSelection::Problem::NoRecordSelected);
        QList<Row> rows;
        for (const auto &[id, count] : {std::pair{QString::number(item), 1}, std::pair{QString::number(folder), 0},
                                        std::pair{QString::number(item) + QStringLiteral(" OR 1=1"), 0}}) {
            selected.selectedId = id;
            QVERIFY(selected.read(m_db.db, &rows, nullptr));
            QCOMPARE(rows.size(), count);
        }
        QCOMPARE(ExportSelection{MainPage::Notes}.read(m_db.db, &rows, nullptr), true);
        QCOMPARE(rows.size(), 2); // items only
    }

    void unwritableTargetFails()
    {
        m_db.item(QStringLiteral("Notes"), QStringLiteral("n"));
        for (ExportFormat format : {ExportFormat::DelimitedText, ExportFormat::Xml}) {
            TextExportWriter::Settings s = settings(format, QStringLiteral("missing/n.out"));
            TextExportWriter writer(m_db.db, nullptr, all(MainPage::Notes), s);
            QVERIFY(!writer.run());
            QCOMPARE(writer.failure(), TextExportWriter::Failure::CannotCreateFile);
            QVERIFY(!writer.error().isEmpty());
        }
    }

    void smallExportOnFullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << int(ExportFormat::DelimitedText);
        QTest::newRow("xml") << int(ExportFormat::Xml);
    }
    // An export far smaller than the file buffer: every write "succeeds" until the buffer is flushed.
    void smallExportOnFullDiskKeepsOldFile()
    {
        QFETCH(int, format);
        for (int i = 0; i < 9; ++i)
            m_db.item(QStringLiteral("Notes"), QStringLiteral("note %1").arg(i));
        const TextExportWriter::Settings s = settings(ExportFormat(format), QStringLiteral("old.out"));
        const QByteArray old(64, 'o');
        {
            QFile file(s.target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        {
            FileSizeLimit disk(100);
            QVERIFY(disk.isSet());
            TextExportWriter writer(m_db.db, nullptr, all(MainPage::Notes), s);
            QVERIFY(!writer.run());
            QCOMPARE(writer.failure(), TextExportWriter::Failure::CannotCreateFile);
            QCOMPARE(writer.error(), QStringLiteral("The disk is full."));
        }
        QCOMPARE(readAll(s.target), old);
        QCOMPARE(QDir(m_db.dir.path()).entryList({QStringLiteral("old.out*"), QStringLiteral(".old.out*")},
                                                 QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("old.out")});
        // With room the same export lands.
        TextExportWriter writer(m_db.db, nullptr, all(MainPage::Notes), s);
        QVERIFY(writer.run());
        QVERIFY(readAll(s.target).contains("note 8"));
    }

    void databaseWriterRefusesByDefault()
    {
        DatabaseExportWriter writer;
        const DatabaseExportWriter::Result result =
            writer.write(m_db.db, ExportSelection{}, m_db.dir.filePath(QStringLiteral("x.abx")), {});
        QVERIFY(!result.ok);
        QCOMPARE(result.message, QStringLiteral("Cannot create new database."));
        QVERIFY(!QFile::exists(m_db.dir.filePath(QStringLiteral("x.abx"))));
    }
};

QTEST_MAIN(TestExportWriters)
#include "tst_exportwriters.moc"
