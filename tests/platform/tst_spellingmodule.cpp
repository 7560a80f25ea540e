/*
 * Checks that the spelling libraries stay out of the process until a dictionary is loaded, and
 * that words pass unchecked where the module is not installed. The second case needs a process of
 * its own, so the program has two roles: main runs the tests or, with an environment variable set,
 * makes the check and answers through its exit code. Both roles use the folders of the shared
 * fixture.
 */
#include "../support/loadedlibraries.h"

#include "../richtext/spellingfixture.h"

#include "platform/spellchecker.h"
#include "platform/thesaurus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Run by a copy of this program in a folder without the module: exits 0 when no dictionary loads
// and every word passes, as with no dictionary at all, and no thesaurus loads.
int checkWithoutModule()
{
    QTemporaryDir user;
    SpellChecker checker(spellingFixtureFolders(), user.filePath(QStringLiteral("user.dic")));
    const bool asWithoutDictionary = !checker.load(QStringLiteral("test")) && !checker.isLoaded()
                                     && checker.isAcceptable(QStringLiteral("teh")) && checker.suggest(QStringLiteral("teh")).isEmpty();
    Thesaurus thesaurus(spellingFixtureFolders());
    const bool noThesaurus = !thesaurus.load(QStringLiteral("test")) && thesaurus.lookup(QStringLiteral("happy")).isEmpty();
    // Looked at after both load attempts, so a failed load that still mapped a library also counts
    // as a failure.
    return asWithoutDictionary && noThesaurus && !libraryMapped("libhunspell") && !libraryMapped("libmythes") ? 0 : 1;
}

} // namespace

class TestSpellingModule : public QObject
{
    Q_OBJECT
private slots:
    void spellingLibrariesLoadWithTheFirstDictionary();
    void missingModuleLoadsNoDictionary();
};

void TestSpellingModule::spellingLibrariesLoadWithTheFirstDictionary()
{
    QTemporaryDir user;
    SpellChecker checker(spellingFixtureFolders(), user.filePath(QStringLiteral("user.dic")));
    QVERIFY(!SpellChecker::availableDictionaries(checker.searchFolders()).isEmpty());
    // Listing the dictionaries comes first on purpose: finding them must not map the libraries
    // yet.
    QVERIFY(!libraryMapped("libhunspell"));
    QVERIFY(!libraryMapped("libmythes"));
    QVERIFY(checker.load(QStringLiteral("test")));
    QVERIFY(libraryMapped("libhunspell"));
    // With no dictionary "teh" would pass, so its rejection shows that the loaded one is in use.
    QVERIFY(!checker.isAcceptable(QStringLiteral("teh")));
    QVERIFY(checker.isAcceptable(QStringLiteral("cat")));
}

void TestSpellingModule::missingModuleLoadsNoDictionary()
{
    const QString failure = runCopyWithoutModules(QStringLiteral("AMBRELL_CHECK_WITHOUT_MODULE"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Decided before qExec: a copy that ran the tests would start a further copy.
    if (qEnvironmentVariableIsSet("AMBRELL_CHECK_WITHOUT_MODULE"))
        return checkWithoutModule();
    TestSpellingModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spellingmodule.moc"
