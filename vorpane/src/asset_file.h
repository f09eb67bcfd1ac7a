// Opening the game's picture, sound and music files; private to vorpane/src.
#pragma once

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vorpane {

/// The file at path as a stream that owns it, or null with why in `why`. Only a regular file is
/// taken: a FIFO or a device in an asset's place would block the frame until someone writes to
/// it, so the open itself never waits and everything else counts as missing.
inline SDL_RWops* OpenAssetFile(const std::string& path, std::string& why) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        why = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) {
        why = SDL_GetError();
        std::fclose(file);
    }
    return stream;
}

} // namespace Vorpane
