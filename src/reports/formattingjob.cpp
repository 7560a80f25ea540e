#include "reports/formattingjob.h"

#include "reports/reportpaginator.h"
#include "richtext/richdocument.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTimer>

#include <optional>


namespace {

// The share of the progress that copying the document takes.
constexpr int CopyPercent = 10;
// How long one step may hold the event loop, in milliseconds.
constexpr int Slice = 25;

} // namespace

// The document copied a stretch of top-level paragraphs and tables at a time, as a clone would
// copy it whole: each stretch ends before a top-level paragraph, whose format its last paragraph
// mark carries over.
class FormattingJob::StretchCopy
{
public:
    explicit StretchCopy(const QTextDocument &source) : m_source(source), m_copy(std::make_unique<QTextDocument>())
    {
        RichText::copySettings(source, m_copy.get());
        m_it = source.rootFrame()->begin();
        m_end = source.characterCount() - 1;
        // Qt scans every frame of a document at the end of each edit that adds frames: the copy
        // is one edit, or a report of many tables takes the square of their number to copy.
        m_editing.emplace(m_copy.get());
        m_editing->beginEditBlock();
    }

    ~StretchCopy()
    {
        if (m_editing)
            m_editing->endEditBlock();
    }

    qint64 done() const { return m_from; }
    qint64 total() const { return m_end; }
    bool finished() const { return m_from >= m_end; }

    // Copies the next stretch of about `characters`.
    void step(int characters)
    {
        int to = m_end;
        while (!m_it.atEnd()) {
            ++m_it;
            if (m_it.atEnd())
                break;
            const QTextFrame *frame = m_it.currentFrame();
            if (frame && frame->firstPosition() - 1 >= m_from + characters) {
                to = frame->firstPosition() - 1;
                break;
            }
        }
        QTextCursor range(const_cast<QTextDocument *>(&m_source));
        range.setPosition(m_from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        const int start = m_copy->characterCount() - 1;
        m_editing->setPosition(start);
        m_editing->insertFragment(QTextDocumentFragment(range));
        m_from = to;
        // The stretch's pictures with their bytes: the copy's layout has no other way to them.
        RichText::copyPictureBytes(&m_source, m_copy.get(), m_copy->findBlock(start));
    }

    // The copy, with the bytes of its pictures.
    std::unique_ptr<QTextDocument> take()
    {
        m_editing->endEditBlock();
        m_editing.reset();
        return std::move(m_copy);
    }

private:
    const QTextDocument &m_source;
    std::unique_ptr<QTextDocument> m_copy;
    std::optional<QTextCursor> m_editing;
    QTextFrame::iterator m_it;
    int m_from = 0;
    int m_end = 0;
};

FormattingJob::FormattingJob(const QTextDocument &document, QPagedPaintDevice &device, const PrintSettings &settings,
                             const QDate &date, const QTime &time, QObject *parent)
    : QObject(parent), m_copying(std::make_unique<StretchCopy>(document)), m_device(&device), m_settings(settings),
      m_date(date), m_time(time)
{
    QTimer::singleShot(0, this, &FormattingJob::step);
}

FormattingJob::~FormattingJob() = default;

void FormattingJob::step()
{
    if (m_copying) {
        // Stretches sized to the time they take.
        QElapsedTimer clock;
        clock.start();
        m_copying->step(m_stride.size());
        m_stride.took(clock.elapsed(), Slice);
        const qint64 total = std::max<qint64>(1, m_copying->total());
        m_percent = int(m_copying->done() * CopyPercent / total);
        if (m_copying->finished()) {
            m_pages = std::shared_ptr<ReportPaginator>(
                new ReportPaginator(m_copying->take(), *m_device, m_settings, m_date, m_time),
                &ReportPaginator::dropLater);
            m_copying.reset();
        }
    } else if (m_pages->layOutStep(Slice)) {
        m_finished = true;
        m_percent = 100;
        emit progressed(m_percent);
        emit finished();
        return;
    } else {
        m_percent = CopyPercent + int(m_pages->laidOutShare() * (100 - CopyPercent));
    }
    emit progressed(m_percent);
    QTimer::singleShot(0, this, &FormattingJob::step);
}

std::shared_ptr<ReportPaginator> FormattingJob::takePages()
{
    return m_finished ? std::move(m_pages) : nullptr;
}
