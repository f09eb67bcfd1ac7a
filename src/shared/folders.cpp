// The installation folder from /proc, the player's folder from the environment and the account.
#include "shared/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace folders {

// readlink does not say when it truncates, so a result that fills the buffer is retried with twice
// the size (256, then 512, …) until it fits.
std::string Install() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            size_t slash = path.rfind('/');
            if (slash == std::string::npos) return ".";
            // For "/game" the slash is at 0, so "/" is returned rather than an empty folder.
            return slash == 0 ? "/" : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool Make(const std::string& path) {
    // Each prefix ending at a '/' is made, then the whole path; starting at 1 skips the empty
    // prefix of "/a/b", giving "/a" then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Account_Home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when there is no fixed limit, hence the 16384 fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // The buffer doubles while getpwuid_r reports ERANGE, up to 1 MiB; past that the loop stops
    // and found stays null, so an empty string is returned.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return std::string();
    return found->pw_dir;
}

std::string User() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // Only an absolute XDG_DATA_HOME is used; an empty or relative one falls back to the home
    // folder.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string folder = home && *home ? std::string(home) : Account_Home();
        if (folder.empty()) return std::string();
        base = folder + "/.local/share";
    }
    return base + "/Brasswick/Pell Drift";
}

} // namespace folders
