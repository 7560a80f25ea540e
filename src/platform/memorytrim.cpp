#include "platform/memorytrim.h"

#include <QThreadPool>

#include <atomic>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::atomic<int> g_trims{0};
std::mutex g_mutex;
bool g_running = false;   // a worker is trimming
bool g_again = false;     // asked for while it was: once more when it is done
std::function<void()> g_hook;

void trimNow()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_hook;
    }
    if (hook)
        hook();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++g_trims;
}

} // namespace

void trimWorkingSet()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_running) {
            g_again = true;
            return;
        }
        g_running = true;
    }
    // Handing back the hundreds of megabytes of a report costs the kernel half a second and more
    // (the address space's TLBs flushed on every processor): the event loop must not wait for it.
    // glibc's trim takes the arena locks, so any thread may run it. The application waits for
    // the global pool when it ends; once it is ending there is no pool and no loop to keep.
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool) {
        trimNow();
        std::lock_guard lock(g_mutex);
        g_running = g_again = false;
        return;
    }
    pool->start([] {
        for (;;) {
            trimNow();
            std::lock_guard lock(g_mutex);
            if (!g_again) {
                g_running = false;
                return;
            }
            g_again = false;
        }
    });
}

int workingSetTrims()
{
    return g_trims;
}

void setWorkingSetTrimHook(std::function<void()> hook)
{
    std::lock_guard lock(g_mutex);
    g_hook = std::move(hook);
}
