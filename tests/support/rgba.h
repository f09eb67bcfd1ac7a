// Pictures decoded to RGBA bytes the way the engine converts them before an upload; for tests
// that look at generated files.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace testkit {

/// Converts a loaded surface (taken over and freed; null gives false) to RGBA rows, top first.
inline bool SurfaceToRgba(SDL_Surface* loaded, int& w, int& h, std::vector<uint8_t>& rgba) {
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    w = s->w;
    h = s->h;
    rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return true;
}

} // namespace testkit
