/*
 * Checks the import of a version-2 folder end to end, from files on disk to rows in the database.
 * A test fills in-memory tables, writes them as packet files into a temporary folder, lets the
 * importer prepare a job from that folder, drives the job in slices and then reads the result back
 * with SQL. Database, folder, settings and options are built afresh before a test runs, so nothing
 * carries over. The clock stands at noon on 15 June 2026, which decides what counts as past. Files
 * that a test removes or spoils must be changed after the folder is written, because writing
 * replaces them.
 */
#include "importfixture.h"

#include "../support/fakeclock.h"
#include "data/datapacket.h"
#include "exchange/importrun.h"
#include "exchange/version2import.h"
#include "richtext/storeddocument.h"
#include "shell/notecolors.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/version2offer.h"

#include <QImage>
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Expected values are built with this one. The result is dereferenced without a test, so the
// arguments must form a real date and time.
Moment at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return *Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Input for the date-time fields. UTC has no clock changes, so adding days or milliseconds to a
// value moves it by exactly that much, and the digits match those given to at() for the expected
// value.
QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// One version-2 file: its fields as short declarations ("Name:kind", kind d date-time, D date,
// i integer, t text, m memo, p picture) and rows by field name.
struct OldFile
{
    DataTable table;
    explicit OldFile(const QStringList &declarations)
    {
        QList<FieldDef> fields;
        for (const QString &entry : declarations) {
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            // Takes the first letter after the colon, so a declaration needs a colon and a kind;
            // at(0) on an empty section is out of range.
            const QChar kind = entry.section(QLatin1Char(':'), 1, 1).at(0);
            // Stays String for the kind t and for letters the switch does not list.
            FieldType type = FieldType::String;
            switch (kind.unicode()) {
            case 'd': type = FieldType::DateTime; break;
            case 'D': type = FieldType::Date; break;
            case 'i': type = FieldType::Integer; break;
            case 'm': type = FieldType::Memo; break;
            case 'p': type = FieldType::Graphic; break;
            default: break;
            }
            // Text fields get a width of 250, so test values must fit in that; the other types are
            // declared with 0.
            fields.append({name, type, type == FieldType::String ? 250 : 0});
        }
        table = DataTable(fields);
    }
    void add(const QVariantMap &values)
    {
        // Fields that the map leaves out stay unset in the new row, which is how the tests produce
        // missing values.
        const int row = table.appendRow();
        // The index found for a name is used as it comes, so a key must be spelled exactly like
        // one of the declared fields.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            table.setValue(row, table.fieldIndex(it.key()), it.value());
    }
};

// A version-2 folder with every file empty until a test fills one.
struct OldFolder
{
    // The folder and its files are deleted when this object goes, which happens when init()
    // replaces it for the next test.
    QTemporaryDir dir;
    // The full set of fields is declared even though the tests fill few of them: a packet lacking
    // a field that the conversion reads is refused as damaged, as the "field missing" row below
    // shows.
    OldFile tasks{{"ID:d", "Task:t", "Description:m", "Complete:t", "Type:t", "Repeat:t", "B_Date:d", "End_Date:d",
                   "B_DOW:i", "End_DOW:i", "Per_Date:d", "Remind:d", "Priority:t", "O_Begin:i", "O_End:i",
                   "O_Remind:i", "Remind_Check:t"}};
    // No test adds a row here, so this file is written with its field list and no records.
    OldFile todo{{"ID:d", "ID1:d", "Task:t", "Description:m", "Complete:t", "B_Date:d", "End_Date:d", "B_DOW:i",
                  "End_DOW:i", "Per_Date:d", "Remind:d", "Priority:t", "O_Begin:i", "O_End:i", "O_Remind:i",
                  "Remind_Check:t"}};
    // Type and ID0 together name a group. Type 2 is a group of notes and Type 1 one of contacts,
    // so the same name can stand under both; an empty ID0 is the top level.
    OldFile groups{{"Type:t", "ID0:t", "Open:t"}};
    // ID1 is the contact's key, a date-time, and has to differ between contacts because the extra
    // fields are attached through it.
    OldFile addresses{{"ID0:t", "ID1:d", "Open:t", "Title:t", "Photo:p", "Birthday:D", "Remind_New:D",
                       "Remind_Again:d", "Remind:t", "Email:m", "Internet:m"}};
    // A row belongs to the contact whose ID1 is equal to its own.
    OldFile fields{{"ID1:d", "RNo:i", "FieldName:t", "Contents:m"}};
    // Task holds a code as text, not a title: the tests use 0 for a message, 1 for a program, 2
    // for shut down, 3 for restart and 4 for log off.
    OldFile alarms{{"ID:d", "Task:t", "Message:m", "FileName:t", "Repeat:t", "B_Date:d", "B_DOW:i", "Per_Date:d",
                    "O_Begin:i", "Status:t"}};
    // Placement and colour are text fields, so a file can hold values there that are no numbers,
    // such as the height "abc" used below.
    OldFile notes{{"ID0:t", "ID1:d", "DTTitle:d", "Left:t", "Top:t", "Width:t", "Height:t", "Color:t", "OnTop:t",
                   "Open:t", "Scroll:t", "Notes:m", "STitle:t"}};

    QString path(const QString &name) const { return dir.filePath(name); }
    // Writes the seven tables over whatever is in the folder and stops at the first failure,
    // leaving the later files unwritten. A file of another name, such as a language file, is left
    // alone.
    bool write()
    {
        const std::pair<const char *, OldFile *> files[] = {
            {"tasks.cds", &tasks},     {"todo.cds", &todo},   {"group.cds", &groups}, {"addr1.cds", &addresses},
            {"addr2.cds", &fields},    {"alarm.cds", &alarms}, {"notes.cds", &notes}};
        for (const auto &[name, file] : files)
            if (!writeDataPacketFile(path(QString::fromLatin1(name)), file->table))
                return false;
        return true;
    }
    // Creates the file if it is not there yet. A failing QVERIFY marks the test as failed but
    // returns from this helper only, so the caller carries on.
    void replace(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes reach the disk when the QFile is destroyed on return, which is before the
        // caller can start an import.
        file.write(bytes);
    }
    // Adds an appointment that is converted as it stands, so a test names just the fields it is
    // about.
    void task(const QVariantMap &extra)
    {
        QVariantMap row{{"Type", "0"}, {"Task", "Meeting"}, {"B_Date", dt(2026, 3, 4, 10)},
                        {"End_Date", dt(2026, 3, 4, 11)}, {"Repeat", "0"}, {"Priority", "2"}, {"Complete", "40"}};
        // insert() replaces a default of the same name. An empty QVariant therefore blanks a
        // field, as {"End_Date", QVariant()} does for the task without an end.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            row.insert(it.key(), it.value());
        tasks.add(row);
    }
};

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
// row, calling init() before each of these runs. The private helpers above the slots are not run
// as tests.
class TestVersion2Import : public QObject
{
    Q_OBJECT

