// Every file the user picks is opened only when it is a regular file: a named pipe would hold the
// window in open() until something writes to it, a device such as /dev/zero reads without end.

#include "addressbook/contactphoto.h"
#include "data/datapacket.h"
#include "platform/regularfile.h"
#include "richtext/picturefile.h"
#include "shell/cabinetarchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>

using Opener = std::function<bool(const QString &path)>; // true when the file was taken
Q_DECLARE_METATYPE(Opener)

class TestPickedFiles : public QObject
{
    Q_OBJECT

private slots:
    void pipesAndDevicesAreRefused_data();
    void pipesAndDevicesAreRefused();
};

void TestPickedFiles::pipesAndDevicesAreRefused_data()
{
    QTest::addColumn<Opener>("open");
    QTest::newRow("picture") << Opener([](const QString &path) { return !RichText::readPictureFile(path).isEmpty(); });
    QTest::newRow("photo") << Opener([](const QString &path) { return ContactPhoto::load(path).ok(); });
    QTest::newRow("data packet (language, import)") << Opener([](const QString &path) {
        DataTable table;
        return readDataPacketFile(path, &table).ok;
    });
    QTest::newRow("cabinet (restore)") << Opener([](const QString &path) {
        QString error;
        return CabinetArchive::members(path, &error).has_value();
    });
}

void TestPickedFiles::pipesAndDevicesAreRefused()
{
    QFETCH(Opener, open);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("picked"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!isRegularFile(pipe));
    QVERIFY(!open(pipe));
    QVERIFY(!open(QStringLiteral("/dev/zero")));
    QVERIFY(!open(dir.path()));
}

QTEST_MAIN(TestPickedFiles)
#include "tst_pickedfiles.moc"
