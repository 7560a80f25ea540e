#pragma once

#include <QObject>
#include <QTextObjectInterface>

// Lays out and draws the pictures of a document in place of Qt's image handler. The layout takes
// a picture's size from its format or its PNG header and never decodes it; a picture decodes only
// when drawn, scaled to the size it is drawn at, through the document's PictureStore and its
// bounded cache. Pictures not in the store (a resource added by other code) are drawn as Qt would.
class PictureHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit PictureHandler(QObject *parent) : QObject(parent) {}

    // For a copy laid out on a paged device: pictures wider than `maxWidth` (screen pixels, 0 for
    // any) shrink to it, and each screen pixel takes `devicePerScreen` of the device's.
    void setDeviceScale(qreal maxWidth, QSizeF devicePerScreen)
    {
        m_maxWidth = maxWidth;
        m_scale = devicePerScreen;
    }

    QSizeF intrinsicSize(QTextDocument *document, int positionInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int positionInDocument,
                    const QTextFormat &format) override;

private:
    qreal m_maxWidth = 0;
    QSizeF m_scale{1, 1};
};
