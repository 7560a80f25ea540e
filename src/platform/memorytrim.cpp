#include "platform/memorytrim.h"

#include <atomic>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
std::atomic<int> g_trims{0};
} // namespace

void trimWorkingSet()
{
    ++g_trims;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int workingSetTrims()
{
    return g_trims;
}
