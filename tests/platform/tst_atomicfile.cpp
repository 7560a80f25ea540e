/*
 * Checks that a file is replaced as a whole or left as it was, with no temporary file remaining
 * beside it. AtomicFile writes under a temporary name, and commit() puts the result in the
 * target's place; the tests break this path with a size limit, a killed writer, read-only modes
 * and a missing commit(). After each step they compare the target's bytes, its permissions and the
 * full folder listing. The helpers use plain Qt file calls, so the results are not judged by the
 * class under test.
 */
#include "../support/filesizelimit.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so the tests compare against contents that are not
// empty.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates what was there. The file closes on return, so the bytes are in place before the caller
// goes on.
bool put(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden entries must show because the temporary names start with a dot, and System adds links
// that lead nowhere. Sorting by name lets whole lists be compared.
QStringList allIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Qt also reports the rights of the current user, which repeat the owner's when the owner asks.
// Without masking them, a 0600 file would not compare equal to OwnerOnly.
QFileDevice::Permissions modeOf(const QString &fileName)
{
    return QFileInfo(fileName).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// A writer killed while it writes `target`: its temporary file stays, as after a kill -9.
bool killedWhileWriting(const QString &target)
{
    // The write needs a process of its own, since SIGKILL ends it with no destructor run and so no
    // clean-up. If open() or write() fails, _exit(1) ends the child without running the rest of
    // the tests a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        AtomicFile file(target);
        if (file.open() && file.write("half of the new"))
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // True only for a child that died of SIGKILL: a failed fork gives -1, and a child that could
    // not write exits with 1.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesWholeOrNotAtAll_data();
    void replacesWholeOrNotAtAll();
    void writesTheLinkedFile();
    void refusesReadOnlyFile_data();
    void refusesReadOnlyFile();
    void newFilesOwnerOnlyReplacedKeepTheirMode();
    void nameAtTheLimit();
    void nextWriteRemovesOnlyItsLeftovers();
    void writerOfItsOwnFile();
};

void TestAtomicFile::replacesWholeOrNotAtAll_data()
{
    // Both far smaller than the file buffer and larger: the failure shows at different places.
    QTest::addColumn<int>("size");
    QTest::newRow("small") << 300;
    QTest::newRow("large") << 100000;
}

void TestAtomicFile::replacesWholeOrNotAtAll()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("export.csv"));
    QVERIFY(put(target, "the old export"));
    const QByteArray bytes(size, 'n');
    {
        // Both sizes, 300 and 100000, exceed this limit, which stands for a full disk. It is
        // declared before the AtomicFile, so it still holds while that one is destroyed and cleans
        // up.
        FileSizeLimit disk(100);
        QVERIFY(disk.isSet());
        AtomicFile file(target);
        QVERIFY(file.open());
        // The result is not checked here: 300 bytes may fit in the buffer and fail only when
        // commit() flushes them.
        file.write(bytes);
        QVERIFY(!file.commit());
        QCOMPARE(file.fault(), AtomicFile::Fault::DiskFull);
    }
    QCOMPARE(bytesOf(target), QByteArray("the old export"));
    QCOMPARE(allIn(dir.path()), QStringList{"export.csv"});

    // With the limit gone the same bytes go through, so the failure above came from the limit and
    // not from the data.
    AtomicFile file(target);
    QVERIFY(file.open());
    QVERIFY(file.write(bytes));
    QVERIFY(file.commit());
    QCOMPARE(bytesOf(target), bytes);
    QCOMPARE(allIn(dir.path()), QStringList{"export.csv"});
}

