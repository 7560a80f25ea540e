/*
 * Checks that pictures are decoded within limits on pixels, inflated data and a per-document
 * budget, and that a picture file keeps its own bytes where it can. Bytes are generated in memory,
 * then go either straight to decodePicture, through a temporary file to readPictureFile, or into a
 * document that is saved, loaded and drawn. The document tests then ask its PictureStore how many
 * decodes took place and which pictures were refused. Failures are told apart by PictureError, so
 * the tests compare the reason as well as the missing image.
 */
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
    void fileKeepsItsOwnBytes_data();
    void fileKeepsItsOwnBytes();
    void budgetDrawsTheRestAsPlaceholders();
};

namespace {

// Encodes in memory with the writer Qt has for the format name. The buffer has to be open for
// writing before save, and the array holds the finished file on return.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Colours change from pixel to pixel, so the picture is not one flat area. Pixel (40, 3), for
// instance, gets red 280 % 256 = 24, green 15 and blue 43.
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) % 256));
    return image;
}

} // namespace

// The arguments of zeroRows are width, height and the rows of data really present. A row count
// above the height gives data that inflates too far, and one below it gives a picture with rows
// missing. Errors travel as int and are cast back the same way for the comparison.
void TestPictureDecoding::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::newRow("16000 x 16000 in a few hundred KB") << PngFixture::zeroRows(16000, 16000, 16000)
                                                        << int(PictureError::TooLarge);
    // Only the header is there: nothing may be decoded to find out.
    QTest::newRow("header claims 60000 x 60000") << PngFixture::zeroRows(60000, 60000, 1) << int(PictureError::TooLarge);
    // The header claims 1000 rows and the data holds 20000. The claimed size alone would be
    // acceptable, so the refusal has to come from checking the data against the header.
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
    // The name ends in .png for each row, also for the GIF-like and the empty bytes, so the
    // verdict has to come from the content.
    QFile file(dir.filePath(QStringLiteral("x.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Starts at None, which no row expects, so the comparison fails unless readPictureFile reports
    // its reason.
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

        // The box keeps the proportions: 400 x 200 into 100 x 100 gives 100 x 50, with the width
        // as the limiting side.
        RichText::PictureLimits box;
        box.fitWithin = QSize(100, 100);
        QCOMPARE(RichText::decodePicture(bytes, box).image.size(), QSize(100, 50));

        // Beyond the decoding budget a picture decodes scaled, where its reader can scale while
        // decoding; a reader that would allocate it whole first is refused.
        RichText::PictureLimits budget;
        // The source has 80000 pixels, four times this budget, so halving both sides to 200 x 100
        // just meets it. The reported size stays the original 400 x 200, even for the BMP that is
        // refused.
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
        // 79999, one pixel less than the source has. Unlike the decoding budget, this limit
        // applies to the picture's own size, so scaling does not help and each format is refused.
        small.maxPixels = 400 * 200 - 1;
        QCOMPARE(RichText::decodePicture(bytes, small).error, PictureError::TooLarge);
    }
    // A well-made PNG passes the check of its data.
    QCOMPARE(RichText::checkCompressedData(encoded(source, "png")), PictureError::None);
    // As many rows as the header claims, so the data neither falls short nor runs over.
    QCOMPARE(RichText::checkCompressedData(PngFixture::zeroRows(300, 7, 7)), PictureError::None);
}

void TestPictureDecoding::insertingLeavesTheProcessCapAlone()
{
    // Qt's allocation limit is one value for the whole process. Reading a picture must leave it as
    // found, or other image reading in the program would be affected.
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
    // Pictures are named by number from 0 within their document, so this is the single one
    // inserted above.
    const QImage shown = PictureStore::find(&later)->image(QStringLiteral("ambrell-picture:0"));
    QVERIFY(!shown.isNull());
    QVERIFY(quint64(shown.width()) * shown.height() <= 24ull * 1024 * 1024);
    // The image has fewer pixels than the original but must still measure 6000 x 6000, which its
    // device pixel ratio makes up for: 3000 pixels across would need a ratio of 0.5. Without it
    // the layout checked next would shrink to the decoded size.
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(6000, 6000));
    QVERIFY(later.documentLayout()->documentSize().width() >= 6000);
}

