/*
 * Puts off jobs until a window has painted, using a watcher object that is a child of that window.
 * The watcher filters the window's events, and a paint or hide restarts its single-shot timer at
 * zero, so the jobs run from the event loop and not inside the paint. Later jobs join a watcher
 * that has not run yet.
 */
#include "shell/ui/afterfirstpaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The jobs waiting for one window's first paint, run in the order they were given.
class FirstPaintWatch final : public QObject
{
    Q_OBJECT
public:
    explicit FirstPaintWatch(QWidget *window) : QObject(window), m_window(window)
    {
        m_run.setSingleShot(true);
        connect(&m_run, &QTimer::timeout, this, &FirstPaintWatch::run);
        // Visibility is tested only here, so the window must be shown before the job is handed
        // over for it to wait for the paint.
        if (window && window->isVisible()) {
            window->installEventFilter(this);
            m_run.start(AfterFirstPaint::FallbackMs);
        } else {
            m_run.start(0);
        }
    }

    void add(QObject *context, std::function<void()> job) { m_jobs.append({context, std::move(job)}); }

    bool isPending() const { return !m_done; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The paint ends before the queued run.
        if (watched == m_window && (event->type() == QEvent::Paint || event->type() == QEvent::Hide))
            m_run.start(0);
        return false;
    }

private:
    struct Job
    {
        // Turns null when the context is destroyed. A job given a null context never runs.
        QPointer<QObject> context;
        std::function<void()> run;
    };

    void run()
    {
        // Set before the jobs run, so a job that calls `runAfterFirstPaint()` gets a new watcher
        // and not this finished one.
        m_done = true;
        if (m_window)
            m_window->removeEventFilter(this);
        // Moved into a local list because a job may delete the window, and this watcher with it;
        // the loop below then touches no member.
        const QList<Job> jobs = std::exchange(m_jobs, {});
        deleteLater();
        for (const Job &job : jobs)
            if (job.context)
                job.run();
    }

    QPointer<QWidget> m_window;
    QList<Job> m_jobs;
    QTimer m_run;
    bool m_done = false;
};

} // namespace

void runAfterFirstPaint(QWidget *window, QObject *context, std::function<void()> job)
{
    FirstPaintWatch *watch = nullptr;
    if (window) {
        for (FirstPaintWatch *pending : window->findChildren<FirstPaintWatch *>(QString(), Qt::FindDirectChildrenOnly))
            if (pending->isPending())
                watch = pending;
    }
    if (!watch)
        watch = new FirstPaintWatch(window);
    watch->add(context, std::move(job));
}

void showPaintedOnce(QWidget *window)
{
    window->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

#include "afterfirstpaint.moc"
