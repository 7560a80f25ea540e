#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

class QTextDocument;

// The pictures of one document as the encoded bytes they are stored with: PNG, or JPEG, GIF and
// BMP kept as they came from a file. Layout takes a picture's size from its header; a picture
// decodes only when drawn, at the size drawn, and decoded pictures live in a cache of bounded
// size (the least recently used go first).
//
// Decoding has a budget per document: the pixels that the decodes of the pictures being shown
// produce (a JPEG decodes scaled, other formats decode whole before they are scaled). A picture
// that would pass it while the pictures of the current showing hold it is not decoded and draws
// as a placeholder; pictures not drawn since the last return to the event loop give their share
// up to it. So a document full of large pictures can neither fill the memory nor freeze a paint.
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
    static QByteArray encodeJpeg(const QImage &image);
    // "png", "jpeg", "gif" or "bmp" by the bytes' signature: the encoded formats a document keeps
    // as they are; empty for anything else.
    static QByteArray keptFormat(const QByteArray &bytes);
    static bool isKept(const QByteArray &bytes) { return !keptFormat(bytes).isEmpty(); }
    // The picture as bytes of one of the `accepted` formats ("png", "jpeg", ...): as it is when its
    // format is accepted and no orientation tag turns it (unless `turnedAccepted`), else as PNG.
    // Empty when it cannot be decoded. `format` (may be null) receives the format given.
    static QByteArray inFormat(const QByteArray &bytes, const QList<QByteArray> &accepted, QByteArray *format,
                               bool turnedAccepted = false);

    // Keeps encoded picture bytes (a kept format) under a new name, or gives the name the same
    // bytes are kept under already: a picture repeated throughout a document is kept, decoded
    // and written once.
    QString add(const QByteArray &bytes);
    // Keeps encoded picture bytes under a name that came with copied content.
    void insert(const QString &name, const QByteArray &bytes);
    QByteArray bytes(const QString &name) const { return m_bytes.value(name); }
    // The decoded picture; null when unknown, damaged, larger than the decoding limit or beyond
    // the budget.
    QImage image(const QString &name) const;
    // The picture's own size as shown, from its header, without decoding; invalid when unknown.
    QSize pictureSize(const QString &name) const;
    // The picture decoded to fit `pixels` (never larger than its own size), from the cache when
    // it was drawn at that size before; null beyond the budget (see placeholder()).
    QImage imageForSize(const QString &name, QSize pixels) const;
    // Whether the last attempt to show the picture found the budget taken by others.
    bool overBudget(const QString &name) const { return m_refused.contains(name); }
    // Decodes done so far (for tests of what showing a document costs).
    int decodeCount() const { return m_decodes; }
    // The decoded pictures kept at most, in bytes; holds the whole budget as ARGB.
    static constexpr qint64 CacheBytes = 256ll * 1024 * 1024;
    // The pixels the decodes of the pictures being shown may produce together.
    static constexpr quint64 DefaultBudgetPixels = 64ull * 1024 * 1024;
    quint64 budgetPixels() const { return m_budget; }
    void setBudgetPixels(quint64 pixels) { m_budget = pixels; }
    void clear();

    // Pictures with more pixels are kept (and stored again) but never decoded.
    quint64 maxDecodedPixels() const { return m_maxDecodedPixels; }
    void setMaxDecodedPixels(quint64 pixels);

private:
    explicit PictureStore(QTextDocument *document);

    struct Charge
    {
        quint64 pixels = 0;
        quint64 showing = 0;
    };
    // Makes room for `pixels` more decoded pixels of `name`; false when the pictures of the
    // current showing hold the budget.
    bool admit(const QString &name, quint64 pixels) const;
    void release(const QString &name) const;
    void noteShowing() const;

    QHash<QString, QByteArray> m_bytes;
    QHash<QByteArray, QString> m_names;   // the first name each bytes are kept under
    QHash<QString, QSize> m_sizes;
    mutable QCache<QString, QImage> m_decoded{int(CacheBytes / 1024)};
    mutable QHash<QString, Charge> m_charges;
    mutable QHash<QString, bool> m_refused;
    mutable quint64 m_spent = 0;
    mutable quint64 m_showing = 0;
    mutable bool m_showingOpen = false;
    mutable int m_decodes = 0;
    quint64 m_budget = DefaultBudgetPixels;
    quint64 m_next = 0;
    quint64 m_maxDecodedPixels = 64ull * 1024 * 1024;
};
