#include "patchling/list.h"

namespace patchling {

bool Path_Safe(const std::string& path) {
    if (path.size() < 3 || path.compare(0, 2, "./") != 0) return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
    int segments = 0;
    size_t start = 2;
    for (;;) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (++segments > 32) return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

List List_Parse(const std::string& text) {
    List list;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lists written on Windows would otherwise carry the CR into every path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        List_Entry entry;
        entry.hash = colon == std::string::npos ? line : line.substr(0, colon);
        entry.path = colon == std::string::npos ? line : line.substr(colon + 1);
        if (entry.hash.empty() || entry.path.empty()) continue;
        if (!Path_Safe(entry.path)) {
            list.unsafe.push_back(entry.path);
            continue;
        }
        list.entries.push_back(entry);
    }
    return list;
}

} // namespace patchling
