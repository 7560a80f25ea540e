#include "richtext/ui/editorclipboard.h"

#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/picturedecoding.h"
#include "richtext/picturefile.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"

#include <QBuffer>
#include <QFont>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFormat>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>

namespace RichText {
namespace {

// Parses HTML without ever loading a resource: no files, no network, no style sheets.
class IsolatedHtmlDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

bool withinLimits(quint64 width, quint64 height, qsizetype bytes, const StoredLimits &limits)
{
    return width * height <= limits.maxPicturePixels && bytes <= limits.maxPictureBytes;
}

// Encoded picture data as the document keeps it, within the limits; empty when unreadable or
// refused.
QByteArray acceptedPicture(const QByteArray &encoded, const StoredLimits &limits, bool *refused)
{
    quint32 w = 0, h = 0;
    if (PictureStore::pngSize(encoded, &w, &h)) {
        if (!withinLimits(w, h, encoded.size(), limits)) {
            *refused = true;
            return {};
        }
    }
    if (PictureStore::pngSize(encoded, &w, &h) && quint64(w) * h <= limits.maxInsertedPixels) {
        // Kept as it came, but only when its data is no more than its size needs.
        const RichText::PictureError check = RichText::checkCompressedData(encoded);
        if (check == RichText::PictureError::Inflated)
            *refused = true;
        return check == RichText::PictureError::None ? encoded : QByteArray();
    }
    RichText::PictureError error = RichText::PictureError::Unreadable;
    const QByteArray kept = pictureForDocument(encoded, limits, nullptr, &error);
    if (kept.isEmpty())
        *refused = error == RichText::PictureError::TooLarge || error == RichText::PictureError::Inflated;
    return kept;
}

// The bytes of a data: address with base64 payload; empty for any other address.
QByteArray dataUrlBytes(const QString &address)
{
    if (!address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString header = address.mid(5, comma - 5);
    if (!header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return {};
    return QByteArray::fromBase64(address.mid(comma + 1).toLatin1());
}

// Gives every picture of `from` a name of `to`'s store, carrying its bytes over; pictures
// without bytes (unknown names, addresses on the web or of files) are removed and counted in
// `dropped`. Returns whether a picture was refused.
bool adoptPictures(QTextDocument *from, QTextDocument *to, bool fromHtml, const StoredLimits &limits,
                   int *dropped = nullptr)
{
    struct Change { int position; QString name; };
    QList<Change> changes;
    bool refused = false;
    for (QTextBlock block = from->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QByteArray bytes =
                fromHtml ? acceptedPicture(dataUrlBytes(name), limits, &refused) : pictureBytes(from, name);
            const QString adopted = bytes.isEmpty() ? QString() : addPictureBytes(to, bytes);
            for (int i = 0; i < fragment.length(); ++i)
                changes.append({fragment.position() + i, adopted});
        }
    }
    // Back to front, so removals leave the earlier positions alone.
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.position > b.position; });
    for (const Change &change : std::as_const(changes)) {
        QTextCursor c(from);
        c.setPosition(change.position);
        c.setPosition(change.position + 1, QTextCursor::KeepAnchor);
        if (change.name.isEmpty()) {
            c.removeSelectedText();
            if (dropped)
                ++*dropped;
        } else {
            QTextImageFormat format = c.charFormat().toImageFormat();
            format.setName(change.name);
            c.setCharFormat(format);
        }
    }
    return refused;
}

// Drops background pictures that HTML may name; they would be read from files when drawn.
void dropBackgroundImages(QTextDocument *document)
{
    auto clean = [](QTextFormat format) {
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        return format;
    };
    QList<QTextFrame *> frames{document->rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeLast();
        if (frame->frameFormat().hasProperty(QTextFormat::BackgroundImageUrl))
            frame->setFrameFormat(clean(frame->frameFormat()).toFrameFormat());
        frames.append(frame->childFrames());
    }
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl)) {
            QTextCursor c(block);
            c.setBlockFormat(clean(block.blockFormat()).toBlockFormat());
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().hasProperty(QTextFormat::BackgroundImageUrl)) {
                QTextCursor c(document);
                c.setPosition(fragment.position());
                c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                c.setCharFormat(clean(fragment.charFormat()).toCharFormat());
            }
        }
    }
}

// HTML headings and sizes such as `font-size: large` come as a step relative to the document's
// default font, which the stored form does not keep: each becomes the size it shows with in
// `base`, the default font of the document it goes into, as a point size (a pixel size where
// that font has one).
void fixRelativeSizes(QTextDocument *part, const QFont &base)
{
    const auto fixed = [&base](QTextCharFormat format) {
        // As Qt resolves the step: HTML's font sizes 1 to 7, 3 being the default font's size.
        static constexpr qreal Scale[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
        const int step = format.intProperty(QTextFormat::FontSizeAdjustment);
        const qreal scale = Scale[std::clamp(step + 2, 0, 6)];
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        if (base.pointSizeF() > 0) {
            format.clearProperty(QTextFormat::FontPixelSize);
            format.setFontPointSize(scale * base.pointSizeF());
        } else {
            format.clearProperty(QTextFormat::FontPointSize);
            format.setProperty(QTextFormat::FontPixelSize, qRound(scale * base.pixelSize()));
        }
        return format;
    };
    for (QTextBlock block = part->begin(); block.isValid(); block = block.next()) {
        if (block.charFormat().hasProperty(QTextFormat::FontSizeAdjustment))
            QTextCursor(block).setBlockCharFormat(fixed(block.charFormat()));
    }
    reformatFragments(part, 0, part->characterCount(),
                      [&fixed](const QTextFragment &fragment) -> std::optional<QTextCharFormat> {
        if (!fragment.charFormat().hasProperty(QTextFormat::FontSizeAdjustment))
            return std::nullopt;
        return fixed(fragment.charFormat());
    });
}

bool hasPictureData(const QMimeData *data)
{
    if (data->hasImage())
        return true;
    const QStringList formats = data->formats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QString &format) { return format.startsWith(QLatin1String("image/")); });
}

