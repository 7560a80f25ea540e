/*
 * Exercises language files from reading the table to storing the user's choice. uiText takes no
 * Language argument: a loaded Language changes what it returns until that object is destroyed, so
 * tests build their own on the stack. init() rebuilds the language folder before each test row,
 * and the fakes log calls or keep settings in memory, which lets tests compare order as well as
 * results. Message boxes go to an interceptor that collects them and answers Ok, and cleanup()
 * removes it again.
 */
#include "data/datapacket.h"
#include "shell/language.h"
#include "shell/languagetable.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/languageswitch.h"
#include "shell/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records the order in which windows are translated.
struct FakeWindow final : Translatable
{
    // The log is borrowed and shared between windows, so it must outlive them; sharing it is what
    // makes the order across windows visible.
    FakeWindow(QString name, QStringList *log) : name(std::move(name)), log(log) {}
    void translateTexts() override
    {
        log->append(name);
        // The caption is looked up at the moment of translation, so it shows which language was
        // active when this window's turn came.
        caption = uiText("Close Button", "Close");
    }
    void refreshAfterLanguageSwitch() override { log->append(name + QStringLiteral(" refresh")); }
    QString name;
    QStringList *log;
    QString caption;
};

// Writes a valid language file with the two text columns Name and Translated. An empty row list
// still gives a loadable table.
void writeLanguage(const QString &path, const QList<std::pair<QString, QString>> &rows)
{
    DataTable t({{QStringLiteral("Name"), FieldType::WideString}, {QStringLiteral("Translated"), FieldType::WideString}});
    for (const auto &[k, v] : rows)
        t.appendRow({k, v});
    // A failing QVERIFY returns from this helper only; the test is marked as failed but its caller
    // runs on.
    QVERIFY(writeDataPacketFile(path, t));
}

// Writes the bytes unchanged, replacing the file's content, for files that writeLanguage() could
// not produce: damaged, 8-bit or not a language file at all.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Keeps values in memory; sync() fails while `failing` is set.
class MemoryBackend final : public SettingsBackend
{
public:
    QMap<QString, QVariant> values;
    bool failing = false;
    bool contains(const QString &path) const override { return values.contains(path); }
    // A key exists when some value lies below it. The added slash keeps "Main" from matching
    // "Mainly/X"; an empty key matches as soon as there is one value.
    bool keyExists(const QString &key) const override
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            if (key.isEmpty() || it.key().startsWith(key + QLatin1Char('/')))
                return true;
        return false;
    }
    QVariant value(const QString &path) const override { return values.value(path); }
    void setValue(const QString &path, const QVariant &value) override { values.insert(path, value); }
    void remove(const QString &path) override
    {
        values.remove(path);
        // Removing a path also takes everything below it, again with the slash so that siblings
        // sharing the prefix stay.
        values.removeIf([&](QMap<QString, QVariant>::iterator it) { return it.key().startsWith(path + QLatin1Char('/')); });
    }
    // Only the sync fails: setValue() has stored the value by then, and storingTheChoice() relies
    // on finding it.
    bool sync() override { return !failing; }
    QString location() const override { return QStringLiteral("/home/u/.config/Halvex/Ambrell_Std.conf"); }
};

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after each row, failed ones too, so an interceptor that refers to a test's local
    // variables does not outlive that test for long.
    void cleanup() { setMessageInterceptor({}); }

    void lookupRule_data();
    void lookupRule();
    void noLanguageKeepsEnglish();
    void legacyFileFindsEsKey();
    void keptTableFollowsTheFile_data();
    void keptTableFollowsTheFile();
    void placeholders_data();
    void placeholders();
    void menuNames();
    void startupChoice_data();
    void startupChoice();
    void switchTranslatesEveryWindowInOrder();
    void failedSwitchKeepsPreviousLanguage_data();
    void failedSwitchKeepsPreviousLanguage();
    void storingTheChoice_data();
    void storingTheChoice();

private:
    // One folder for the whole run. init() clears only LN_Files inside it, so anything written
    // beside that folder survives from row to row.
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.filePath(QStringLiteral("LN_Files")); }
};

