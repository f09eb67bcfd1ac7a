// A frame read back from the screen, the measures the picture tests take of it, and saving it
// under the build folder (screenshots/) to be looked at. For the tests that need a display.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/reports.h"
#include "vorpane/video.h"

namespace testkit {

/// RGB rows, top first, 3 bytes a pixel.
struct Picture {
    int width = 1360, height = 1020;
    std::vector<unsigned char> rgb;

    /// Pixels whose channels add up to more than threshold.
    int Lit(int threshold) const {
        int n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] + rgb[i + 1] + rgb[i + 2] > threshold;
        return n;
    }
    /// Mean brightness of the square of side 2r + 1 about (x, y).
    double Around(int x, int y, int r) const {
        double sum = 0;
        int n = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i) {
                if (i < 0 || j < 0 || i >= width || j >= height) continue;
                size_t p = (static_cast<size_t>(j) * width + i) * 3;
                sum += rgb[p] + rgb[p + 1] + rgb[p + 2];
                ++n;
            }
        return n ? sum / n : 0;
    }
    /// Pixels whose colour leans to the channel (0 red, 1 green, 2 blue) by a clear margin.
    int Leaning(int channel) const { return Leaning(channel, 0, 0, width, height); }
    /// The same within the box [left, right) × [top, bottom).
    int Leaning(int channel, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 3;
                if (i + 2 >= rgb.size()) return n;
                const int c = rgb[i + channel], a = rgb[i + (channel + 1) % 3], b = rgb[i + (channel + 2) % 3];
                n += c > 60 && c > a + 30 && c > b + 30;
            }
        return n;
    }
};

/// Finishes the frame (the core's Loop) and reads the window of w x h back as RGB rows, top
/// first; empty, with a test failure, when nothing can be read.
inline std::vector<unsigned char> Shoot_Rgb(Vorpane::Video::Base::Core& core, int w, int h) {
    core.Loop();
    std::vector<unsigned char> bytes;
    unsigned char* p = core.ReadScreenPixels();
    if (!p) {
        ADD_FAILURE() << "no frame read back";
        return bytes;
    }
    bytes.assign(p, p + static_cast<size_t>(w) * h * 3);
    delete[] p;
    return bytes;
}

/// Saves the picture as build/screenshots/<name>.
inline void Save_Screenshot(const Picture& p, const std::string& name) {
    std::string dir = Env("PELLDRIFT_BIN", ".") + "/../screenshots";
    std::filesystem::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(p.rgb.data()), p.width, p.height, 24,
                                                        p.width * 3, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(IMG_SavePNG(s, (dir + "/" + name).c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

} // namespace testkit
