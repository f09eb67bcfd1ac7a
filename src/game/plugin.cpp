// The plug-in loader: finds the libraries of the installation's plugins folder, loads them, and
// files the records they hand over in the core's registries.
#include "game/plugin.h"

#include <SDL.h>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "game/error.h"
#include "game/state.h"

namespace {

const char* const plugin_source = "../src/game/plugin";
const char* const process_function = "void Plugin_Process(plugin_def*)";
const char* const load_function = "void Plugin_Load(std::string)";
// The report numbers each report names: fixed, so a report reads the same in every build.
constexpr int line_duplicate_ruleset = 21;
constexpr int line_duplicate_object = 29;
constexpr int line_duplicate_game = 41;
constexpr int line_unknown_type = 49;
constexpr int line_load_failed = 61;
constexpr int line_no_dir = 80;

// What a library built for this process looks like in its ELF header.
#if defined(__x86_64__)
constexpr unsigned plugin_machine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned plugin_machine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned plugin_machine = EM_386;
#else
constexpr unsigned plugin_machine = EM_NONE; // not checked: the system loader judges it
#endif
constexpr unsigned char plugin_class = sizeof(ElfW(Addr)) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char plugin_data = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

bool Plugin_Is_Library(const std::string& name) {
    static const std::string suffix = ".so";
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Plugin_Duplicate_Text(const std::string& name) {
    return "Plugin " + name +
           " autoloaded or duplicate name. If autoloading, plugin should not provide a plugin_info symbol.";
}

// Files entry under name, replacing an earlier one. A slot the map holds but that was never filled
// (someone read it with []) is no duplicate. The replaced entry is freed: the registries fill
// before anything looks entries up, so nobody can still hold it.
template <typename Entry>
void Plugin_File(std::map<std::string, Entry*>& registry, const std::string& name, int line, Entry* entry) {
    Entry*& slot = registry[name];
    if (slot) {
        Error_Report(plugin_source, process_function, line, Plugin_Duplicate_Text(name));
        delete slot;
    }
    slot = entry;
}

// Reads exactly n bytes at offset; false on a short read or an error.
bool Read_At(int fd, void* out, size_t n, off_t offset) {
    char* p = static_cast<char*>(out);
    while (n > 0) {
        ssize_t got = pread(fd, p, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
        offset += got;
    }
    return true;
}

// The system loader maps a library's segments straight from the file: a segment that lies past
// the end of a cut-short file faults (SIGBUS) on first touch, long before any error can be
// reported, and opening a FIFO blocks for ever. So a file is looked at first, without opening
// anything that could block, and only a whole library of this machine reaches the loader.
// Returns empty when it may be loaded, else why not.
std::string Plugin_Check_File(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return path + ": not a regular file";
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    std::string why;
    ElfW(Ehdr) header;
    // Checked again on the file actually opened: the name may have changed hands since.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = path + ": not a regular file";
    } else if (st.st_size < off_t(sizeof header) || !Read_At(fd, &header, sizeof header, 0)) {
        why = path + ": too short for a library (" + std::to_string(st.st_size) + " bytes)";
    } else if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        why = path + ": not a library (no ELF header)";
    } else if (header.e_ident[EI_CLASS] != plugin_class || header.e_ident[EI_DATA] != plugin_data ||
               (plugin_machine != EM_NONE && header.e_machine != plugin_machine)) {
        why = path + ": a library for another kind of machine";
    } else if (header.e_type != ET_DYN) {
        why = path + ": not a shared library";
    } else if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM) {
        why = path + ": damaged library (bad program header table)";
    } else {
        uint64_t size = uint64_t(st.st_size);
        uint64_t table = uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
        std::vector<ElfW(Phdr)> segments(header.e_phnum);
        if (header.e_phoff > size || table > size - header.e_phoff ||
            !Read_At(fd, segments.data(), table, off_t(header.e_phoff))) {
            why = path + ": cut short (its program headers lie past the end of the file)";
        } else {
            for (const ElfW(Phdr) & segment : segments) {
                // A segment of no bytes in the file touches nothing, unless it is to be mapped.
                if (segment.p_type != PT_LOAD && segment.p_filesz == 0) continue;
                if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset) {
                    why = path + ": cut short (" + std::to_string(size) + " bytes, a segment ends at " +
                          std::to_string(uint64_t(segment.p_offset) + segment.p_filesz) + ")";
                    break;
                }
            }
        }
    }
    close(fd);
    return why;
}

} // namespace

std::string plugin_fname(std::string file) { return game_datadir + "/plugins/" + file; }

void Plugin_Process(plugin_def* def) {
    // A plug-in handing over nothing has nothing to file.
    if (!def) return;
    switch (def->kind) {
    case plugin_kind_ruleset:
        Plugin_File(rs_plugins, def->name, line_duplicate_ruleset,
                    new RulesetEntry{def->name, def->title, def->description, def->createRuleset});
        break;
    case plugin_kind_object:
        // The texts are copied: a plug-in may build or change its record's strings after filing it.
        Plugin_File(obj_plugins, def->name, line_duplicate_object,
                    new ObjectKindEntry{def->name, def->title, def->createObject, def->preload, def->resetGraphics});
        break;
    case plugin_kind_game:
        Plugin_File(game_plugins, def->name, line_duplicate_game, new GamePluginEntry{def->hook, def->frameHook});
        break;
    default:
        Error_Report(plugin_source, process_function, line_unknown_type,
                     "Unknown plugin type " + std::to_string(static_cast<unsigned>(def->kind)));
        break;
    }
}

void Plugin_Load(std::string file) {
    std::string path = plugin_fname(file);
    auto failed = [&](const std::string& why) {
        Error_Report(plugin_source, load_function, line_load_failed, file + "/" + path + ": Unable to load plugin");
        Error_Report(plugin_source, load_function, line_load_failed, why);
    };
    std::string damage = Plugin_Check_File(path);
    if (!damage.empty()) {
        failed(damage);
        return;
    }
    // Loading runs the library's static initialisers: a self-registering plug-in has filed its
    // records by the time this returns. Libraries are never unloaded: the registries point into them.
    void* handle = SDL_LoadObject(path.c_str());
    if (!handle) {
        const char* why = SDL_GetError();
        failed(why ? why : "");
        return;
    }
    void* info = SDL_LoadFunction(handle, "plugin_info");
    if (info) Plugin_Process(static_cast<plugin_def*>(info));
    // Most plug-ins export no record: the failed look-up's error is expected, not news.
    SDL_ClearError();
}

void Plugin_Read_Dir() {
    std::string dir = game_datadir + "/plugins/";
    DIR* listing = opendir(dir.c_str());
    if (!listing) {
        Error_Report(plugin_source, "void Plugin_Read_Dir()", line_no_dir, "Unable to open plugin dir " + dir);
        return;
    }
    std::vector<std::string> files;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (Plugin_Is_Library(name)) files.push_back(name);
    }
    closedir(listing);
    // Byte-wise name order, not the listing's: which of two duplicates wins must not depend on
    // the file system.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) Plugin_Load(file);
}