void TestLanguage::init()
{
    // Rows delete, damage and add files, so each starts from a fresh folder. QFile::copy also
    // refuses to overwrite, so an old Test.ln would stay in place.
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    // A copy, because keptTableFollowsTheFile() edits Test.ln.
    QFile::copy(QStringLiteral(AMBRELL_TEST_SOURCE_DIR "/tests/shell/data/Test.ln"), folder() + QStringLiteral("/Test.ln"));
    writeLanguage(folder() + QStringLiteral("/English.ln"), {{QStringLiteral("Close Button"), QStringLiteral("Close")}});
    writeLanguage(folder() + QStringLiteral("/German.ln"), {{QStringLiteral("Close Button"), QStringLiteral("Schließen")}});
}

void TestLanguage::lookupRule_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("translated") << "Close Button" << "Schließen";
    // Keys that differ only in case are separate rows with their own translations; a spelling that
    // has no row falls back to the English text.
    QTest::newRow("case-sensitive key") << "close button" << "lower-case key";
    QTest::newRow("case differs, no key") << "CLOSE BUTTON" << "English";
    QTest::newRow("missing key") << "Nowhere" << "English";
    // An empty or null translation counts as missing, while a single space is a real translation
    // and is used.
    QTest::newRow("empty translation") << "Empty" << "English";
    QTest::newRow("null translation") << "Missing value" << "English";
    QTest::newRow("blank is used") << "Blank" << " ";
    // The first letter is the Cyrillic Es, U+0421, which looks like a Latin C. The next row has
    // the Latin letter and must not find the entry.
    QTest::newRow("key with Cyrillic Es") << "Сonfirmation before backup option" << "Bestätigen";
    QTest::newRow("Latin C is another key") << "Confirmation before backup option" << "English";
}

void TestLanguage::lookupRule()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Language language(folder());
    // Every row reads the same Test.ln; only the key asked for changes.
    QVERIFY(language.apply(language.filePathOf(QStringLiteral("Test")), nullptr));
    const QByteArray k = key.toUtf8();
    // "English" is the fallback given to uiText, so getting it back means the table had no usable
    // translation.
    QCOMPARE(uiText(k.constData(), "English"), expected);
}

void TestLanguage::noLanguageKeepsEnglish()
{
    {
        Language language(folder());
        // Constructing a Language loads nothing; until apply() succeeds, uiText returns the
        // fallback of its caller.
        QVERIFY(!language.isLoaded());
        QCOMPARE(uiText("Close Button", "Close"), QStringLiteral("Close"));
        QVERIFY(language.apply(language.filePathOf(QStringLiteral("German")), nullptr));
        QCOMPARE(uiText("Close Button", "Close"), QStringLiteral("Schließen"));
    }
    // A destroyed language leaves no dangling text source behind.
    QCOMPARE(uiText("Close Button", "Close"), QStringLiteral("Close"));
}

// Neither Windows-1251 nor Windows-1252 alone explains this file: 0xD1 is Es only in the first,
// and 0xE4 is "ä" only in the second. The test wants both the Cyrillic key and the German text.
void TestLanguage::legacyFileFindsEsKey()
{
    // An 8-bit file holds the byte 0xD1 where our key has U+0421.
    writeBytes(folder() + QStringLiteral("/Old.ln"),
               "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\"/>"
               "<FIELD attrname=\"Translated\" fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA>"
               "<ROW Name=\"\xD1onfirmation before backup option\" Translated=\"Best\xE4tigen\"/></ROWDATA></DATAPACKET>");
    Language language(folder());
    QVERIFY(language.apply(language.filePathOf(QStringLiteral("Old")), nullptr));
    QCOMPARE(uiText("Сonfirmation before backup option", "Confirm"), QStringLiteral("Bestätigen"));
}

// Each row names what happens to the file or its kept table between two loads. The result must
// match a plain read of the file every time.
void TestLanguage::keptTableFollowsTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("kept as read") << "";
    QTest::newRow("kept table cut short") << "cut";
    QTest::newRow("kept table with a byte changed") << "byte";
    // A kept table that is intact but was made from German.ln must not be used for Test.ln.
    QTest::newRow("another file's table") << "other";
    // With the length unchanged, comparing file sizes would not reveal the edit.
    QTest::newRow("file edited, same length") << "edit";
}