void TestAtomicFile::writesTheLinkedFile()
{
    // ln -s Sync/report.pdf report.pdf: the link stays, the file it names is written.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sync")));
    const QString real = dir.filePath(QStringLiteral("Sync/report.pdf"));
    const QString link = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(put(real, "old"));
    // The link's text is relative and resolves against the folder of the link, not the working
    // directory of the test.
    QVERIFY(QFile::link(QStringLiteral("Sync/report.pdf"), link));
    AtomicFile file(link);
    QVERIFY(file.open());
    QCOMPARE(file.finalPath(), real);
    QVERIFY(file.write("new"));
    QVERIFY(file.commit());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(bytesOf(real), QByteArray("new"));
    // Neither folder may keep a temporary file, whether beside the link or beside the file it
    // names.
    QCOMPARE(allIn(dir.path()), (QStringList{"Sync", "report.pdf"}));
    QCOMPARE(allIn(dir.filePath(QStringLiteral("Sync"))), QStringList{"report.pdf"});

    // A link to a file not yet there makes that file.
    const QString dangling = dir.filePath(QStringLiteral("later.pdf"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Sync/later.pdf")), dangling));
    AtomicFile later(dangling);
    QVERIFY(later.open() && later.write("made") && later.commit());
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(bytesOf(dir.filePath(QStringLiteral("Sync/later.pdf"))), QByteArray("made"));
}

void TestAtomicFile::refusesReadOnlyFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");
    // What decides is the owner's write bit: 0444 and 0400 lack it, 0644 and 0600 have it.
    QTest::newRow("0444") << 0444 << true;
    QTest::newRow("0400") << 0400 << true;
    QTest::newRow("0644") << 0644 << false;
    QTest::newRow("0600") << 0600 << false;
}

void TestAtomicFile::refusesReadOnlyFile()
{
    // Decided by the file's permissions, which hold for the super-user too.
    QFETCH(int, mode);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(put(target, "kept"));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0);
    QCOMPARE(AtomicFile::isReadOnlyFile(target), refused);
    AtomicFile file(target);
    QCOMPARE(file.open(), !refused);
    if (refused) {
        QCOMPARE(file.fault(), AtomicFile::Fault::FileReadOnly);
        QCOMPARE(bytesOf(target), QByteArray("kept"));
    } else {
        QVERIFY(file.write("new") && file.commit());
        QCOMPARE(bytesOf(target), QByteArray("new"));
    }
    // A refused open() must not leave a temporary file either.
    QCOMPARE(allIn(dir.path()), QStringList{"report.pdf"});
    // Through a link the same.
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    QVERIFY(QFile::link(target, link));
    AtomicFile linked(link);
    // prepare() makes the same check as open(), on the file behind the link. In the writable rows
    // the target has been replaced by now and must still be writable.
    QCOMPARE(linked.prepare(), !refused);
}

void TestAtomicFile::newFilesOwnerOnlyReplacedKeepTheirMode()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("passwords.xml"));
    {
        AtomicFile file(target);
        QVERIFY(file.open() && file.write("1") && file.commit());
    }
    QCOMPARE(modeOf(target), OwnerOnly);
    // The file becomes 0644, and the second write must carry that mode over to the new contents
    // instead of starting again from owner-only.
    const QFileDevice::Permissions shared = OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(target, shared));
    {
        AtomicFile file(target);
        QVERIFY(file.open() && file.write("2") && file.commit());
    }
    QCOMPARE(modeOf(target), shared);
    QCOMPARE(bytesOf(target), QByteArray("2"));
    // A key is owner-only whatever the file it replaces allowed.
    AtomicFile key(target);
    // Set before the write, this overrides the 0644 of the file being replaced. writeWhole() takes
    // the object unopened and does the whole write, commit included.
    key.setModes(AtomicFile::Modes::OwnerOnly);
    QVERIFY(AtomicFile::writeWhole(key, "3"));
    QCOMPARE(modeOf(target), OwnerOnly);
    QCOMPARE(bytesOf(target), QByteArray("3"));
}

void TestAtomicFile::nameAtTheLimit()
{
    // A name of 255 bytes still takes a temporary name beside it; two such names alike at the
    // start keep their own temporaries.
    QTemporaryDir dir;
    // 243 letters, four accented letters of two bytes each and ".pdf" make 243 + 8 + 4 = 255 bytes
    // in UTF-8.
    const QString longName = QString(243, QLatin1Char('r')) + QString::fromUtf8("\u00e9\u00e9\u00e9\u00e9") + QStringLiteral(".pdf");
    QCOMPARE(QFile::encodeName(longName).size(), 255);
    // Differs from the first name only in byte 251, so a prefix made by cutting the name short
    // would be the same for both.
    const QString other = QString(243, QLatin1Char('r')) + QString::fromUtf8("\u00e9\u00e9\u00e9\u00e8") + QStringLiteral(".pdf");
    const QString target = dir.filePath(longName);
    QVERIFY(put(target, "old"));
    AtomicFile file(target);
    QVERIFY(file.open());
    // At most 247 bytes leaves room for eight more, as many as the "-journal" a database adds to
    // the name it is given.
    QVERIFY(QFile::encodeName(QFileInfo(file.temporaryPath()).fileName()).size() <= 255 - 8);
    QVERIFY(file.write("new") && file.commit());
    QCOMPARE(bytesOf(target), QByteArray("new"));
    QVERIFY(AtomicFile::temporaryPrefix(target) != AtomicFile::temporaryPrefix(dir.filePath(other)));
    QCOMPARE(allIn(dir.path()), QStringList{longName});
}