void TestPictureDecoding::cancelStopsTheCheck()
{
    // The flag is set before the call, and the picture is small and complete, so Cancelled can
    // only come from the flag being looked at.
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
    // A height of -1 means no page breaks. The pictures are wider than the 600 of the page and are
    // not squeezed into it, so the document becomes at least 3000 wide.
    shown.setPageSize(QSizeF(600, -1));
    const QSizeF laidOut = shown.documentLayout()->documentSize();
    const PictureStore *store = PictureStore::find(&shown);
    // Asking for the document size forces a layout, and the count must still be 0 after it: sizes
    // come from the headers alone.
    QCOMPARE(store->decodeCount(), 0);
    QVERIFY(laidOut.width() >= 3000);
    QVERIFY(laidOut.height() >= 3000);

    // The canvas is far smaller than one picture, so drawing this corner needs a single decode.
    QImage canvas(400, 300, QImage::Format_RGB32);
    QPainter painter(&canvas);
    shown.drawContents(&painter, QRectF(0, 0, 400, 300));
    painter.end();
    QCOMPARE(store->decodeCount(), 1);

    // Drawn smaller than it is: decoded at the drawn size.
    QTextCursor first(&shown);
    // Selects the one character that stands for the first picture. Its format is an image format
    // with the picture's name, and setting a size there changes how large it is shown, not the
    // stored bytes.
    first.setPosition(1, QTextCursor::KeepAnchor);
    QTextImageFormat small = first.charFormat().toImageFormat();
    small.setWidth(120);
    small.setHeight(120);
    first.setCharFormat(small);
    const QImage scaled = store->imageForSize(small.name(), QSize(120, 120));
    QVERIFY(scaled.width() <= 120 && scaled.height() <= 120);
}

void TestPictureDecoding::fileKeepsItsOwnBytes_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<quint64>("keptPixels");
    QTest::addColumn<QByteArray>("storedAs");
    QTest::addColumn<bool>("same");
    // The same limit as for a full decode, far above the 20000 pixels of the test picture. The
    // rows with 5000 force scaling to a quarter of the pixels instead.
    const quint64 all = 24ull * 1024 * 1024;
    QTest::newRow("png") << QByteArray("png") << all << QByteArray("png") << true;
    QTest::newRow("jpeg") << QByteArray("jpeg") << all << QByteArray("jpeg") << true;
    QTest::newRow("gif") << QByteArray("gif") << all << QByteArray("gif") << true;
    QTest::newRow("bmp") << QByteArray("bmp") << all << QByteArray("bmp") << true;
    QTest::newRow("other formats become png") << QByteArray("ppm") << all << QByteArray("png") << false;
    // Beyond the limit: scaled, a photo still as JPEG.
    QTest::newRow("large jpeg") << QByteArray("jpeg") << quint64(5000) << QByteArray("jpeg") << false;
    QTest::newRow("large bmp") << QByteArray("bmp") << quint64(5000) << QByteArray("png") << false;
}

