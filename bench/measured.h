// Marks for the measured part of a benchmark: under valgrind --tool=callgrind
// --collect-atstart=no only what lies between them is counted, so instruction counts leave out
// the set-up. Without valgrind's header they are nothing.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MEASURED_BEGIN() CALLGRIND_TOGGLE_COLLECT
#define MEASURED_END() CALLGRIND_TOGGLE_COLLECT
#else
#define MEASURED_BEGIN()
#define MEASURED_END()
#endif
