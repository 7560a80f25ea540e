#pragma once

#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <memory>
#include <utility>

// Runs `work` on a thread of its own and returns when it is done, this thread's event loop
// turning meanwhile: windows repaint and timers fire while a slow disk or decoder works. With
// ExcludeUserInputEvents, clicks and keys wait until the work is done.
template <typename Work>
void runOffThread(Work &&work, QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents)
{
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create(std::forward<Work>(work)));
    // Queued: a worker done before exec() starts still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(flags);
    worker->wait();
}
