#include "../exchange/exportdb.h"
#include "../reports/reportsample.h"
#include "../reports/savedreport.h"
#include "../support/fulldisk.h"
#include "../support/fulldiskvfs.h"

#include "data/database.h"
#include "data/passwordvault.h"
#include "data/schema.h"
#include "exchange/databasefileexport.h"
#include "exchange/delimitedtext.h"
#include "exchange/exportformat.h"
#include "exchange/exportselection.h"
#include "exchange/textexportwriter.h"
#include "platform/autostart.h"
#include "platform/filefaulttext.h"
#include "platform/keystore.h"
#include "platform/print/qtprinterdevice.h"
#include "reports/reportfiles.h"
#include "reports/reportpaginator.h"
#include "reports/ui/reportprinting.h"
#include "shell/cabinetarchive.h"
#include "shell/databasebackup.h"
#include "shell/languagetable.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/artworkcache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>

// Every writer of a file the program keeps, on a disk with no room: the old file stays byte for
// byte, the user is told why where the writer tells the user anything, and what the next start
// reads is sound.
namespace {

QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList allIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray keyLine(const char *keyId, char fill) { return KeyFileStore::line(QLatin1String(keyId), QByteArray(32, fill)); }

// A key store holding the keys of many databases: more than a nearly full disk has room for.
QByteArray keysOfManyDatabases()
{
    QByteArray lines = keyLine("another-database", 'a');
    for (int i = 0; i < 60; ++i)
        lines += keyLine(QByteArray("database-" + QByteArray::number(i)).constData(), char('b' + i % 20));
    return lines;
}

// Text that does not pack small: a cabinet of it is larger than a nearly full disk's room.
QString unpackable(int i) { return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1).toHex()); }

// Where a row keeps its files: `disk` is the folder on the disk that fills up, `home` an
// ordinary one (a database, a key file the user picked).
struct Place
{
    FullDisk &disk;
    QString home;
    QString homeFile(const QString &name) const { return home + QLatin1Char('/') + name; }
};

// One writer: its file on the full disk, the write (which brings the disk to full itself,
// around all of it or around the one file write that matters), the message it shows, and what
// the next start finds once the disk has room again.
struct Writer
{
    QString target;
    std::function<QString()> write; // the message the user sees; empty when it shows none
    bool tellsUser = true;
    std::function<void()> afterRestart = [] {};
};

// A key store whose writes meet the full disk; lookups read the disk as it is.
class KeyStoreOnFullDisk final : public KeyStore
{
public:
    KeyStoreOnFullDisk(FullDisk &disk, std::shared_ptr<KeyStore> keys) : m_disk(disk), m_keys(std::move(keys)) {}
    std::optional<QByteArray> find(const QString &keyId) override { return m_keys->find(keyId); }
    bool store(const QString &keyId, const QByteArray &key) override
    {
        return m_disk.whileFull([&] { return m_keys->store(keyId, key); });
    }
    QString storeError() const override { return m_keys->storeError(); }

private:
    FullDisk &m_disk;
    std::shared_ptr<KeyStore> m_keys;
};

// A database holding passwords as typed, as before they were first protected.
std::unique_ptr<Database> databaseWithClearPasswords(const QString &path, const QStringList &passwords)
{
    auto db = std::make_unique<Database>();
    if (!createEmptyDatabase(path) || !db->open(path, true).ok())
        return nullptr;
    for (const QString &password : passwords) {
        RowValues row;
        row.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Passwords"), password);
        if (!db->append(QStringLiteral("Passwords"), row))
            return nullptr;
    }
    return db;
}

QStringList storedPasswords(Database &db)
{
    QStringList out;
    Cursor c = db.select(QStringLiteral("SELECT Passwords FROM Passwords ORDER BY ID"));
    while (c.next())
        out << c.text(QStringLiteral("Passwords"));
    return out;
}

PasswordVault::KeyIdSetting keyIdIn(std::shared_ptr<QString> keyId)
{
    return {[keyId] { return *keyId; }, [keyId](const QString &id) { *keyId = id; }};
}

// A database protected with its own key, that key saved to a key file in `home`; the vault
// that reads it.
struct ProtectedDatabase
{
    std::unique_ptr<Database> db;
    std::shared_ptr<QString> keyId = std::make_shared<QString>();
    PasswordVault vault{std::make_shared<MemoryKeyStore>(), keyIdIn(keyId)};
    QString keyFile;

    explicit ProtectedDatabase(const Place &place)
    {
        db = databaseWithClearPasswords(place.homeFile(QStringLiteral("protected.abx")), {QStringLiteral("pw")});
        keyFile = place.homeFile(QStringLiteral("saved.key"));
        if (db && vault.check(*db).finding == PasswordVault::Finding::None)
            vault.saveKeyFile(keyFile);
    }
};