void TestPictureDecoding::fileKeepsItsOwnBytes()
{
    QFETCH(QByteArray, format);
    QFETCH(quint64, keptPixels);
    QFETCH(QByteArray, storedAs);
    QFETCH(bool, same);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
    // Qt reads GIF but has no writer for it, so this file comes from the fixture while the others
    // are saved by QImage.
    if (format == "gif") {
        QFile gif(path);
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.write(PngFixture::flatGif(200, 100, qRgb(10, 20, 30)));
    } else {
        QVERIFY(pattern(200, 100).save(path, format.constData()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();

    RichText::StoredLimits limits;
    limits.maxInsertedPixels = keptPixels;
    // Starts at an error, so None has to be written by a successful read.
    PictureError why = PictureError::Unreadable;
    const QByteArray stored = RichText::readPictureFile(path, limits, nullptr, &why);
    QCOMPARE(why, PictureError::None);
    QCOMPARE(PictureStore::keptFormat(stored), storedAs);
    QCOMPARE(stored == original, same);
    const QSize size = RichText::pictureSize(stored);
    QVERIFY(quint64(size.width()) * size.height() <= keptPixels);
    // The source is 200 x 100, and the ratio of 2 to 1 must survive scaling: a limit of 5000
    // pixels allows at most 100 x 50.
    QCOMPARE(size.width(), size.height() * 2);

    // Kept bytes that do not decode are refused, not stored.
    QFile damaged(dir.filePath(QStringLiteral("damaged.") + QString::fromLatin1(format)));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The first 20 bytes keep the start of the file, so the format may still be recognised
    // although the picture cannot be decoded.
    damaged.write(original.left(20));
    damaged.close();
    QVERIFY(RichText::readPictureFile(damaged.fileName()).isEmpty());
}

void TestPictureDecoding::budgetDrawsTheRestAsPlaceholders()
{
    // Five pictures drawn at once where the budget holds three: two placeholders, no decode.
    QTextDocument doc;
    RichText::prepareDocument(&doc);
    QTextCursor cursor(&doc);
    for (int i = 0; i < 5; ++i) {
        // Five pictures, not one five times: a corner pixel tells them apart.
        QImage red(100, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The corner differs from picture to picture in its red value, 0 to 4, and stays clear of
        // the spot sampled later.
        red.setPixel(0, 0, qRgb(i, 0, 0));
        QVERIFY(RichText::insertPicturePng(cursor, PictureStore::encodePng(red)));
    }
    PictureStore *store = PictureStore::of(&doc);
    // Room for 30000 pixels, and each picture takes 10000 when drawn at its full size.
    store->setBudgetPixels(3 * 100 * 100);
    // Wide enough for five pictures of 100 side by side, so one drawing of the canvas asks for all
    // of them.
    doc.setPageSize(QSizeF(2000, -1));
    QImage canvas(1000, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read below.
        QPainter painter(&canvas);
        doc.drawContents(&painter, QRectF(0, 0, 1000, 200));
    }
    QCOMPARE(store->decodeCount(), 3);
    QStringList refused;
    for (int i = 0; i < 5; ++i)
        if (store->overBudget(QStringLiteral("ambrell-picture:") + QString::number(i)))
            refused << QString::number(i);
    QCOMPARE(refused.size(), 2);
    // Pictures stand in one line; each drawn one is red, each placeholder light grey in its middle.
    int redCount = 0, greyCount = 0;
    // Samples near the middle of each 100-wide picture, at x = 50, 150 and so on, and stops once
    // five are found. The white background counts as neither colour.
    for (int x = 50; x < 1000 && (redCount + greyCount) < 5; x += 100) {
        const QRgb middle = canvas.pixel(x, 30);
        redCount += middle == qRgb(255, 0, 0);
        greyCount += middle == qRgb(240, 240, 240);
    }
    QCOMPARE(redCount, 3);
    QCOMPARE(greyCount, 2);

    // A later showing of only the refused pictures: the earlier ones give their share up.
    QCoreApplication::processEvents();
    for (const QString &i : std::as_const(refused))
        QVERIFY(!store->imageForSize(QStringLiteral("ambrell-picture:") + i, QSize(100, 100)).isNull());
    // The three from the first drawing plus one each for the two that were refused.
    QCOMPARE(store->decodeCount(), 5);

    // A JPEG decodes at the size drawn and is charged for that; other formats decode whole.
    QTextDocument photos;
    RichText::prepareDocument(&photos);
    QTextCursor at(&photos);
    QVERIFY(RichText::insertPictureBytes(at, encoded(pattern(800, 800), "jpeg")));
    QVERIFY(RichText::insertPictureBytes(at, encoded(pattern(800, 800), "bmp")));
    PictureStore *photoStore = PictureStore::of(&photos);
    // The budget equals one whole picture, 640000 pixels. The JPEG at 100 x 100 is charged 10000,
    // which leaves 630000, too little for the BMP that decodes whole. The JPEG must therefore be
    // charged, but not for its full size.
    photoStore->setBudgetPixels(800 * 800);
    QVERIFY(!photoStore->imageForSize(QStringLiteral("ambrell-picture:0"), QSize(100, 100)).isNull());
    QVERIFY(photoStore->imageForSize(QStringLiteral("ambrell-picture:1"), QSize(100, 100)).isNull());
    QVERIFY(photoStore->overBudget(QStringLiteral("ambrell-picture:1")));
}

QTEST_MAIN(TestPictureDecoding)
#include "tst_picturedecoding.moc"
