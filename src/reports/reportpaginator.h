#pragma once

#include "reports/printsettings.h"

#include <QDate>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QTime>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class TableBorders;

// A report laid out for a paged device (a printer, a PDF writer): a copy of the document whose
// page is the paper less the margins of the settings, which are given to the device. Each page
// is painted with its slice of the document and the page header and footer.
class ReportPaginator
{
public:
    // `date` and `time` fill the header and footer macros. The device's page margins become the
    // settings' margins; the document is only read here and may change afterwards.
    ReportPaginator(const QTextDocument &document, QPagedPaintDevice &device, const PrintSettings &settings,
                    const QDate &date, const QTime &time);
    ~ReportPaginator();
    ReportPaginator(const ReportPaginator &) = delete;
    ReportPaginator &operator=(const ReportPaginator &) = delete;

    int pageCount() const;
    // Gives `device` the settings' margins, as the constructor does; true when its page and
    // resolution are then those these pages were laid out for, so they can be painted on it.
    bool fits(QPagedPaintDevice &device) const;
    // The print area in the painter's device units; the painter's origin is its top left.
    QRectF printArea() const { return m_printArea; }
    // The whole sheet in the same units (its top left is left of and above the origin).
    QRectF paperRect() const { return m_paper; }
    // Paints page `page` (from 1) at the painter's origin: the slice, then the header and footer.
    void paintPage(QPainter &painter, int page) const;

    enum class Band { Header, Footer };
    // The band a header or footer text of `textHeight` takes on the page: 10/96 inch outside the
    // print area, moved inside the paper when the margin is too small for it.
    QRectF bandRect(Band band, qreal textHeight) const;
    // The text a band shows on `page`, empty when none is drawn there.
    QString bandText(Band band, int page) const;

private:
    void paintBand(QPainter &painter, Band band, int page) const;

    std::unique_ptr<QTextDocument> m_layout;
    std::unique_ptr<TableBorders> m_borders;   // draws m_layout's pages, its plain tables' borders and cells
    PrintSettings m_settings;
    QDate m_date;
    QTime m_time;
    QRectF m_printArea;
    QRectF m_paper;   // the whole sheet, in the same units
    qreal m_dpiY = 96;
    int m_deviceDpiX = 0;
    QPageLayout m_pageLayout;
};
