// libFuzzer driver of the settings format's round trip; built with clang where it is present.
#include <cstdio>
#include <cstdlib>

#include "ini_roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string failure = ini_fuzz::Check(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "settings round trip broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
