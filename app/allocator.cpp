// The program allocates through jemalloc, told to back its memory with
// transparent huge pages. Opening a large library builds a few hundred
// megabytes of small objects within a second; taken from the kernel 4 KiB
// at a time, the page faults alone cost about as much as building them.
// Each arena holds at least one huge page, so there are two rather than four
// per core: the threads' own caches take most of the allocations anyway, and
// an empty library stays about 10 MB above what small pages would give.
// jemalloc reads this variable when it starts (see jemalloc(3), "malloc_conf").
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:auto,narenas:2";
}
