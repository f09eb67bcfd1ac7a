// The start-up logo: the maker's emblem shrinks into place over the stars and the grid while its
// wordmark comes and goes glyph by glyph; the frames also step the preloading of the kinds.
#include <cmath>
#include <vector>

#include "intro.h"
#include "launcher.h"

namespace {

// The wordmark is drawn with this colour as it stands; the emblem swaps in a per-frame alpha.
const Vorpane::Video::Base::Color logo_color = 0xAAFF00C0;

// The wordmark's glyphs on a grid of 6 by 6 steps; each string holds segments "x1y1x2y2".
const char* const wordmark[intro_glyphs] = {
    "0006004040515152524303434354545555464606", // B
    "0600004040515152524343032356",             // R
    "063030661454",                             // A
    "601010010102021313535364646565565606",     // S
    "601010010102021313535364646565565606",     // S
    "0016163333565660",                         // W
    "105030361656",                             // I
    "60101001010505161666",                     // C
    "000603600366",                             // K
    "3153533535131331",                         // the mark: a small diamond
};

} // namespace

int16_t Intro_Radius(int t) {
    // At t 0 the factor is 2, so r is 680; at t 10 it is 1.889, so r is 642; past t 30 the clamp
    // holds it at 1, giving 340.
    double r = std::max(2.0 - 0.00111 * t * t, 1.0) * 340.0;
    return static_cast<int16_t>(std::round(r));
}

// It rises 6.4 per frame, so t 29 gives 185 after truncation, and from frame 30 on it holds at
// 192.
uint8_t Intro_Alpha(int t) { return t < 30 ? static_cast<uint8_t>(std::trunc(6.4 * t)) : 192; }

std::vector<IntroSegment> Intro_Glyph(int i) {
    std::vector<IntroSegment> out;
    if (i < 0 || i >= intro_glyphs) return out;
    // Glyph anchors are spread evenly over 1310 units from -706: glyph 0 sits at -706, glyph 1 at
    // -560 (145.56 rounded) and glyph 9 at 604.
    const int left = -706 + static_cast<int>(std::lround(i * 1310.0 / 9.0));
    const char* s = wordmark[i];
    auto digit = [](char c) { return c - '0'; };
    // Each segment takes four digits; an incomplete trailing group is ignored.
    for (size_t n = 0; s[n] && s[n + 1] && s[n + 2] && s[n + 3]; n += 4) {
        IntroSegment seg;
        seg.x1 = left + digit(s[n]) * 21;
        // Each grid step is 21 units, so digits 0 to 6 place a point from -2 to 124 down.
        seg.y1 = -2 + digit(s[n + 1]) * 21;
        seg.x2 = left + digit(s[n + 2]) * 21;
        seg.y2 = -2 + digit(s[n + 3]) * 21;
        out.push_back(seg);
    }
    return out;
}

void Intro_Play() {
    const double view_width = ui_view_width();
    // The grid must be resized before Grid_Init, which builds the grid from grid_w and grid_h.
    grid_w = to_short(view_width + 2.0 * grid_s);
    grid_h = to_short(1020.0 + 2.0 * grid_s);
    Grid_Init();

    const float s = static_cast<float>(ui_scale());
    const float hw = static_cast<float>(view_width * 0.5);
    // The emblem and the wordmark are both centred on hw, half the view width.
    const short cx = to_short(hw);
    short top = 0;
    bool shown[intro_glyphs] = {};
    std::vector<IntroSegment> glyphs[intro_glyphs];
    for (int i = 0; i < intro_glyphs; ++i) glyphs[i] = Intro_Glyph(i);

    for (int t = 0; t < intro_frames; ++t) {
        // Returns as soon as the input core stops running, even mid-animation.
        if (!game.inputCore->Running()) return;
        Effects_Begin();
        game.videoCore->Clear();
        // Each frame gives the preloading of the kinds one more step, so loading proceeds while
        // the logo plays.
        Object_Preload();
        Camera_Loop();
        Stars_Draw();
        Grid_Draw_Complex();

        // Only the emblem takes the fading alpha: its low byte is replaced by Intro_Alpha.
        const Vorpane::Video::Base::Color color = (logo_color & 0xFFFFFF00u) | Intro_Alpha(t);
        const int16_t r = Intro_Radius(t);
        // Integer division: r 340 gives e 56, the half-width of the inner zigzag.
        const int16_t e = static_cast<int16_t>(r / 6);
        // top is fixed on frame 0 only, e.g. 32 at scale 1, so as r shrinks the emblem's bottom
        // rises while its top stays put.
        if (t == 0) top = static_cast<short>(to_short(s * 64) / 2);
        const float fr = static_cast<float>(r), fe = static_cast<float>(e);
        auto at = [](float v) { return to_short(v); };
        const short bottom = static_cast<short>(top + 2 * r), middle = static_cast<short>(top + r);
        auto line = [&](short x1, short y1, short x2, short y2) { game.videoCore->DrawLine(x1, y1, x2, y2, color, 3); };
        // The first four lines make a diamond with its tips at top and bottom and its sides at hw
        // ± r; the last three draw a zigzag through its centre, offset by e.
        line(cx, top, at(hw - fr), middle);
        line(cx, top, at(hw + fr), middle);
        line(cx, bottom, at(hw - fr), middle);
        line(cx, bottom, at(hw + fr), middle);
        line(cx, top, at(hw - fe), static_cast<short>(top + r + e));
        line(at(hw - fe), static_cast<short>(top + r + e), at(hw + fe), static_cast<short>(top + r - e));
        line(cx, bottom, at(hw + fe), static_cast<short>(top + r - e));

        if (t > 45) {
            // Glyph 0 appears at t 46 and glyph i at t 45 + 2i, so all ten are up by t 64; from t
            // 101 they go in the same order, and all are gone by t 119.
            if (t <= 64) shown[(t - 45) / 2] = true;
            if (t >= 101 && t <= 119) shown[(t - 100) / 2] = false;
            std::vector<short> xs, ys;
            for (int i = 0; i < intro_glyphs; ++i) {
                if (!shown[i]) continue;
                for (const IntroSegment& seg : glyphs[i]) {
                    xs.push_back(at(hw + s * seg.x1));
                    // The wordmark's vertical anchor is 800 unscaled; only the glyph offsets are
                    // multiplied by s.
                    ys.push_back(at(800 + s * seg.y1));
                    xs.push_back(at(hw + s * seg.x2));
                    ys.push_back(at(800 + s * seg.y2));
                }
            }
            game.videoCore->DrawLines(xs, ys, logo_color, 3);
        }
        // Effects_End closes the pass opened by Effects_Begin; it runs before the engine's frame
        // step.
        Effects_End();
        game.Loop();
    }
}