// Loads once to create the kept table, applies the row's change, then compares a load that may use
// the kept table with one that gets no such path.
void TestLanguage::keptTableFollowsTheFile()
{
    QFETCH(QString, change);
    const QString file = folder() + QStringLiteral("/Test.ln");
    const QString kept = m_dir.filePath(QStringLiteral("cache/language-table"));
    // The path lies outside LN_Files, so init() leaves the previous row's table there. Nothing in
    // the test creates the cache folder; load() has to.
    QFile::remove(kept);
    LanguageTable first;
    QVERIFY(first.load(change == QLatin1String("other") ? folder() + QStringLiteral("/German.ln") : file, nullptr, kept));
    QVERIFY(QFile::exists(kept));
    if (change == QLatin1String("cut") || change == QLatin1String("byte")) {
        QFile f(kept);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Either three bytes are missing at the end, or the lowest bit of the eighth byte from the
        // end is flipped, which keeps the length.
        if (change == QLatin1String("cut"))
            bytes.chop(3);
        else
            bytes[bytes.size() - 8] = char(bytes.at(bytes.size() - 8) ^ 0x01);
        // Reading left the position at the end; without the seek, the write would start there and
        // leave a gap of zero bytes before it.
        QVERIFY(f.resize(0) && f.seek(0));
        f.write(bytes);
    } else if (change == QLatin1String("edit")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Searches for the plain ASCII part before the "ß", so the match does not depend on how
        // that letter is encoded.
        const qsizetype at = bytes.indexOf("Schlie");
        QVERIFY(at > 0);
        // "Zuma" and two spaces fill the same six bytes as "Schlie", so "Schließen" becomes "Zuma
        // ßen" and the file keeps its size.
        bytes.replace(at, 6, "Zuma  ");
        QVERIFY(f.resize(0) && f.seek(0));
        f.write(bytes);
    }
    // The reference: without a path for a kept table, the translations come from the file itself.
    LanguageTable plain;
    QVERIFY(plain.load(file));
    LanguageTable cached;
    QVERIFY(cached.load(file, nullptr, kept));
    QCOMPARE(cached.size(), plain.size());
    for (const char *key : {"Close Button", "close button", "Blank", "Empty", "Сonfirmation before backup option"})
        QCOMPARE(cached.translation(QString::fromUtf8(key)), plain.translation(QString::fromUtf8(key)));
    QCOMPARE(cached.fileName(), plain.fileName());
    // What is kept now is the file's table: read from it, it gives the same.
    LanguageTable again;
    QVERIFY(again.load(file, nullptr, kept));
    QCOMPARE(again.translation(QStringLiteral("Close Button")), plain.translation(QStringLiteral("Close Button")));
    QCOMPARE(again.size(), plain.size());
}

void TestLanguage::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in order") << "Between <%v1> and <%v2>." << "Between 1 and 12.";
    QTest::newRow("reversed") << "<%v2> down to <%v1>" << "12 down to 1";
    // A placeholder the text does not contain is skipped without harm to the others.
    QTest::newRow("lower bound left out") << "At most <%v2>" << "At most 12";
    // Each value replaces one occurrence only, so the second <%v1> stays in the text.
    QTest::newRow("first occurrence only") << "<%v1> <%v1> <%v2>" << "1 <%v1> 12";
}

void TestLanguage::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(fillPlaceholders(text, {{QStringLiteral("<%v1>"), QStringLiteral("1")}, {QStringLiteral("<%v2>"), QStringLiteral("12")}}),
             expected);
}

void TestLanguage::menuNames()
{
    writeLanguage(folder() + QStringLiteral("/arabic.ln"), {});
    writeLanguage(folder() + QStringLiteral("/.Hidden.ln"), {});
    writeBytes(folder() + QStringLiteral("/readme.txt"), "x");
    // The order ignores case, or "arabic" would come after "Test". Files whose name starts with a
    // dot are listed, other extensions are not.
    QCOMPARE(Language::languageNames(folder()),
             (QStringList{QStringLiteral(".Hidden"), QStringLiteral("arabic"), QStringLiteral("English"),
                          QStringLiteral("German"), QStringLiteral("Test")}));
    // A folder that does not exist gives an empty list.
    QVERIFY(Language::languageNames(m_dir.filePath(QStringLiteral("none"))).isEmpty());
}

void TestLanguage::startupChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("deleteGerman");
    QTest::addColumn<bool>("damageEnglish");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("closeText");
    QTest::newRow("stored language") << "German" << false << false << "German" << "Schließen";
    // The stored name matches in any case, and loadedName() returns the spelling of the file name.
    QTest::newRow("name ignores case") << "gERMAN" << false << false << "German" << "Schließen";
    QTest::newRow("nothing stored") << "" << false << false << "English" << "Close";
    // When the stored language cannot be loaded, English takes its place.
    QTest::newRow("file gone") << "German" << true << false << "English" << "Close";
    // With no Klingon file and a damaged English one, no language is loaded and the built-in texts
    // remain.
    QTest::newRow("nothing loads") << "Klingon" << false << true << "" << "Close";
}