Writer keyStore(const Place &place)
{
    const QString path = place.disk.filePath(QStringLiteral("password-keys"));
    put(path, keysOfManyDatabases());
    return {path, [&disk = place.disk, path] {
                KeyFileStore keys(path);
                const bool stored = disk.whileFull([&] { return keys.store(QStringLiteral("new"), QByteArray(32, 'n')); });
                return stored ? QString() : keys.storeError();
            }};
}

// The first opening of a database whose passwords are not protected yet, while the key store
// cannot be written: nothing may be encrypted with a key that is not kept.
Writer firstProtection(const Place &place)
{
    const QString path = place.disk.filePath(QStringLiteral("password-keys"));
    put(path, keysOfManyDatabases());
    const QStringList passwords = {QStringLiteral("first"), QStringLiteral("second")};
    std::shared_ptr<Database> db = databaseWithClearPasswords(place.homeFile(QStringLiteral("ambrell.abx")), passwords);
    auto keyId = std::make_shared<QString>();
    Writer writer;
    writer.target = path;
    writer.write = [&disk = place.disk, path, db, keyId]() -> QString {
        if (!db)
            return QStringLiteral("no database");
        PasswordVault vault(std::make_shared<KeyStoreOnFullDisk>(disk, std::make_shared<KeyFileStore>(path)), keyIdIn(keyId));
        const PasswordVault::CheckResult result = vault.check(*db);
        if (result.finding != PasswordVault::Finding::NoKeyStore || vault.state() != PasswordVault::State::Clear)
            return QStringLiteral("protected with a key that was not kept");
        return result.error;
    };
    writer.afterRestart = [path, db, keyId, passwords] {
        QVERIFY(db);
        QCOMPARE(storedPasswords(*db), passwords);
        // The next start, with room on the disk, protects them with a key it keeps.
        PasswordVault vault(std::make_shared<KeyFileStore>(path), keyIdIn(keyId));
        QCOMPARE(vault.check(*db).finding, PasswordVault::Finding::None);
        PasswordVault later(std::make_shared<KeyFileStore>(path), keyIdIn(keyId));
        QCOMPARE(later.check(*db).finding, PasswordVault::Finding::None);
        const QStringList stored = storedPasswords(*db);
        QCOMPARE(stored.size(), passwords.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QVERIFY(stored.at(i).startsWith(QLatin1String("ENC1:")));
            QCOMPARE(later.reveal(stored.at(i)).text, passwords.at(i));
        }
        QVERIFY(KeyFileStore(path).find(QStringLiteral("another-database")));
    };
    return writer;
}

Writer saveKey(const Place &place)
{
    const QString path = place.disk.filePath(QStringLiteral("my.key"));
    put(path, keyLine("older-key", 'o'));
    auto source = std::make_shared<ProtectedDatabase>(place);
    return {path, [&disk = place.disk, path, source] {
                QString error;
                const auto saved = disk.whileFull([&] { return source->vault.saveKeyFile(path, &error); });
                return saved == PasswordVault::KeyFileResult::WriteFailed ? error : QStringLiteral("saved");
            }};
}

// Load Password Key on a computer whose key store is on the full disk.
Writer loadKey(const Place &place)
{
    const QString path = place.disk.filePath(QStringLiteral("password-keys"));
    put(path, keysOfManyDatabases());
    auto source = std::make_shared<ProtectedDatabase>(place);
    Writer writer;
    writer.target = path;
    writer.write = [&disk = place.disk, path, source]() -> QString {
        PasswordVault here(std::make_shared<KeyFileStore>(path), {});
        if (!source->db || here.check(*source->db).finding != PasswordVault::Finding::KeyMissing)
            return QStringLiteral("no locked database");
        QString error;
        const auto loaded = disk.whileFull([&] { return here.loadKeyFile(source->keyFile, &error); });
        // Refused: a key only this run holds would encrypt what is typed meanwhile.
        if (!here.isLocked())
            return QStringLiteral("unlocked without a kept key");
        return loaded == PasswordVault::KeyFileResult::StoreFailed ? error : QStringLiteral("kept");
    };
    writer.afterRestart = [path, source] {
        PasswordVault here(std::make_shared<KeyFileStore>(path), {});
        QCOMPARE(here.check(*source->db).finding, PasswordVault::Finding::KeyMissing);
        QCOMPARE(here.loadKeyFile(source->keyFile), PasswordVault::KeyFileResult::Ok);
        PasswordVault later(std::make_shared<KeyFileStore>(path), {});
        QCOMPARE(later.check(*source->db).finding, PasswordVault::Finding::None);
    };
    return writer;
}

