#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class QTextDocument;

// The pictures of one document as PNG bytes, the form in which they are stored. Layout takes a
// picture's size from its PNG header; a picture decodes only when drawn, at the size drawn, and
// decoded pictures live in a cache of bounded size (the least recently used go first).
class PictureStore : public QObject
{
    Q_OBJECT
public:
    // The store of a document, made (and hooked up as the document's picture source) on first use.
    static PictureStore *of(QTextDocument *document);
    static const PictureStore *find(const QTextDocument *document);

    static bool isPng(const QByteArray &bytes);
    // Width and height from the PNG header, without decoding.
    static bool pngSize(const QByteArray &bytes, quint32 *width, quint32 *height);
    static QByteArray encodePng(const QImage &image);

    QString add(const QByteArray &png);
    // Keeps PNG bytes under a name that came with copied content.
    void insert(const QString &name, const QByteArray &png);
    QByteArray png(const QString &name) const { return m_png.value(name); }
    // The decoded picture; null when unknown, damaged or larger than the decoding limit.
    QImage image(const QString &name) const;
    // The picture's own size from its PNG header, without decoding; invalid when unknown.
    QSize pictureSize(const QString &name) const;
    // The picture decoded to fit `pixels` (never larger than its own size), from the cache when
    // it was drawn at that size before.
    QImage imageForSize(const QString &name, QSize pixels) const;
    // Decodes done so far (for tests of what showing a document costs).
    int decodeCount() const { return m_decodes; }
    // The decoded pictures kept at most, in bytes.
    static constexpr qint64 CacheBytes = 192ll * 1024 * 1024;
    void clear();

    // Pictures with more pixels are kept (and stored again) but never decoded.
    quint64 maxDecodedPixels() const { return m_maxDecodedPixels; }
    void setMaxDecodedPixels(quint64 pixels);

private:
    explicit PictureStore(QTextDocument *document);

    QHash<QString, QByteArray> m_png;
    mutable QCache<QString, QImage> m_decoded{int(CacheBytes / 1024)};
    mutable int m_decodes = 0;
    quint64 m_next = 0;
    quint64 m_maxDecodedPixels = 64ull * 1024 * 1024;
};
