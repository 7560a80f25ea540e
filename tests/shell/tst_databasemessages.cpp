/*
 * Checks the texts shown after an attempt to open a database. messages() fills an OpenResult by
 * hand, so no file is involved, and compares text and flag for one status at a time.
 * openFailuresNameFileAndReason() puts a bad file or a folder in a temporary directory, opens it
 * through a real Database and passes the result to the same message function. Its expected texts
 * hold a placeholder, as the path is not known until the test runs.
 */
#include "shell/databasemessages.h"

#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDatabaseMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messages_data();
    void messages();
    void openFailuresNameFileAndReason_data();
    void openFailuresNameFileAndReason();
};

void TestDatabaseMessages::messages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("raisesFlag");
    QTest::newRow("opened") << int(OpenStatus::Opened) << QString() << true;
    QTest::newRow("not found") << int(OpenStatus::NotFound) << "Database was not found.\n/data/a.abx" << true;
    QTest::newRow("in use") << int(OpenStatus::InUse) << "Error. The database already opened by other user.\n/data/a.abx"
                            << false;
    QTest::newRow("protected") << int(OpenStatus::PasswordProtected) << "Database is password protected.\n/data/a.abx"
                               << true;
    // The one row whose text takes in the reason from the result; here the path comes first, not
    // last.
    QTest::newRow("other error") << int(OpenStatus::Failed) << "/data/a.abx\nunable to open database file" << true;
}

void TestDatabaseMessages::messages()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, raisesFlag);
    OpenResult r;
    r.status = OpenStatus(status);
    r.path = QStringLiteral("/data/a.abx");
    // Set for every status, so the rows other than Failed also show that their text leaves the
    // reason out.
    r.error = QStringLiteral("unable to open database file");
    QCOMPARE(databaseOpenMessage(r), text);
    QCOMPARE(databaseOpenMessageRaisesFlag(r.status), raisesFlag);
    QCOMPARE(databaseNotFoundMessage(r.path), QStringLiteral("Database was not found.\n/data/a.abx"));
}

void TestDatabaseMessages::openFailuresNameFileAndReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // <path> stands for the file's path
    const QString damaged = QStringLiteral("<path>\nThe file is damaged or is not an Ambrell database.");
    QTest::newRow("damaged database") << "damaged" << damaged;
    QTest::newRow("not a database") << "text" << damaged;
    QTest::newRow("empty file named by the settings") << "empty" << damaged;
    // A folder comes back as Failed, not NotFound, although its text begins with the not-found
    // sentence.
    QTest::newRow("folder") << "folder"
                            << "Database was not found.\n<path>\nThis is a folder, not a database file.";
}

void TestDatabaseMessages::openFailuresNameFileAndReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my data.abx"));
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"damaged") {
        // A real database whose table of tables is overwritten.
        QVERIFY(createEmptyDatabase(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Bytes 0 to 99 stay as they were and 100 to 499 are overwritten, so the file still begins
        // like a real database. Leaving the block closes f, which puts the bytes in the file
        // before db.open() reads it.
        QVERIFY(f.seek(100));
        f.write(QByteArray(400, '\xA5'));
    } else {
        // Opening for writing creates the file; for "empty" nothing follows, so it stays at zero
        // bytes.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == u"text")
            f.write(QByteArray(4096, 'x'));
    }
    Database db;
    const OpenResult result = db.open(path, true);
    QCOMPARE(result.status, OpenStatus::Failed);
    QVERIFY(!db.isOpen());
    QCOMPARE(databaseOpenMessage(result), QString(expected).replace(QStringLiteral("<path>"), QDir::toNativeSeparators(path)));
}

QTEST_GUILESS_MAIN(TestDatabaseMessages)
#include "tst_databasemessages.moc"