Writer settings(const Place &place)
{
    const QString path = place.disk.filePath(QStringLiteral("Ambrell_Std.ini"));
    {
        IniSettingsBackend backend(path);
        SettingsStore store(backend);
        store.writeString(QStringLiteral("Main/Language"), QStringLiteral("German"));
        store.writeInt(QStringLiteral("Passwords/Sort"), 2);
        store.writeString(QStringLiteral("Notes/Last"), QString(4000, u'n'));
        store.commit();
    }
    Writer writer;
    writer.target = path;
    writer.write = [&disk = place.disk, path] {
        auto backend = std::make_unique<IniSettingsBackend>(path);
        SettingsStore store(*backend);
        store.writeString(QStringLiteral("Main/Language"), QStringLiteral("French"));
        const QString message = disk.whileFull([&] { return store.commit(); }) ? QString() : store.errorText();
        // Nor at the end, which writes what is still pending, while the disk is still full.
        disk.whileFull([&] {
            backend.reset();
            return 0;
        });
        return message;
    };
    writer.afterRestart = [path] {
        IniSettingsBackend backend(path);
        SettingsStore store(backend);
        QCOMPARE(store.readString(QStringLiteral("Main/Language")), QStringLiteral("German"));
        QCOMPARE(store.readInt(QStringLiteral("Passwords/Sort"), 0), 2);
        QCOMPARE(store.readString(QStringLiteral("Notes/Last")), QString(4000, u'n'));
    };
    return writer;
}

Writer autostart(const Place &place)
{
    const QString folder = place.disk.filePath(QStringLiteral("autostart"));
    const AutostartEntry entry(folder, {});
    put(entry.userFile(), AutostartEntry::desktopFileText(QStringLiteral("/old/ambrell"), QStringLiteral("/old/")));
    Writer writer;
    writer.target = entry.userFile();
    writer.write = [&disk = place.disk, entry] {
        QString error;
        return disk.whileFull([&] { return entry.install(QStringLiteral("/new/ambrell"), QStringLiteral("/new/"), &error); })
                   ? QStringLiteral("written")
                   : error;
    };
    return writer;
}

Writer languageCache(const Place &place)
{
    const QString source = QStringLiteral(AMBRELL_TEST_SOURCE_DIR "/tests/shell/data/Test.ln");
    const QString cache = place.disk.filePath(QStringLiteral("language-table"));
    put(cache, "a table kept for another file");
    Writer writer;
    writer.target = cache;
    writer.tellsUser = false; // the table is read from its file instead
    writer.write = [&disk = place.disk, source, cache] {
        LanguageTable table;
        return disk.whileFull([&] { return table.load(source, nullptr, cache); }) ? QString() : QStringLiteral("not loaded");
    };
    writer.afterRestart = [source, cache] {
        LanguageTable fromFile;
        QVERIFY(fromFile.load(source));
        LanguageTable next;
        QVERIFY(next.load(source, nullptr, cache));
        QCOMPARE(next.size(), fromFile.size());
        QVERIFY(next.size() > 0);
    };
    return writer;
}

Writer artworkCache(const Place &place)
{
    const QString cache = place.disk.filePath(QStringLiteral("artwork"));
    put(cache, "artwork drawn for another screen");
    Writer writer;
    writer.target = cache;
    writer.tellsUser = false; // drawn again at the next start
    writer.write = [&disk = place.disk, cache] {
        return disk.whileFull([&] { return ArtworkCache::refresh(cache, QSize(40, 30), 1.0); }) ? QStringLiteral("written")
                                                                                               : QString();
    };
    writer.afterRestart = [cache] { QVERIFY(ArtworkCache::load(cache, QSize(40, 30), 1.0).isNull()); };
    return writer;
}

// File > Backup over an older backup: the cabinet is written on the full disk (the database
// it packs is elsewhere).
Writer backupCabinet(const Place &place)
{
    const QString database = place.homeFile(QStringLiteral("ambrell.abx"));
    const QString cabinet = place.disk.filePath(QStringLiteral("ambrell.cab"));
    auto db = databaseWithClearPasswords(database, {QStringLiteral("old")});
    QString error;
    if (db)
        writeBackupCabinet(database, cabinet, &error);
    QStringList passwords;
    for (int i = 0; i < 100; ++i)
        passwords << unpackable(i);
    auto newer = std::shared_ptr<Database>(databaseWithClearPasswords(place.homeFile(QStringLiteral("newer.abx")), passwords));
    Writer writer;
    writer.target = cabinet;
    writer.write = [&disk = place.disk, cabinet, newer]() -> QString {
        QString error;
        const bool written = disk.whileFull([&] {
            return newer && CabinetArchive::write(cabinet, newer->path(), QLatin1String(BackupMemberName), &error);
        });
        return written ? QStringLiteral("written") : error;
    };
    writer.afterRestart = [cabinet] { QCOMPARE(DatabaseRestore::checkCabinet(cabinet), DatabaseRestore::Status::Restored); };
    return writer;
}

