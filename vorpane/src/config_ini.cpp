// The "ini" configuration back end: every section in one text file (its format is in
// ini_format.cpp), rewritten whole and atomically on each SetSection and at Quit, so a crash
// leaves the old or the new store. Only a regular file is read or replaced: anything else in its
// place (a FIFO, a device, a folder) or a file beyond any real store's size is an unreadable
// store, and the settings of that run live in memory only.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "vorpane/backends.h"
#include "vorpane/ini_format.h"

namespace Vorpane {
namespace {

using Config::Base::ConfigKey;
using Config::Base::Section;
typedef std::map<std::string, Section> Store;

// Far above any real store (under a kilobyte): a file beyond it is damage, not settings, and
// reading it would only hold up the start.
constexpr off_t max_file_size = off_t(1) << 20;
// A file of random bytes would otherwise flood the log with a report for every line.
constexpr int max_reports = 50;
const char default_file[] = "pelldrift.ini";

void Say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Names in reports are written as in the file, so a newline in one cannot split the report.
std::string Shown(const std::string& name) {
    std::string shown = Config::Ini::NameText(name);
    return shown.size() > 80 ? shown.substr(0, 80) + "..." : shown;
}

// Reads the whole store file without ever blocking: a FIFO or a device in its place is refused
// before anything is read from it. Returns empty when the file was read or does not exist, else
// why it is unreadable; `missing` tells the two first cases apart.
std::string ReadStoreFile(const std::string& path, std::string& bytes, bool& missing) {
    missing = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            missing = true;
            return std::string();
        }
        return std::strerror(errno);
    }
    std::string why;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_size > max_file_size) {
        why = "larger than " + std::to_string(max_file_size >> 20) + " MiB";
    } else {
        bytes.resize(size_t(st.st_size));
        size_t have = 0;
        for (;;) {
            // One byte of room beyond the size seen: a file that grows meanwhile is noticed, and
            // one that ends right at the cap is read whole.
            if (off_t(have) > max_file_size) {
                why = "larger than " + std::to_string(max_file_size >> 20) + " MiB";
                break;
            }
            if (bytes.size() < have + 1)
                bytes.resize(std::min<size_t>(have + (size_t(1) << 16), size_t(max_file_size) + 1));
            ssize_t n = read(fd, &bytes[have], bytes.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            have += size_t(n);
        }
        bytes.resize(have);
    }
    close(fd);
    if (!why.empty()) bytes.clear();
    return why;
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Failure(const char* what, const std::string& name) {
    return std::string(what) + " " + name + ": " + std::strerror(errno);
}

// Replaces path by data so that the file is always either the old or the new content, whole.
// On failure returns false with the reason in failure and leaves the old file untouched.
bool WriteAtomically(const std::string& path, const std::string& data, std::string& failure) {
    const std::string tmp = path + ".tmp";
    int fd = -1;
    // The temporary file doubles as the lock that keeps two running games from writing it at
    // once. A writer that waited for the lock may find the file it opened already renamed into
    // place by the other one; then it must start over on a fresh temporary file.
    for (int attempt = 0;; ++attempt) {
        // Not blocking: a FIFO left under the temporary file's name would hold the save for ever.
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0) {
            failure = Failure("cannot create", tmp);
            return false;
        }
        struct stat kind;
        if (fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            failure = tmp + " is not a regular file";
            close(fd);
            return false;
        }
        int locked;
        do locked = flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat opened, named;
        // Where locks are not supported, go on without one rather than not save at all.
        if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
            failure = Failure("cannot lock", tmp);
            close(fd);
            return false;
        }
        if (fstat(fd, &opened) == 0 && stat(tmp.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            break;
        close(fd);
        if (attempt >= 8) {
            failure = "another program keeps replacing " + tmp;
            return false;
        }
    }

    auto fail = [&](const char* what, const std::string& name) {
        failure = Failure(what, name);
        unlink(tmp.c_str());
        close(fd);
        return false;
    };

    struct stat old;
    if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    if (ftruncate(fd, 0) != 0) return fail("cannot empty", tmp);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", tmp);
        }
        p += n;
        left -= size_t(n);
    }
    if (fsync(fd) != 0) return fail("cannot flush", tmp);
    // The rename happens while the lock is still held: released earlier, another writer could
    // empty the temporary file between our flush and our rename.
    if (rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
    close(fd);
    // Makes the rename itself survive a power cut; the content is already on disk.
    int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string AbsolutePath(const std::string& name) {
    std::string path = name;
    if (name.empty() || name[0] != '/') {
        std::string cwd(PATH_MAX, '\0');
        if (getcwd(&cwd[0], cwd.size())) {
            cwd.resize(std::strlen(cwd.c_str()));
            path = (cwd == "/" ? cwd : cwd + "/") + name;
        }
    }
    // A settings file kept as a link elsewhere stays a link: the new content goes to its target.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            path = real;
            free(real);
        }
    }
    return path;
}

