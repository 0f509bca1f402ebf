// The program allocates through jemalloc, told to back its memory with
// transparent huge pages. Opening a large library builds a few hundred
// megabytes of small objects within a second; taken from the kernel 4 KiB
// at a time, the page faults alone cost about as much as building them.
// jemalloc reads this variable when it starts (see jemalloc(3), "malloc_conf").
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
