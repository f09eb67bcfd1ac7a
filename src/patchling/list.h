// The checksum list "md5.txt": one "hash:./path" a line. The list comes from the network, so
// only paths that stay inside the installation are taken.
#pragma once

#include <string>
#include <vector>

namespace patchling {

struct List_Entry {
    std::string hash; // 32 lowercase hex digits, or "0" for a file that must not exist
    std::string path; // "./" and one or more safe segments
};

struct List {
    std::vector<List_Entry> entries;  // in file order
    std::vector<std::string> unsafe;  // lines skipped for a path that could leave the folder
};

/// True for "./" followed by 1 to 32 "/"-separated segments, none empty, "." or "..", and no
/// backslash, ':' or control byte anywhere.
bool Path_Safe(const std::string& path);

/// Splits the list at line feeds (a CR before one is dropped) and each line at its first ':'
/// (a line without one is both hash and path). Lines with an empty hash or path are skipped
/// silently, lines with an unsafe path are listed in `unsafe`.
List List_Parse(const std::string& text);

} // namespace patchling