// A save beyond a file-size limit (ulimit -f) would otherwise kill the whole game; ignored, the
// write fails instead and the old store stays. A handler someone installed is left alone.
void IgnoreFileSizeSignal() {
    struct sigaction current;
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
        signal(SIGXFSZ, SIG_IGN);
}

class IniConfig : public Config::Base::Core {
public:
    // Reads the file named by the setting "file" in the current folder; again on a second Init.
    // A store that exists but cannot be read is left alone: this run keeps its settings in memory,
    // and a second Init that finds it the same says nothing new.
    bool Init() override {
        IgnoreFileSizeSignal();
        std::string name = default_file;
        auto it = settings.find("file");
        if (it != settings.end() && !it->second.ToString().empty()) name = it->second.ToString();
        path = AbsolutePath(name);
        std::string bytes;
        bool missing = false;
        std::string why = ReadStoreFile(path, bytes, missing);
        if (!why.empty()) {
            writable = false;
            std::string complaint = path + ": cannot read the settings (" + why + "); they will not be saved this run";
            if (complaint != last_complaint) Say(complaint);
            last_complaint = complaint;
            return true;
        }
        last_complaint.clear();
        sections.clear();
        int reports = 0;
        long suppressed = 0;
        Config::Ini::Read(bytes, sections, [&](long line, const char* because) {
            if (reports >= max_reports) {
                ++suppressed;
                return;
            }
            ++reports;
            Say(path + ":" + std::to_string(line) + ": skipped a line: " + because);
        });
        if (suppressed > 0) Say(path + ": " + std::to_string(suppressed) + " more lines skipped");
        saved = sections;
        writable = true;
        return true;
    }

    void Loop() override {}

    void Quit() override { Save(); }

    Section GetSection(std::string name) override {
        auto it = sections.find(name);
        return it == sections.end() ? Section() : it->second;
    }

    void SetSection(std::string name, const Section& section) override {
        sections[name] = section;
        Save();
    }

    std::string SaveFailure() override { return failure; }

private:
    struct Refusal {
        std::string section;
        std::string key;
        bool header;
        bool kept;
        bool operator<(const Refusal& o) const {
            return std::tie(section, key, header) < std::tie(o.section, o.key, o.header);
        }
    };

    void Save() {
        // Before Init there is no file yet, only the sections in memory.
        if (path.empty()) return;
        if (!writable) {
            failure = last_complaint;
            return;
        }
        std::set<Refusal> refusals;
        std::string data =
            Config::Ini::Write(sections, &saved, [&](const std::string& section, const std::string* key, bool kept) {
                refusals.insert(Refusal{section, key ? *key : std::string(), key == nullptr, kept});
            });
        // Each entry that cannot be written is told once, not at every save that still holds it.
        for (const Refusal& r : refusals) {
            if (reported.count(r)) continue;
            if (r.header)
                Say(path + ": section " + Shown(r.section) + " not saved: its name is too long");
            else
                Say(path + ": key " + Shown(r.key) + " of section " + Shown(r.section) + " not saved: too long; " +
                    (r.kept ? "the file keeps its last saved value" : "it is left out of the file"));
        }
        reported = refusals;

        failure.clear();
        struct stat st;
        if (off_t(data.size()) > max_file_size)
            failure = "the settings would take more than " + std::to_string(max_file_size >> 20) + " MiB";
        else if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            failure = "it is no longer a regular file";
        else
            WriteAtomically(path, data, failure);
        if (!failure.empty()) {
            Say("settings not saved, " + path + " keeps its last saved content: " + failure);
            return;
        }
        // What the file holds now: the sections, with the refused entries as they were before.
        Store written = sections;
        for (const Refusal& r : refusals) {
            if (r.header) {
                written.erase(r.section);
            } else if (r.kept) {
                written[r.section][r.key] = saved[r.section][r.key];
            } else {
                written[r.section].erase(r.key);
            }
        }
        saved.swap(written);
    }

    Store sections;
    Store saved; // what the file holds, as far as this core knows
    std::set<Refusal> reported;
    std::string last_complaint;
    std::string failure; // why the last save did not reach the file; empty when it did
    std::string path;    // absolute, fixed at Init so a later change of folder does not move the file
    bool writable = false;
};

} // namespace

namespace Backends {

Config::Base::Core* NewIniConfig() { return new IniConfig; }

} // namespace Backends
} // namespace Vorpane