    std::unique_ptr<ImportDb> m_db;
    std::unique_ptr<OldFolder> m_old;
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_settings;
    Options m_options;
    // Shared by all tests and not moved by them, so a date such as 1 July 2026 is ahead and 1 May
    // 2026 is past.
    FakeClock m_clock{at(2026, 6, 15, 12, 0)};
    QString m_notice; // the end message of the last import landed

    // Runs the import to its end; "refused: <message>" or the status rows.
    RecordedProgress run(bool keep = true)
    {
        // Writes the folder first and so undoes changes to the seven files; a test that removed or
        // replaced one of them must call runWritten() instead.
        RecordedProgress progress;
        if (!m_old->write()) {
            // Returned as a status row, so a test that compares the rows fails with the reason in
            // its output.
            progress.rows << QStringLiteral("fixture not written");
            return progress;
        }
        return runWritten(keep);
    }
    // InPrepare makes no call to beginReading(), InBackground starts the reading and waits for it,
    // and Cancelled starts it and calls it off at once.
    enum class Reading { InPrepare, InBackground, Cancelled };
    // Takes the folder as it lies on disk. The order is fixed: an optional reading in advance,
    // prepare(), begin(), slices until step() returns false, then land() or discard().
    RecordedProgress runWritten(bool keep = true, Reading reading = Reading::InPrepare)
    {
        RecordedProgress progress;
        Version2FileImporter importer(m_clock, *m_settings, &m_options);
        const QString groupFile = m_old->path(QStringLiteral("group.cds"));
        if (reading != Reading::InPrepare) {
            if (!importer.beginReading(groupFile)) {
                progress.rows << QStringLiteral("not read in the background");
                return progress;
            }
            if (reading == Reading::Cancelled)
                importer.cancelReading();
            // The wait is limited to 30 seconds so that a reading that never ends cannot hang the
            // tests. msleep() handles no events, so readingDone() has to turn true without help
            // from this thread's event loop.
            QDeadlineTimer deadline(30000);
            while (!importer.readingDone() && !deadline.hasExpired())
                QThread::msleep(5);
        }
        // Called in all three cases, because the job to run comes from here even when the folder
        // was read in advance.
        ImportStart start = importer.prepare(m_db->db, groupFile);
        // A refusal ends here, before an ImportRun exists, and the message becomes the only row.
        if (start.status != ImportStart::Status::Ready) {
            progress.rows << QStringLiteral("refused: ") + start.message;
            return progress;
        }
        ImportRun importRun(m_db->db, *start.job, progress);
        bool ok = importRun.begin();
        // One call handles up to 50 records and returns true while there is more to do. If begin()
        // failed, no slice runs, but the run is still landed or discarded below.
        while (ok && importRun.step(50)) {}
        if (keep) {
            importRun.land();
            // Asked for after land(). After a discarded run m_notice keeps the empty text that
            // init() gave it.
            m_notice = start.job->endNotice();
        }
        else
            importRun.discard();
        return progress;
    }

    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        QSqlQuery q = m_db->db.query();
        // A query that fails prints its error and yields an empty list, so the printed warning is
        // the place to look when a comparison finds no rows.
        if (!q.exec(sql))
            qWarning() << q.lastError().text();
        while (q.next()) {
            QVariantList row;
            // A database null can arrive as a null that still carries a type. Turning it into a
            // plain QVariant() lets the expected lists write every null the same way.
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QVariant() : q.value(i));
            out << row;
        }
        return out;
    }
    // Gives the first column of the first row. No row at all and a stored null both come back as
    // an empty QVariant, so isNull() does not tell them apart.
    QVariant value(const QString &sql)
    {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() ? QVariant() : r.constFirst().value(0);
    }
    // The text is appended to the statement as it is, which lets callers pass a condition too, as
    // in "Notes WHERE Type <> '0'".
    int count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // Moments are stored as serial numbers. A null would be read as serial 0, so a column that may
    // be null needs its own check first.
    static Moment moment(const QVariant &stored) { return Moment::fromSerial(stored.toDouble()); }

