// The fuzz checks of tests/fuzz/ driven by a seeded generator for a moment: mutated lists and
// responses, so the suite covers the parsers even where libFuzzer is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "fuzz/targets.h"

namespace {

// Seeds hold valid lines next to empty hashes, empty paths, traversal, doubled slashes, a
// backslash and a colon inside a path, so mutation starts near the list parser's edge cases.
const char* const list_seeds[] = {
    "d41d8cd98f00b204e9800998ecf8427e:./pelldrift\n0:./old\r\n",
    "900150983cd24fb0d6963f7d28e17f72:./gfx/high/a.png\n:./x\n0:\n../y\n",
    "0:./a/../../b\n0:.//c\n0:./d/./e\n0:./f\\g\n0:./h:i\n",
};

// Seeds cover a full reply, a 206 partial reply with Content-Range, a 416 with no body, and header
// lines with no colon or an empty name or value.
const char* const response_seeds[] = {
    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nETag: \"x\"\r\n\r\nhello",
    "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 6-10/11\r\nContent-Length: 5\r\n\r\nworld",
    "HTTP/1.1 416 Range Not Satisfiable\r\n\r\n",
    "HTTP/1.1 200 OK\r\nbroken line\r\n: x\r\nA:\r\n\r\n",
};

// Flips, inserts, deletes and duplicates bytes, with a bias to the bytes the parsers care about.
std::string Mutate(std::string s, std::mt19937& rng) {
    // sizeof special - 1 below drops the terminating NUL from the choice.
    static const char special[] = "\r\n:./\\ 0123456789-\"";
    // Between one and eight edits per input.
    int edits = int(rng() % 8) + 1;
    for (int i = 0; i < edits; ++i) {
        // at may equal s.size(), so an insert can append; replace, erase and duplicate are guarded
        // by at < s.size().
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        char c = rng() % 2 ? special[rng() % (sizeof special - 1)] : char(rng());
        switch (rng() % 4) {
        case 0:
            if (at < s.size()) s[at] = c;
            break;
        case 1: s.insert(at, 1, c); break;
        case 2:
            if (at < s.size()) s.erase(at, rng() % 4 + 1);
            break;
        default:
            // Duplicates up to 63 bytes starting at at; substr stops at the end of the string.
            if (at < s.size()) s.insert(at, s.substr(at, rng() % 64));
            break;
        }
    }
    return s;
}

template <size_t N>
long Drive(const char* const (&seeds)[N], bool prefix, void (*target)(const uint8_t*, size_t), unsigned seed) {
    std::mt19937 rng(seed);
    // Each target runs for 1.5 seconds of wall time; the seed fixes the input sequence, but how
    // many inputs run depends on machine speed.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::string input = Mutate(seeds[rng() % N], rng);
        // Only the response run sets prefix, so only its inputs gain two random leading bytes
        // ahead of the mutated text.
        if (prefix) input.insert(0, {char(rng()), char(rng())});
        target(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++runs;
    }
    return runs;
}

TEST(PatchlingFuzz, ListParserOnMutatedLists) {
    long runs = Drive(list_seeds, false, fuzz::List_Target, 101);
    std::printf("list parser: %ld inputs\n", runs);
    // This only proves that inputs were run; a failure shows up as a crash or abort inside the
    // target.
    EXPECT_GT(runs, 0);
}

TEST(PatchlingFuzz, ResponseParserOnMutatedResponses) {
    long runs = Drive(response_seeds, true, fuzz::Response_Target, 202);
    std::printf("response parser: %ld inputs\n", runs);
    EXPECT_GT(runs, 0);
}

} // namespace