void TestLanguage::startupChoice()
{
    QFETCH(QString, stored);
    QFETCH(bool, deleteGerman);
    QFETCH(bool, damageEnglish);
    QFETCH(QString, loaded);
    QFETCH(QString, closeText);
    if (damageEnglish)
        writeBytes(folder() + QStringLiteral("/English.ln"), "<DATAPACKET>");
    Language language(folder());
    if (deleteGerman) // after the menu was built
        QVERIFY(QFile::remove(folder() + QStringLiteral("/German.ln")));
    QStringList log;
    FakeWindow main(QStringLiteral("main"), &log);
    QStringList shown;
    setMessageInterceptor([&shown](const ShownMessage &m) { shown << m.text; return QMessageBox::Ok; });

    QCOMPARE(language.chooseAtStartup(stored, &main), loaded);
    QCOMPARE(language.loadedName(), loaded);
    QCOMPARE(language.isLoaded(), !loaded.isEmpty());
    QCOMPARE(uiText("Close Button", "Close"), closeText);
    // The main window is translated once, after whichever language loaded, and not at all when
    // none did.
    QCOMPARE(log, loaded.isEmpty() ? QStringList() : QStringList{QStringLiteral("main")});
    QVERIFY(shown.isEmpty()); // silent at start-up
}

void TestLanguage::switchTranslatesEveryWindowInOrder()
{
    QStringList log;
    // These windows live on the heap and are deleted at the end of the test; only the main window
    // is on the stack.
    auto w = [&log](const char *n) { return new FakeWindow(QString::fromLatin1(n), &log); };
    FakeWindow main(QStringLiteral("main"), &log);
    OpenTranslatableWindows open;
    // The groups are filled in the reverse of the order expected below, so the order of assignment
    // cannot produce the right result by chance.
    open.tipWindow = w("tip");
    open.todayWindow = w("today");
    open.findWindow = w("find");
    open.stickers = {w("sticker1"), w("sticker2")};
    open.passwordEditors = {w("password")};
    open.addressReminder = w("birthdays");
    open.addressEditors = {w("address1"), w("address2")};
    open.reportWindow = w("report");
    open.noteEditors = {w("note")};
    open.appointmentReminder = w("reminder");
    open.appointmentEditors = {w("appointment1"), w("appointment2")};

    Language language(folder());
    QCOMPARE(language.chooseAtStartup(QStringLiteral("English"), &main), QStringLiteral("English"));
    // Drops the main window's entry from start-up, leaving only the switch in the log.
    log.clear();
    QString stored;
    // The callback logs too, which fixes its place: after the main window's translation and before
    // the first of the other windows.
    QVERIFY(switchLanguage(nullptr, language, QStringLiteral("German"), &main, open,
                           [&](const QString &name) { stored = name; log << QStringLiteral("stored"); }));
    QCOMPARE(stored, QStringLiteral("German"));
    QStringList expected{QStringLiteral("main"), QStringLiteral("stored")};
    // Each window is translated and refreshed before the next one's turn. The main window gets no
    // refresh.
    for (const char *n : {"appointment1", "appointment2", "reminder", "note", "report", "address1", "address2",
                          "birthdays", "password", "sticker1", "sticker2", "find", "today", "tip"})
        expected << QString::fromLatin1(n) << QString::fromLatin1(n) + QStringLiteral(" refresh");
    QCOMPARE(log, expected);
    QCOMPARE(static_cast<FakeWindow *>(open.tipWindow)->caption, QStringLiteral("Schließen"));

    // Picking the loaded language again reloads and re-translates.
    log.clear();
    QVERIFY(language.switchTo(QStringLiteral("German"), &main, open));
    // switchTo() has no callback, so the "stored" entry is absent: 2 + 14 * 2 = 30 entries before,
    // 29 now.
    QCOMPARE(log.size(), expected.size() - 1);

    // The switch order lists all the open windows but not the main one, so it serves to free them.
    for (Translatable *t : languageSwitchOrder(open))
        delete t;
}

