// The update procedure: read the checksum list, fetch what differs or is missing, install it in
// place, delete what the list marks, warn and go on where one file fails.
#include "patchling/update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "patchling/gui.h"
#include "patchling/list.h"
#include "patchling/md5.h"

namespace patchling {

const char base_path[] = "/pelldrift/.game_linux/";
const char self_path[] = "./patchling";
const char pending_path[] = "./patchling.tmp";

namespace {

// The running updater downloads its new copy under a name of its own, so that neither the
// running file nor a pending copy from an earlier run is touched before the new one is verified.
const char self_download[] = "patchling.next";

bool Read_List(std::string& text) {
    int fd = open("md5.txt", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_list_size) {
        close(fd);
        return false;
    }
    text.clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + size_t(n) > size_t(max_list_size)) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(chunk, size_t(n));
    }
    close(fd);
    return true;
}

bool Looks_Executable(int fd) {
    char head[4] = {};
    ssize_t n = pread(fd, head, sizeof head, 0);
    return (n == 4 && std::memcmp(head,
                                  "\x7f"
                                  "ELF",
                                  4) == 0) ||
           (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::function<void(Update_Point, const std::string&)> hook;

void Hook(Update_Point point, const std::string& path) {
    if (hook) hook(point, path);
}

void Warn(const std::string& path, const char* text) {
    Gui_SetFile(path);
    Gui_Warn(text);
}

// What became of one listed file.
enum class Fetched { Installed, Skipped, Fatal };

// The side file that was written is verified, given its mode and renamed into place; nothing is
// done by its name that its descriptor can do, and the rename only while the name still holds it.
Fetched Install(const Http_Result& r, const Path_At& at, const std::string& tmp, const List_Entry& entry,
                const std::string& target, bool self) {
    int fd = openat(at.folder, tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    bool ours = fd >= 0 && fstat(fd, &st) == 0 && uint64_t(st.st_dev) == r.dev && uint64_t(st.st_ino) == r.ino;
    if (!ours) {
        if (fd >= 0) close(fd);
        Warn(entry.path, "Unsafe Path Skipped");
        return Fetched::Skipped;
    }
    std::string digest = md5_fd(fd);
    Hook(Update_Point::Verified, entry.path);
    if (digest != entry.hash) {
        close(fd);
        // A bad copy must not be resumed onto either: the next run fetches it afresh.
        Http_DropSideFiles(at);
        Warn(entry.path, "Checksum Failed!");
        return Fetched::Skipped;
    }
    mode_t mode = 0;
    struct stat old;
    if (self)
        mode = 0755;
    else if (fstatat(at.folder, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    else if (Looks_Executable(fd))
        mode = 0755;
    bool moded = mode == 0 || fchmod(fd, mode) == 0;
    int error = errno;
    close(fd);
    if (!moded) {
        Gui_Reason("setting the mode of " + entry.path + ".tmp", error);
        Gui_SetFile(entry.path);
        Gui_Fatal("Error Renaming File");
        return Fetched::Fatal;
    }
    struct stat now;
    if (fstatat(at.folder, tmp.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
        Warn(entry.path, "Unsafe Path Skipped");
        return Fetched::Skipped;
    }
    const char* into = self ? pending_path + 2 : target.c_str();
    if (renameat(at.folder, tmp.c_str(), at.folder, into) != 0) {
        Gui_Reason("renaming " + entry.path + ".tmp", errno);
        Gui_SetFile(entry.path);
        Gui_Fatal("Error Renaming File");
        return Fetched::Fatal;
    }
    Http_DropSideFiles(at);
    return Fetched::Installed;
}

// Fetches one listed file and installs it when its digest matches.
// Folders made for a file that does not arrive go again once they are empty.
Fetched Update_File(const Http_Server& server, const List_Entry& entry) {
    std::vector<std::string> made;
    size_t slash = entry.path.rfind('/');
    Path_Found found = Path_Found::Found;
    if (slash != std::string::npos && slash > 1) found = Dir_CreatePath(entry.path.substr(0, slash), made);
    Path_At at;
    if (found == Path_Found::Found) found = Path_Find(entry.path, at);
    if (found == Path_Found::Crossed) {
        Path_RemoveEmpty(made);
        Warn(entry.path, "Unsafe Path Skipped");
        return Fetched::Skipped;
    }
    if (found != Path_Found::Found) {
        int error = errno;
        Path_RemoveEmpty(made);
        Gui_Reason("making the folders of " + entry.path, error);
        Gui_SetFile(entry.path);
        Gui_Fatal("Error Writing File");
        return Fetched::Fatal;
    }
    const std::string target = at.name;
    const bool self = entry.path == self_path;
    if (self) {
        at.name = self_download;
        at.path = std::string("./") + self_download;
        if (!Http_ClearWay(at.folder, pending_path + 2)) {
            Warn(entry.path, "Not a File, Skipped");
            return Fetched::Skipped;
        }
    }
    const std::string tmp = at.name + ".tmp";
    Http_Result r = Http_Fetch(server, base_path + entry.path, at);
    if (r.blocked) {
        Path_RemoveEmpty(made);
        Warn(entry.path, r.fatal.c_str());
        return Fetched::Skipped;
    }
    if (!r.ok && r.cut) {
        // What came stays for the next run to resume; the other files need not wait for it.
        Warn(entry.path, "Checksum Failed!");
        return Fetched::Skipped;
    }
    if (!r.ok) {
        Path_RemoveEmpty(made);
        Gui_SetFile(entry.path);
        Gui_Fatal(r.fatal);
        return Fetched::Fatal;
    }
    Fetched done = Install(r, at, tmp, entry, target, self);
    if (done == Fetched::Skipped) Path_RemoveEmpty(made);
    return done;
}

// What a line finds in the installation: the digest of its file, or why it is left alone.
enum class Local { Digest, Unsafe, NotAFile };

Local Look(const List_Entry& entry, std::string& digest) {
    digest = "0";
    Path_At at;
    Path_Found found = Path_Find(entry.path, at);
    if (found == Path_Found::Crossed) return Local::Unsafe;
    if (found != Path_Found::Found) return Local::Digest;
    struct stat st;
    if (fstatat(at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Local::Digest;
    // A link in the last place is replaced by the file, never followed; a folder or anything
    // else there cannot be.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Local::NotAFile;
    Hook(Update_Point::Digest, entry.path);
    digest = md5_file(at.folder, at.name);
    return Local::Digest;
}

} // namespace

void Update_SetHook(std::function<void(Update_Point point, const std::string& path)> call) { hook = std::move(call); }

Path_Found Dir_CreatePath(const std::string& path, std::vector<std::string>& made) {
    return Path_MakeFolders(path, made);
}

int Update_Run(const Http_Server& server) {
    Http_Limits list_limits;
    list_limits.max_size = uint64_t(max_list_size);
    list_limits.deadline_ms = Http_Deadline(server);
    list_limits.whole_lines = true;
    Http_Result r = Http_Download(server, std::string(base_path) + "md5.txt", "md5.txt", list_limits);
    if (r.blocked) {
        // With no list there is nothing to bring up to date; the game still starts.
        Warn("./md5.txt", r.fatal.c_str());
        Gui_SetStatus("Done");
        Gui_SetFile("");
        return 0;
    }
    if (!r.ok) {
        Gui_Fatal(r.too_large ? "Checksum File Too Large" : r.fatal);
        return 1;
    }
    std::string text;
    if (!Read_List(text)) {
        Gui_Fatal("Reading Checksum File Failed");
        return 1;
    }
    List list = List_Parse(text);
    for (const std::string& path : list.unsafe) Warn(path, "Unsafe Path Skipped");
    for (const std::string& path : list.too_long) Warn(path, "Name Too Long, Skipped");
    // What each path held when it was last looked at or changed: a list may name one file many
    // times, and its digest is taken once.
    std::map<std::string, std::pair<Local, std::string>> seen;
    for (const List_Entry& entry : list.entries) {
        auto known = seen.find(entry.path);
        if (known == seen.end()) {
            std::string digest;
            Local local = Look(entry, digest);
            known = seen.emplace(entry.path, std::make_pair(local, digest)).first;
        }
        const Local local = known->second.first;
        const std::string& digest = known->second.second;
        if (local == Local::Unsafe) {
            Warn(entry.path, "Unsafe Path Skipped");
            continue;
        }
        if (entry.hash == digest) continue;
        if (local == Local::NotAFile) {
            Warn(entry.path, "Not a File, Skipped");
            continue;
        }
        if (entry.hash == "0") {
            // Only a regular file has a digest other than "0", so nothing else gets here; and the
            // running updater is never removed from under itself.
            if (entry.path == self_path) continue;
            Path_At at;
            bool found = Path_Find(entry.path, at) == Path_Found::Found;
            if (found && unlinkat(at.folder, at.name.c_str(), 0) == 0) {
                known->second.second = "0";
                continue;
            }
            if (found) Gui_Reason("deleting " + entry.path, errno);
            Warn(entry.path, "Deleting Failed!");
            continue;
        }
        Fetched done = Update_File(server, entry);
        if (done == Fetched::Fatal) return 1;
        // The updater's own new copy is left beside it: the listed file itself is unchanged.
        if (entry.path == self_path) continue;
        if (done == Fetched::Installed)
            known->second.second = entry.hash;
        else
            seen.erase(known);
    }
    Gui_SetStatus("Done");
    Gui_SetFile("");
    return 0;
}

} // namespace patchling
