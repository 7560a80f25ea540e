/*
 * Runs the report writer against real files in temporary directories and checks what is on disk
 * after saves that succeed, saves that fail and saves that follow an interrupted one. An HTML
 * report is a page plus pictures in an "images" folder beside it, so most tests save a page,
 * follow its picture addresses with pictureFiles() and compare bytes, modes or folder listings
 * taken before and after. Reports are filled in one colour per role, which lets a test tell old,
 * new and neighbouring pictures apart. Full disks are imitated by a FileSizeLimit held in an inner
 * block around the one save that must fail.
 */
#include "../support/filesizelimit.h"
#include "savedreport.h"

#include "reports/reportfiles.h"
#include "richtext/richdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <optional>

namespace {

constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Gives an empty array for a file that can't be opened as well as for an empty one, so the tests
// that compare contents also check counts or listings.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QFileDevice::Permissions modeOf(const QString &fileName)
{
    // Qt reports the current user's access in separate User bits next to the Owner bits. They are
    // masked out so that a result can be compared with plain owner, group and other modes.
    return QFileInfo(fileName).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

// Qt Test calls the private slots one by one and runs a test once per row of the slot with the
// same name plus "_data". Each test builds its own temporary directory, so none relies on files
// left by another.
class TestReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void newReportsAreOwnerOnly();
    void pictureAddressesFindTheirFiles_data();
    void pictureAddressesFindTheirFiles();
    void htmlPageAndPicturesReplacedTogether();
    void smallSaveOnFullDiskKeepsOldReport_data();
    void smallSaveOnFullDiskKeepsOldReport();
    void nextSaveRemovesWhatAKilledSaveLeft();
    void failedHtmlSaveLeavesNoPicturesFolder_data();
    void failedHtmlSaveLeavesNoPicturesFolder();
};

void TestReportFiles::newReportsAreOwnerOnly()
{
    // A report may print every password in clear: new files as private as the exports.
    QTemporaryDir dir;
    QTextDocument report;
    fillReport(&report, Qt::red);
    const QString rtf = dir.filePath(QStringLiteral("passwords.rtf"));
    const QString htm = dir.filePath(QStringLiteral("passwords.htm"));
    QVERIFY(ReportFiles::saveRtf(report, rtf));
    QVERIFY(ReportFiles::saveHtml(report, htm));
    QCOMPARE(modeOf(rtf), OwnerReadWrite);
    QCOMPARE(modeOf(htm), OwnerReadWrite);
    // The folder needs the owner's execute bit as well, or its owner could not open the pictures
    // inside it.
    QCOMPARE(modeOf(dir.filePath(QStringLiteral("images"))), OwnerReadWrite | QFileDevice::ExeOwner);
    const QStringList pictures = pictureFiles(htm);
    // Without this count the loop below would pass on an empty list.
    QCOMPARE(pictures.size(), 2);
    for (const QString &picture : pictures)
        QCOMPARE(modeOf(picture), OwnerReadWrite);
    // A file the user opened to others stays so when saved over.
    const QFileDevice::Permissions shared = OwnerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The mode is set explicitly to read and write for the owner and read for the rest, so the
    // check does not depend on the umask.
    QVERIFY(QFile::setPermissions(rtf, shared));
    QVERIFY(ReportFiles::saveRtf(report, rtf));
    QCOMPARE(modeOf(rtf), shared);
}

void TestReportFiles::pictureAddressesFindTheirFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "week";
    // In a URL a bare "#" starts the fragment, so an unescaped address would stop after "Invoice
    // ". The "?" of the next row would start a query in the same way.
    QTest::newRow("number sign") << "Invoice #12";
    QTest::newRow("question mark") << "what?";
    // "%41" is the escape for "A": if the percent sign itself were not escaped, the address would
    // decode to "100A off".
    QTest::newRow("percent and hex") << "100%41 off";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zo\u00eb \u65e5\u672c");
    // The page's name at the file system's limit: its pictures' names are shortened to fit.
    QTest::newRow("name at the limit") << QString(251, QLatin1Char('c'));
}

