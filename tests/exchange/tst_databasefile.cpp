// Export to and import from database files of the program: the round trip per list, refusals
// before anything is written, and a run that lands whole or not at all.

#include "data/database.h"
#include "data/passwordvault.h"
#include "data/schema.h"
#include "exchange/databasefileexport.h"
#include "exchange/databasefileimport.h"
#include "exchange/importrun.h"
#include "exchange/recordcopy.h"
#include "exportdb.h"
#include "../support/fulldiskvfs.h"
#include "../support/readonlymediavfs.h"
#include "importfixture.h"
#include "data/internallink.h"
#include "platform/keystore.h"
#include "richtext/hyperlinks.h"
#include "richtext/richdocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <QTextCursor>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A database with its own password vault; vaults made from one Keys share the user's key.
struct Keys
{
    std::shared_ptr<MemoryKeyStore> store = std::make_shared<MemoryKeyStore>();
    QString keyId;
    PasswordVault vault()
    {
        return PasswordVault(store, {[this] { return keyId; }, [this](const QString &id) { keyId = id; }});
    }
};

struct Place
{
    ExportDb data;
    Keys *keys = nullptr;
    std::optional<PasswordVault> vault;
    bool open(Keys &k)
    {
        keys = &k;
        if (!data.open())
            return false;
        vault.emplace(k.vault());
        return vault->check(data.db).finding == PasswordVault::Finding::None;
    }
    Database &db() { return data.db; }
    QString path() { return data.db.path(); }
    int count(const QString &sql)
    {
        QSqlQuery q = data.db.query();
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        QSqlQuery q = data.db.query();
        if (!q.exec(sql))
            return {{QVariant(q.lastError().text())}};
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    int allRecords() { return count(QStringLiteral("SELECT (SELECT count(*) FROM Tasks) + (SELECT count(*) FROM AddressBook) + (SELECT count(*) FROM Passwords) + (SELECT count(*) FROM Notes) + (SELECT count(*) FROM AddressBookFields)")); }
};

struct Outcome
{
    bool refused = false;
    QString message;
    bool landed = false;
    RecordedProgress progress;
    QString error;
    QString notice; // the end message's addition
};

Outcome importInto(Place &into, const QString &source, bool answerYes = true, QString *asked = nullptr,
                   std::optional<Moment> now = std::nullopt)
{
    Outcome out;
    DatabaseFileImport importer(*into.vault, {[&](const QString &question) {
                                                  if (asked)
                                                      *asked = question;
                                                  return answerYes;
                                              },
                                              [] { return QStringLiteral("key missing"); },
                                              [now] { return now.value_or(ExportDb::at(QDate(2026, 1, 1))); }});
    ImportStart start = importer.prepare(into.db(), source, into.path());
    if (start.status != ImportStart::Status::Ready) {
        out.refused = true;
        out.message = start.message;
        return out;
    }
    ImportRun run(into.db(), *start.job, out.progress);
    if (run.begin()) {
        while (run.step(3)) {
        }
        out.landed = run.state() == ImportRun::State::Ended && run.land();
    }
    out.error = run.error();
    out.notice = start.job->endNotice();
    return out;
}

DatabaseExportWriter::Result exportPage(Place &from, MainPage page, const QString &target, const QString &selected = {})
{
    ExportSelection selection;
    selection.page = page;
    selection.allRecords = selected.isEmpty();
    selection.selectedId = selected;
    return DatabaseFileExportWriter().write(from.db(), selection, target, {});
}

// A stored document of links, each "text" to its target.
QByteArray linkDocument(const QList<std::pair<QString, QString>> &links)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (const auto &[text, target] : links)
        RichText::insertLink(cursor, text, target);
    return RichText::saveDocument(&doc);
}

