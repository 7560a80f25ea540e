#include "pngfixture.h"
#include "richtext/picturedecoding.h"
#include "richtext/picturefile.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QTextImageFormat>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using RichText::PictureError;

class TestPictureDecoding : public QObject
{
    Q_OBJECT
private slots:
    void hostileFiles_data();
    void hostileFiles();
    void decodesWithinItsLimits();
    void insertingLeavesTheProcessCapAlone();
    void largePictureShowsInLaterRuns();
    void cancelStopsTheCheck();
    void showingDecodesOnlyWhatIsDrawn();
};

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
    return image;
}

} // namespace

void TestPictureDecoding::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::newRow("16000 x 16000 in a few hundred KB") << PngFixture::zeroRows(16000, 16000, 16000)
                                                        << int(PictureError::TooLarge);
    // Only the header is there: nothing may be decoded to find out.
    QTest::newRow("header claims 60000 x 60000") << PngFixture::zeroRows(60000, 60000, 1) << int(PictureError::TooLarge);
    QTest::newRow("data inflates far beyond the header") << PngFixture::zeroRows(1000, 1000, 20000)
                                                         << int(PictureError::Inflated);
    QTest::newRow("rows missing") << PngFixture::zeroRows(100, 100, 10) << int(PictureError::Unreadable);
    QTest::newRow("no picture") << QByteArray("GIF89a not really") << int(PictureError::Unreadable);
    QTest::newRow("empty") << QByteArray() << int(PictureError::Unreadable);
}

void TestPictureDecoding::hostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    const RichText::DecodedPicture picture = RichText::decodePicture(bytes);
    QCOMPARE(int(picture.error), error);
    QVERIFY(picture.image.isNull());

    // The file path refuses the same files.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("x.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    PictureError why = PictureError::None;
    QVERIFY(RichText::readPictureFile(file.fileName(), {}, nullptr, &why).isEmpty());
    QCOMPARE(int(why), error);
}

void TestPictureDecoding::decodesWithinItsLimits()
{
    const QImage source = pattern(400, 200);
    for (const char *format : {"png", "jpeg", "bmp"}) {
        const QByteArray bytes = encoded(source, format);
        QCOMPARE(RichText::pictureSize(bytes), QSize(400, 200));
        const RichText::DecodedPicture whole = RichText::decodePicture(bytes);
        QVERIFY2(whole.ok(), format);
        QCOMPARE(whole.image.size(), QSize(400, 200));

        RichText::PictureLimits box;
        box.fitWithin = QSize(100, 100);
        QCOMPARE(RichText::decodePicture(bytes, box).image.size(), QSize(100, 50));

        // Beyond the decoding budget a picture decodes scaled, where its reader can scale while
        // decoding; a reader that would allocate it whole first is refused.
        RichText::PictureLimits budget;
        budget.maxDecodedPixels = 20000;
        const RichText::DecodedPicture scaled = RichText::decodePicture(bytes, budget);
        QCOMPARE(scaled.size, QSize(400, 200));
        if (qstrcmp(format, "bmp") == 0) {
            QCOMPARE(scaled.error, PictureError::TooLarge);
        } else {
            QVERIFY(!scaled.image.isNull());
            QVERIFY(quint64(scaled.image.width()) * scaled.image.height() <= 20000);
        }

        RichText::PictureLimits small;
        small.maxPixels = 400 * 200 - 1;
        QCOMPARE(RichText::decodePicture(bytes, small).error, PictureError::TooLarge);
    }
    // A well-made PNG passes the check of its data.
    QCOMPARE(RichText::checkCompressedData(encoded(source, "png")), PictureError::None);
    QCOMPARE(RichText::checkCompressedData(PngFixture::zeroRows(300, 7, 7)), PictureError::None);
}

void TestPictureDecoding::insertingLeavesTheProcessCapAlone()
{
    const int cap = QImageReader::allocationLimit();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.png"));
    QVERIFY(pattern(40, 30).save(path));
    QVERIFY(!RichText::readPictureFile(path).isEmpty());
    QCOMPARE(QImageReader::allocationLimit(), cap);
}

void TestPictureDecoding::largePictureShowsInLaterRuns()
{
    // More pixels than a full decode may take: shown scaled, at the size it was inserted with.
    const QByteArray png = PngFixture::zeroRows(6000, 6000, 6000);
    QTextDocument inserted;
    RichText::prepareDocument(&inserted);
    QTextCursor cursor(&inserted);
    QVERIFY(RichText::insertPicturePng(cursor, png));
    const QByteArray stored = RichText::saveDocument(&inserted);

    QTextDocument later;
    QCOMPARE(RichText::loadDocument(stored, &later), RichText::LoadResult::Document);
    const QImage shown = PictureStore::find(&later)->image(QStringLiteral("ambrell-picture:0"));
    QVERIFY(!shown.isNull());
    QVERIFY(quint64(shown.width()) * shown.height() <= 24ull * 1024 * 1024);
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(6000, 6000));
    QVERIFY(later.documentLayout()->documentSize().width() >= 6000);
}

void TestPictureDecoding::cancelStopsTheCheck()
{
    const std::atomic<bool> cancel{true};
    QCOMPARE(RichText::decodePicture(PngFixture::zeroRows(100, 100, 100), {}, &cancel).error, PictureError::Cancelled);
}

void TestPictureDecoding::showingDecodesOnlyWhatIsDrawn()
{
    // Eight pictures of 3000 x 3000: laid out from their headers, decoded only where painted and
    // only at the size painted.
    QTextDocument inserted;
    RichText::prepareDocument(&inserted);
    QTextCursor cursor(&inserted);
    for (int i = 0; i < 8; ++i)
        QVERIFY(RichText::insertPicturePng(cursor, PngFixture::zeroRows(3000, 3000, 3000)));
    const QByteArray stored = RichText::saveDocument(&inserted);

    QTextDocument shown;
    QCOMPARE(RichText::loadDocument(stored, &shown), RichText::LoadResult::Document);
    shown.setPageSize(QSizeF(600, -1));
    const QSizeF laidOut = shown.documentLayout()->documentSize();
    const PictureStore *store = PictureStore::find(&shown);
    QCOMPARE(store->decodeCount(), 0);
    QVERIFY(laidOut.width() >= 3000);
    QVERIFY(laidOut.height() >= 3000);

    QImage canvas(400, 300, QImage::Format_RGB32);
    QPainter painter(&canvas);
    shown.drawContents(&painter, QRectF(0, 0, 400, 300));
    painter.end();
    QCOMPARE(store->decodeCount(), 1);

    // Drawn smaller than it is: decoded at the drawn size.
    QTextCursor first(&shown);
    first.setPosition(1, QTextCursor::KeepAnchor);
    QTextImageFormat small = first.charFormat().toImageFormat();
    small.setWidth(120);
    small.setHeight(120);
    first.setCharFormat(small);
    const QImage scaled = store->imageForSize(small.name(), QSize(120, 120));
    QVERIFY(scaled.width() <= 120 && scaled.height() <= 120);
}

QTEST_MAIN(TestPictureDecoding)
#include "tst_picturedecoding.moc"
