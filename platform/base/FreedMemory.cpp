#include "FreedMemory.h"

// Any header of the C library's defines which library it is; without one
// before the test below, the test compiled the settings away.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void keep()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

}
