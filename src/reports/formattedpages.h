#pragma once

#include "reports/printsettings.h"

#include <QDate>
#include <QTime>

#include <memory>

class FormattingJob;
class QPagedPaintDevice;
class QTextDocument;
class ReportPaginator;

// A report's pages, formatted once for a document, its settings and the device's paper and
// resolution, and kept for the preview and printing until one of these changes; and the
// formatting of them under way. Windows show its progress; nothing here waits or asks.
class FormattedPages
{
public:
    FormattedPages();
    ~FormattedPages();
    FormattedPages(const FormattedPages &) = delete;
    FormattedPages &operator=(const FormattedPages &) = delete;

    // The kept pages when they still fit `device`; null otherwise.
    std::shared_ptr<ReportPaginator> kept(const QTextDocument &document, const PrintSettings &settings,
                                          QPagedPaintDevice &device);
    // The document changed: its pages go, and a formatting under way stops.
    void forget();
    // The kept pages, or the formatting of them, started unless one for the same document and
    // settings is under way. A short document is formatted at once (null then); a long one in
    // steps on the event loop (FormattingJob), whose pages are kept when it finishes.
    FormattingJob *start(const QTextDocument &document, const PrintSettings &settings, QPagedPaintDevice &device,
                         const QDate &date, const QTime &time);
    // Whether a formatting for this document and these settings is under way.
    bool isFormatting(const QTextDocument &document, const PrintSettings &settings) const;
    void stop();

    // The report's first pages formatted at once, for them to show while the whole is formatted
    // (their count is not the report's); null when its first table is too long for that.
    static std::shared_ptr<ReportPaginator> head(const QTextDocument &document, QPagedPaintDevice &device,
                                                 const PrintSettings &settings, const QDate &date,
                                                 const QTime &time);

    // How many times a report has been formatted in this process (for tests of what is reused).
    static int formattingCount();
    // Documents of at most this many characters are formatted at once, on the calling thread.
    static constexpr int QuickCharacters = 8000;

private:
    void keep(const QTextDocument &document, const PrintSettings &settings, std::shared_ptr<ReportPaginator> pages);

    const QTextDocument *m_document = nullptr;
    PrintSettings m_settings;
    std::shared_ptr<ReportPaginator> m_pages;
    // The formatting under way, and what for.
    std::unique_ptr<FormattingJob> m_job;
    const QTextDocument *m_jobDocument = nullptr;
    PrintSettings m_jobSettings;
};