void TestAtomicFile::nextWriteRemovesOnlyItsLeftovers()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.rtf"));
    const QString other = dir.filePath(QStringLiteral("other.rtf"));
    QVERIFY(put(target, "old"));
    QVERIFY(killedWhileWriting(target));
    QVERIFY(killedWhileWriting(other));
    // The old report.rtf and two leftovers. other.rtf itself was never made, as its writer died
    // before commit().
    QCOMPARE(allIn(dir.path()).size(), 3);
    // Names that merely look alike are the user's.
    const QStringList lookAlike = {".report.rtf.old.tmp.bak", ".report.rtf.My-Copy.tmp", "report.rtf.tmp",
                                   ".report.rtf..tmp", ".report.rtf.abcdefghijklmnopq.tmp", "report.rtf.a1b2c3",
                                   ".report.rtf.old.tmp", ".report.rtf.ambrell-.tmp", ".report.rtf.ambrell-My-Copy.tmp"};
    for (const QString &name : lookAlike)
        QVERIFY(put(dir.filePath(name), "mine"));
    const QStringList before = allIn(dir.path());

    AtomicFile file(target);
    QVERIFY(file.open() && file.write("new") && file.commit());
    QCOMPARE(bytesOf(target), QByteArray("new"));
    QStringList left = allIn(dir.path());
    QStringList expected = before;
    // Of the 12 names, the target, two leftovers and nine look-alikes, exactly one may match,
    // leaving 11. Matching more would mean deleting a user's file.
    expected.removeIf([&](const QString &name) { return AtomicFile::isLeftoverOf(name, target); });
    QCOMPARE(expected.size(), before.size() - 1);
    QCOMPARE(left, expected);
    // Checked by name as well, so that this does not rest on isLeftoverOf() alone.
    for (const QString &name : lookAlike)
        QVERIFY2(left.contains(name), qPrintable(name));
    // The other target's leftover goes with its own next write.
    QVERIFY(std::any_of(left.cbegin(), left.cend(), [&](const QString &name) { return AtomicFile::isLeftoverOf(name, other); }));
    AtomicFile next(other);
    QVERIFY(next.open() && next.write("o") && next.commit());
    left = allIn(dir.path());
    QVERIFY(std::none_of(left.cbegin(), left.cend(), [&](const QString &name) { return AtomicFile::isLeftoverOf(name, other); }));
}

void TestAtomicFile::writerOfItsOwnFile()
{
    // A writer that makes the file by its name (a database): prepare() names it, commit() places it.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy.abx"));
    QVERIFY(put(target, "old"));
    QVERIFY(QFile::setPermissions(target, OwnerOnly | QFileDevice::ReadGroup));
    AtomicFile file(target);
    QVERIFY(file.prepare());
    // Unlike open(), prepare() only settles the name: the other writer must find nothing there.
    QVERIFY(!QFile::exists(file.temporaryPath()));
    QVERIFY(put(file.temporaryPath(), "new"));
    // A side file named after the temporary one has to go with commit() too, as the folder listing
    // below shows.
    QVERIFY(put(file.temporaryPath() + QStringLiteral("-journal"), "j"));
    QVERIFY(file.commit());
    QCOMPARE(bytesOf(target), QByteArray("new"));
    // The mode comes from the replaced file, 0640, although put() made the new one with default
    // permissions.
    QCOMPARE(modeOf(target), OwnerOnly | QFileDevice::ReadGroup);
    QCOMPARE(allIn(dir.path()), QStringList{"copy.abx"});
    // Dropped without commit: nothing of it stays.
    {
        // The destructor removes the temporary file when commit() was not called, and the target
        // keeps its contents.
        AtomicFile dropped(target);
        QVERIFY(dropped.prepare());
        QVERIFY(put(dropped.temporaryPath(), "x"));
    }
    QCOMPARE(allIn(dir.path()), QStringList{"copy.abx"});
    QCOMPARE(bytesOf(target), QByteArray("new"));
}

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
