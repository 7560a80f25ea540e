#include "richtext/documentdrop.h"

#include "platform/memorytrim.h"
#include "richtext/richdocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>

namespace {

// The first stride; a document no longer than it goes at once.
constexpr int FirstStride = 20000;
// How often what the steps have freed is handed back while they run, in milliseconds.
constexpr int TrimEvery = 200;

// Work done a step each turn of the event loop.
class Stepping : public QObject
{
public:
    explicit Stepping(std::function<bool(int)> step)
        : QObject(QCoreApplication::instance()), m_step(std::move(step))
    {
        if (s_running++ == 0)
            s_sinceTrim.start();
        // Ending the run, the rest goes at once.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            s_quitting = true;
            delete this;
        });
        startTimer(0);
    }

    ~Stepping() override { --s_running; }

protected:
    void timerEvent(QTimerEvent *) override
    {
        // The allocator keeps what a long document freed for reuse, resident for as long as the
        // program runs: handed back as the drops go and once the last under way is through. All
        // of a year's report in one trim holds the allocator, and so any thread that allocates,
        // for half a second: a part at a time, each trim is short.
        if (!m_step(StrideSlice)) {
            if (s_sinceTrim.elapsed() >= TrimEvery) {
                s_sinceTrim.start();
                trimWorkingSet();
            }
            return;
        }
        delete this;
        if (s_running == 0 && !s_quitting)
            trimWorkingSet();
    }

private:
    std::function<bool(int)> m_step;
    static inline int s_running = 0;
    static inline bool s_quitting = false;
    static inline QElapsedTimer s_sinceTrim;
};

} // namespace

DocumentDrop::DocumentDrop(QTextDocument *document)
    : m_document(document), m_unlaid(document->begin()), m_stride(FirstStride)
{
}

DocumentDrop::DocumentDrop(QTextCursor &editing) : m_cursor(&editing), m_stride(FirstStride) {}

DocumentDrop::~DocumentDrop()
{
    if (m_ownEdit && !m_ownEdit->isNull())
        m_ownEdit->endEditBlock();
}

// Without a page the layout no longer follows what is removed; but taking the page away clears
// every paragraph's lines in one go, a quarter of a second for a year's report: they are cleared
// in steps first.
bool DocumentDrop::makeLayoutIdle(const QElapsedTimer &clock, int ms)
{
    constexpr int Chunk = 2048;
    while (m_unlaid.isValid()) {
        for (int i = 0; i < Chunk && m_unlaid.isValid(); ++i, m_unlaid = m_unlaid.next())
            m_unlaid.clearLayout();
        if (clock.elapsed() >= ms && m_unlaid.isValid())
            return false;
    }
    m_document->setPageSize(QSizeF(0, 0));
    m_document->setUndoRedoEnabled(false);
    m_ownEdit = std::make_unique<QTextCursor>(m_document);
    m_ownEdit->beginEditBlock();
    m_cursor = m_ownEdit.get();
    return true;
}

bool DocumentDrop::step(int ms)
{
    QElapsedTimer clock;
    clock.start();
    if (!m_cursor && !makeLayoutIdle(clock, ms))
        return false;
    QTextDocument *document = m_cursor->document();
    while (document->characterCount() > 1) {
        QElapsedTimer stride;
        stride.start();
        RichText::removeTail(*m_cursor, m_stride.size());
        m_stride.took(stride.elapsed(), StrideSlice);
        if (clock.elapsed() >= ms)
            break;
    }
    if (document->characterCount() > 1)
        return false;
    if (m_ownEdit) {
        m_ownEdit->endEditBlock();
        m_ownEdit.reset();
    }
    return true;
}

void DocumentDrop::stepOnEventLoop(std::function<bool(int)> step)
{
    if (QCoreApplication::instance())
        new Stepping(std::move(step));
}

void DocumentDrop::deleteLater(std::unique_ptr<QTextDocument> document)
{
    if (!document || document->characterCount() <= FirstStride)
        return;
    struct Dropping
    {
        std::unique_ptr<QTextDocument> document;
        std::unique_ptr<DocumentDrop> drop;   // goes before its document
    };
    auto dropping = std::make_shared<Dropping>();
    dropping->document = std::move(document);
    stepOnEventLoop([dropping](int ms) {
        // The edit opens in the first turn: whatever watched the document has gone by then.
        if (!dropping->drop) {
            dropping->drop = std::make_unique<DocumentDrop>(dropping->document.get());
            return false;
        }
        return dropping->drop->step(ms);
    });
}