// A report saved again over its older self; an HTML page keeps its pictures too.
Writer savedReport(const Place &place, ReportFiles::Format format)
{
    const QString file = place.disk.filePath(QStringLiteral("report") + ReportFiles::extension(format));
    QTextDocument old;
    fillReport(&old, Qt::red);
    ReportFiles::save(old, file, format);
    const QStringList pictures = pictureFiles(file);
    QList<QByteArray> pictureBytes;
    for (const QString &picture : pictures)
        pictureBytes << bytesOf(picture);
    Writer writer;
    writer.target = file;
    writer.write = [&disk = place.disk, file, format] {
        QTextDocument report;
        fillReport(&report, Qt::blue, QStringLiteral("new ").repeated(1000));
        ReportFiles::Failure failure;
        return disk.whileFull([&] { return ReportFiles::save(report, file, format, &failure); })
                   ? QStringLiteral("saved")
                   : fileFaultText(failure.fault, failure.detail);
    };
    writer.afterRestart = [file, format, pictures, pictureBytes] {
        QCOMPARE(pictureFiles(file), pictures);
        QList<QByteArray> shown;
        for (const QString &picture : pictures)
            shown << bytesOf(picture);
        QCOMPARE(shown, pictureBytes);
        if (format == ReportFiles::Format::Html)
            QCOMPARE(allIn(QFileInfo(file).absolutePath() + QStringLiteral("/images")).size(), pictures.size());
    };
    return writer;
}

Writer rtfReport(const Place &place) { return savedReport(place, ReportFiles::Format::Rtf); }
Writer htmlReport(const Place &place) { return savedReport(place, ReportFiles::Format::Html); }

// Print to File over an older PDF.
Writer printToFile(const Place &place)
{
    const QString pdf = place.disk.filePath(QStringLiteral("report.pdf"));
    put(pdf, "the old PDF");
    Writer writer;
    writer.target = pdf;
    writer.write = [&disk = place.disk, pdf] {
        QTextDocument document;
        RichText::prepareDocument(&document);
        QTextCursor cursor(&document);
        buildSampleReport(cursor);
        QtPrinterDevice printer;
        printer.printer().setPageSize(QPageSize(QPageSize::A4));
        printer.printer().setOutputFileName(pdf);
        ReportPaginator pages(document, printer.device(), PrintSettings(), QDate(2026, 3, 14), QTime(10, 30));
        const bool printed = disk.whileFull([&] {
            return ReportPrinting::printPages(pages, printer, 1, INT_MAX, nullptr) == ReportPrinting::Outcome::Printed;
        });
        return printed ? QStringLiteral("printed") : fileFaultText(printer.fault(), printer.faultDetail());
    };
    return writer;
}

// File > Export to a text file over an older export.
Writer textExport(const Place &place, ExportFormat format)
{
    auto data = std::make_shared<ExportDb>();
    if (data->open())
        for (int i = 0; i < 250; ++i)
            data->item(QStringLiteral("Notes"), QStringLiteral("note %1").arg(i));
    TextExportWriter::Settings settings;
    settings.format = format;
    settings.target = place.disk.filePath(format == ExportFormat::Xml ? QStringLiteral("notes.xml") : QStringLiteral("notes.csv"));
    settings.text = DelimitedTextFormat::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("mm/dd/yyyy"));
    put(settings.target, QByteArray(64, 'o'));
    Writer writer;
    writer.target = settings.target;
    writer.write = [&disk = place.disk, data, settings] {
        ExportSelection notes;
        notes.page = MainPage::Notes;
        TextExportWriter export_(data->db, nullptr, notes, settings);
        return disk.whileFull([&] { return export_.run(); }) ? QStringLiteral("exported") : export_.error();
    };
    return writer;
}

Writer csvExport(const Place &place) { return textExport(place, ExportFormat::DelimitedText); }
Writer xmlExport(const Place &place) { return textExport(place, ExportFormat::Xml); }