// The links of a stored document as "text=target".
QStringList linksOf(const QByteArray &stored)
{
    QTextDocument doc;
    if (RichText::loadDocument(stored, &doc) != RichText::LoadResult::Document)
        return {QStringLiteral("not a document")};
    QStringList links;
    for (const RichText::TextItem &item : RichText::taggedItems(&doc)) {
        if (item.jump)
            links << item.text + QLatin1Char('=') + item.tag;
    }
    return links;
}

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class TestDatabaseFile : public QObject
{
    Q_OBJECT

private:
    Keys m_keys;
    Place m_source;
    qint64 m_contact = 0;

    void fillSource()
    {
        ExportDb &d = m_source.data;
        const Moment begin = ExportDb::at(QDate(2026, 3, 4), QTime(9, 0));
        RowValues appointment;
        appointment.setText(QStringLiteral("Task"), QStringLiteral("Dentist")).setText(QStringLiteral("Type"), QStringLiteral("2"))
            .setText(QStringLiteral("OwnerID"), QStringLiteral("7")).setMoment(QStringLiteral("B_Date"), begin)
            .setMoment(QStringLiteral("End_Date"), begin.addMinutes(30)).setMoment(QStringLiteral("Remind"), begin)
            .setMoment(QStringLiteral("Modified"), begin).setBlob(QStringLiteral("Description"), ExportDb::document(QStringLiteral("Bring card")))
            .setText(QStringLiteral("S_Visible"), QStringLiteral("Y")).setInt(QStringLiteral("S_Left"), 40);
        d.add(QStringLiteral("Tasks"), appointment);
        d.appointment(QStringLiteral("Standup"), begin.addMinutes(60), QStringLiteral("1"));

        const qint64 folder = d.item(QStringLiteral("AddressBook"), QStringLiteral("Friends"), QStringLiteral("2"));
        RowValues contact;
        contact.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("OwnerID"), QString::number(folder))
            .setText(QStringLiteral("Title"), QStringLiteral("beta")).setText(QStringLiteral("State"), QStringLiteral("3"))
            .setMoment(QStringLiteral("Birthday"), ExportDb::at(QDate(1990, 5, 6), QTime(13, 30)))
            .setMoment(QStringLiteral("Modified"), begin).setText(QStringLiteral("CustomTitle"), QStringLiteral("stale"));
        m_contact = d.add(QStringLiteral("AddressBook"), contact);
        d.freeField(m_contact, 2, QStringLiteral("Phone"), QStringLiteral("555"));
        d.freeField(m_contact, 1, QStringLiteral("Company"), QStringLiteral("Acme"));
        d.item(QStringLiteral("AddressBook"), QStringLiteral("Alpha"));

        d.item(QStringLiteral("Passwords"), QStringLiteral("Vault folder"), QStringLiteral("2"));
        RowValues password;
        password.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("OwnerID"), QStringLiteral("0"))
            .setText(QStringLiteral("Title"), QStringLiteral("Bank")).setText(QStringLiteral("Passwords"), *m_source.vault->protect(QStringLiteral("s3cret")))
            .setMoment(QStringLiteral("Modified"), begin).setInt(QStringLiteral("S_Color"), 255);
        d.add(QStringLiteral("Passwords"), password);

        const qint64 notesFolder = d.item(QStringLiteral("Notes"), QStringLiteral("Work"), QStringLiteral("2"));
        RowValues note;
        note.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("OwnerID"), QString::number(notesFolder))
            .setText(QStringLiteral("Title"), QStringLiteral("Ideas")).setText(QStringLiteral("State"), QStringLiteral("5"))
            .setBlob(QStringLiteral("Notes"), ExportDb::document(QStringLiteral("Plan")))
            .setMoment(QStringLiteral("Modified"), begin);
        d.add(QStringLiteral("Notes"), note);
    }

    QString exportAll(MainPage page, const QString &name)
    {
        const QString target = m_source.data.dir.filePath(name);
        const DatabaseExportWriter::Result result = exportPage(m_source, page, target);
        return result.ok ? target : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_source.open(m_keys));
        fillSource();
    }

    // Every list out and back in: values equal, folders flattened, free fields at the new IDs.
    void roundTrip()
    {
        Place into;
        QVERIFY(into.open(m_keys));
        for (auto [page, name] : {std::pair{MainPage::Appointments, "a.abx"}, {MainPage::AddressBook, "b.abx"},
                                  {MainPage::Passwords, "c.abx"}, {MainPage::Notes, "d.abx"}}) {
            const QString file = exportAll(page, QLatin1String(name));
            QVERIFY2(!file.isEmpty(), name);
            QCOMPARE(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            const Outcome outcome = importInto(into, file);
            QVERIFY2(outcome.landed, qPrintable(outcome.message + outcome.error));
        }
        const QString columns = QStringLiteral("OwnerID, Type, Task, B_Date, End_Date, Remind, Per_Date, Description, S_Visible, S_Left");
        QCOMPARE(into.rows(QStringLiteral("SELECT %1 FROM Tasks ORDER BY ID").arg(columns)),
                 m_source.rows(QStringLiteral("SELECT %1 FROM Tasks ORDER BY ID").arg(columns)));
        QCOMPARE(into.count(QStringLiteral("SELECT count(*) FROM Tasks WHERE Modified IS NOT NULL")), 0);

        // Address records by ascending title get ascending IDs; the birthday keeps its day alone.
        const QList<QVariantList> contacts = into.rows(QStringLiteral(
            "SELECT Title, OwnerID, State, Birthday, Modified, CustomTitle, ID FROM AddressBook ORDER BY ID"));
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts.at(0).at(0).toString(), QStringLiteral("Alpha"));
        QCOMPARE(contacts.at(1).mid(0, 3), (QVariantList{QStringLiteral("beta"), QStringLiteral("0"), QStringLiteral("3")}));
        QCOMPARE(contacts.at(1).at(3).toDouble(), double(ExportDb::at(QDate(1990, 5, 6)).toSerial()));
        QVERIFY(contacts.at(1).at(4).isNull());
        QVERIFY(contacts.at(1).at(5).toString() != QLatin1String("stale"));
        QCOMPARE(into.rows(QStringLiteral("SELECT OwnerID, RNo, FieldName, Contents FROM AddressBookFields ORDER BY RNo")),
                 (QList<QVariantList>{{contacts.at(1).at(6).toString(), 1, QStringLiteral("Company"), QStringLiteral("Acme")},
                                      {contacts.at(1).at(6).toString(), 2, QStringLiteral("Phone"), QStringLiteral("555")}}));

        const QList<QVariantList> passwords = into.rows(QStringLiteral("SELECT Title, OwnerID, Passwords, Modified, S_Color FROM Passwords"));
        QCOMPARE(passwords.size(), 1);
        QCOMPARE(into.vault->reveal(passwords.at(0).at(2).toString()).text, QStringLiteral("s3cret"));
        QVERIFY(passwords.at(0).at(3).isNull());
        QCOMPARE(passwords.at(0).at(4).toInt(), 255);

        QCOMPARE(into.rows(QStringLiteral("SELECT Title, OwnerID, State, Notes, Modified FROM Notes")),
                 m_source.rows(QStringLiteral("SELECT Title, '0', State, Notes, Modified FROM Notes WHERE Type = '1'")));
    }

    // Export, then import into a fresh database: every carried column arrives with its type, NULL
    // as NULL (an empty text where none was stored reads as a damaged date or picture).
    void valuesKeepTheirType()
    {
        Place into;
        QVERIFY(into.open(m_keys));
        const QList<std::tuple<MainPage, RecordKind, QString>> lists = {
            {MainPage::Appointments, RecordKind::Appointment, QStringLiteral("1")},
            {MainPage::AddressBook, RecordKind::Address, QStringLiteral("Type = '1'")},
            {MainPage::Passwords, RecordKind::Password, QStringLiteral("Type = '1'")},
            {MainPage::Notes, RecordKind::Note, QStringLiteral("Type = '1'")}};
        for (const auto &[page, kind, items] : lists) {
            const QString file = exportAll(page, QStringLiteral("typed%1.abx").arg(int(page)));
            QVERIFY(!file.isEmpty());
            const Outcome outcome = importInto(into, file);
            QVERIFY2(outcome.landed, qPrintable(outcome.message + outcome.error));
            QStringList quoted;
            for (const RecordCopy::Column &column : RecordCopy::columnsOf(kind))
                if (column.carry == RecordCopy::Carry::Stored && qstrcmp(column.name, "Passwords") != 0)
                    quoted.append(QStringLiteral("quote(\"%1\")").arg(QLatin1String(column.name)));
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY 1")
                                    .arg(quoted.join(QStringLiteral(" || '|' || ")), RecordCopy::tableOf(kind), items);
            const QList<QVariantList> arrived = into.rows(sql);
            QCOMPARE(arrived, m_source.rows(sql));
            QVERIFY(!arrived.isEmpty());
            QVERIFY2(arrived.first().first().toString().contains(QLatin1String("NULL")), qPrintable(arrived.first().first().toString()));
        }
        QCOMPARE(into.rows(QStringLiteral("SELECT quote(FieldName), quote(Contents) FROM AddressBookFields ORDER BY RNo")),
                 m_source.rows(QStringLiteral("SELECT quote(FieldName), quote(Contents) FROM AddressBookFields ORDER BY RNo")));
    }

    // Stopped midway and kept: the internal links of what landed are rewritten as after a whole
    // run, never left naming the source's IDs (which here belong to other local records).
    void keptPartHasItsLinksRewritten()
    {
        Place from;
        QVERIFY(from.open(m_keys));
        const Moment begin = ExportDb::at(QDate(2030, 1, 1), QTime(9, 0));
        const qint64 linked = from.data.appointment(QStringLiteral("linked"), begin);
        for (int i = 0; i < 59; ++i)
            from.data.appointment(QStringLiteral("filler"), begin);
        RowValues note;
        note.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), QStringLiteral("Linking"))
            .setBlob(QStringLiteral("Notes"), linkDocument({{QStringLiteral("meeting"), InternalLink::make(RecordKind::Appointment, linked)},
                                                            {QStringLiteral("later"), InternalLink::make(RecordKind::Note, 1000)}}));
        from.data.add(QStringLiteral("Notes"), note);
        for (int i = 0; i < 60; ++i)
            from.data.item(QStringLiteral("Notes"), QStringLiteral("Z later"));

        Place into;
        QVERIFY(into.open(m_keys));
        for (int i = 0; i < 70; ++i)
            into.data.appointment(QStringLiteral("local"), begin);
        DatabaseFileImport importer(*into.vault, {[](const QString &) { return true; }, [] { return QString(); }, {}});
        ImportStart start = importer.prepare(into.db(), from.path(), into.path());
        QCOMPARE(start.status, ImportStart::Status::Ready);
        RecordedProgress progress;
        ImportRun run(into.db(), *start.job, progress);
        QVERIFY(run.begin());
        QVERIFY(run.step(50));
        QVERIFY(run.step(50));
        QVERIFY(run.isRunning());
        QVERIFY(run.land());
        QCOMPARE(into.count(QStringLiteral("SELECT count(*) FROM Notes WHERE Title = 'Z later'")), 39);
        const qint64 arrived = into.count(QStringLiteral("SELECT ID FROM Tasks WHERE Task = 'linked'"));
        QVERIFY(arrived > 70);
        const QList<QVariantList> stored = into.rows(QStringLiteral("SELECT Notes FROM Notes WHERE Title = 'Linking'"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(linksOf(stored.first().first().toByteArray()),
                 QStringList{QStringLiteral("meeting=") + InternalLink::make(RecordKind::Appointment, arrived)});
        QCOMPARE(start.job->endNotice(), QStringLiteral("1 link to a record that was not imported was turned into plain text."));
    }

    // A source written with a key this computer lacks: asked first; Yes brings empty passwords.
    void sourceKeyMissing()
    {
        const QString file = exportAll(MainPage::Passwords, QStringLiteral("keyed.abx"));
        QVERIFY(!file.isEmpty());
        for (bool yes : {false, true}) {
            Keys otherKeys;
            Place into;
            QVERIFY(into.open(otherKeys));
            QString asked;
            const Outcome outcome = importInto(into, file, yes, &asked);
            QVERIFY(asked.contains(QLatin1String("keyed.abx")));
            QCOMPARE(outcome.landed, yes);
            QCOMPARE(outcome.refused, !yes);
            QCOMPARE(into.count(QStringLiteral("SELECT count(*) FROM Passwords")), yes ? 1 : 0);
            if (yes)
                QCOMPARE(into.vault->reveal(into.rows(QStringLiteral("SELECT Passwords FROM Passwords")).at(0).at(0).toString()).text, QString());
        }
    }

    // The open database named another way is never replaced nor read as a source.
    void selfReferenceRefused_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("symbolic link") << QStringLiteral("link.abx");
        QTest::newRow("dot slash") << QStringLiteral("./sub/../test.abx");
        QTest::newRow("hard link") << QStringLiteral("hard.abx");
    }
    void selfReferenceRefused()
    {
        QFETCH(QString, form);
        Place place;
        QVERIFY(place.open(m_keys));
        place.data.item(QStringLiteral("Notes"), QStringLiteral("Mine"));
        const QDir dir(place.data.dir.path());
        QVERIFY(dir.mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(place.path(), dir.filePath(QStringLiteral("link.abx"))));
        QCOMPARE(::link(QFile::encodeName(place.path()).constData(), QFile::encodeName(dir.filePath(QStringLiteral("hard.abx"))).constData()), 0);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QByteArray before = hashOf(place.path());
        const DatabaseExportWriter::Result written = exportPage(place, MainPage::Notes, form);
        const Outcome imported = importInto(place, form);
        QDir::setCurrent(previous);
        QVERIFY(!written.ok);
        QCOMPARE(written.message, QStringLiteral("Cannot export database to itself."));
        QCOMPARE(imported.message, QStringLiteral("Cannot import database to itself."));
        QCOMPARE(hashOf(place.path()), before);
    }

    void exportTargets()
    {
        const QDir dir(m_source.data.dir.path());
        // Hidden copies an export killed before its end left behind go with the next export to
        // that name; files of other names stay.
        const QStringList leftovers = {QStringLiteral(".existing.abx.ambrell-k3x9q.tmp"),
                                       QStringLiteral(".existing.abx.ambrell-k3x9q.tmp-journal"),
                                       QStringLiteral(".existing.abx.ambrell-0a.tmp")};
        const QStringList others = {QStringLiteral(".other.abx.ambrell-k3x9q.tmp"), QStringLiteral(".existing.abx.mine.tmp.bak"),
                                    QStringLiteral(".existing.abx.My-Copy.tmp"), QStringLiteral(".existing.abx.old.tmp")};
        for (const QString &name : leftovers + others) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // An existing target holds only the new rows afterwards.
        Place old;
        QVERIFY(old.open(m_keys));
        old.data.item(QStringLiteral("Notes"), QStringLiteral("Old note"));
        old.db().close();
        const QString existing = dir.filePath(QStringLiteral("existing.abx"));
        QVERIFY(QFile::copy(old.data.dir.filePath(QStringLiteral("test.abx")), existing));
        QVERIFY(exportPage(m_source, MainPage::Notes, existing).ok);
        for (const QString &name : leftovers)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString &name : others)
            QVERIFY2(QFile::remove(dir.filePath(name)), qPrintable(name));
        Place check;
        QVERIFY(check.data.db.open(existing, false).ok());
        QCOMPARE(check.rows(QStringLiteral("SELECT Title FROM Notes")), (QList<QVariantList>{{QStringLiteral("Ideas")}}));
        check.db().close();

        // "Selected record": one record with its free fields.
        const QString one = dir.filePath(QStringLiteral("one.abx"));
        QVERIFY(exportPage(m_source, MainPage::AddressBook, one, QString::number(m_contact)).ok);
        QVERIFY(check.data.db.open(one, false).ok());
        QCOMPARE(check.count(QStringLiteral("SELECT count(*) FROM AddressBook")), 1);
        QCOMPARE(check.count(QStringLiteral("SELECT count(*) FROM AddressBookFields WHERE OwnerID = (SELECT ID FROM AddressBook)")), 2);
        check.db().close();

        // An empty selection still makes a file, with no rows.
        const QString none = dir.filePath(QStringLiteral("none.abx"));
        QVERIFY(exportPage(m_source, MainPage::AddressBook, none, QStringLiteral("999999")).ok);
        QVERIFY(check.data.db.open(none, false).ok());
        QCOMPARE(check.allRecords(), 0);
        check.db().close();

        // Targets that cannot be made or replaced: a message, the old one as it was, no stray file.
        QVERIFY(!exportPage(m_source, MainPage::Notes, dir.filePath(QStringLiteral("missing/x.abx"))).ok);
        const QString folder = dir.filePath(QStringLiteral("folder.abx"));
        QVERIFY(dir.mkdir(QStringLiteral("folder.abx")));
        QFile inside(folder + QStringLiteral("/keep"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        const DatabaseExportWriter::Result failed = exportPage(m_source, MainPage::Notes, folder);
        QVERIFY(!failed.ok);
        QVERIFY(failed.message.startsWith(QLatin1String("Cannot create new database.")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/keep")));
        QVERIFY(QDir(dir).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A disk that fills up while the new file is written, wherever that is (the empty file's
    // tables, the rows, the end): the message says so in the same words, the old target stays,
    // and no copy is left behind.
    void exportOnAFullDisk()
    {
        const QDir dir(m_source.data.dir.path());
        const QString target = dir.filePath(QStringLiteral("full.abx"));
        QVERIFY(exportPage(m_source, MainPage::Notes, target).ok);
        const QByteArray before = hashOf(target);
        FullDiskVfs disk;
        QVERIFY(exportPage(m_source, MainPage::Notes, dir.filePath(QStringLiteral("counted.abx"))).ok);
        const int writes = disk.writes();
        QVERIFY(writes > 2);
        for (int full = 0; full < writes; ++full) {
            disk.failAfter(full, INT_MAX - disk.writes() - full);
            const int failuresBefore = disk.failures();
            const DatabaseExportWriter::Result result = exportPage(m_source, MainPage::Notes, target);
            disk.failAfter(-1);
            const QByteArray at = "full from write " + QByteArray::number(full);
            QVERIFY2(disk.failures() > failuresBefore, at.constData());
            QVERIFY2(!result.ok, at.constData());
            QCOMPARE(result.message, QStringLiteral("Cannot create new database.\nThe disk is full."));
            QCOMPARE(hashOf(target), before);
            QVERIFY(dir.entryList({QStringLiteral(".full.abx.*")}, QDir::Files | QDir::Hidden).isEmpty());
        }
    }

    // Refused before anything is written.
    void importRefusals_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << "gone" << "File was not found. Import was aborted.";
        QTest::newRow("protected") << "UPDATE Additional SET F_Value = 'x'" << "Database is password protected.";
        QTest::newRow("damaged") << "garbage" << "The file source.abx is damaged and cannot be imported.";
        QTest::newRow("empty file") << "empty" << "The file source.abx is not an Ambrell database.";
        QTest::newRow("a text file") << "text" << "The file source.abx is not an Ambrell database.";
        QTest::newRow("named pipe") << "pipe" << "source.abx is not a regular file.";
        QTest::newRow("missing column") << "ALTER TABLE Notes DROP COLUMN Notes"
                                        << "The file source.abx is not a complete Ambrell database (Notes.Notes is missing).";
        QTest::newRow("view") << "DROP TABLE AddressBookFields; CREATE VIEW AddressBookFields AS SELECT * FROM Notes"
                              << "(AddressBookFields is missing)";
        QTest::newRow("busy") << "busy" << "Error. The database already opened by other user.";
        QTest::newRow("unfinished change") << "hotjournal"
                                           << "The database source.abx was left in the middle of a change by the "
                                              "program that last wrote it. Let that program open it once, which undoes the "
                                              "unfinished change, then import it.\n";
        QTest::newRow("write-ahead on read-only media")
            << "wal" << "The database source.abx can only be read where files may be written beside it. "
                        "Copy it to a folder of your own, then import it.\n";
    }
    void importRefusals()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        Place source;
        QVERIFY(source.open(m_keys));
        source.data.appointment(QStringLiteral("Meeting"), ExportDb::at(QDate(2026, 1, 1)));
        source.data.item(QStringLiteral("Notes"), QStringLiteral("A note"));
        const QString path = source.data.dir.filePath(QStringLiteral("source.abx"));
        std::unique_ptr<QSqlQuery> holder;
        if (damage == QLatin1String("busy")) {
            holder = std::make_unique<QSqlQuery>(source.db().query());
            QVERIFY(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        } else {
            for (const QString &statement : damage.split(QStringLiteral("; ")))
                if (damage.contains(QLatin1Char(' ')))
                    QVERIFY2(source.db().exec(statement), qPrintable(source.db().lastError()));
            source.db().close();
        }
        const QString hot = source.data.dir.filePath(QStringLiteral("hot.abx"));
        if (damage == QLatin1String("hotjournal")) {
            // The file and its journal as a program killed in the middle of a change leaves them.
            const QString test = source.data.dir.filePath(QStringLiteral("test.abx"));
            sqlite3 *writer = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(test).constData(), &writer), SQLITE_OK);
            QCOMPARE(sqlite3_exec(writer,
                                  "PRAGMA cache_size = 10; BEGIN; CREATE TABLE Spill(x); INSERT INTO Spill "
                                  "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3000) "
                                  "SELECT randomblob(1000) FROM c;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QVERIFY(QFile::copy(test, hot));
            QVERIFY(QFile::copy(test + QStringLiteral("-journal"), hot + QStringLiteral("-journal")));
            sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(writer);
        }
        QVERIFY(QFile::rename(source.data.dir.filePath(QStringLiteral("test.abx")), path));
        if (damage == QLatin1String("hotjournal")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(hot, path));
            QVERIFY(QFile::rename(hot + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
        }
        if (damage == QLatin1String("wal")) {
            sqlite3 *writer = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
            QCOMPARE(sqlite3_exec(writer, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(writer);
        }
        if (damage == QLatin1String("gone") || damage == QLatin1String("pipe"))
            QVERIFY(QFile::remove(path));
        if (damage == QLatin1String("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (damage == QLatin1String("garbage")) {
            // A database file whose pages after the header are lost.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(100));
            f.write(QByteArray(4096, 'x'));
        }
        if (damage == QLatin1String("empty") || damage == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == QLatin1String("text"))
                f.write("Title,Text\nA note,x\n");
        }
        Place into;
        QVERIFY(into.open(m_keys));
        std::optional<ReadOnlyMediaVfs> media;
        if (damage == QLatin1String("wal"))
            media.emplace(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString());
        const Outcome outcome = importInto(into, path);
        media.reset();
        QVERIFY(outcome.refused);
        QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
        QCOMPARE(into.allRecords(), 0);
        if (holder)
            holder->exec(QStringLiteral("ROLLBACK"));
    }

    // An older file without the Passwords sticker columns and the password marker imports; the
    // upgrade adds the columns when such a file is opened as the database.
    void olderFileImports()
    {
        Place older;
        QVERIFY(older.data.open());
        older.data.item(QStringLiteral("Passwords"), QStringLiteral("Mail"));
        QVERIFY(older.db().exec(QStringLiteral("UPDATE Passwords SET Passwords = 'plain'")));
        QVERIFY(older.db().exec(QStringLiteral("DROP TABLE PasswordProtection")));
        for (const char *column : {"S_Visible", "S_Color", "S_Left", "S_Top", "S_Width", "S_Height", "S_OnTop", "S_Transparency"})
            QVERIFY(older.db().exec(QStringLiteral("ALTER TABLE Passwords DROP COLUMN %1").arg(QLatin1String(column))));
        const QString path = older.path();
        older.db().close();
        Place into;
        QVERIFY(into.open(m_keys));
        const Outcome outcome = importInto(into, path);
        QVERIFY2(outcome.landed, qPrintable(outcome.message + outcome.error));
        QCOMPARE(into.vault->reveal(into.rows(QStringLiteral("SELECT Passwords FROM Passwords")).at(0).at(0).toString()).text,
                 QStringLiteral("plain"));
        QVERIFY(older.db().open(path, false).ok());
        QCOMPARE(older.count(QStringLiteral("SELECT count(*) FROM pragma_table_info('Passwords') WHERE name LIKE 'S\\_%' ESCAPE '\\'")), 8);
    }

    // A failure in the last list leaves the open database as it was, every status row failed.
    void failureRollsBack()
    {
        Place into;
        QVERIFY(into.open(m_keys));
        QVERIFY(into.db().exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON Notes BEGIN SELECT RAISE(ABORT, 'disk says no'); END")));
        const Outcome outcome = importInto(into, m_source.path());
        QVERIFY(!outcome.landed);
        QVERIFY(outcome.error.contains(QLatin1String("disk says no")));
        QCOMPARE(outcome.progress.rows, (QStringList{QStringLiteral("Appointments failed"), QStringLiteral("Address Book failed"),
                                                      QStringLiteral("Passwords failed"), QStringLiteral("Notes failed")}));
        QCOMPARE(into.allRecords(), 0);
    }

    // What every importer applies: past reminders arrive given, risky alarm actions switched off
    // (counted for the end message), internal links follow their records or become plain text.
    void importRulesApplied()
    {
        Place from;
        QVERIFY(from.open(m_keys));
        ExportDb &d = from.data;
        const Moment now = ExportDb::at(QDate(2026, 6, 1), QTime(12, 0));
        auto appointment = [&](const QString &task, Moment remind, const QString &action) {
            RowValues v;
            v.setText(QStringLiteral("Task"), task).setText(QStringLiteral("Type"), QStringLiteral("1"))
                .setMoment(QStringLiteral("B_Date"), remind).setMoment(QStringLiteral("End_Date"), remind.addMinutes(30))
                .setMoment(QStringLiteral("Remind"), remind).setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"))
                .setText(QStringLiteral("Remind_Again"), QStringLiteral("Y")).setText(QStringLiteral("Alarm_Action"), action)
                .setText(QStringLiteral("Alarm_Tasks"), QStringLiteral("run.sh"));
            return d.add(QStringLiteral("Tasks"), v);
        };
        const qint64 past = appointment(QStringLiteral("past"), now.addMinutes(-1), QStringLiteral("1"));
        appointment(QStringLiteral("coming"), now.addMinutes(60), QStringLiteral("0"));
        appointment(QStringLiteral("shutdown"), now.addMinutes(60), QStringLiteral("2"));
        // A weekly meeting since a year ago: its reminder moves on to the next meeting.
        const qint64 weekly = appointment(QStringLiteral("weekly"), now.addDays(-364).addMinutes(10), QStringLiteral("0"));
        QVERIFY(d.db.updateById(QStringLiteral("Tasks"), weekly,
                                RowValues().setText(QStringLiteral("Repeat"), QStringLiteral("2"))
                                    .setInt(QStringLiteral("Count_Val"), 1)
                                    .setText(QStringLiteral("Week_Days"), QStringLiteral("0100000"))
                                    .setText(QStringLiteral("Per_Type"), QStringLiteral("0"))
                                    .setInt(QStringLiteral("Remind_Before"), 0)
                                    .setText(QStringLiteral("Remind_Before_Val"), QStringLiteral("0")))
                == WriteResult::Ok);
        RowValues contact;
        contact.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), QStringLiteral("Ann"))
            .setMoment(QStringLiteral("Remind"), now.addDays(-3)).setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
        const qint64 ann = d.add(QStringLiteral("AddressBook"), contact);
        const qint64 folder = d.item(QStringLiteral("Notes"), QStringLiteral("Folder"), QStringLiteral("2"));
        // A link forward too: the note that it names comes later in the same import.
        RowValues first;
        first.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), QStringLiteral("A"));
        const qint64 a = d.add(QStringLiteral("Notes"), first);
        RowValues second;
        second.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), QStringLiteral("B"))
            .setBlob(QStringLiteral("Notes"), linkDocument({{QStringLiteral("back"), InternalLink::make(RecordKind::Note, a)}}));
        const qint64 b = d.add(QStringLiteral("Notes"), second);
        QVERIFY(d.db.updateById(QStringLiteral("Notes"), a,
                                RowValues().setBlob(QStringLiteral("Notes"),
                                                    linkDocument({{QStringLiteral("meeting"), InternalLink::make(RecordKind::Appointment, past)},
                                                                  {QStringLiteral("ann"), InternalLink::make(RecordKind::Address, ann)},
                                                                  {QStringLiteral("folder"), InternalLink::make(RecordKind::Note, folder)},
                                                                  {QStringLiteral("gone"), InternalLink::make(RecordKind::Password, 99)},
                                                                  {QStringLiteral("gone too"), InternalLink::make(RecordKind::Password, 99)},
                                                                  {QStringLiteral("next"), InternalLink::make(RecordKind::Note, b)},
                                                                  {QStringLiteral("web"), QStringLiteral("https://example.org/")}})))
                == WriteResult::Ok);

        Place into;
        QVERIFY(into.open(m_keys));
        // Records already here shift the new IDs away from the source's.
        for (int i = 0; i < 5; ++i) {
            into.data.appointment(QStringLiteral("here"), now);
            into.data.item(QStringLiteral("Notes"), QStringLiteral("here"));
            into.data.item(QStringLiteral("AddressBook"), QStringLiteral("here"));
        }
        const Outcome outcome = importInto(into, from.path(), true, nullptr, now);
        QVERIFY2(outcome.landed, qPrintable(outcome.message + outcome.error));

        QCOMPARE(into.rows(QStringLiteral("SELECT Task, Remind_Check, Remind IS NULL, Remind_Again, Alarm_Action, Alarm_Tasks "
                                          "FROM Tasks WHERE Task <> 'here' ORDER BY ID")),
                 (QList<QVariantList>{{"past", "G", 1, "N", "0", "run.sh"},
                                      {"coming", "Y", 0, "Y", "0", "run.sh"},
                                      {"shutdown", "Y", 0, "Y", "0", "run.sh"},
                                      {"weekly", "Y", 0, "Y", "0", "run.sh"}}));
        QCOMPARE(into.rows(QStringLiteral("SELECT Remind FROM Tasks WHERE Task = 'weekly'")),
                 (QList<QVariantList>{{now.addMinutes(10).toSerial()}}));
        QCOMPARE(into.rows(QStringLiteral("SELECT Remind_Check, Remind IS NULL FROM AddressBook WHERE Title = 'Ann'")),
                 (QList<QVariantList>{{"G", 1}}));
        QVERIFY2(outcome.notice.contains(QLatin1String("2 reminders")), qPrintable(outcome.notice));
        QVERIFY2(outcome.notice.contains(QLatin1String("2 alarm actions")), qPrintable(outcome.notice));
        // The links to the folder and the two to the password, which stay behind, are told.
        QVERIFY2(outcome.notice.startsWith(QLatin1String("3 links to records that were not imported were turned into "
                                                         "plain text.\n")),
                 qPrintable(outcome.notice));

        const auto idOf = [&](const QString &sql) { return qint64(into.count(sql)); };
        const qint64 newPast = idOf(QStringLiteral("SELECT ID FROM Tasks WHERE Task = 'past'"));
        const qint64 newAnn = idOf(QStringLiteral("SELECT ID FROM AddressBook WHERE Title = 'Ann'"));
        const qint64 newA = idOf(QStringLiteral("SELECT ID FROM Notes WHERE Title = 'A'"));
        const qint64 newB = idOf(QStringLiteral("SELECT ID FROM Notes WHERE Title = 'B'"));
        QVERIFY(newPast != past && newAnn != ann && newA != a && newB != b);
        const auto storedOf = [&](const QString &title) {
            const QList<QVariantList> rows = into.rows(QStringLiteral("SELECT Notes FROM Notes WHERE Title = '%1'").arg(title));
            return rows.isEmpty() ? QByteArray() : rows.first().first().toByteArray();
        };
        QCOMPARE(linksOf(storedOf(QStringLiteral("A"))),
                 (QStringList{QStringLiteral("meeting=") + InternalLink::make(RecordKind::Appointment, newPast),
                              QStringLiteral("ann=") + InternalLink::make(RecordKind::Address, newAnn),
                              QStringLiteral("next=") + InternalLink::make(RecordKind::Note, newB),
                              QStringLiteral("web=https://example.org/")}));
        QCOMPARE(linksOf(storedOf(QStringLiteral("B"))),
                 QStringList{QStringLiteral("back=") + InternalLink::make(RecordKind::Note, newA)});

        // Nothing disarmed: nothing added to the end message.
        Place clean;
        QVERIFY(clean.open(m_keys));
        clean.data.appointment(QStringLiteral("plain"), now);
        QVERIFY(importInto(into, clean.path(), true, nullptr, now).notice.isEmpty());
    }

    // A page that reads as damaged only when the copy reaches it (an overflow page of a note's
    // text: counting the rows beforehand never reads it) ends the run; nothing lands.
    void pageCorruptMidCopyRollsBack()
    {
        Place from;
        QVERIFY(from.open(m_keys));
        from.data.appointment(QStringLiteral("copied first"), ExportDb::at(QDate(2026, 3, 4)));
        from.data.item(QStringLiteral("AddressBook"), QStringLiteral("Ann"));
        const QByteArray marker(64, 'Z');
        RowValues note;
        note.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), QStringLiteral("long"))
            .setBlob(QStringLiteral("Notes"), QByteArray(30000, 'Z'));
        QVERIFY(from.data.add(QStringLiteral("Notes"), note));
        const int pageSize = from.count(QStringLiteral("PRAGMA page_size"));
        QVERIFY(pageSize >= 512);
        const QString path = from.path();
        from.data.db.close();

        // Overflow pages begin with the number of the next one: point the first to none there is.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        qint64 overflow = -1;
        for (qint64 at = pageSize; at + pageSize <= bytes.size() && overflow < 0; at += pageSize) {
            if (bytes.mid(at + 4, marker.size()) == marker)
                overflow = at;
        }
        QVERIFY(overflow > 0);
        QVERIFY(file.seek(overflow));
        QVERIFY(file.write(QByteArray("\x7f\xff\xff\xf0", 4)) == 4);
        file.close();

        Place into;
        QVERIFY(into.open(m_keys));
        const Outcome outcome = importInto(into, path);
        QVERIFY2(!outcome.refused, qPrintable(outcome.message));
        QVERIFY(!outcome.landed);
        QCOMPARE(outcome.error, QStringLiteral("The file %1 is damaged and cannot be imported. Import was aborted.")
                                    .arg(QFileInfo(path).fileName()));
        QCOMPARE(outcome.progress.rows, (QStringList{QStringLiteral("Appointments failed"), QStringLiteral("Address Book failed"),
                                                      QStringLiteral("Notes failed")}));
        QCOMPARE(into.allRecords(), 0);
    }

    void emptyAndFolderOnlySources()
    {
        Place empty;
        QVERIFY(empty.open(m_keys));
        Place into;
        QVERIFY(into.open(m_keys));
        Outcome outcome = importInto(into, empty.path());
        QVERIFY(outcome.landed);
        QVERIFY(outcome.progress.rows.isEmpty());
        QCOMPARE(outcome.progress.maximum, 0);

        empty.data.item(QStringLiteral("Notes"), QStringLiteral("Only a folder"), QStringLiteral("2"));
        outcome = importInto(into, empty.path());
        QVERIFY(outcome.landed);
        QCOMPARE(outcome.progress.rows, QStringList{QStringLiteral("Notes ok")});
        QCOMPARE(outcome.progress.maximum, 1);
        QCOMPARE(into.allRecords(), 0);
    }
};

QTEST_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
