#include "richtext/clipboard.h"

#include "richtext/hyperlinks.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace RichText {

QString documentHtml(const QTextDocument *document)
{
    return documentHtml(document, HtmlOptions{});
}

namespace {

// The HTML of `copy`, a copy of `document` this changes (a clone, or a part made for the clipboard).
QString htmlOfCopy(QTextDocument *copy, const QTextDocument *document, const HtmlOptions &options)
{
    removeInsertedBreaks(copy);
    if (!options.title.isNull())
        copy->setMetaInformation(QTextDocument::DocumentTitle, options.title);
    int pictures = 0;
    QHash<QString, QString> addresses;   // by the picture's name in the document
    struct Line { int width; QColor color; };
    QList<Line> lines;
    struct Change { int position; int length; QTextCharFormat format; };
    QList<Change> changes;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                QTextImageFormat image = format.toImageFormat();
                // A picture the document repeats is written once and addressed wherever it stands;
                // an empty address: not written, the picture stays as it is.
                auto known = addresses.constFind(image.name());
                if (known == addresses.constEnd()) {
                    // Browsers and office programs read PNG, JPEG and GIF; a JPEG turned by its
                    // orientation tag is turned by them too.
                    QByteArray kind;
                    const QByteArray bytes = PictureStore::inFormat(pictureBytes(document, image.name()),
                                                                    {"png", "jpeg", "gif"}, &kind, true);
                    QString written;
                    if (!bytes.isEmpty() && options.pictureSink) {
                        written = options.pictureSink(bytes, kind, ++pictures);
                        if (written.isEmpty())
                            return {};
                    } else if (!bytes.isEmpty()) {
                        written = QStringLiteral("data:image/") + QString::fromLatin1(kind) + QStringLiteral(";base64,")
                                  + QString::fromLatin1(bytes.toBase64());
                    }
                    known = addresses.insert(image.name(), written);
                }
                const QString address = *known;
                if (!address.isEmpty()) {
                    image.setName(address);
                    const QSize own = PictureStore::find(document)->pictureSize(format.toImageFormat().name());
                    const qint64 w = own.width(), h = own.height();
                    if (options.pictureSizes && own.isValid()) {
                        // A given width or height keeps its own; the other follows the picture's shape.
                        const bool hasW = image.hasProperty(QTextFormat::ImageWidth);
                        const bool hasH = image.hasProperty(QTextFormat::ImageHeight);
                        if (!hasW && !hasH) {
                            image.setWidth(w);
                            image.setHeight(h);
                        } else if (!hasW && h) {
                            image.setWidth(qRound(image.height() * w / h));
                        } else if (!hasH && w) {
                            image.setHeight(qRound(image.width() * h / w));
                        }
                    }
                    for (int i = 0; i < fragment.length(); ++i)
                        changes.append({fragment.position() + i, 1, image});
                }
            } else if (format.isAnchor()) {
                const QString address = options.linkAddress
                    ? options.linkAddress(itemTag(format).isEmpty() ? format.anchorHref() : itemTag(format))
                    : exportLinkAddress(format);
                QTextCharFormat link = format;
                if (address.isEmpty()) {
                    // No address leaves the program for an internal link: its text keeps the link look.
                    link.setAnchor(false);
                    link.clearProperty(QTextFormat::AnchorHref);
                    link.clearProperty(QTextFormat::AnchorName);
                } else if (options.linkAddress) {
                    link.setAnchorHref(address);
                } else {
                    continue;
                }
                changes.append({fragment.position(), fragment.length(), link});
            } else if (format.objectType() == HorizontalLineObject) {
                // Written as a stand-in picture, then turned into a rule below.
                for (int i = 0; i < fragment.length(); ++i) {
                    QTextImageFormat stand;
                    stand.setName(QStringLiteral("ambrell-line:%1").arg(lines.size()));
                    lines.append({qBound(1, format.intProperty(LineWidth), 5), format.property(LineColor).value<QColor>()});
                    changes.append({fragment.position() + i, 1, stand});
                }
            }
        }
    }
    for (const Change &change : std::as_const(changes)) {
        QTextCursor c(copy);
        c.setPosition(change.position);
        c.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        c.setCharFormat(change.format);
    }
    QString html = copy->toHtml();
    static const QRegularExpression stand(QStringLiteral("<img src=\"ambrell-line:(\\d+)\"[^>]*/>"));
    QString out;
    qsizetype last = 0;
    for (auto it = stand.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const Line line = lines.value(m.captured(1).toInt());
        out += QStringView(html).mid(last, m.capturedStart() - last);
        out += QStringLiteral("<hr style=\"height:%1px; border:none; background-color:%2;\" />")
                   .arg(line.width)
                   .arg((line.color.isValid() ? line.color : QColor(Qt::gray)).name());
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

} // namespace

QString documentHtml(const QTextDocument *document, const HtmlOptions &options)
{
    std::unique_ptr<QTextDocument> copy(document->clone());
    return htmlOfCopy(copy.get(), document, options);
}

void copySelection(const QTextCursor &selection, QTextDocument *part, bool laidOut)
{
    // A layout lays the text out as it comes in (a second for ten million letters): a part only
    // written out gets none.
    if (laidOut)
        prepareDocument(part);
    else
        prepareSettings(part);
    if (!selection.hasSelection() || !selection.document())
        return;
    QTextCursor(part).insertFragment(QTextDocumentFragment(selection));
    // The fragment names pictures of the source; bring their bytes along under the same names.
    copyPictureBytes(selection.document(), part);
}

QMimeData *selectionMimeData(const QTextCursor &selection)
{
    if (!selection.hasSelection() || !selection.document())
        return nullptr;
    QTextDocument part;
    copySelection(selection, &part, false);
    auto *data = new QMimeData;
    data->setText(plainText(&part));
    const QByteArray rtf = RtfWriter::toRtf(part);
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    const QByteArray stored = saveDocument(&part);
    if (!stored.isEmpty())
        data->setData(QString::fromLatin1(storedMimeType), stored);
    // Last, as it changes the part (it has no layout to follow): no second copy of it.
    data->setHtml(htmlOfCopy(&part, &part, {}));
    return data;
}

} // namespace RichText
