// Marks for the measured part of a benchmark: under valgrind --tool=callgrind
// --collect-atstart=no only what lies between them is counted, so instruction counts leave out
// the set-up. Without valgrind's header they are nothing.
//
// Callgrind counts between the marks on the thread that passed them only. The software
// rasteriser draws on worker threads of its own, one per processor the process may run on, so
// on more than one processor most of a GL frame would go uncounted (the glow pass would seem
// almost free). A GL benchmark calls Measured_Drawing_Here() before its window opens: under
// valgrind it ends the program with status 1 unless the rasteriser draws in the calling thread,
// that is with LP_NUM_THREADS=0, or, with LP_NUM_THREADS unset, on a process pinned to one
// processor. scripts/count_instructions.sh runs a benchmark so.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <sched.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#define MEASURED_BEGIN() CALLGRIND_TOGGLE_COLLECT
#define MEASURED_END() CALLGRIND_TOGGLE_COLLECT

inline void Measured_Drawing_Here() {
    if (!RUNNING_ON_VALGRIND) return;
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (threads && std::strcmp(threads, "0") == 0) return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool one_processor = sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) == 1;
    if (!threads && one_processor) return;
    std::fprintf(stderr, "the rasteriser would draw on threads that callgrind does not count: run with "
                         "LP_NUM_THREADS=0 (scripts/count_instructions.sh does)\n");
    std::exit(1);
}
#else
#define MEASURED_BEGIN()
#define MEASURED_END()
inline void Measured_Drawing_Here() {}
#endif
