/*
 * Checks that the cabinet and keyring libraries are loaded on demand and that the program copes
 * without them. The first test sees them absent at start, makes a backup and follows it through
 * listing, size and extraction. The second starts a copy of this program in a folder without the
 * modules; an environment variable makes main() run checkWithoutModules() there in place of the
 * tests, and the exit code carries the answer back.
 */
#include "../support/loadedlibraries.h"

#include "platform/keystore.h"
#include "shell/cabinetarchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too. The file is closed on return, so callers can read it at
    // once.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Run by a copy of this program in a folder without the modules: exits 0 when backups fail with a
// reason and the keyring finds and keeps nothing, no library of theirs being loaded.
int checkWithoutModules()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("data.abx"));
    const QString cabinet = dir.filePath(QStringLiteral("backup.cab"));
    QString error;
    // The source is written first, so a failed backup cannot be put down to a missing source. The
    // reason must name the module, and no cabinet may be left behind.
    const bool noBackup = writeFile(source, "data")
                          && !CabinetArchive::write(cabinet, source, QStringLiteral("data.abx"), &error)
                          && error.contains(QLatin1String("ambrell-cabinet")) && !QFile::exists(cabinet);
    SecretServiceKeyStore keyring;
    const bool noKeyring = !keyring.store(QStringLiteral("key1"), QByteArray(PasswordKeySize, 'k'))
                           && !keyring.find(QStringLiteral("key1"));
    // Looked at last, after both features were tried, because a failed attempt could itself have
    // loaded a library.
    return noBackup && noKeyring && !libraryMapped("libgcab") && !libraryMapped("libsecret") && !libraryMapped("libgio") ? 0 : 1;
}

} // namespace

class TestGlibModules : public QObject
{
    Q_OBJECT
private slots:
    void cabinetLibrariesLoadWithTheFirstBackup();
    void missingModulesFailSafely();
};

void TestGlibModules::cabinetLibrariesLoadWithTheFirstBackup()
{
    // Holds only while nothing in this process has used the modules yet, so this test has to stay
    // the first slot; Qt Test runs slots in the order they are declared.
    QVERIFY(!libraryMapped("libgio"));
    QVERIFY(!libraryMapped("libgcab"));
    QVERIFY(!libraryMapped("libsecret"));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("data.abx"));
    const QString cabinet = dir.filePath(QStringLiteral("backup.cab"));
    QVERIFY(writeFile(source, QByteArray(5000, 'x')));
    QString error;
    QVERIFY2(CabinetArchive::write(cabinet, source, QStringLiteral("data.abx"), &error), qPrintable(error));
    // Absent above and mapped now, so it was the backup that loaded it.
    QVERIFY(libraryMapped("libgcab"));
    QCOMPARE(CabinetArchive::members(cabinet, &error), std::optional(QStringList{QStringLiteral("data.abx")}));
    QCOMPARE(CabinetArchive::memberSize(cabinet, QStringLiteral("data.abx"), &error), std::optional<qint64>(5000));
    const QString restored = dir.filePath(QStringLiteral("restored.abx"));
    QVERIFY2(CabinetArchive::extract(cabinet, QStringLiteral("data.abx"), restored, &error), qPrintable(error));
    QFile back(restored);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray(5000, 'x'));
}

void TestGlibModules::missingModulesFailSafely()
{
    // The name must be the one main() looks for, or the copy would run the whole test again. An
    // empty answer means success.
    const QString failure = runCopyWithoutModules(QStringLiteral("AMBRELL_CHECK_WITHOUT_MODULES"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("AMBRELL_CHECK_WITHOUT_MODULES"))
        return checkWithoutModules();
    TestGlibModules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_glibmodules.moc"
