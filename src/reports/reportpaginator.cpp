#include "reports/reportpaginator.h"

#include "reports/pagemacros.h"
#include "reports/pagerules.h"
#include "reports/tableborders.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "shell/colorvalue.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <QElapsedTimer>
#include <QTextImageFormat>

#include <algorithm>
#include <limits>

namespace {
constexpr qreal ScreenDpi = 96.0;

// Qt lays a document out on a timer of its own, in strides that grow to hundreds of thousands of
// characters: a copy laid out step by step keeps that timer from holding the event loop.
class NoLazyLayout : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Timer; }
};

template <typename Visit>
void forEachPicture(const QTextDocument &document, Visit visit)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                visit(it.fragment().charFormat().toImageFormat());
}

// Pictures keep their stored bytes; those wider than the print area are drawn scaled to fit,
// and those never decoded (over the pixel limit) keep their size as an empty box.
// Sizes in the document are screen pixels, as the report window shows them; the copy is laid
// out in the device's pixels, so each size is given in those: `devicePerScreen` device pixels
// for a screen pixel (12.5 on a 1200-dpi printer). `maxWidth` is in screen pixels.
void fitPictures(const QTextDocument &source, QTextDocument &copy, qreal maxWidth, QSizeF devicePerScreen)
{
    const QList<QTextFormat> formats = copy.allFormats();
    if (std::none_of(formats.cbegin(), formats.cend(), [](const QTextFormat &f) { return f.isImageFormat(); }))
        return;   // no picture to walk the document for
    PictureStore *store = PictureStore::of(&copy);
    // A printout draws every page in one go and must show every picture: no decoding budget
    // (the decoded pictures kept stay bounded by the store's cache).
    store->setBudgetPixels(std::numeric_limits<quint64>::max());
    struct Change { int position; QTextImageFormat format; };
    QList<Change> changes;
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            QTextImageFormat image = f.toImageFormat();
            store->insert(image.name(), RichText::pictureBytes(&source, image.name()));
            qreal width = image.width();
            qreal height = image.height();
            if (!image.hasProperty(QTextFormat::ImageWidth) || !image.hasProperty(QTextFormat::ImageHeight)) {
                QSize own = store->pictureSize(image.name());
                if (!own.isValid())
                    own = QSize(16, 16);   // the picture handler's box for a picture it cannot read
                const qreal w = own.width(), h = own.height();
                if (!image.hasProperty(QTextFormat::ImageWidth) && !image.hasProperty(QTextFormat::ImageHeight)) {
                    width = w;
                    height = h;
                } else if (!image.hasProperty(QTextFormat::ImageWidth)) {
                    width = h ? height * w / h : 0;
                } else {
                    height = w ? width * h / w : 0;
                }
            }
            if (width > maxWidth && width > 0) {
                height = height * maxWidth / width;
                width = maxWidth;
            }
            image.setWidth(width * devicePerScreen.width());
            image.setHeight(height * devicePerScreen.height());
            for (int i = 0; i < it.fragment().length(); ++i)
                changes.append({it.fragment().position() + i, image});
        }
    }
    for (const Change &change : std::as_const(changes)) {
        QTextCursor cursor(&copy);
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
}

