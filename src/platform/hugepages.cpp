#include "platform/hugepages.h"

#include <sys/prctl.h>

namespace lyrio {

void allowHugePages(bool allowed)
{
    // Refused only by kernels without transparent huge pages, where there is
    // nothing to switch.
    prctl(PR_SET_THP_DISABLE, allowed ? 0 : 1, 0, 0, 0);
}

} // namespace lyrio
