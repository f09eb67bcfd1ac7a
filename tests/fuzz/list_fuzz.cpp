// libFuzzer driver for the checksum list parser (scripts/fuzz_patchling.sh builds and runs it).
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::List_Target(data, size);
    return 0;
}
