#pragma once

#include <QObject>
#include <QTextObjectInterface>

// Draws the horizontal line object: a bar of the line's thickness and colour across the width
// of the text, or across a modest fixed width inside a table cell.
class HorizontalLineHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit HorizontalLineHandler(QObject *parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument *document, int positionInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int positionInDocument,
                    const QTextFormat &format) override;
};
