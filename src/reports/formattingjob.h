#pragma once

#include "reports/printsettings.h"
#include "richtext/stride.h"

#include <QDate>
#include <QObject>
#include <QTime>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;
class ReportPaginator;

// Formats a report's pages in steps of a few hundredths of a second on the event loop, so that a
// long report leaves the program answering: the document is copied a stretch at a time, then the
// copy laid out a stride at a time. Qt lays a table out whole, so a single long table holds the
// loop for as long as it takes. Dropping the job stops the work; nothing of it remains. The
// document must not change while it is copied.
class FormattingJob : public QObject
{
    Q_OBJECT
public:
    FormattingJob(const QTextDocument &document, QPagedPaintDevice &device, const PrintSettings &settings,
                  const QDate &date, const QTime &time, QObject *parent = nullptr);
    ~FormattingJob() override;

    // Of the work done, 0..100.
    int percent() const { return m_percent; }
    bool isFinished() const { return m_finished; }
    // The pages once finished (null when the layout failed); the job keeps none.
    std::shared_ptr<ReportPaginator> takePages();
    // The pages being formatted (null while the document is copied), those ready so far
    // (ReportPaginator::readyPages()) shown while the rest is formatted.
    std::shared_ptr<ReportPaginator> pages() const { return m_pages; }

signals:
    void progressed(int percent);
    void finished();

private:
    class StretchCopy;
    void step();

    std::unique_ptr<StretchCopy> m_copying;
    std::shared_ptr<ReportPaginator> m_pages;
    int m_percent = 0;
    Stride m_stride;
    QPagedPaintDevice *m_device;
    PrintSettings m_settings;
    QDate m_date;
    QTime m_time;
    bool m_finished = false;
};
