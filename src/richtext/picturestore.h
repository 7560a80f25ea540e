#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class QTextDocument;

// The pictures of one document as PNG bytes, the form in which they are stored. The document
// asks for a picture only when it draws it; the decoded image is kept from then on.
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
    void clear();

    // Pictures with more pixels are kept (and stored again) but never decoded.
    quint64 maxDecodedPixels() const { return m_maxDecodedPixels; }
    void setMaxDecodedPixels(quint64 pixels);

private:
    explicit PictureStore(QTextDocument *document);

    QHash<QString, QByteArray> m_png;
    mutable QHash<QString, QImage> m_decoded;
    quint64 m_next = 0;
    quint64 m_maxDecodedPixels = 64ull * 1024 * 1024;
};