void insertDocument(QTextCursor &cursor, QTextDocument *part)
{
    cursor.insertFragment(QTextDocumentFragment(part));
}

// Inserts text, cut to what the document can still hold; false when it was cut.
bool insertTextWithin(QTextCursor &cursor, QString text, const StoredLimits &limits)
{
    // The document's count holds its closing paragraph mark, which is stored as no text.
    const qsizetype kept = cursor.document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    const qsizetype room = std::max<qsizetype>(0, limits.maxTextLength - kept);
    const bool whole = text.size() <= room;
    if (!whole)
        text.truncate(room);
    // As typing does: the format there, never an object's.
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(QTextFormat::ObjectType);
    format.clearProperty(InsertedBreak);
    format.clearProperty(ParagraphCut);
    insertWithWordBreaks(cursor, text, format);
    return whole;
}

} // namespace

QMimeData *editorCopyData(const QTextCursor &selection)
{
    QMimeData *data = selectionMimeData(selection);
    if (!data)
        return nullptr;
    if (selection.selectionEnd() - selection.selectionStart() == 1) {
        QTextCursor one(selection.document());
        one.setPosition(selection.selectionEnd());
        const QTextCharFormat format = one.charFormat();
        if (format.isImageFormat()) {
            const PictureStore *store = PictureStore::find(selection.document());
            const QImage image = store ? store->image(format.toImageFormat().name()) : QImage();
            if (!image.isNull())
                data->setImageData(image);
        }
    }
    return data;
}

bool canPasteData(const QMimeData *data)
{
    return data
        && (data->hasFormat(QString::fromLatin1(storedMimeType)) || hasPictureData(data) || data->hasHtml()
            || data->hasText());
}

PasteOutcome pasteData(QTextCursor &cursor, const QMimeData *data, const StoredLimits &limits)
{
    if (!data || !cursor.document())
        return PasteOutcome::Nothing;
    QTextDocument *target = cursor.document();

    if (data->hasFormat(QString::fromLatin1(storedMimeType))) {
        QTextDocument part;
        if (loadDocument(data->data(QString::fromLatin1(storedMimeType)), &part, limits) != LoadResult::Empty) {
            adoptPictures(&part, target, false, limits);
            cursor.beginEditBlock();
            insertDocument(cursor, &part);
            cursor.endEditBlock();
            return PasteOutcome::Inserted;
        }
    }

    if (hasPictureData(data)) {
        bool refused = false;
        QByteArray png;
        if (data->hasFormat(QStringLiteral("image/png")))
            png = acceptedPicture(data->data(QStringLiteral("image/png")), limits, &refused);
        // Other encoded forms decode through the same limits; Qt's own image conversion is the last resort.
        const QStringList formats = data->formats();
        for (qsizetype i = 0; png.isEmpty() && !refused && i < formats.size(); ++i)
            if (formats.at(i).startsWith(QLatin1String("image/")) && formats.at(i) != QLatin1String("image/png"))
                png = acceptedPicture(data->data(formats.at(i)), limits, &refused);
        if (png.isEmpty() && !refused && data->hasImage()) {
            const QImage image = qvariant_cast<QImage>(data->imageData());
            if (!image.isNull()) {
                if (withinLimits(image.width(), image.height(), 0, limits))
                    png = PictureStore::encodePng(image);
                refused = png.isEmpty() || png.size() > limits.maxPictureBytes;
            }
        }
        if (refused)
            return PasteOutcome::PictureRefused;
        if (!png.isEmpty()) {
            cursor.beginEditBlock();
            insertPictureBytes(cursor, png);
            cursor.endEditBlock();
            return PasteOutcome::Inserted;
        }
    }

    if (data->hasHtml()) {
        IsolatedHtmlDocument part;
        prepareDocument(&part);
        part.setHtml(data->html());
        breakLongWords(&part);
        tagForeignLinks(&part);
        int dropped = 0;
        const bool refused = adoptPictures(&part, target, true, limits, &dropped);
        dropBackgroundImages(&part);
        fixRelativeSizes(&part, target->defaultFont());
        if (refused && part.isEmpty())
            return PasteOutcome::PictureRefused;
        // A table or text the stored form's reader would refuse goes in as plain text, never
        // as content that reads back as something else after a save.
        StoredLimit exceeded = StoredLimit::None;
        saveDocument(&part, &exceeded, limits);
        if (exceeded != StoredLimit::None) {
            // The user's text, without the breaks and cuts put into it above.
            insertTextWithin(cursor, plainText(&part), limits);
            return PasteOutcome::Cut;
        }
        cursor.beginEditBlock();
        insertDocument(cursor, &part);
        cursor.endEditBlock();
        if (refused)
            return PasteOutcome::PictureRefused;
        return dropped > 0 ? PasteOutcome::PicturesLeftOut : PasteOutcome::Inserted;
    }

    if (data->hasText()) {
        QString text = data->text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return insertTextWithin(cursor, text, limits) ? PasteOutcome::Inserted : PasteOutcome::Cut;
    }
    return PasteOutcome::Nothing;
}

} // namespace RichText