Qt::Alignment alignmentOf(const QString &name, bool *valid)
{
    *valid = true;
    if (name == QLatin1String("Left"))
        return Qt::AlignLeft;
    if (name == QLatin1String("Center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("Right"))
        return Qt::AlignRight;
    *valid = false;
    return {};
}
} // namespace

ReportPaginator::ReportPaginator(const QTextDocument &document, QPagedPaintDevice &device,
                                 const PrintSettings &settings, const QDate &date, const QTime &time)
    : ReportPaginator(std::unique_ptr<QTextDocument>(document.clone()), device, settings, date, time)
{
    // The pictures' bytes come along: the copy's layout has no other way to them.
    PictureStore *pictures = PictureStore::of(m_layout.get());
    forEachPicture(*m_layout, [&](const QTextImageFormat &image) {
        if (pictures->bytes(image.name()).isEmpty())
            pictures->insert(image.name(), RichText::pictureBytes(&document, image.name()));
    });
    setUp();
}

ReportPaginator::ReportPaginator(std::unique_ptr<QTextDocument> copy, QPagedPaintDevice &device,
                                 const PrintSettings &settings, const QDate &date, const QTime &time)
    : m_layout(std::move(copy)), m_settings(settings), m_date(date), m_time(time)
{
    // Stored margins that would cover the paper are reduced so that the text keeps some room.
    device.setPageMargins(fittedMargins(settings, device.pageLayout().fullRect(QPageLayout::Millimeter).size()),
                          QPageLayout::Millimeter);
    const QPageLayout layout = device.pageLayout();
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    m_dpiY = dpiY;
    m_deviceDpiX = dpiX;
    m_pageLayout = layout;
    m_device = &device;
    // Device units: the painter's origin is the top left of the paint rectangle.
    const QRectF paint = layout.paintRectPoints().toRectF();
    const QRectF full = layout.fullRectPoints().toRectF();
    auto toDevice = [dpiX, dpiY](const QRectF &points) {
        return QRectF(points.x() * dpiX / 72.0, points.y() * dpiY / 72.0, points.width() * dpiX / 72.0,
                      points.height() * dpiY / 72.0);
    };
    const QRectF paintDevice = toDevice(paint);
    m_printArea = QRectF(0, 0, paintDevice.width(), paintDevice.height());
    m_paper = toDevice(full).translated(-paintDevice.topLeft());

    // No layout until the page size is set at the end: the copy keeps the source's page size,
    // and any but an empty one lays the whole copy out again on each change below.
    m_layout->setPageSize(QSizeF(0, 0));
    m_layout->setUndoRedoEnabled(false);
}

void ReportPaginator::setUp()
{
    m_setUp = true;
    RichText::prepareDocument(m_layout.get());
    fitPictures(*m_layout, *m_layout, m_printArea.width() * ScreenDpi / m_deviceDpiX,
                QSizeF(m_deviceDpiX / ScreenDpi, m_dpiY / ScreenDpi));
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    layout->installEventFilter(new NoLazyLayout(layout));
    layout->setPaintDevice(m_device);
    m_layout->setDocumentMargin(0);
    m_borders = std::make_unique<TableBorders>(*m_layout, m_device);
    m_layout->setPageSize(m_printArea.size());
}

bool ReportPaginator::layOutStep(int ms)
{
    if (!m_setUp)
        setUp();
    if (m_laidOut)
        return true;
    QAbstractTextDocumentLayout *layout = m_layout->documentLayout();
    const qint64 total = m_layout->characterCount();
    // Qt lays out as far as a paragraph asked for; the stride follows the time a stride took.
    QElapsedTimer clock;
    clock.start();
    while (m_laidOutTo < total && clock.elapsed() < ms) {
        QElapsedTimer stride;
        stride.start();
        qint64 to = std::min(total - 1, m_laidOutTo + m_stride);
        // A stride ends past the table it reaches into: a table laid out in part comes out
        // otherwise than one laid out whole.
        QTextBlock block = m_layout->findBlock(int(to));
        QTextFrame *frame = QTextCursor(block).currentFrame();
        while (frame && frame->parentFrame() && frame->parentFrame() != m_layout->rootFrame())
            frame = frame->parentFrame();
        if (frame && frame != m_layout->rootFrame()) {
            to = std::min(total - 1, qint64(frame->lastPosition()) + 1);
            block = m_layout->findBlock(int(to));
        }
        layout->blockBoundingRect(block);
        m_laidOutTo = to + 1;
        const qint64 took = stride.elapsed();
        if (took < ms / 4)
            m_stride = std::min(m_stride * 2, 1 << 22);
        else if (took > ms)
            m_stride = std::max(m_stride / 2, 200);
    }
    if (m_laidOutTo < total)
        return false;
    layout->documentSize();   // whatever the strides left
    m_borders->prepare();
    m_laidOut = true;
    return true;
}

double ReportPaginator::laidOutShare() const
{
    const qint64 total = m_layout->characterCount();
    return m_laidOut || total <= 0 ? 1.0 : std::min(1.0, double(m_laidOutTo) / double(total));
}

ReportPaginator::~ReportPaginator() = default;

int ReportPaginator::pageCount() const
{
    return m_layout->pageCount();
}

bool ReportPaginator::fits(QPagedPaintDevice &device) const
{
    device.setPageMargins(fittedMargins(m_settings, device.pageLayout().fullRect(QPageLayout::Millimeter).size()),
                          QPageLayout::Millimeter);
    return device.pageLayout().isEquivalentTo(m_pageLayout) && device.logicalDpiX() == m_deviceDpiX
        && device.logicalDpiY() == int(m_dpiY);
}

void ReportPaginator::paintPage(QPainter &painter, int page) const
{
    const qreal height = m_printArea.height();
    painter.save();
    painter.translate(0, -(page - 1) * height);
    const QRectF view(0, (page - 1) * height, m_printArea.width(), height);
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_borders->paintPage(painter, context);
    painter.restore();
    paintBand(painter, Band::Header, page);
    paintBand(painter, Band::Footer, page);
}

QString ReportPaginator::bandText(Band band, int page) const
{
    const bool header = band == Band::Header;
    const QString &text = header ? m_settings.headerText : m_settings.footerText;
    const bool onFirst = header ? m_settings.printHeader : m_settings.printFooter;
    bool valid = false;
    alignmentOf(header ? m_settings.headerAlignment : m_settings.footerAlignment, &valid);
    if (text.isEmpty() || !valid || (page == 1 && !onFirst))
        return {};
    return expandPageMacros(text, page, pageCount(), m_date, m_time);
}

QRectF ReportPaginator::bandRect(Band band, qreal textHeight) const
{
    const qreal gap = 10.0 * m_dpiY / ScreenDpi;
    QRectF rect(m_printArea.left(), 0, m_printArea.width(), textHeight);
    if (band == Band::Header)
        rect.moveTop(qMax(m_printArea.top() - gap - textHeight, m_paper.top()));
    else
        rect.moveBottom(qMin(m_printArea.bottom() + gap + textHeight, m_paper.bottom()));
    return rect;
}

void ReportPaginator::paintBand(QPainter &painter, Band band, int page) const
{
    const QString text = bandText(band, page);
    if (text.isEmpty())
        return;
    const bool header = band == Band::Header;
    const FontSetting &setting = header ? m_settings.headerFont : m_settings.footerFont;
    bool valid = false;
    const Qt::Alignment alignment = alignmentOf(header ? m_settings.headerAlignment : m_settings.footerAlignment, &valid);
    const QFont font(setting.toQFont(), painter.device());
    const QRectF rect = bandRect(band, QFontMetricsF(font, painter.device()).height());
    painter.save();
    painter.setFont(font);
    painter.setPen(toQColor(setting.color));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
    painter.restore();
}
