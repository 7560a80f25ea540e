#pragma once

#include "reports/printsettings.h"

#include <QDate>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QList>
#include <QSet>
#include <QTextBlock>
#include <QTime>

#include <memory>
#include <vector>

class DocumentDrop;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class QTextTable;
class SteppedLayout;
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
    // The same over a copy made already, its pictures in its own store, laid out on first need
    // or by layOutStep().
    ReportPaginator(std::unique_ptr<QTextDocument> copy, QPagedPaintDevice &device, const PrintSettings &settings,
                    const QDate &date, const QTime &time);
    ~ReportPaginator();
    ReportPaginator(const ReportPaginator &) = delete;
    ReportPaginator &operator=(const ReportPaginator &) = delete;

    // The deleter of a long report's shared pages: they go in steps on the event loop
    // (dropStep()), as deleting a copy of thousands of pages at once holds it for a third of a
    // second. Whatever is left when the application quits goes then.
    static void dropLater(ReportPaginator *pages);
    // Drops what the pages hold from the end for about `ms` milliseconds (a stride at least);
    // true once the rest can go at once. The pages are not to be painted or laid out after it.
    bool dropStep(int ms);

    // Lays the copy out for about `ms` milliseconds, as far as it gets (a table goes whole), and
    // at the end reads its tables' geometry; true once all is laid out. Without it the layout
    // happens on first need, all at once.
    bool layOutStep(int ms);
    bool isLaidOut() const { return m_laidOut; }
    // The pages that can be painted: while laid out by layOutStep(), those wholly above what is
    // laid out so far (their tables read), then all.
    int readyPages() const;
    // Of the copy's characters laid out, 0..1.
    double laidOutShare() const;
    // The copy being laid out.
    const QTextDocument *copy() const { return m_layout.get(); }
    // The date and time the macros show from now on.
    void setMoment(const QDate &date, const QTime &time)
    {
        m_date = date;
        m_time = time;
    }
    // Pages of the start of a report, shown while the whole is formatted: the page count the
    // header and footer show is not known.
    void setCountUnknown() { m_countKnown = false; }
    // The settings the pages were made with.
    const PrintSettings &settings() const { return m_settings; }

    // Lays the whole copy out first when it is not yet.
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
    // A list that goes on in further tables, its headings repeated on the pages it goes on to.
    struct List
    {
        QTextTable *first = nullptr;   // with the heading rows
        QTextTable *last = nullptr;
        std::unique_ptr<QTextDocument> heading;   // the heading rows, laid out as printed
        mutable int firstPage = 0, lastPage = 0;   // from 1, the pages its rows are on
    };

    // Makes the copy ready for its layout; `inSteps`: the tables are taken over by layOutStep().
    void setUp(bool inSteps);
    void fitPictures(QTextDocument *document) const;
    void scaleParagraphMargins();
    void headLists();
    bool colourCellsFor(int ms);
    void placeLists() const;
    // The beginnings of the sections the report was built of, and the records (cards, notes)
    // moved to the next page where they would cross a page end but fit on one page.
    struct Element;
    void findSections();
    qreal topOf(const Element &element) const;
    qreal bottomOf(const Element &element) const;
    const Element &lastOf(qsizetype section) const;
    qreal laidOutPageHeight() const;
    bool crossesPageEnd(qreal top, qreal bottom) const;
    void measureSections();
    qsizetype planBreaks(qsizetype from, qreal shift);
    void applyBreaks(qsizetype from);
    void planRecords();
    bool settleRecords(qint64 limit);
    void keepFirstLinesWhole(qint64 limit);
    void settle(qint64 limit);
    void settleWhole();
    qint64 settledTo() const;
    // The tables whose first column names their rows, and naming their rows again on each page.
    void findNamingTables();
    void nameContinuedRows();
    void updateReady();
    // Laid out on first need, or by layOutStep() to its end: nothing is read before its end.
    bool laidOutWhole() const { return !m_inSteps || m_laidOut; }
    void paintBand(QPainter &painter, Band band, int page) const;
    QTextBlock paragraphAcross(qreal y, qint64 laidOutTo) const;
    QList<QTextBlock> framedParagraphsAcross(qreal y, qint64 laidOutTo) const;

    std::unique_ptr<QTextDocument> m_layout;
    std::unique_ptr<TableBorders> m_borders;   // draws m_layout's pages, its plain tables' borders and cells
    std::vector<List> m_lists;
    mutable bool m_listsPlaced = false;   // their pages are known
    mutable QList<QTextFrame *> m_topFrames;   // the root frame's, once asked for
    mutable bool m_topFramesKnown = false;
    PrintSettings m_settings;
    QDate m_date;
    QTime m_time;
    QRectF m_printArea;
    QRectF m_paper;   // the whole sheet, in the same units
    qreal m_dpiY = 96;
    int m_deviceDpiX = 0;
    QPageLayout m_pageLayout;
    QPagedPaintDevice *m_device = nullptr;
    bool m_setUp = false;
    bool m_paged = false;   // the copy has its page size, and is laid out from then on
    SteppedLayout *m_stepped = nullptr;   // the copy's layout owns it
    bool m_inSteps = false;
    bool m_laidOut = false;
    int m_ready = 0;   // pages that can be painted while laid out in steps
    bool m_countKnown = true;
    bool m_coloured = false;
    qsizetype m_colourNext = 0;   // the root frame's child frame colourCellsFor() goes on with
    QList<QTextTable *> m_namingTables;   // no page can be shown before their rows are named
    // A top-level paragraph or table of the copy: where a section begins, and its predecessor,
    // where the section before ends.
    struct Element
    {
        QTextBlock block;
        QTextFrame *frame = nullptr;
    };
    struct Section
    {
        Element first;
        Element lastBefore;   // the last element of the section before
        bool record = false;
        QTextFormat::PageBreakFlags policy;   // its own
        int start = 0;   // the position of its first element
        qreal margin = 0;   // above its first element, at a page's top too
        // Measured with no page ends: where its first element, its first line and its last line
        // are, and the end of what comes before it.
        qreal anchor = 0, top = 0, bottom = 0, before = 0;
        bool wanted = false;   // planned to begin a page
        bool broken = false;   // begins a page
        bool tall = false;   // split even at a page's top
        bool forced = false;   // split though planned whole: broken before next time
        int replans = 0;   // planned again from it, as laid out otherwise than planned
    };
    QList<Section> m_sections;
    Element m_lastElement;   // the copy's last top-level element
    bool m_records = false;   // some section is a record
    bool m_measuring = false;
    bool m_planned = false;
    qsizetype m_planStop = 0;   // the section the plan stopped at
    qsizetype m_settled = 0;   // the sections before it are settled
    qreal m_pageTopMargin = 0, m_pageBottomMargin = 0;   // device pixels
    std::unique_ptr<DocumentDrop> m_drop;   // once the pages are being dropped
    qint64 m_linesCheckedTo = 0;   // the top-level paragraphs before it begin no page end inside a line
    QSet<int> m_brokenBefore;   // the positions of the paragraphs broken before for that
};