void TestReportFiles::pictureAddressesFindTheirFiles()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QTextDocument report;
    fillReport(&report, Qt::red);
    const QString page = dir.filePath(name + QStringLiteral(".htm"));
    QVERIFY(ReportFiles::saveHtml(report, page));
    // The files keep the report's name; the page's addresses lead to them.
    const QStringList pictures = pictureFiles(page);
    QCOMPARE(pictures.size(), 2);
    for (const QString &file : pictures)
        QVERIFY2(QFile::exists(file), qPrintable(file));
    // The length is counted in encoded bytes, as file systems count it. The 251-letter name makes
    // a page name of 255 bytes with ".htm", which leaves no room for the longer picture suffix, so
    // exact picture names are expected only for the short rows.
    if (QFile::encodeName(name).size() < 100)
        QCOMPARE(pictures, (QStringList{dir.filePath(QStringLiteral("images/%1.ambrell-1.png").arg(name)),
                                        dir.filePath(QStringLiteral("images/%1.ambrell-2.png").arg(name))}));
}

void TestReportFiles::htmlPageAndPicturesReplacedTogether()
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("report.htm"));
    const QDir images(dir.filePath(QStringLiteral("images")));
    // Another report's pictures in the same folder are never touched.
    QTextDocument other;
    fillReport(&other, Qt::green);
    QVERIFY(ReportFiles::saveHtml(other, dir.filePath(QStringLiteral("report_1.htm"))));
    // Nor those of a page of the same name with another suffix, which numbers its pictures alike.
    QVERIFY(ReportFiles::saveHtml(other, dir.filePath(QStringLiteral("report.html"))));
    QTextDocument oldReport;
    fillReport(&oldReport, Qt::red);
    QVERIFY(ReportFiles::saveHtml(oldReport, page));
    // Page and pictures are read before the failing save. The pictures are found through the
    // page's own addresses, so the later comparison also shows that the old page still leads to
    // its old pictures.
    const QByteArray oldPage = bytesOf(page);
    QList<QByteArray> oldPictures;
    for (const QString &file : pictureFiles(page))
        oldPictures << bytesOf(file);
    QCOMPARE(oldPictures.size(), 2);
    const QStringList otherPictures = pictureFiles(dir.filePath(QStringLiteral("report_1.htm")))
                                      + pictureFiles(dir.filePath(QStringLiteral("report.html")));
    QCOMPARE(otherPictures.size(), 4);
    const QStringList before = images.entryList(QDir::Files);

    // The new page is too large for the disk, its pictures are not: the old page keeps its own.
    QTextDocument newReport;
    fillReport(&newReport, Qt::blue, QString(40000, QLatin1Char('x')));
    {
        // The page holds 40000 letters and cannot fit in 8000 bytes. The block ends the limit's
        // lifetime before the second save of the same report, which has to succeed.
        FileSizeLimit disk(8000);
        QVERIFY(disk.isSet());
        QVERIFY(!ReportFiles::saveHtml(newReport, page));
    }
    QCOMPARE(bytesOf(page), oldPage);
    QList<QByteArray> shown;
    for (const QString &file : pictureFiles(page))
        shown << bytesOf(file);
    QCOMPARE(shown, oldPictures);
    // An unchanged listing shows that the new pictures written before the page failed are gone
    // again.
    QCOMPARE(images.entryList(QDir::Files), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"report.htm", "report.html", "report_1.htm"}));

    // Saved: the new page with the new pictures, the old pictures gone.
    QVERIFY(ReportFiles::saveHtml(newReport, page));
    const QStringList newPictures = pictureFiles(page);
    QCOMPARE(newPictures.size(), 2);
    for (qsizetype i = 0; i < newPictures.size(); ++i) {
        QImage picture;
        QVERIFY(picture.load(newPictures.at(i)));
        // Blue sets the new pictures apart from the old red ones, and the widths of 20 and 21 show
        // that they come in document order.
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(picture.width(), 20 + i);
    }
    // The folder must hold exactly six pictures: two of the new page and two of each neighbouring
    // page. An old picture left behind would make the lists differ.
    QStringList left;
    for (const QString &file : newPictures + otherPictures)
        left << QFileInfo(file).fileName();
    left.sort();
    QCOMPARE(images.entryList(QDir::Files, QDir::Name), left);
    for (const QString &file : otherPictures)
        QVERIFY(QImage(file).pixelColor(0, 0) == QColor(Qt::green));
}

