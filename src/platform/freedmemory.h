#pragma once

namespace lyrio {

// Hands the memory the heap keeps from freed allocations back to the
// system: through jemalloc where the program allocates through it (it would
// otherwise hold it until later allocations let it purge), else through
// glibc's trim. Costs page faults when the memory is taken again, so it is
// for moments when a burst of work is over.
void returnFreedMemory();

} // namespace lyrio
