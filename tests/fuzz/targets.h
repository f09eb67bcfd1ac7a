// What the updater's fuzz drivers check on every input: the list parser never lets a path out
// of the installation, and the response parser gives the same answer however the bytes arrive.
// Shared by the libFuzzer drivers and the seeded random driver of the unit tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "patchling/http.h"
#include "patchling/list.h"

namespace fuzz {

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

inline void List_Target(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    patchling::List list = patchling::List_Parse(text);
    for (const patchling::List_Entry& e : list.entries) {
        Check(patchling::Path_Safe(e.path), "an accepted path is safe");
        Check(e.path.compare(0, 2, "./") == 0, "an accepted path starts with ./");
        Check(e.path.find("/../") == std::string::npos && e.path.find("/./") == std::string::npos &&
                  e.path.find("//") == std::string::npos,
              "no dot segments or empty segments");
        Check(e.path.size() < 4 || e.path.compare(e.path.size() - 3, 3, "/..") != 0, "no trailing ..");
        Check(e.path.find_first_of(std::string("\\:\r\n\0", 5)) == std::string::npos, "no separators or controls");
        Check(!e.hash.empty() && e.hash.find(':') == std::string::npos, "the hash is the text before the colon");
    }
}

// The first byte picks where the input is cut into two pieces, the second how many more cuts of
// the rest follow; the parts must parse exactly as the whole does.
inline void Response_Target(const uint8_t* data, size_t size) {
    if (size < 2) return;
    size_t cut = data[0], pieces = data[1] % 8 + 1;
    const char* text = reinterpret_cast<const char*>(data + 2);
    size -= 2;
    patchling::Http_Response whole, split;
    std::string whole_body, split_body;
    whole.feed(text, size, whole_body);
    size_t at = 0, step = cut % 97 + 1;
    while (at < size) {
        size_t n = pieces > 1 ? std::min(step, size - at) : size - at;
        if (pieces > 1) --pieces;
        split.feed(text + at, n, split_body);
        at += n;
    }
    Check(whole.state == split.state, "the same state however the bytes arrive");
    Check(whole_body == split_body, "the same body however the bytes arrive");
    if (whole.state == patchling::Http_Response::Body) {
        Check(whole.status == split.status && whole.headers == split.headers, "the same status and headers");
        Check(whole.status >= 0 && whole.status <= 999, "a three-digit status");
        Check(whole.block.size() <= patchling::Http_Response::max_headers, "headers within their cap");
        for (const auto& h : whole.headers) {
            Check(!h.first.empty() && !h.second.empty(), "no empty header names or values");
            for (char c : h.first) Check(!(c >= 'A' && c <= 'Z') && c != ':', "names lower-cased, without ':'");
        }
        uint64_t length;
        auto it = whole.headers.find("content-length");
        if (it != whole.headers.end() && patchling::Http_ParseLength(it->second, length))
            Check(std::to_string(length).size() <= 20, "a length within 64 bits");
    } else {
        Check(whole_body.empty(), "no body before the headers end");
    }
}

} // namespace fuzz