void TestReportFiles::smallSaveOnFullDiskKeepsOldReport_data()
{
    // Where the disk fills: "pictures" before the first picture is whole, "page" after every picture
    // but before the page is.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fillsAt");
    QTest::newRow("rtf") << "report.rtf" << "page";
    QTest::newRow("html, page") << "report.htm" << "page";
    QTest::newRow("html, pictures") << "report.htm" << "pictures";
}

void TestReportFiles::smallSaveOnFullDiskKeepsOldReport()
{
    // Files far smaller than the file buffer: every write "succeeds" until the buffer is flushed.
    QFETCH(QString, name);
    QFETCH(QString, fillsAt);
    ReportFiles::Format format;
    // The format has no value until formatOf() succeeds; QVERIFY returns from the test on failure,
    // before it could be used.
    QVERIFY(ReportFiles::formatOf(name, &format));
    QTextDocument oldReport;
    fillReport(&oldReport, Qt::red);
    QTextDocument newReport;
    fillReport(&newReport, Qt::blue, QStringLiteral("new"));

    // The sizes of the new files, measured here: they depend on the encoders.
    QTemporaryDir scratch;
    // Measured under the same file name, because picture names, and so the addresses in the page,
    // are built from it and affect the page's size.
    const QString measured = scratch.filePath(name);
    QVERIFY(ReportFiles::save(newReport, measured, format));
    const qint64 pageSize = QFileInfo(measured).size();
    qint64 largestPicture = 0;
    for (const QString &file : pictureFiles(measured))
        largestPicture = qMax(largestPicture, QFileInfo(file).size());
    // The midpoint below needs this order. With a largest picture of 300 bytes and a page of 1500,
    // the room is 900 for "page", where each picture fits and the page does not, and 150 for
    // "pictures", where the largest picture does not fit.
    QVERIFY(largestPicture < pageSize);
    QVERIFY(pageSize < 16000);
    const qint64 room = fillsAt == QLatin1String("page") ? (largestPicture + pageSize) / 2 : largestPicture / 2;

    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    QVERIFY(ReportFiles::save(oldReport, file, format));
    const QByteArray oldBytes = bytesOf(file);
    QList<QByteArray> oldPictures;
    for (const QString &picture : pictureFiles(file))
        oldPictures << bytesOf(picture);
    // Hidden entries are listed too, since the temporary names start with a dot.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList picturesBefore = QDir(dir.filePath(QStringLiteral("images"))).entryList(QDir::Files | QDir::Hidden);
    {
        // The braces matter: with parentheses around rlim_t(room) this would declare a function,
        // and no limit would be set.
        FileSizeLimit disk{rlim_t(room)};
        QVERIFY(disk.isSet());
        QVERIFY(!ReportFiles::save(newReport, file, format));
    }
    QCOMPARE(bytesOf(file), oldBytes);
    QList<QByteArray> shown;
    for (const QString &picture : pictureFiles(file))
        shown << bytesOf(picture);
    QCOMPARE(shown, oldPictures);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("images"))).entryList(QDir::Files | QDir::Hidden), picturesBefore);
}