private slots:
    void init()
    {
        m_db = std::make_unique<ImportDb>();
        QVERIFY(m_db->open());
        m_old = std::make_unique<OldFolder>();
        // Without this, a test whose import does not land would see the message of the test before
        // it.
        m_notice.clear();
        // A directory of its own gives each run an empty settings file, so settings that a test
        // does not write are absent.
        m_settingsDir = std::make_unique<QTemporaryDir>();
        m_backend = std::make_unique<IniSettingsBackend>(m_settingsDir->filePath(QStringLiteral("settings.ini")));
        m_settings = std::make_unique<SettingsStore>(*m_backend);
        m_options = Options();
        // Appointments and contacts get different sound files, so a stored name shows which group
        // of options it was taken from.
        m_options.appointments.playSound = true;
        m_options.appointments.soundFile = QStringLiteral("ring.wav");
        m_options.address.playSound = true;
        m_options.address.soundFile = QStringLiteral("birthday.wav");
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes"); // empty: the file is removed
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("were not found");
        const QString damaged = QStringLiteral("probably damaged");
        // One row for each file the offer demands, so a file added to that list is tested without
        // a change here.
        for (const QString &name : Version2Offer::requiredFiles())
            QTest::newRow(qPrintable(name + QStringLiteral(" missing"))) << name << QByteArray() << missing;
        // Content that is no text packet has a message of its own, distinct from the one for a
        // packet that is broken.
        QTest::newRow("binary") << "notes.cds" << QByteArray::fromHex("9619e0bd0000000000") << "cannot read";
        // The packet breaks off inside an element that is still open.
        QTest::newRow("damaged") << "notes.cds" << QByteArray("<DATAPACKET Version=\"2.0\"><METADATA>") << damaged;
        // Entity a is ten characters long and each entity from b to g repeats the one before it
        // ten times, so the single value &g; stands for 10 to the power of 7, or ten million
        // characters.
        const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">"
                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                                "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                                "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
                                "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"STitle\" "
                                "fieldtype=\"string\" WIDTH=\"20\"/></FIELDS></METADATA><ROWDATA><ROW STitle=\"&g;\"/>"
                                "</ROWDATA></DATAPACKET>";
        QTest::newRow("entity bomb") << "notes.cds" << bomb << damaged;
        // A packet without the fields the conversion reads.
        QTest::newRow("field missing") << "addr2.cds" << writeDataPacket(OldFile({"ID1:d", "RNo:i"}).table) << damaged;
        // The fields no conversion reads are still read, and checked.
        QTest::newRow("unread field damaged")
            << "tasks.cds"
            << writeDataPacket(OldFolder().tasks.table).replace("</ROWDATA>", "<ROW B_DOW=\"x\"/></ROWDATA>") << damaged;
        // RNo is declared as text where an integer is expected. The packet has no rows, so the
        // declaration alone is enough for the refusal.
        QTest::newRow("field of another type")
            << "addr2.cds" << writeDataPacket(OldFile({"ID1:d", "RNo:t", "FieldName:t", "Contents:m"}).table) << damaged;
    }
    void refusals()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // The note and its top-level group would be converted if the import went ahead, so finding
        // no notes at the end really shows that nothing was written.
        m_old->notes.add({{"ID0", ""}, {"STitle", "kept out"}});
        m_old->groups.add({{"Type", "2"}, {"ID0", ""}});
        // The folder must be complete before one file is removed or replaced, and the run must
        // then go through runWritten(), which leaves the change in place.
        QVERIFY(m_old->write());
        if (bytes.isEmpty())
            QVERIFY(QFile::remove(m_old->path(file)));
        else
            m_old->replace(file, bytes);
        const RecordedProgress progress = runWritten();
        // A refusal is the whole outcome: one row, with no converter reporting its own status.
        QCOMPARE(progress.rows.size(), 1);
        QVERIFY2(progress.rows.constFirst().startsWith(QStringLiteral("refused: ")), qPrintable(progress.rows.constFirst()));
        QVERIFY2(progress.rows.constFirst().contains(message), qPrintable(progress.rows.constFirst()));
        QCOMPARE(count(QStringLiteral("Notes")), 0);
        // The setting stays absent, so a refused import does not count as done and the start-up
        // offer remains.
        QVERIFY(!m_settings->contains(QStringLiteral("Main/ShowImport")));
    }

    // The folder read on the thread pool gives what prepare() reads itself, refusals included; a
    // cancelled reading is not used, the folder is read again.
    void readingInTheBackground_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("expected");
        // The converters report in this order, so other tests pick a status by position: 0 for
        // tasks, 1 for contacts, 2 for alarms and 3 for notes.
        const QStringList imported{"Tasks List ok", "Address Book ok", "Alarms ok", "Notes ok"};
        // The enum travels as an int and is cast back in the test, so it need not be declared as a
        // metatype.
        QTest::newRow("in prepare") << int(Reading::InPrepare) << QString() << imported;
        QTest::newRow("read") << int(Reading::InBackground) << QString() << imported;
        QTest::newRow("cancelled, read again") << int(Reading::Cancelled) << QString() << imported;
        QTest::newRow("refused") << int(Reading::InBackground) << QStringLiteral("addr2.cds")
                                 << QStringList{"refused: Some of the Ambrell database files were not found. Import was aborted."};
    }
    void readingInTheBackground()
    {
        QFETCH(int, reading);
        QFETCH(QString, removed);
        QFETCH(QStringList, expected);
        m_old->groups.add({{"Type", "2"}, {"ID0", "Work"}, {"Open", "1"}});
        // Odd numbers go to Work and even ones to the unlisted top level, 150 each. The titles
        // count down from 299, so the file order is the reverse of the number order.
        for (int i = 0; i < 300; ++i)
            m_old->notes.add({{"ID0", i % 2 ? "Work" : ""}, {"STitle", QStringLiteral("note %1").arg(299 - i)}});
        QVERIFY(m_old->write());
        if (!removed.isEmpty())
            QVERIFY(QFile::remove(m_old->path(removed)));
        // The file was removed before the reading starts, so the refused row shows that a failure
        // found in the background still comes out of prepare().
        const RecordedProgress progress = runWritten(true, Reading(reading));
        QCOMPARE(progress.rows, expected);
        // The Work folder and its 150 notes; the other 150 belong to no group the folder names.
        QCOMPARE(count(QStringLiteral("Notes")), removed.isEmpty() ? 151 : 0);
    }

    void groupsNotesAndFolders()
    {
        // Work is listed for both trees with different Open values, so a mix-up of the two would
        // show in the stored states. The unnamed groups admit top-level records and create no
        // folder.
        auto &g = m_old->groups;
        g.add({{"Type", "2"}, {"ID0", "Work"}, {"Open", "1"}});
        g.add({{"Type", "1"}, {"ID0", "Work"}, {"Open", "2"}});
        g.add({{"Type", "2"}, {"ID0", "Home"}, {"Open", "x"}});
        g.add({{"Type", "2"}, {"ID0", ""}, {"Open", "1"}});
        g.add({{"Type", "1"}, {"ID0", ""}});
        auto &n = m_old->notes;
        // Sets the placement fields together, with one value that is no number, to show that a bad
        // height does not cost the note its other values.
        n.add({{"ID0", "Work"}, {"STitle", "B open"}, {"Open", "1"}, {"Color", "3"}, {"Left", "10"}, {"Top", "20"},
               {"Width", "300"}, {"Height", "abc"}, {"OnTop", "Y"}, {"Notes", "one\r\ntwo\r\n"},
               {"DTTitle", dt(2020, 5, 6, 7, 8, 9)}});
        // Listed after "B open" but expected before it, which shows that the order comes from the
        // titles and not from the file.
        n.add({{"ID0", "Work"}, {"STitle", "A plain"}, {"Color", ""}, {"Open", "2"}});
        n.add({{"ID0", "Home"}, {"STitle", "bad colour"}, {"Color", "x"}});
        // A proper number, but expected to end like the unreadable colour: S_Color stays null.
        n.add({{"ID0", "Home"}, {"STitle", "out of range"}, {"Color", "12"}});
        n.add({{"ID0", ""}, {"STitle", "top"}});
        m_old->addresses.add({{"ID0", "Work"}, {"ID1", dt(2019, 1, 1)}, {"Title", "Ann"}});
        m_old->addresses.add({{"ID0", ""}, {"ID1", dt(2019, 1, 2)}, {"Title", "Bob"}});

        const RecordedProgress progress = run();
        QCOMPARE(progress.rows, (QStringList{"Tasks List ok", "Address Book ok", "Alarms ok", "Notes ok"}));
        // One step for each of the four converters.
        QCOMPARE(progress.position, 4);

        // Folders: one a named group in each tree; the state from Open "1", "2", anything else.
        QCOMPARE(rows("SELECT Title, State, OwnerID FROM Notes WHERE Type = '0' ORDER BY Title"),
                 (QList<QVariantList>{{"Home", QVariant(), "0"}, {"Work", "0", "0"}}));
        QCOMPARE(rows("SELECT Title, State FROM AddressBook WHERE Type = '0'"), (QList<QVariantList>{{"Work", "1"}}));
        // The IDs are given out during the import, so the owners expected below have to be looked
        // up by title.
        const QString work = value("SELECT ID FROM Notes WHERE Type = '0' AND Title = 'Work'").toString();
        const QString home = value("SELECT ID FROM Notes WHERE Type = '0' AND Title = 'Home'").toString();
        const QString workContacts = value("SELECT ID FROM AddressBook WHERE Type = '0'").toString();
        QCOMPARE(value("SELECT OwnerID FROM AddressBook WHERE Title = 'Ann'").toString(), workContacts);
        // A contact at the top level is owned by "0", while the top-level note below has a null
        // owner; code that looks for top-level records must handle both.
        QCOMPARE(value("SELECT OwnerID FROM AddressBook WHERE Title = 'Bob'").toString(), QStringLiteral("0"));

        // Notes, each group's by title; the placement and colour that are no numbers stay unwritten.
        const QList<QVariantList> notes = rows(
            "SELECT Title, OwnerID, S_Visible, S_Color, S_Left, S_Top, S_Width, S_Height, S_OnTop "
            "FROM Notes WHERE Type = '1' ORDER BY ID");
        const QVariant none;
        // ORDER BY ID shows the order of writing: the top level, then Home, then Work, although
        // group.cds lists Work first and the top level last.
        QCOMPARE(notes, (QList<QVariantList>{
                            {"top", none, "N", none, none, none, none, none, "N"},
                            {"bad colour", home, "N", none, none, none, none, none, "N"},
                            {"out of range", home, "N", none, none, none, none, none, "N"},
                            {"A plain", work, "N", none, none, none, none, none, "N"},
                            {"B open", work, "Y", qint64(NoteColors.at(3)), 10, 20, 300, none, "Y"},
                        }));
        // Pins the palette entry itself. The comparison above takes its value from the same table
        // and would still pass if that entry changed.
        QCOMPARE(qint64(NoteColors.at(3)), qint64(10053375));
        // The line ends become single line feeds, and the break at the end of the text is dropped.
        QCOMPARE(RichText::plainTextOfStored(value("SELECT Notes FROM Notes WHERE Title = 'B open'").toByteArray()),
                 QStringLiteral("one\ntwo"));
        // The time of change comes from DTTitle; a note without one gets null and not the time of
        // the import.
        QCOMPARE(moment(value("SELECT Modified FROM Notes WHERE Title = 'B open'")), at(2020, 5, 6, 7, 8, 9));
        QVERIFY(value("SELECT Modified FROM Notes WHERE Title = 'A plain'").isNull());
        QVERIFY(value("SELECT Notes FROM Notes WHERE Title = 'A plain'").isNull());
        // The landed import ends the start-up offer.
        QVERIFY(!Version2Offer::showImport(*m_settings));
    }

    // Rows of a group that group.cds does not list are not converted: the end message says so.
    void unlistedGroupsTold_data()
    {
        QTest::addColumn<QStringList>("groups"); // "type:name"
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("notes");    // stored, folders aside
        QTest::addColumn<int>("contacts"); // stored, folders aside
        // The first argument is the name of the converter and the second the number of records
        // left out.
        const QString told = QStringLiteral("%1: the file group.cds lists no group of %2 of the records; they were not imported.");
        QTest::newRow("every group listed") << QStringList{"2:", "2:Work", "1:", "1:Friends"} << QString() << 3 << 2;
        // Both notes with an empty ID0 lose their group, so the message counts 2 and just the note
        // in Work is stored.
        QTest::newRow("no top level of notes") << QStringList{"2:Work", "1:", "1:Friends"} << told.arg("Notes").arg(2)
                                               << 1 << 2;
        QTest::newRow("contacts' group unlisted")
            << QStringList{"2:", "2:Work", "1:"} << told.arg("Address Book").arg(1) << 3 << 1;
        // Work is listed under Type 1, which does not help the note: a group has to be listed for
        // the tree that its records belong to.
        QTest::newRow("notes' group listed for contacts only")
            << QStringList{"2:", "1:", "1:Work", "1:Friends"} << told.arg("Notes").arg(1) << 2 << 2;
        // A group listed twice is still one group: its records arrive once.
        QTest::newRow("groups listed twice")
            << QStringList{"2:", "2:", "2:Work", "2:Work", "1:", "1:", "1:Friends", "1:Friends"} << QString() << 3 << 2;
    }
    void unlistedGroupsTold()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, notice);
        QFETCH(int, notes);
        QFETCH(int, contacts);
        // "2:Work" splits into Type 2 and ID0 Work, and "2:" gives an empty ID0, the top level.
        for (const QString &group : std::as_const(groups))
            m_old->groups.add({{"Type", group.section(u':', 0, 0)}, {"ID0", group.section(u':', 1)}});
        m_old->notes.add({{"ID0", ""}, {"STitle", "top one"}});
        m_old->notes.add({{"ID0", ""}, {"STitle", "top two"}});
        m_old->notes.add({{"ID0", "Work"}, {"STitle", "work"}});
        m_old->addresses.add({{"ID0", ""}, {"ID1", dt(2019, 1, 1)}, {"Title", "Ann"}});
        m_old->addresses.add({{"ID0", "Friends"}, {"ID1", dt(2019, 1, 2)}, {"Title", "Bob"}});
        QCOMPARE(run().rows, (QStringList{"Tasks List ok", "Address Book ok", "Alarms ok", "Notes ok"}));
        QCOMPARE(m_notice, notice);
        // Folders are rows of the same table with Type 0, so they have to be kept out of the
        // count.
        QCOMPARE(count(QStringLiteral("Notes WHERE Type <> '0'")), notes);
        QCOMPARE(count(QStringLiteral("AddressBook WHERE Type <> '0'")), contacts);
        // Expects exactly one folder even where Work is listed twice, and none where it is not
        // listed for notes.
        QCOMPARE(count(QStringLiteral("Notes WHERE Type = '0' AND Title = 'Work'")), groups.contains(QStringLiteral("2:Work")) ? 1 : 0);
    }

    void addressBook()
    {
        // Must be set before the run. The 3 comes back as Remind_Before for the contacts whose
        // reminder is on, and it fits their data: 2 April is three days before the birthday on 5
        // April.
        m_settings->writeInt(QStringLiteral("Address/Remind"), 3);
        m_old->groups.add({{"Type", "1"}, {"ID0", ""}});
        auto &a = m_old->addresses;
        a.add({{"ID0", ""}, {"ID1", dt(2019, 1, 1)}, {"Title", "A none"}, {"Email", "a@x\r\nb@x"}});
        a.add({{"ID0", ""}, {"ID1", dt(2019, 1, 2)}, {"Title", "B off"}, {"Birthday", QDate(1980, 4, 5)}, {"Remind", "N"}});
        // Has both a next reminder and a postponed one; the postponed day is expected to win.
        a.add({{"ID0", ""}, {"ID1", dt(2019, 1, 3)}, {"Title", "C snoozed"}, {"Birthday", QDate(1980, 4, 5)},
               {"Remind", "Y"}, {"Remind_New", QDate(2027, 4, 2)}, {"Remind_Again", dt(2026, 7, 3, 17, 45)}});
        a.add({{"ID0", ""}, {"ID1", dt(2019, 1, 4)}, {"Title", "D next"}, {"Birthday", QDate(1980, 4, 5)},
               {"Remind", "Y"}, {"Remind_New", QDate(2027, 4, 2)}});
        a.add({{"ID0", ""}, {"ID1", dt(2019, 1, 5)}, {"Title", "E no day"}, {"Birthday", QDate(1980, 4, 5)},
               {"Remind", "Y"}});
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer has to be open for writing before save() can put the encoded picture into the
        // byte array.
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        a.add({{"ID0", ""}, {"ID1", dt(2019, 1, 6)}, {"Title", "F photo"}, {"Photo", png}});
        // A photo that cannot be read must not cost the contact: the record is expected with a
        // null photo.
        a.add({{"ID0", ""}, {"ID1", dt(2019, 1, 7)}, {"Title", "G bad photo"}, {"Photo", QByteArray("not a picture")}});
        // The two fields are added in reverse, so numbers handed out in order of arrival would
        // swap Phone and Company.
        m_old->fields.add({{"ID1", dt(2019, 1, 1)}, {"RNo", 2}, {"FieldName", "Phone"}, {"Contents", "555"}});
        m_old->fields.add({{"ID1", dt(2019, 1, 1)}, {"RNo", 1}, {"FieldName", "Company"}, {"Contents", "Acme"}});
        QCOMPARE(run().rows.value(1), QStringLiteral("Address Book ok"));

        const Moment birthday = at(1980, 4, 5);
        const QVariant none;
        // A title that is not found gives an empty list, which fails the comparison instead of
        // reading past the end.
        const auto record = [&](const char *title) {
            return rows(QStringLiteral("SELECT Birthday, Remind, Remind_Again, Remind_Check, Remind_Before, "
                                       "Remind_Before_Val, Alarm_Action, Play_Sound, Sound_File FROM AddressBook "
                                       "WHERE Title = '%1'").arg(QLatin1String(title)))
                .value(0);
        };
        // Expected moments go through the same conversion as stored ones, so the numbers can be
        // compared exactly.
        const auto serial = [](Moment m) { return QVariant(m.toSerial()); };
        // With no reminder the text columns hold empty strings and not nulls, and the lead is 0 in
        // spite of the setting.
        QCOMPARE(record("A none"), (QVariantList{none, none, "N", "N", 0, "", "", "", ""}));
        QCOMPARE(record("B off"), (QVariantList{serial(birthday), none, "N", "N", 0, "", "", "", ""}));
        // The day is taken from Remind_Again, but the old time of 17:45 is replaced by the fixed
        // one, 08:00:00.546. The "Y" in the third place marks the reminder as postponed.
        QCOMPARE(record("C snoozed"), (QVariantList{serial(birthday), serial(at(2026, 7, 3, 8, 0, 0, 546)), "Y", "Y",
                                                    3, "0", "", "Y", "birthday.wav"}));
        // Same fixed time, with the day from Remind_New and the postponed mark off.
        QCOMPARE(record("D next"), (QVariantList{serial(birthday), serial(at(2027, 4, 2, 8, 0, 0, 546)), "N", "Y", 3,
                                                 "0", "", "Y", "birthday.wav"}));
        // The reminder is switched on but the file names no day for it, so it is stored with the
        // check "G" and a null moment; the lead and the sound are still filled in.
        QCOMPARE(record("E no day"), (QVariantList{serial(birthday), none, "N", "G", 3, "0", "", "Y", "birthday.wav"}));

        QCOMPARE(rows("SELECT f.RNo, f.FieldName, f.Contents, f.AsTitle FROM AddressBookFields f JOIN AddressBook a "
                      "ON f.OwnerID = a.ID WHERE a.Title = 'A none' ORDER BY f.RNo"),
                 (QList<QVariantList>{{1, "Company", "Acme", "0"}, {2, "Phone", "555", "0"}}));
        // Unlike the text of a note, the addresses keep their line ends as they were.
        QCOMPARE(value("SELECT Email FROM AddressBook WHERE Title = 'A none'").toString(), QStringLiteral("a@x\r\nb@x"));
        const QImage photo = QImage::fromData(value("SELECT Photo FROM AddressBook WHERE Title = 'F photo'").toByteArray(), "PNG");
        // The source was 40 by 30, so this shows that the photo is brought to a set size on import
        // and not stored as it came.
        QCOMPARE(photo.size(), QSize(79, 93));
        QVERIFY(value("SELECT Photo FROM AddressBook WHERE Title = 'G bad photo'").isNull());
    }

    // The dates still lie three days apart, yet the lead is 0: it is taken from the setting and
    // not worked out from Remind_New and the birthday.
    void leadWithoutSetting()
    {
        m_old->groups.add({{"Type", "1"}, {"ID0", ""}});
        m_old->addresses.add({{"ID0", ""}, {"ID1", dt(2019, 1, 4)}, {"Title", "D"}, {"Birthday", QDate(1980, 4, 5)},
                              {"Remind", "Y"}, {"Remind_New", QDate(2027, 4, 2)}});
        run();
        QCOMPARE(value("SELECT Remind_Before FROM AddressBook WHERE Title = 'D'").toInt(), 0);
    }

    void reminderLeads_data()
    {
        QTest::addColumn<qint64>("leadMs");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("stored");
        // The type must be exactly that of the column, qint64, or Qt Test rejects the row; that is
        // also why the 30 seconds are written with LL.
        const qint64 minute = 60000, hour = 60 * minute, day = 24 * hour;
        // The lead is stored in the largest unit that fits, rounded down to a whole number: unit 3
        // is weeks, 2 days, 1 hours and 0 minutes. Seven days make exactly one week.
        QTest::newRow("7 days") << 7 * day << "Y" << 1 << "3" << "Y";
        QTest::newRow("10 days") << 10 * day << "Y" << 1 << "3" << "Y";
        // 36 hours are one and a half days and are stored as 1 day.
        QTest::newRow("36 hours") << 36 * hour << "Y" << 1 << "2" << "Y";
        QTest::newRow("90 minutes") << 90 * minute << "Y" << 1 << "1" << "Y";
        QTest::newRow("45 minutes") << 45 * minute << "Y" << 45 << "0" << "Y";
        // Less than a minute leaves 0 minutes.
        QTest::newRow("30 seconds") << 30000LL << "Y" << 0 << "0" << "Y";
        // A negative lead puts the reminder an hour after the begin; the amount is then 0 and not
        // a negative number.
        QTest::newRow("after the begin") << -hour << "Y" << 0 << "0" << "Y";
        // The lead is converted as usual, but the check becomes "G" and not "N": there was a
        // reminder, and it was switched off.
        QTest::newRow("old N") << 45 * minute << "N" << 45 << "0" << "G";
    }
    void reminderLeads()
    {
        QFETCH(qint64, leadMs);
        QFETCH(QString, check);
        QFETCH(int, amount);
        QFETCH(QString, unit);
        QFETCH(QString, stored);
        // Ahead of the clock: a reminder already past would arrive given.
        const QDateTime begin = dt(2026, 9, 4, 10);
        const QDateTime remind = begin.addMSecs(-leadMs);
        m_old->task({{"B_Date", begin}, {"End_Date", begin.addSecs(3600)}, {"Remind", remind}, {"Remind_Check", check}});
        QCOMPARE(run().rows.value(0), QStringLiteral("Tasks List ok"));
        const QVariantList row =
            rows("SELECT Remind_Before, Remind_Before_Val, Remind_Check, Remind, Play_Sound, Sound_File FROM Tasks").value(0);
        QCOMPARE(row.value(0).toInt(), amount);
        QCOMPARE(row.value(1).toString(), unit);
        QCOMPARE(row.value(2).toString(), stored);
        // The stored moment stays where it was, whatever the unit rounded.
        QCOMPARE(moment(row.value(3)), at(2026, 9, 4, 10).addMSecs(-leadMs));
        // The sound comes from the appointment options set in init(), as the old file has no field
        // for it.
        QCOMPARE(row.value(4).toString(), QStringLiteral("Y"));
        QCOMPARE(row.value(5).toString(), QStringLiteral("ring.wav"));
    }

    void tasksSkippedAndKept()
    {
        // Four tasks go in and two come out: the one without an end and the one of another Type
        // are left out. A Complete that is no number does not drop its task and counts as 0.
        m_old->task({{"Task", "no end"}, {"End_Date", QVariant()}});
        m_old->task({{"Task", "bad complete"}, {"Complete", "abc"}, {"ID", dt(2001, 1, 1)}});
        m_old->task({{"Task", "later"}, {"Complete", "70"}, {"ID", dt(2001, 1, 2)}});
        m_old->task({{"Task", "other type"}, {"Type", "1"}});
        run();
        // With no Remind in the file the check is "N" and the unit stays empty, not "0".
        QCOMPARE(rows("SELECT Task, Completion, Priority, Remind_Check, Remind_Before_Val FROM Tasks ORDER BY ID"),
                 (QList<QVariantList>{{"bad complete", 0, "2", "N", ""}, {"later", 70, "2", "N", ""}}));
    }

    void recurrence_data()
    {
        QTest::addColumn<QDateTime>("begin");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QVariant>("perDate");
        QTest::addColumn<QVariantList>("expected"); // Repeat, Count_Val, Week_Days, Day_M, Month_Y, Per_Type
        QTest::newRow("none") << dt(2026, 3, 4, 10) << "0" << QVariant() << QVariantList{"0", 0, "", 0, 0, "0"};
        QTest::newRow("daily") << dt(2026, 3, 4, 10) << "1" << QVariant() << QVariantList{"11", 1, "", 0, 0, "0"};
        // Week_Days holds seven flags starting with Sunday. 4 March 2026 is a Wednesday, so the
        // fourth flag is set.
        QTest::newRow("weekly Wednesday") << dt(2026, 3, 4, 10) << "2" << QVariant()
                                          << QVariantList{"2", 1, "0001000", 0, 0, "0"};
        QTest::newRow("weekly Sunday") << dt(2026, 3, 8, 10) << "2" << QVariant()
                                       << QVariantList{"2", 1, "1000000", 0, 0, "0"};
        // The day of the month comes from the begin and is kept as 31, although shorter months
        // have no such day.
        QTest::newRow("monthly 31 January") << dt(2026, 1, 31, 10) << "3" << QVariant()
                                            << QVariantList{"31", 1, "", 31, 0, "0"};
        // The only row with an end date, so also the only one with Per_Type 2. The rule is kept as
        // day 29 of month 2, and Count_Val is 0 where the other repeating rows have 1.
        QTest::newRow("yearly 29 February") << dt(2024, 2, 29, 10) << "4" << QVariant(dt(2030, 5, 6, 14, 30))
                                            << QVariantList{"41", 0, "", 29, 2, "2"};
    }
    void recurrence()
    {
        QFETCH(QDateTime, begin);
        QFETCH(QString, repeat);
        QFETCH(QVariant, perDate);
        QFETCH(QVariantList, expected);
        // The same rule for an appointment and an alarm.
        m_old->task({{"B_Date", begin}, {"End_Date", begin.addSecs(3600)}, {"Repeat", repeat}, {"Per_Date", perDate}});
        m_old->alarms.add({{"Task", "2"}, {"B_Date", begin}, {"Repeat", repeat}, {"Per_Date", perDate}});
        run();
        const QList<QVariantList> stored =
            rows("SELECT Repeat, Count_Val, Week_Days, Day_M, Month_Y, Per_Type, Per_Date FROM Tasks");
        // Alarms are stored in the Tasks table too, so one query finds both records.
        QCOMPARE(stored.size(), 2);
        for (const QVariantList &row : stored) {
            // Per_Date is checked apart, since the expected lists hold the first six columns.
            QCOMPARE(row.mid(0, 6), expected);
            if (perDate.isNull())
                QVERIFY(row.value(6).isNull());
            else
                QCOMPARE(moment(row.value(6)), at(2030, 5, 6));
        }
    }

    void alarms()
    {
        // The language name leads to the file Deutsch.lng in the old folder, so both have to be
        // spelled alike.
        m_settings->writeString(QStringLiteral("Main/Language"), QStringLiteral("Deutsch"));
        OldFile language({"Name:t", "Translated:t"});
        language.add({{"Name", "Alarm action System shut down"}, {"Translated", "Herunterfahren"}});
        // An empty translation is expected to fall back to the English text, "System restart".
        language.add({{"Name", "Alarm action System restart"}, {"Translated", ""}});
        QVERIFY(writeDataPacketFile(m_old->path(QStringLiteral("Deutsch.lng")), language.table));
        auto &a = m_old->alarms;
        // The title takes the first line of the message, while the description keeps both lines.
        a.add({{"ID", dt(2001, 1, 1)}, {"Task", "0"}, {"Message", "Call Ann\r\nabout the trip"}, {"B_Date", dt(2026, 7, 1, 9)}});
        // With no message the title has no colon and the description stays null. The date in May
        // is past, so the check becomes "G".
        a.add({{"ID", dt(2001, 1, 2)}, {"Task", "0"}, {"Message", ""}, {"B_Date", dt(2026, 5, 1, 9)}});
        a.add({{"ID", dt(2001, 1, 3)}, {"Task", "1"}, {"FileName", "x.exe"}, {"B_Date", dt(2026, 7, 1, 9)}});
        a.add({{"ID", dt(2001, 1, 4)}, {"Task", "2"}, {"B_Date", dt(2020, 7, 1, 9)}});
        a.add({{"ID", dt(2001, 1, 5)}, {"Task", "3"}, {"B_Date", dt(2026, 7, 1, 9)}});
        QCOMPARE(run().rows.value(2), QStringLiteral("Alarms ok"));
        const QVariant none;
        // The last column is 1 when begin, end and reminder are equal. With a null reminder SQL
        // gives null only if begin and end match and 0 if they do not, so the null expected for
        // past alarms still checks the end.
        QCOMPARE(rows("SELECT Task, Alarm_Tasks, Alarm_Action, Remind_Check, Remind_Before, Remind_Before_Val, "
                      "Completion, Priority, B_Date = End_Date AND B_Date = Remind FROM Tasks ORDER BY ID"),
                 (QList<QVariantList>{
                     {"Show message: Call Ann", none, "0", "Y", 0, "0", 0, "1", 1},
                     // Past: kept but given, so it neither reminds nor acts at the next start.
                     {"Show message", none, "0", "G", 0, "0", 0, "1", none},
                     {"Execute file: x.exe", "x.exe", "0", "Y", 0, "0", 0, "1", 1},
                     {"Herunterfahren", none, "0", "G", 0, "0", 0, "1", none},
                     {"System restart", none, "0", "Y", 0, "0", 0, "1", 1},
                 }));
        QCOMPARE(RichText::plainTextOfStored(value("SELECT Description FROM Tasks ORDER BY ID").toByteArray()),
                 QStringLiteral("Call Ann\nabout the trip"));
        QVERIFY(value("SELECT Description FROM Tasks WHERE Task = 'Show message'").isNull());
    }

    void importedRecordsArriveDisarmed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("action");    // as stored
        QTest::addColumn<QString>("check");     // as stored
        QTest::addColumn<bool>("remindKept");
        QTest::addColumn<QStringList>("notice"); // the counts the end message names
        // One date on each side of the fixed clock.
        const QDateTime future = dt(2026, 8, 1, 9), past = dt(2026, 5, 1, 9);
        QTest::newRow("message ahead") << "0" << future << "0" << "Y" << true << QStringList();
        QTest::newRow("message past") << "0" << past << "0" << "G" << false << QStringList{"1 reminder already"};
        // The stored action is 0 although the old alarm started a program; the end message counts
        // it so that the user learns of the change.
        QTest::newRow("program ahead") << "1" << future << "0" << "Y" << true << QStringList{"1 alarm action that"};
        QTest::newRow("shut down ahead") << "2" << future << "0" << "Y" << true << QStringList{"1 alarm action that"};
        QTest::newRow("restart ahead") << "3" << future << "0" << "Y" << true << QStringList{"1 alarm action that"};
        // Both reasons apply to the same alarm, and the reminder line is expected first.
        QTest::newRow("log off past") << "4" << past << "0" << "G" << false
                                      << QStringList{"1 reminder already", "1 alarm action that"};
        // A code without a known action has nothing to switch off, so there is no line in the
        // message.
        QTest::newRow("unknown code") << "7" << future << "0" << "Y" << true << QStringList();
    }
    void importedRecordsArriveDisarmed()
    {
        QFETCH(QString, code);
        QFETCH(QDateTime, when);
        QFETCH(QString, action);
        QFETCH(QString, check);
        QFETCH(bool, remindKept);
        QFETCH(QStringList, notice);
        m_old->alarms.add({{"Task", code}, {"FileName", "run.sh"}, {"B_Date", when}});
        QCOMPARE(run().rows.value(2), QStringLiteral("Alarms ok"));
        const QVariantList row = rows("SELECT Alarm_Action, Remind_Check, Remind FROM Tasks").value(0);
        QCOMPARE(row.value(0).toString(), action);
        QCOMPARE(row.value(1).toString(), check);
        QCOMPARE(!row.value(2).isNull(), remindKept);
        // The program to start is kept, so switching the action on again in the editor restores it.
        if (code == QLatin1String("1"))
            QCOMPARE(value("SELECT Alarm_Tasks FROM Tasks").toString(), QStringLiteral("run.sh"));
        // Splitting an empty text would give one empty line, so no message has to be turned into
        // an empty list here.
        const QStringList lines = m_notice.isEmpty() ? QStringList() : m_notice.split(QLatin1Char('\n'));
        // Has to come before the loop, which indexes the lines by the number of expected ones.
        QCOMPARE(lines.size(), notice.size());
        for (qsizetype k = 0; k < notice.size(); ++k)
            QVERIFY2(lines.at(k).startsWith(notice.at(k)), qPrintable(m_notice));
    }

    void damagedLanguageFileGivesEnglish()
    {
        m_settings->writeString(QStringLiteral("Main/Language"), QStringLiteral("Deutsch"));
        // run() writes just the seven tables, so this file survives it. The import is expected to
        // go on and to use the built-in English title.
        m_old->replace(QStringLiteral("Deutsch.lng"), "not a packet");
        m_old->alarms.add({{"Task", "4"}, {"B_Date", dt(2026, 7, 1, 9)}});
        run();
        QCOMPARE(value("SELECT Task FROM Tasks").toString(), QStringLiteral("User log off"));
    }

    void databaseFailureEndsOneConverter()
    {
        m_old->groups.add({{"Type", "1"}, {"ID0", "Friends"}});
        m_old->groups.add({{"Type", "2"}, {"ID0", ""}});
        m_old->addresses.add({{"ID0", "Friends"}, {"ID1", dt(2019, 1, 1)}, {"Title", "Ann"}});
        m_old->addresses.add({{"ID0", "Friends"}, {"ID1", dt(2019, 1, 2)}, {"Title", "Bob"}});
        // Belongs to Bob, so Ann can be written completely before the first insert into the field
        // table fails.
        m_old->fields.add({{"ID1", dt(2019, 1, 2)}, {"RNo", 1}, {"FieldName", "Phone"}, {"Contents", "555"}});
        m_old->alarms.add({{"Task", "0"}, {"B_Date", dt(2026, 7, 1, 9)}});
        m_old->notes.add({{"ID0", ""}, {"STitle", "note"}});
        QSqlQuery q = m_db->db.query();
        // The trigger makes that insert fail inside the database. Being temporary it lives in this
        // connection alone, so the name of the table has to be given with main.
        QVERIFY2(q.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.AddressBookFields "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")),
                 qPrintable(q.lastError().text()));
        const RecordedProgress progress = run();
        QCOMPARE(progress.rows, (QStringList{"Tasks List ok", "Address Book failed", "Alarms ok", "Notes ok"}));
        // The address book's savepoint took back its folder and Ann, written before the failure.
        QCOMPARE(count(QStringLiteral("AddressBook")), 0);
        // The alarm, converted after the failed address book, is stored as usual.
        QCOMPARE(count(QStringLiteral("Tasks")), 1);
        QCOMPARE(count(QStringLiteral("Notes")), 1);
        // The run as a whole has landed, so the offer ends even though one converter failed.
        QVERIFY(!Version2Offer::showImport(*m_settings));
    }

    void stoppedImportLeavesTheDatabase()
    {
        m_old->task({});
        m_old->groups.add({{"Type", "2"}, {"ID0", "Work"}});
        m_old->notes.add({{"ID0", "Work"}, {"STitle", "note"}});
        // The slices run to their end and everything is then taken back, so the empty tables show
        // the work of discard().
        run(false);
        QCOMPARE(count(QStringLiteral("Tasks")), 0);
        QCOMPARE(count(QStringLiteral("Notes")), 0);
        QVERIFY(Version2Offer::showImport(*m_settings));
        // The offer is still on because the setting was not touched, not because it was written as
        // true.
        QVERIFY(!m_settings->contains(QStringLiteral("Main/ShowImport")));
    }

    // A converter runs over several slices; a stop between two of them keeps or takes back the
    // rows written so far, the converter's own among them.
    void stopInsideAConverter_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("keep") << true;
        QTest::newRow("discard") << false;
    }
    void stopInsideAConverter()
    {
        QFETCH(bool, keep);
        // 120 tasks are more than two slices of 50, which leaves 20 to do when the run is stopped.
        for (int n = 0; n < 120; ++n)
            m_old->task({{"Task", QStringLiteral("Task %1").arg(n)}, {"B_Date", dt(2026, 3, 4, 10).addDays(n)},
                         {"End_Date", dt(2026, 3, 4, 11).addDays(n)}});
        m_old->notes.add({{"ID0", ""}, {"STitle", "note"}});
        QVERIFY(m_old->write());
        // The steps of runWritten() are repeated by hand here, because that helper runs the slices
        // to the end and leaves no place to stop.
        Version2FileImporter importer(m_clock, *m_settings, &m_options);
        ImportStart start = importer.prepare(m_db->db, m_old->path(QStringLiteral("group.cds")));
        QVERIFY(start.job);
        RecordedProgress progress;
        ImportRun importRun(m_db->db, *start.job, progress);
        QVERIFY(importRun.begin());
        QVERIFY(importRun.step(50));
        QVERIFY(importRun.step(50));
        // Two slices in, the appointments are still under way.
        QVERIFY(progress.rows.isEmpty());
        QCOMPARE(importRun.importedCount(), 100);
        if (keep) {
            // Landing is allowed halfway: the 100 tasks stay, and the other 20 are not fetched
            // later.
            QVERIFY(importRun.land());
        } else {
            importRun.discard();
        }
        QCOMPARE(count(QStringLiteral("Tasks")), keep ? 100 : 0);
        QCOMPARE(count(QStringLiteral("Notes")), 0);
        // Keeping a part counts as an import and ends the offer, while discarding leaves it open.
        QCOMPARE(Version2Offer::showImport(*m_settings), !keep);
        // The run is over: no later slice writes anything.
        QVERIFY(!importRun.step(50));
        QCOMPARE(count(QStringLiteral("Tasks")), keep ? 100 : 0);
    }
};

// The generated file is included after the class because a Q_OBJECT class defined in a .cpp has
// its code compiled here, where its definition can be seen.
QTEST_MAIN(TestVersion2Import)
#include "tst_version2import.moc"
