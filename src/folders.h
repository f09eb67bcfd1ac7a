// Where an installation and its player's files live; shared by the launcher and the updater,
// which links nothing of the game, so everything here is inline.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace folders {

/// The folder of the running executable (no trailing '/'); "." if it cannot be found.
inline std::string Install() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            size_t slash = path.rfind('/');
            if (slash == std::string::npos) return ".";
            return slash == 0 ? "/" : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

/// $XDG_DATA_HOME/Brasswick/Pell Drift, else ~/.local/share/Brasswick/Pell Drift; empty if neither.
inline std::string User() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return std::string();
        base = std::string(home) + "/.local/share";
    }
    return base + "/Brasswick/Pell Drift";
}

} // namespace folders
