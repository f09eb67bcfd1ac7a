#include "patchling/update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
const char kSelfDownload[] = "./patchling.next";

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

bool Looks_Executable(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char head[4] = {};
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

// The verified side file takes the place of the installed one in one rename, keeping its mode.
bool Install(const std::string& tmp, const std::string& target) {
    struct stat old;
    if (lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        chmod(tmp.c_str(), old.st_mode & 07777);
    else if (Looks_Executable(tmp))
        chmod(tmp.c_str(), 0755);
    return std::rename(tmp.c_str(), target.c_str()) == 0;
}

// Fetches one listed file and installs it when its digest matches; false after a fatal message.
bool Update_File(const Http_Server& server, const List_Entry& entry) {
    size_t slash = entry.path.rfind('/');
    if (slash != std::string::npos && slash > 0) Dir_CreatePath(entry.path.substr(0, slash));
    bool self = entry.path == kSelfPath;
    const std::string local = self ? kSelfDownload : entry.path;
    Http_Result r = Http_Fetch(server, kBasePath + entry.path, local);
    if (!r.ok) {
        Gui_Fatal(r.fatal);
        return false;
    }
    const std::string tmp = local + ".tmp";
    if (md5_file(tmp) != entry.hash) {
        // A bad copy must not be resumed onto either: the next run fetches it afresh.
        Http_DropSideFiles(local);
        Gui_SetFile(entry.path);
        Gui_Warn("Checksum Failed!");
        return true;
    }
    bool installed;
    if (self) {
        installed = chmod(tmp.c_str(), 0755) == 0 && std::rename(tmp.c_str(), kPendingPath) == 0;
    } else {
        installed = Install(tmp, entry.path);
    }
    if (!installed) {
        Gui_SetFile(entry.path);
        Gui_Fatal("Error Renaming File");
        return false;
    }
    unlink((local + ".tag").c_str());
    return true;
}

} // namespace

void Dir_CreatePath(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

int Update_Run(const Http_Server& server) {
    Http_Result r = Http_Download(server, std::string(kBasePath) + "md5.txt", "md5.txt");
    if (!r.ok) {
        Gui_Fatal(r.fatal);
        return 1;
    }
    std::string text;
    if (!Read_List(text)) {
        Gui_Fatal("Reading Checksum File Failed");
        return 1;
    }
    List list = List_Parse(text);
    for (const std::string& path : list.unsafe) {
        Gui_SetFile(path);
        Gui_Warn("Unsafe Path Skipped");
    }
    for (const List_Entry& entry : list.entries) {
        if (entry.hash == md5_file(entry.path)) continue;
        if (entry.hash == "0") {
            // Only a regular file has a digest other than "0", so nothing else gets here; and the
            // running updater is never removed from under itself.
            if (entry.path == kSelfPath) continue;
            if (unlink(entry.path.c_str()) != 0) {
                Gui_SetFile(entry.path);
                Gui_Warn("Deleting Failed!");
            }
            continue;
        }
        if (!Update_File(server, entry)) return 1;
    }
    Gui_SetStatus("Done");
    Gui_SetFile("");
    return 0;
}

} // namespace patchling
