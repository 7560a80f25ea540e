/*
 * Keeps one set of formatted report pages and at most one formatting job. start() reuses kept
 * pages or a matching job, formats a short document on the spot, and otherwise creates a job whose
 * finished signal moves its pages into keep(). A null result from start() means there is no job to
 * wait for, and kept() is the place to fetch the pages. Documents are recognised by address alone,
 * so forget() must be called when the content changes.
 */
#include "reports/formattedpages.h"

#include "reports/formattingjob.h"
#include "reports/reportpaginator.h"
#include "richtext/clipboard.h"
#include "richtext/richdocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace {
// Raised by start() for quick formattings and jobs alike, also for jobs later dropped; head() does
// not count.
int g_formattings = 0;

// Where the first pages of a long report end: the first paragraph or table that starts this
// many characters in. What comes before it lays out as it does in the whole report.
constexpr int HeadCharacters = 4000;
} // namespace

FormattedPages::FormattedPages() = default;
FormattedPages::~FormattedPages() = default;

std::shared_ptr<ReportPaginator> FormattedPages::head(const QTextDocument &document, QPagedPaintDevice &device,
                                                      const PrintSettings &settings, const QDate &date,
                                                      const QTime &time)
{
    int cut = -1;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        // A frame's first position lies inside it; one less is its opening mark, so the cut falls
        // before the whole table.
        const int start = it.currentFrame() ? it.currentFrame()->firstPosition() - 1 : it.currentBlock().position();
        if (start >= HeadCharacters) {
            cut = start;
            break;
        }
    }
    // No cut means that nothing starts at 4000 characters or beyond. A cut past 16000 means that
    // one long paragraph or table crosses the mark, too much to format at once.
    if (cut < 0 || cut > 2 * QuickCharacters)
        return nullptr;
    // The cursor needs a non-const document but only selects here: it starts at 0, so moving it
    // with the anchor kept selects 0 up to the cut.
    QTextCursor selection(const_cast<QTextDocument *>(&document));
    selection.setPosition(cut, QTextCursor::KeepAnchor);
    QTextDocument head;
    RichText::copySettings(document, &head);
    RichText::copySelection(selection, &head);
    auto pages = std::make_shared<ReportPaginator>(head, device, settings, date, time);
    pages->setCountUnknown();
    return pages;
}

int FormattedPages::formattingCount()
{
    return g_formattings;
}

std::shared_ptr<ReportPaginator> FormattedPages::kept(const QTextDocument &document, const PrintSettings &settings,
                                                      QPagedPaintDevice &device)
{
    if (!m_pages || m_document != &document || !(m_settings == settings))
        return nullptr;
    // Another printer or paper lays the pages out differently.
    if (!m_pages->fits(device)) {
        // Gives up this object's share only; a window still holding the pointer keeps its pages.
        m_pages.reset();
        return nullptr;
    }
    return m_pages;
}

void FormattedPages::keep(const QTextDocument &document, const PrintSettings &settings,
                          std::shared_ptr<ReportPaginator> pages)
{
    m_document = &document;
    m_settings = settings;
    m_pages = std::move(pages);
}

void FormattedPages::forget()
{
    m_pages.reset();
    stop();
}

void FormattedPages::stop()
{
    // Kept pages survive a stop; forget() is the call that drops both.
    m_job.reset();
    m_jobDocument = nullptr;
}

bool FormattedPages::isFormatting(const QTextDocument &document, const PrintSettings &settings) const
{
    return m_job && m_jobDocument == &document && m_jobSettings == settings;
}

FormattingJob *FormattedPages::start(const QTextDocument &document, const PrintSettings &settings,
                                     QPagedPaintDevice &device, const QDate &date, const QTime &time)
{
    if (kept(document, settings, device))
        return nullptr;
    if (isFormatting(document, settings))
        return m_job.get();
    // A job for another document or other settings ends here, before its successor is made.
    stop();
    ++g_formattings;
    if (document.characterCount() <= QuickCharacters) {
        keep(document, settings, std::make_shared<ReportPaginator>(document, device, settings, date, time));
        m_pages->pageCount();
        return nullptr;
    }
    m_job = std::make_unique<FormattingJob>(document, device, settings, date, time);
    m_jobDocument = &document;
    m_jobSettings = settings;
    FormattingJob *job = m_job.get();
    // The settings are copied but the document is held by reference, so it must outlive the job,
    // or stop() must come first.
    QObject::connect(job, &FormattingJob::finished, job, [this, job, &document, settings] {
        if (m_job.get() != job)
            return;
        // Null pages after a failed layout leave whatever was kept before in place.
        if (std::shared_ptr<ReportPaginator> pages = job->takePages())
            keep(document, settings, std::move(pages));
        // Dropped once its signal is through.
        m_job.release()->deleteLater();
        m_jobDocument = nullptr;
    });
    return job;
}
