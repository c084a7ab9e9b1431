#include "Platform/ProcessHeap.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

namespace ProcessHeap {

bool releaseFreePages()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

} // namespace ProcessHeap
