// The update procedure: read the checksum list, fetch what differs or is missing, install it in
// place, delete what the list marks, warn and go on where one file fails.
#include "patchling/update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "patchling/gui.h"
#include "patchling/list.h"
#include "patchling/md5.h"

namespace patchling {

const char kBasePath[] = "/pelldrift/.game_linux/";
const char kSelfPath[] = "./patchling";
const char kPendingPath[] = "./patchling.tmp";

namespace {

// The running updater downloads its new copy under a name of its own, so that neither the
// running file nor a pending copy from an earlier run is touched before the new one is verified.
const char kSelfDownload[] = "patchling.next";

bool Read_List(std::string& text) {
    int fd = open("md5.txt", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxListSize) {
        close(fd);
        return false;
    }
    text.clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + size_t(n) > size_t(kMaxListSize)) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(chunk, size_t(n));
    }
    close(fd);
    return true;
}

bool Looks_Executable(int folder, const std::string& name) {
    int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char head[4] = {};
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

// The verified side file takes the place of the installed one in one rename, keeping its mode.
bool Install(int folder, const std::string& tmp, const std::string& target) {
    struct stat old;
    if (fstatat(folder, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        fchmodat(folder, tmp.c_str(), old.st_mode & 07777, 0);
    else if (Looks_Executable(folder, tmp))
        fchmodat(folder, tmp.c_str(), 0755, 0);
    return renameat(folder, tmp.c_str(), folder, target.c_str()) == 0;
}

void Warn(const std::string& path, const char* text) {
    Gui_SetFile(path);
    Gui_Warn(text);
}

// Fetches one listed file and installs it when its digest matches; false after a fatal message.
// Folders made for a file that does not arrive go again once they are empty.
bool Update_File(const Http_Server& server, const List_Entry& entry) {
    std::vector<std::string> made;
    size_t slash = entry.path.rfind('/');
    Path_Found found = Path_Found::Found;
    if (slash != std::string::npos && slash > 1) found = Dir_CreatePath(entry.path.substr(0, slash), made);
    Path_At at;
    if (found == Path_Found::Found) found = Path_Find(entry.path, at);
    if (found == Path_Found::Crossed) {
        Path_RemoveEmpty(made);
        Warn(entry.path, "Unsafe Path Skipped");
        return true;
    }
    if (found != Path_Found::Found) {
        Path_RemoveEmpty(made);
        Gui_SetFile(entry.path);
        Gui_Fatal("Error Writing File");
        return false;
    }
    const std::string target = at.name;
    if (entry.path == kSelfPath) {
        at.name = kSelfDownload;
        at.path = std::string("./") + kSelfDownload;
    }
    const std::string tmp = at.name + ".tmp";
    Http_Result r = Http_Fetch(server, kBasePath + entry.path, at);
    if (!r.ok && r.cut) {
        // What came stays for the next run to resume; the other files need not wait for it.
        Warn(entry.path, "Checksum Failed!");
        return true;
    }
    if (!r.ok) {
        Path_RemoveEmpty(made);
        Gui_Fatal(r.fatal);
        return false;
    }
    if (md5_file(at.folder, tmp) != entry.hash) {
        // A bad copy must not be resumed onto either: the next run fetches it afresh.
        Http_DropSideFiles(at);
        Path_RemoveEmpty(made);
        Warn(entry.path, "Checksum Failed!");
        return true;
    }
    bool installed;
    if (entry.path == kSelfPath) {
        installed = fchmodat(at.folder, tmp.c_str(), 0755, 0) == 0 &&
                    renameat(at.folder, tmp.c_str(), at.folder, kPendingPath) == 0;
    } else {
        installed = Install(at.folder, tmp, target);
    }
    if (!installed) {
        Gui_SetFile(entry.path);
        Gui_Fatal("Error Renaming File");
        return false;
    }
    unlinkat(at.folder, (at.name + ".tag").c_str(), 0);
    return true;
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
    digest = md5_file(at.folder, at.name);
    return Local::Digest;
}

} // namespace

Path_Found Dir_CreatePath(const std::string& path, std::vector<std::string>& made) {
    return Path_MakeFolders(path, made);
}

int Update_Run(const Http_Server& server) {
    Http_Limits list_limits;
    list_limits.max_size = uint64_t(kMaxListSize);
    list_limits.deadline_ms = Http_Deadline(server);
    Http_Result r = Http_Download(server, std::string(kBasePath) + "md5.txt", "md5.txt", list_limits);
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
    for (const List_Entry& entry : list.entries) {
        std::string digest;
        Local local = Look(entry, digest);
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
            if (entry.path == kSelfPath) continue;
            Path_At at;
            if (Path_Find(entry.path, at) != Path_Found::Found || unlinkat(at.folder, at.name.c_str(), 0) != 0)
                Warn(entry.path, "Deleting Failed!");
            continue;
        }
        if (!Update_File(server, entry)) return 1;
    }
    Gui_SetStatus("Done");
    Gui_SetFile("");
    return 0;
}

} // namespace patchling
