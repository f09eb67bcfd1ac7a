// The checksum list "md5.txt": one "hash:./path" a line. The list comes from the network, so
// only paths that stay inside the installation are taken, and they are found one folder at a
// time without following a link at any step: a linked folder inside the installation must not
// lead a line outside it. Every file the update reads, writes, renames or deletes is reached so.
#pragma once

#include <fcntl.h>

#include <string>
#include <vector>

namespace patchling {

struct List_Entry {
    std::string hash; // 32 lowercase hex digits, or "0" for a file that must not exist
    std::string path; // "./" and one or more safe segments
};

struct List {
    std::vector<List_Entry> entries;   // in file order
    std::vector<std::string> unsafe;   // lines skipped for a path that could leave the folder
    std::vector<std::string> too_long; // lines skipped for a path the system cannot hold with its side files
};

/// True for "./" followed by 1 to 32 "/"-separated segments, none empty, "." or "..", and no
/// backslash, ':' or control byte anywhere.
bool Path_Safe(const std::string& path);

/// True when the path, and each name of it with ".tmp" or ".tag" added, fit the system's limits.
bool Path_Fits(const std::string& path);

/// Splits the list at line feeds (a CR before one is dropped) and each line at its first ':'
/// (a line without one is both hash and path). Lines with an empty hash or path are skipped
/// silently, lines with an unsafe path are listed in `unsafe`, those with a safe path too long
/// for the system in `too_long`.
List List_Parse(const std::string& text);

/// How a path was found.
enum class Path_Found {
    Found,   // the folder that holds the last name is open
    Missing, // a folder on the way does not exist (and none was to be made)
    Crossed, // a link, or something other than a folder, is on the way
    Failed,  // the system refused (permissions, descriptors)
};

/// The open folder that holds a path's last name, and that name. Moves, never copies; closes
/// the folder at its end.
class Path_At {
public:
    Path_At() = default;
    Path_At(Path_At&& other) noexcept;
    Path_At& operator=(Path_At&& other) noexcept;
    Path_At(const Path_At&) = delete;
    Path_At& operator=(const Path_At&) = delete;
    ~Path_At();

    int folder = AT_FDCWD; // AT_FDCWD for a name in the current folder itself
    std::string name;      // the last name, without '/'
    std::string path;      // the whole path, as it is shown and logged
};

/// Finds "./a/b/name" (or "a/b/name") below the current folder. An absolute path, or one with
/// an empty, "." or ".." name, counts as Crossed.
Path_Found Path_Find(const std::string& path, Path_At& out);
/// Makes every missing folder along "./a/b" below the current folder and appends each one made
/// to made ("a", "a/b": outermost first). Found when the whole path is a folder at the end.
Path_Found Path_MakeFolders(const std::string& path, std::vector<std::string>& made);

/// Removes the folders of made (as Path_MakeFolders gives them) that are empty, innermost first.
void Path_RemoveEmpty(const std::vector<std::string>& made);

/// How folders are opened: by one confined openat2 where the system has it, else one openat a
/// name; tests force the second.
enum class Path_Way { Confined, PerName };
void Path_SetWay(Path_Way way);

} // namespace patchling