// File > Export to a database file over an older export.
Writer databaseExport(const Place &place)
{
    auto data = std::make_shared<ExportDb>();
    if (data->open())
        for (int i = 0; i < 9; ++i)
            data->item(QStringLiteral("Notes"), QStringLiteral("note %1").arg(i));
    ExportSelection notes;
    notes.page = MainPage::Notes;
    const QString target = place.disk.filePath(QStringLiteral("notes.abx"));
    DatabaseFileExportWriter().write(data->db, notes, target, {});
    Writer writer;
    writer.target = target;
    writer.write = [&disk = place.disk, data, notes, target] {
        // SQLite calls a write past the file-size limit an I/O error, not a full disk: there the
        // database's writes meet the full disk as SQLite meets one.
        // (A nearly full disk too: the file it writes is a temporary one, whole or not at all.)
        std::optional<FullDiskVfs> sqliteDisk;
        if (disk.kind() == FullDisk::Kind::SizeLimit)
            sqliteDisk.emplace().failAfter(0, INT_MAX);
        const DatabaseExportWriter::Result result =
            disk.whileFull([&] { return DatabaseFileExportWriter().write(data->db, notes, target, {}); });
        return result.ok ? QStringLiteral("exported") : result.message;
    };
    return writer;
}

struct Row
{
    const char *name;
    Writer (*make)(const Place &);
    qint64 writes = LLONG_MAX; // bytes it writes at least: less room on the disk cuts its file
};

// One row per writer; a new writer of a kept file gets a row here, with a lower bound of what it
// writes.
const Row Rows[] = {
    {"key store", keyStore, 3500},
    {"first protection of passwords", firstProtection, 3500},
    {"Save Password Key", saveKey, 70},
    {"Load Password Key", loadKey, 3500},
    {"settings", settings, 4000},
    {"autostart entry", autostart, 140},
    {"language cache", languageCache, 400},
    {"artwork cache", artworkCache, 4000},
    {"backup cabinet", backupCabinet, 3500},
    {"report RTF", rtfReport, 4000},
    {"report HTML", htmlReport, 4000},
    {"Print to File", printToFile, 10000},
    {"CSV export", csvExport, 3500},
    {"XML export", xmlExport, 3500},
    {"database-file export", databaseExport, 100000},
};

// How much room a nearly full disk has left, in bytes.
constexpr rlim_t NearlyFullRooms[] = {64, 200, 1000, 3000};

} // namespace

class TestFileWriters : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheOldFileOnAFullDisk_data();
    void keepsTheOldFileOnAFullDisk();
};

void TestFileWriters::keepsTheOldFileOnAFullDisk_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("room");
    // The file-size limit works anywhere; a real full disk where the test may mount one.
    QList<FullDisk::Kind> kinds = {FullDisk::Kind::SizeLimit};
    if (FullDisk::canMount())
        kinds.append(FullDisk::Kind::Tmpfs);
    for (const FullDisk::Kind kind : kinds)
        for (int row = 0; row < int(std::size(Rows)); ++row)
            QTest::addRow("%s, %s", Rows[row].name, kind == FullDisk::Kind::Tmpfs ? "full tmpfs" : "file-size limit")
                << row << int(kind) << qint64(0);
    // A disk with a little room: a writer that writes in place leaves its file cut short there
    // (with none, a write stops before the first byte, at a lock file or at the open).
    for (const rlim_t room : NearlyFullRooms)
        for (int row = 0; row < int(std::size(Rows)); ++row)
            if (Rows[row].writes > qint64(room))
                QTest::addRow("%s, room for %d bytes", Rows[row].name, int(room))
                    << row << int(FullDisk::Kind::SizeLimit) << qint64(room);
}

void TestFileWriters::keepsTheOldFileOnAFullDisk()
{
    QFETCH(int, row);
    QFETCH(int, kind);
    QFETCH(qint64, room);
    FullDisk disk{FullDisk::Kind(kind), rlim_t(room)};
    QVERIFY(disk.isReady());
    QTemporaryDir home;
    const Place place{disk, home.path()};
    const Writer writer = Rows[row].make(place);
    const QByteArray old = bytesOf(writer.target);
    QVERIFY(!old.isEmpty());
    const QStringList before = allIn(QFileInfo(writer.target).absolutePath());

    const QString message = writer.write();

    QCOMPARE(bytesOf(writer.target), old);
    QCOMPARE(allIn(QFileInfo(writer.target).absolutePath()), before);
    if (writer.tellsUser)
        QVERIFY2(message.endsWith(diskFullText()), qPrintable(message));
    else
        QVERIFY2(message.isEmpty(), qPrintable(message));
    writer.afterRestart();
}

QTEST_MAIN(TestFileWriters)
#include "tst_filewriters.moc"
