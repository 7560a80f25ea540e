#include "platform/memorytrim.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void trimWorkingSet()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
