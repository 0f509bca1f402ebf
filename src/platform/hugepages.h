#pragma once

namespace lyrio {

// Whether memory the process touches from now on may be backed by
// transparent huge pages. They make a burst of allocation (restoring or
// importing a large library) far cheaper in page faults. Left on once the
// burst is over, the kernel's background collapsing fills sparsely used
// regions up to whole 2 MB pages: a settled process at 10,000 tracks grew
// by some 15 MB over its first ten minutes. Pages already huge stay so.
void allowHugePages(bool allowed);

} // namespace lyrio
