// libFuzzer driver for the HTTP response parser (scripts/fuzz_patchling.sh builds and runs it).
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Response_Target(data, size);
    return 0;
}
