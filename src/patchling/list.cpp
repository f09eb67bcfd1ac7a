// The checksum list's parser and the confined walk to each listed path, one folder at a time
// without following links.
#include "patchling/list.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#ifdef SYS_openat2
#include <linux/openat2.h>
#endif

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

bool Path_Fits(const std::string& path) {
    // The side files add ".tmp" or ".tag" to the last name, and the whole path is given to the
    // system as one text.
    const size_t side = 4;
    if (path.size() + side >= PATH_MAX) return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) return path.size() - start + side <= NAME_MAX;
        if (end - start > NAME_MAX) return false;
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
        if (!Path_Fits(entry.path)) {
            list.too_long.push_back(entry.path);
            continue;
        }
        list.entries.push_back(entry);
    }
    return list;
}

namespace {

std::atomic<bool> confined{true};

const int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void Close(int fd) {
    if (fd >= 0) close(fd);
}

Path_Found Judge(int error) {
    switch (error) {
    case ENOENT: return Path_Found::Missing;
    // A link gives ELOOP; a file where a folder should be ENOTDIR; a way out EXDEV.
    case ELOOP:
    case ENOTDIR:
    case EXDEV: return Path_Found::Crossed;
    default: return Path_Found::Failed;
    }
}

// Splits "./a/b/c" into its names; false for a path that is not plainly below the folder.
bool Split(const std::string& path, std::vector<std::string>& names) {
    size_t start = path.compare(0, 2, "./") == 0 ? 2 : 0;
    if (start >= path.size()) return false;
    for (;;) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        names.push_back(name);
        if (end == path.size()) return true;
        start = end + 1;
    }
}

// One confined open of the whole folder path: -1 with errno ENOSYS when the system lacks it.
int Open_Confined(const std::string& folders) {
#ifdef SYS_openat2
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, AT_FDCWD, folders.c_str(), &how, sizeof how);
    return int(fd);
#else
    (void)folders;
    errno = ENOSYS;
    return -1;
#endif
}

// One openat a name, each refusing a link; makes the missing ones when asked.
Path_Found Open_PerName(const std::vector<std::string>& names, size_t count, std::vector<std::string>* made, int& out) {
    int at = AT_FDCWD;
    std::string so_far;
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = names[i];
        so_far += (i ? "/" : "") + name;
        int next = openat(at, name.c_str(), folder_flags);
        if (next < 0 && errno == ENOENT && made) {
            if (mkdirat(at, name.c_str(), 0755) == 0) {
                made->push_back(so_far);
            } else if (errno != EEXIST) {
                int error = errno;
                Close(at);
                return Judge(error) == Path_Found::Missing ? Path_Found::Failed : Judge(error);
            }
            next = openat(at, name.c_str(), folder_flags);
        }
        if (next < 0) {
            int error = errno;
            Close(at);
            return Judge(error);
        }
        Close(at);
        at = next;
    }
    out = at;
    return Path_Found::Found;
}

} // namespace

Path_At::Path_At(Path_At&& other) noexcept
    : folder(other.folder), name(std::move(other.name)), path(std::move(other.path)) {
    other.folder = AT_FDCWD;
}

Path_At& Path_At::operator=(Path_At&& other) noexcept {
    if (this != &other) {
        Close(folder);
        folder = other.folder;
        name = std::move(other.name);
        path = std::move(other.path);
        other.folder = AT_FDCWD;
    }
    return *this;
}

Path_At::~Path_At() { Close(folder); }

namespace {

// Opens the first count names of names as folders, confined where the system allows.
Path_Found Open_Folders(const std::vector<std::string>& names, size_t count, std::vector<std::string>* made, int& out) {
    out = AT_FDCWD;
    if (count == 0) return Path_Found::Found;
    if (confined) {
        std::string folders = names[0];
        for (size_t i = 1; i < count; ++i) folders += "/" + names[i];
        int fd = Open_Confined(folders);
        if (fd >= 0) {
            out = fd;
            return Path_Found::Found;
        }
        // Filters of some sandboxes refuse a system call they do not know with EPERM. EAGAIN
        // means the kernel saw the tree change while it looked: the walk a name at a time
        // does not mind that.
        if (errno == ENOSYS || errno == EPERM) {
            confined = false;
        } else if (errno != EAGAIN && (errno != ENOENT || !made)) {
            return Judge(errno);
        }
    }
    return Open_PerName(names, count, made, out);
}

} // namespace

Path_Found Path_Find(const std::string& path, Path_At& out) {
    out = Path_At();
    out.path = path;
    std::vector<std::string> names;
    if (!Split(path, names)) return Path_Found::Crossed;
    out.name = names.back();
    int fd;
    Path_Found found = Open_Folders(names, names.size() - 1, nullptr, fd);
    if (found == Path_Found::Found) out.folder = fd;
    return found;
}

Path_Found Path_MakeFolders(const std::string& path, std::vector<std::string>& made) {
    std::vector<std::string> names;
    if (!Split(path, names)) return Path_Found::Crossed;
    int fd;
    Path_Found found = Open_Folders(names, names.size(), &made, fd);
    Close(fd);
    return found;
}

void Path_RemoveEmpty(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        Path_At at;
        // Only an empty folder goes: one that holds anything stays, and so, then, do its parents.
        if (Path_Find(*it, at) == Path_Found::Found) unlinkat(at.folder, at.name.c_str(), AT_REMOVEDIR);
    }
}

void Path_SetWay(Path_Way way) { confined = way == Path_Way::Confined; }

} // namespace patchling
