#include "platform/freedmemory.h"

#include <cstddef>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// jemalloc's control entry point: defined only in a program linked with it.
extern "C" int mallctl(const char* name, void* oldValue, std::size_t* oldLength, void* newValue,
                       std::size_t newLength) __attribute__((weak));

namespace lyrio {

void returnFreedMemory()
{
    if (mallctl) {
        // 4096 is MALLCTL_ARENAS_ALL: every arena at once.
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace lyrio
