#include "richtext/clipboard.h"

#include "richtext/hyperlinks.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"

#include <QHash>
#include <QMetaType>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>

#include <memory>
#include <optional>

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
    auto it = stand.globalMatch(html);
    // Not copied again without a line: ten million letters are 20 MB.
    if (!it.hasNext())
        return html;
    QString out;
    qsizetype last = 0;
    while (it.hasNext()) {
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

namespace {

// The selection's data, each format made when a program first asks for it: a selection of ten
// million letters took a second or more to write in all of them, which Copy, each selection made
// with the mouse (the primary selection on X11) and each drag's start spent every time. What is
// copied is taken at once, so that later edits of the document leave it as it was.
class SelectionData : public QMimeData
{
public:
    explicit SelectionData(const QTextCursor &selection) : m_fragment(selection)
    {
        // The pictures the selection shows, by their names in the document.
        const QTextDocument *source = selection.document();
        const int start = selection.selectionStart();
        const int end = selection.selectionEnd();
        for (QTextBlock block = source->findBlock(start); block.isValid() && block.position() <= end;
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat())
                    PictureStore::of(&m_pictures)->insert(format.toImageFormat().name(),
                                                          pictureBytes(source, format.toImageFormat().name()));
            }
        }
    }

    QStringList formats() const override
    {
        QStringList all{QStringLiteral("text/plain"), QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
        if (!stored().isEmpty())
            all.append(QString::fromLatin1(storedMimeType));
        all.append(QStringLiteral("text/html"));
        return all + QMimeData::formats();
    }

    bool hasFormat(const QString &type) const override
    {
        if (type == QLatin1String(storedMimeType))
            return !stored().isEmpty();
        return isWritten(type) || QMimeData::formats().contains(type);
    }

protected:
    QVariant retrieveData(const QString &type, QMetaType preferred) const override
    {
        if (!isWritten(type) && type != QLatin1String(storedMimeType))
            return QMimeData::retrieveData(type, preferred);
        auto made = m_made.constFind(type);
        if (made != m_made.constEnd())
            return *made;
        QVariant value;
        if (type == QLatin1String("text/plain")) {
            value = plainText(&part());
        } else if (type == QLatin1String(storedMimeType)) {
            if (!stored().isEmpty())
                value = stored();
        } else if (type == QLatin1String("text/html")) {
            // Written on the part, which it changes: a format asked for later has a new one made.
            const std::unique_ptr<QTextDocument> html = m_part ? std::move(m_part) : newPart();
            value = htmlOfCopy(html.get(), html.get(), {});
        } else {
            const QByteArray rtf = RtfWriter::toRtf(part());
            m_made.insert(QStringLiteral("text/rtf"), rtf);
            m_made.insert(QStringLiteral("application/rtf"), rtf);
            releaseWhenAllMade();
            return rtf;
        }
        m_made.insert(type, value);
        releaseWhenAllMade();
        return value;
    }

private:
    static bool isWritten(const QString &type)
    {
        return type == QLatin1String("text/plain") || type == QLatin1String("text/html")
            || type == QLatin1String("text/rtf") || type == QLatin1String("application/rtf");
    }

    // As copySelection() fills a part without a layout.
    std::unique_ptr<QTextDocument> newPart() const
    {
        auto part = std::make_unique<QTextDocument>();
        prepareSettings(part.get());
        QTextCursor(part.get()).insertFragment(m_fragment);
        copyPictureBytes(&m_pictures, part.get());
        return part;
    }

    const QTextDocument &part() const
    {
        if (!m_part)
            m_part = newPart();
        return *m_part;
    }

    // Empty for a selection without content or beyond the stored form's limits: then not offered.
    const QByteArray &stored() const
    {
        if (!m_stored)
            m_stored = saveDocument(&part());
        return *m_stored;
    }

    // Once every format is made (a clipboard manager takes them all) the copy of the selection
    // goes: the clipboard holds no more than when it wrote them all at Copy.
    void releaseWhenAllMade() const
    {
        if (!m_stored || !m_made.contains(QStringLiteral("text/plain")) || !m_made.contains(QStringLiteral("text/html"))
            || !m_made.contains(QStringLiteral("text/rtf")))
            return;
        m_fragment = QTextDocumentFragment();
        m_part.reset();
        PictureStore::of(&m_pictures)->clear();
    }

    mutable QTextDocumentFragment m_fragment;
    mutable QTextDocument m_pictures;
    mutable std::unique_ptr<QTextDocument> m_part;
    mutable std::optional<QByteArray> m_stored;
    mutable QHash<QString, QVariant> m_made;
};

} // namespace

QMimeData *selectionMimeData(const QTextCursor &selection)
{
    if (!selection.hasSelection() || !selection.document())
        return nullptr;
    return new SelectionData(selection);
}

} // namespace RichText
