/*
 * Checks how a contact picture becomes a 79 x 93 photo and which files are refused on the way. The
 * crop rows feed cropRect and then cropToPhoto with the same picture size, while the load test
 * writes files to a temporary directory and reads them back through load.
 */
#include "addressbook/contactphoto.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestContactPhoto : public QObject
{
    Q_OBJECT

private slots:
    void crop_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        // The crop keeps the ratio 79:93, rounds down and centres the result: 100 * 79 / 93 gives
        // a width of 84, and (100 - 84) / 2 gives x = 8.
        QTest::newRow("100 x 100") << QSize(100, 100) << QRect(8, 0, 84, 100);
        QTest::newRow("100 x 150") << QSize(100, 150) << QRect(0, 16, 100, 117);
        QTest::newRow("200 x 100") << QSize(200, 100) << QRect(58, 0, 84, 100);
        QTest::newRow("79 x 93") << QSize(79, 93) << QRect(0, 0, 79, 93);
        // The scaled width, 1 * 79 / 93, rounds down to 0, so it must be raised to 1 to leave
        // something to crop.
        QTest::newRow("1000 x 1") << QSize(1000, 1) << QRect(499, 0, 1, 1);
        QTest::newRow("1 x 1000") << QSize(1, 1000) << QRect(0, 499, 1, 1);
        QTest::newRow("1 x 1") << QSize(1, 1) << QRect(0, 0, 1, 1);
    }
    void crop()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QCOMPARE(ContactPhoto::cropRect(picture), expected);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QImage photo = ContactPhoto::cropToPhoto(image);
        QCOMPARE(photo.size(), QSize(79, 93));
        QCOMPARE(photo.pixelColor(40, 40), QColor(Qt::red));
    }

    void loadRefusesBadFiles()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.png"));
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(good));
        const ContactPhoto::Loaded loaded = ContactPhoto::load(good);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.photo.size(), QSize(79, 93));
        QImage back;
        QVERIFY(back.loadFromData(ContactPhoto::toBytes(loaded.photo), "PNG"));
        QCOMPARE(back.size(), QSize(79, 93));

        const QString damaged = dir.filePath(QStringLiteral("damaged.png"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The PNG signature is right but no valid chunk follows, so recognising the format is not
        // enough for load to succeed.
        file.write("\x89PNG\r\n\x1a\nnot really");
        file.close();
        QVERIFY(!ContactPhoto::load(damaged).ok());

        // A header that claims 100000 x 100000 pixels is refused before decoding.
        const QString huge = dir.filePath(QStringLiteral("huge.pbm"));
        QFile pbm(huge);
        QVERIFY(pbm.open(QIODevice::WriteOnly));
        pbm.write("P4\n100000 100000\n");
        pbm.close();
        QVERIFY(!ContactPhoto::load(huge).ok());
        QVERIFY(!ContactPhoto::load(dir.filePath(QStringLiteral("missing.png"))).ok());
    }
};

QTEST_GUILESS_MAIN(TestContactPhoto)
#include "tst_contactphoto.moc"