void TestReportFiles::nextSaveRemovesWhatAKilledSaveLeft()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QDir images(dir.filePath(QStringLiteral("images")));
    const QString page = dir.filePath(QStringLiteral("report.htm"));
    QTextDocument report;
    fillReport(&report, Qt::red);
    QVERIFY(ReportFiles::saveHtml(report, page));
    // A page of the same name with another suffix, whose pictures are numbered alike.
    QVERIFY(ReportFiles::saveHtml(report, dir.filePath(QStringLiteral("report.html"))));
    // Makes a one-byte file and sets its mode last, so the umask has no say in it. It yields false
    // as soon as one step fails.
    const auto make = [](const QString &file, QFileDevice::Permissions mode) {
        QFile made(file);
        return made.open(QIODevice::WriteOnly) && made.write("x") == 1 && made.setPermissions(mode);
    };
    // As a kill leaves them: pictures written before the page was replaced (or old ones not yet
    // removed after it), a picture and a page being written under their temporary names.
    const QStringList leftovers = {QStringLiteral("images/report.ambrell-7.png"), QStringLiteral("images/report.ambrell-8.jpg"),
                                   QStringLiteral("images/.report.ambrell-9.png.ambrell-k3x9q.tmp"),
                                   QStringLiteral(".report.htm.ambrell-0a.tmp"), QStringLiteral(".report.rtf.ambrell-0b.tmp")};
    // The user's files that merely look alike, owner-only ones named as the pictures once were
    // among them.
    const QStringList others = {QStringLiteral("images/report.ambrell-20.png"), QStringLiteral("images/report_98.png"),
                                QStringLiteral("images/report_x.png"), QStringLiteral("images/.report_9.png.k3x9q.tmp"),
                                QStringLiteral("images/.report.ambrell-9.png.My-Copy.tmp"), QStringLiteral("images/week_1.png"),
                                QStringLiteral("report.htm.k3x9q"), QStringLiteral(".report.htm.old.tmp"),
                                QStringLiteral(".other.htm.ambrell-0a.tmp")};
    for (const QString &name : leftovers)
        QVERIFY(make(dir.filePath(name), OwnerReadWrite));
    // This name has the same form as the leftover pictures; only its mode, readable by group and
    // others, tells it apart. The remaining files are owner-only, so there the name alone must
    // protect them.
    QVERIFY(make(dir.filePath(others.at(0)), OwnerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    for (const QString &name : others.mid(1))
        QVERIFY(make(dir.filePath(name), OwnerReadWrite));
    const QStringList otherPictures = pictureFiles(dir.filePath(QStringLiteral("report.html")));
    QCOMPARE(otherPictures.size(), 2);

    QVERIFY(ReportFiles::saveHtml(report, page));
    // One of the leftovers carries the RTF report's name, so that report is saved as well before
    // the checks.
    QVERIFY(ReportFiles::saveRtf(report, dir.filePath(QStringLiteral("report.rtf"))));
    for (const QString &name : leftovers)
        QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
    for (const QString &name : others)
        QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    for (const QString &file : otherPictures + pictureFiles(page))
        QVERIFY2(QFile::exists(file), qPrintable(file));
    QStringList pictures;
    for (const QString &file : otherPictures + pictureFiles(page))
        pictures << QFileInfo(file).fileName();
    // Drops the seven characters of "images/", so "images/week_1.png" becomes "week_1.png", the
    // form in which the folder listing gives it.
    for (const QString &name : others)
        if (name.startsWith(QLatin1String("images/")))
            pictures << name.mid(7);
    pictures.sort();
    // The full listing also catches files that neither list above names, such as a temporary file
    // of the saves just made.
    QCOMPARE(images.entryList(QDir::Files | QDir::Hidden, QDir::Name), pictures);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{".other.htm.ambrell-0a.tmp", ".report.htm.old.tmp", "report.htm", "report.htm.k3x9q",
                          "report.html", "report.rtf"}));
}

void TestReportFiles::failedHtmlSaveLeavesNoPicturesFolder_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("room"); // bytes a file may grow to; 0 for no limit
    QTest::newRow("read-only page") << true << 0;
    // 2000 bytes are too few for a page with 4000 letters of text. The 20 bytes of the next row
    // are fewer than a PNG's signature and header chunk take, so not even a tiny picture fits.
    QTest::newRow("full disk at the page") << false << 2000;
    QTest::newRow("full disk at the pictures") << false << 20;
}

void TestReportFiles::failedHtmlSaveLeavesNoPicturesFolder()
{
    QFETCH(bool, readOnly);
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("report.htm"));
    if (readOnly) {
        QFile old(page);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner));
    }
    // Taken after the read-only page is made: that row starts with one file, the others with an
    // empty directory. Folders are listed as well, so an "images" folder left by the failed save
    // would show.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QTextDocument report;
    fillReport(&report, Qt::red, QString(4000, QLatin1Char('x')));
    {
        // Stays empty in the read-only row, so that save fails without a limit. In the other rows
        // the limit ends with the block.
        std::optional<FileSizeLimit> disk;
        if (room > 0)
            disk.emplace(rlim_t(room));
        QVERIFY(!ReportFiles::saveHtml(report, page));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// class, for its slots to be found.
QTEST_MAIN(TestReportFiles)
#include "tst_reportfiles.moc"