void TestLanguage::failedSwitchKeepsPreviousLanguage_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file is deleted
    QTest::newRow("deleted after start") << QByteArray();
    QTest::newRow("damaged") << QByteArray("<DATAPACKET><METADATA><FIELDS>");
    // The length is given because QByteArray would otherwise stop at the first zero byte and keep
    // two of the four bytes.
    QTest::newRow("not a data packet") << QByteArray("\x96\x19\x00\x00", 4);
    QTest::newRow("no Translated")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\"/></FIELDS>"
                      "</METADATA><ROWDATA><ROW Name=\"Close Button\"/></ROWDATA></DATAPACKET>");
    // There are no rows here, so the missing column has to be noticed from the field list alone.
    QTest::newRow("no Name")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Translated\" fieldtype=\"string\"/></FIELDS>"
                      "</METADATA><ROWDATA/></DATAPACKET>");
}

void TestLanguage::failedSwitchKeepsPreviousLanguage()
{
    QFETCH(QByteArray, content);
    // French is valid while the Language is built and is spoiled only afterwards, as when a file
    // changes while the program runs.
    writeLanguage(folder() + QStringLiteral("/French.ln"), {{QStringLiteral("Close Button"), QStringLiteral("Fermer")}});
    Language language(folder());
    QStringList log;
    FakeWindow main(QStringLiteral("main"), &log);
    FakeWindow editor(QStringLiteral("editor"), &log);
    OpenTranslatableWindows open;
    open.noteEditors = {&editor};
    QCOMPARE(language.chooseAtStartup(QStringLiteral("German"), &main), QStringLiteral("German"));

    const QString path = folder() + QStringLiteral("/French.ln");
    if (content.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        writeBytes(path, content);

    QList<ShownMessage> shown;
    setMessageInterceptor([&shown](const ShownMessage &m) { shown << m; return QMessageBox::Ok; });
    log.clear();
    bool stored = false;
    QVERIFY(!switchLanguage(nullptr, language, QStringLiteral("French"), &main, open,
                            [&stored](const QString &) { stored = true; }));
    QVERIFY(!stored);
    // An empty log shows that no window was touched, so the new file has to prove loadable before
    // any translation starts.
    QVERIFY(log.isEmpty());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, MessageKind::Warning);
    // The message box counts as up while it is being shown, and no longer once the switch has
    // returned.
    QVERIFY(shown[0].messageBoxUp);
    QCOMPARE(shown[0].text, QStringLiteral("File ") + path + QStringLiteral(" does not exist or is damaged."));
    QVERIFY(!isMessageBoxUp());
    QCOMPARE(language.loadedName(), QStringLiteral("German"));
    QCOMPARE(language.loadedFileName(), folder() + QStringLiteral("/German.ln"));
    // The failed load must not have replaced the German table in use.
    QCOMPARE(uiText("Close Button", "Close"), QStringLiteral("Schließen"));
}

void TestLanguage::storingTheChoice_data()
{
    QTest::addColumn<bool>("saveFails");
    QTest::newRow("saved") << false;
    QTest::newRow("save fails") << true;
}

void TestLanguage::storingTheChoice()
{
    QFETCH(bool, saveFails);
    MemoryBackend backend;
    backend.failing = saveFails;
    SettingsStore settings(backend);
    Language language(folder());
    QStringList log;
    FakeWindow main(QStringLiteral("main"), &log);
    QCOMPARE(language.chooseAtStartup(QStringLiteral("English"), &main), QStringLiteral("English"));

    QList<ShownMessage> shown;
    setMessageInterceptor([&shown](const ShownMessage &m) { shown << m; return QMessageBox::Ok; });
    // Starts as true so that the failing row proves the callback ran and got false back.
    bool stored = true;
    // The switch itself succeeds either way; only saving the choice can fail.
    QVERIFY(switchLanguage(nullptr, language, QStringLiteral("German"), &main, {},
                           [&](const QString &name) { stored = storeLanguageChoice(nullptr, settings, name); }));
    QCOMPARE(language.loadedName(), QStringLiteral("German"));
    // Holds on both rows, since the value reaches the backend before the sync that may fail.
    QCOMPARE(backend.values.value(QStringLiteral("Main/Language")).toString(), QStringLiteral("German"));
    QCOMPARE(stored, !saveFails);
    if (!saveFails) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, MessageKind::Error);
    QCOMPARE(shown[0].text, settings.errorText());
    // The error tells the user which settings file could not be written.
    QVERIFY(shown[0].text.contains(backend.location()));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
