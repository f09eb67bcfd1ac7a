// The round trip of the settings format as one check, shared by the libFuzzer driver, the seeded
// random driver of the unit tests and the hand-run long fuzzing: for any bytes, what a save
// writes of what was read reads back the same, and a value too long to write keeps the value the
// file held before.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "vorpane/ini_format.h"

namespace ini_fuzz {

using Vorpane::Config::Base::ConfigKey;
using Vorpane::Config::Ini::Store;

inline bool Same(const ConfigKey& a, const ConfigKey& b) {
    if (a.GetKind() != b.GetKind()) return false;
    if (a.GetKind() == ConfigKey::Number) {
        double x = a.ToNumber(), y = b.ToNumber();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a.ToString() == b.ToString();
}

// Empty when equal, else the first difference.
inline std::string Difference(const Store& expected, const Store& actual) {
    for (const auto& section : expected) {
        auto s = actual.find(section.first);
        if (s == actual.end()) return "section " + section.first + " missing";
        for (const auto& key : section.second) {
            auto k = s->second.find(key.first);
            if (k == s->second.end()) return "key " + key.first + " of " + section.first + " missing";
            if (!Same(key.second, k->second))
                return "key " + key.first + " of " + section.first + ": " + key.second.ToString() + " became " +
                       k->second.ToString();
        }
        if (s->second.size() != section.second.size()) return "section " + section.first + " has extra keys";
    }
    if (actual.size() != expected.size()) return "extra sections";
    return std::string();
}

// The first byte chooses a line bound small enough for short inputs to reach it (and long
// enough for the file's own first comment); the rest is a settings file. Returns empty when every property holds, else
// what broke.
inline std::string Check(const uint8_t* data, size_t size) {
    namespace Ini = Vorpane::Config::Ini;
    if (size == 0) return std::string();
    const size_t bound = 64 + data[0] % 192;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

    Store loaded;
    Ini::Read(file, loaded, nullptr, bound);
    int refused = 0;
    auto count = [&](const std::string&, const std::string*, bool) { ++refused; };
    std::string written = Ini::Write(loaded, &loaded, count, bound);
    if (refused) return "the writer refused " + std::to_string(refused) + " entries that the reader took";
    for (size_t at = 0; at < written.size();) {
        size_t nl = written.find('\n', at);
        if (nl == std::string::npos) return "the written file does not end with a line end";
        if (nl - at > bound) return "a written line of " + std::to_string(nl - at) + " bytes";
        at = nl + 1;
    }
    Store again;
    int skipped = 0;
    Ini::Read(
        written, again, [&](long, const char*) { ++skipped; }, bound);
    if (skipped) return "the reader skipped " + std::to_string(skipped) + " lines that the writer wrote";
    std::string why = Difference(loaded, again);
    if (!why.empty()) return "read back differently: " + why;
    if (Ini::Write(again, &again, count, bound) != written) return "a second save wrote other bytes";

    // Every section's first key and a new one become too long to write: the file must keep the
    // first key as it was and leave the new one out, so reading it gives what was loaded.
    Store changed = loaded;
    for (auto& section : changed) {
        if (!section.second.empty()) section.second.begin()->second.AssignString(std::string(bound, 'v'));
        if (!loaded[section.first].count("fresh")) section.second["fresh"].AssignString(std::string(bound, 'f'));
    }
    refused = 0;
    std::string kept = Ini::Write(changed, &loaded, count, bound);
    Store after;
    Ini::Read(kept, after, nullptr, bound);
    why = Difference(loaded, after);
    if (!why.empty()) return "a value too long to write lost the saved one: " + why;
    return std::string();
}

// A settings file of random lines, made of the pieces that matter to the format: names bare and
// quoted, every escape, raw tabs and specials inside quotes, number spellings, comments, line
// ends, and lines around the bound.
inline std::string RandomInput(std::mt19937_64& random) {
    auto pick = [&](size_t n) { return size_t(random() % n); };
    static const char* const pieces[] = {" ",
                                         "\t",
                                         "=",
                                         " = ",
                                         "\"",
                                         "\\\"",
                                         "\\\\",
                                         "\\n",
                                         "\\r",
                                         "\\t",
                                         "\\x1f",
                                         "\\x4",
                                         "\\q",
                                         "\\=",
                                         "\\[",
                                         "[",
                                         "]",
                                         ";",
                                         "#",
                                         "\r",
                                         "\xEF\xBB\xBF",
                                         "\xff",
                                         "\x01",
                                         "" /* a zero byte */,
                                         "unset",
                                         "1e9",
                                         "-0",
                                         "0.1",
                                         "1e999",
                                         "nan",
                                         "+5",
                                         ".5",
                                         "5.",
                                         "0x10",
                                         "1,5",
                                         "1e-320",
                                         "9007199254740993",
                                         "k",
                                         "key",
                                         "section",
                                         "a b",
                                         "\xc3\xa9"};
    std::string out;
    out += char(random() & 0xff); // the bound
    size_t bound = 64 + uint8_t(out[0]) % 192;
    int lines = 1 + int(pick(24));
    for (int l = 0; l < lines; ++l) {
        std::string line;
        switch (pick(6)) {
        case 0: line = "[" + std::string(pick(2) ? "\"" : ""); break;
        case 1: line = "k" + std::to_string(pick(50)); break;
        default: break;
        }
        int parts = int(pick(12));
        for (int p = 0; p < parts; ++p) {
            if (pick(4) == 0) {
                line += char(random() & 0xff);
            } else {
                const char* piece = pieces[pick(sizeof pieces / sizeof pieces[0])];
                line += *piece ? std::string(piece) : std::string(1, '\0');
            }
        }
        // Pads some lines to just around the bound, where reading and writing must agree.
        size_t want = bound - 3 + pick(7);
        if (pick(3) == 0 && line.size() < want) line.append(want - line.size(), 'p');
        switch (pick(5)) {
        case 0: line = "[" + line + "]"; break;
        case 1: line = "k" + std::to_string(pick(9)) + (pick(2) ? "=" : " = ") + line; break;
        case 2: line = "k" + std::to_string(pick(9)) + " = \"" + line + "\""; break;
        default: break;
        }
        out += line;
        if (l + 1 < lines || pick(2)) out += pick(8) ? "\n" : "\r\n";
    }
    return out;
}

} // namespace ini_fuzz
