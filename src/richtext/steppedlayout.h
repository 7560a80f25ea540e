#pragma once

#include "richtext/stride.h"

#include <QObject>
#include <QSizeF>
#include <QTimer>

class QTextDocument;

// Lays a document out in strides of a few hundredths of a second, in place of Qt's own lazy
// pass, whose strides grow to 200,000 characters: seconds for a long report's tables, with the
// event loop held throughout. A stride ends past the table it reaches into, as Qt lays a table
// out whole. Lives as long as the document's layout, whose timer events it takes.
class SteppedLayout : public QObject
{
    Q_OBJECT
public:
    explicit SteppedLayout(QTextDocument *document);

    // Lays out for about `ms` milliseconds from where it got, as far as it gets; true once all is
    // laid out.
    bool step(int ms);
    // Of the document's characters laid out, 0..1.
    double share() const;
    // Everything before this position is laid out.
    qint64 laidOutTo() const { return m_laidOutTo; }
    // For a layout begun afresh (another page size): step() goes on from the start.
    void restart() { m_laidOutTo = 0; }
    // Steps on the event loop by itself, each time Qt starts a lazy pass (a document shown in a
    // view), telling the view of the growing size.
    void stepOnEventLoop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stepLater();

    QTextDocument *m_document;
    qint64 m_laidOutTo = 0;
    QSizeF m_pageSize;   // the size laid out for on the event loop
    Stride m_stride;
    bool m_onEventLoop = false;
    QTimer m_ticks;
};
