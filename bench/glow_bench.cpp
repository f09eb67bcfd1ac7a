// What the glow pass adds to a frame: the same line art drawn straight to the window and drawn
// through the pass, and the pass alone beside the floor of its full-screen passes (as many plain
// textured copies through targets of the same size on the same context), at 800 x 600 and at the
// design size 1360 x 1020. "Time" is wall time per frame, "CPU" the whole process's CPU time per
// frame over all of the rasteriser's threads. Under callgrind the marks count each measured
// frame and nothing of the set-up (with the rasteriser in the measuring thread: see measured.h).
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/effects.h"
#include "game/effects_local.h"
#include "game/state.h"
#include "measured.h"
#include "support/gl_window.h"
#include "vorpane/backends.h"

namespace {

using Vorpane::Video::Base::Core;

constexpr int warm_up_frames = 30;

// One window per size, kept open across the benchmarks; only one is the game's at a time.
Core* Window(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<Core>> windows;
    static Core* current = nullptr;
    std::unique_ptr<Core>& core = windows[{w, h}];
    if (current && current != core.get()) {
        Effects_Quit();
        current->Quit();
        current = nullptr;
    }
    if (!core) core.reset(Vorpane::Backends::NewOpenGLVideo());
    if (current != core.get()) {
        Measured_Drawing_Here();
        testkit::Window_Settings(*core, w, h, "glow bench");
        testkit::Start_Or_Exit(*core);
        game.videoCore = core.get();
        current = core.get();
    }
    return core.get();
}

bool Glow(bool on) {
    config["glow"].AssignNumber(on ? 1 : 0);
    Effects_Quit();
    Effects_Init();
    return !on || Effects_Ready();
}

// Runs the frame for warm-up, then once per iteration between the marks. The frame ends with
// glFinish: the work is counted, not how far ahead the driver has queued it.
template <typename F>
void Measure(benchmark::State& state, F frame) {
    for (int i = 0; i < warm_up_frames; ++i) frame();
    for (auto _ : state) {
        MEASURED_BEGIN();
        frame();
        MEASURED_END();
    }
}

// About what a busy game frame holds: a grid of thin lines and a few hundred short strokes.
struct Art {
    std::vector<short> xs, ys;
    Art(int w, int h) {
        for (int x = 0; x < w; x += 16) {
            xs.insert(xs.end(), {static_cast<short>(x), static_cast<short>(x)});
            ys.insert(ys.end(), {0, static_cast<short>(h - 1)});
        }
        for (int y = 0; y < h; y += 16) {
            xs.insert(xs.end(), {0, static_cast<short>(w - 1)});
            ys.insert(ys.end(), {static_cast<short>(y), static_cast<short>(y)});
        }
        unsigned state = 12345;
        auto next = [&state](int range) {
            state = state * 214013u + 2531011u;
            return static_cast<int>((state >> 16) & 0x7fff) % range;
        };
        for (int i = 0; i < 400; ++i) {
            short x = static_cast<short>(next(w)), y = static_cast<short>(next(h));
            xs.insert(xs.end(), {x, static_cast<short>(x + next(41) - 20)});
            ys.insert(ys.end(), {y, static_cast<short>(y + next(41) - 20)});
        }
    }
};

void BM_Frame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool glow = state.range(2) != 0;
    Core* core = Window(w, h);
    if (!Glow(glow)) {
        state.SkipWithError("the glow pass could not start");
        return;
    }
    Art art(w, h);
    Measure(state, [&] {
        Effects_Begin();
        core->Clear();
        core->SetBlendMode(2);
        core->DrawLines(art.xs, art.ys, 0x3070FFC0u, 1);
        Effects_End();
        core->Loop();
        glFinish();
    });
    state.SetLabel(glow ? "glow" : "direct");
}
BENCHMARK(BM_Frame)
    ->Args({800, 600, 0})
    ->Args({800, 600, 1})
    ->Args({1360, 1020, 0})
    ->Args({1360, 1020, 1})
    ->ArgNames({"w", "h", "glow"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The pass with nothing drawn: what it adds to every frame.
void BM_GlowPass(benchmark::State& state) {
    Window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!Glow(true)) {
        state.SkipWithError("the glow pass could not start");
        return;
    }
    Measure(state, [] {
        Effects_Begin();
        Effects_End();
        glFinish();
    });
}
BENCHMARK(BM_GlowPass)
    ->Args({800, 600})
    ->Args({1360, 1020})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The entry points the floor needs, under names of their own.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
    FramebufferCalls() {
        gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
        remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
        bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(SDL_GL_GetProcAddress("glFramebufferTexture2D"));
    }
};

GLuint Target(int w, int h) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// N plain full-screen textured passes: each copies the last target into the next, the last one
// onto the window, as a pass of N full-screen draws can at best cost.
void BM_PassFloor(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int passes = static_cast<int>(state.range(2));
    Window(w, h);
    Glow(false);
    FramebufferCalls fb;
    GLuint textures[2] = {Target(w, h), Target(w, h)};
    GLuint fbo = 0;
    fb.gen(1, &fbo);
    Measure(state, [&] {
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        for (int p = 0; p < passes; ++p) {
            bool last = p == passes - 1;
            fb.bind(GL_FRAMEBUFFER, last ? 0 : fbo);
            if (!last) fb.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[(p + 1) % 2], 0);
            glBindTexture(GL_TEXTURE_2D, textures[p % 2]);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex2f(-1, -1);
            glTexCoord2f(1, 0);
            glVertex2f(1, -1);
            glTexCoord2f(1, 1);
            glVertex2f(1, 1);
            glTexCoord2f(0, 1);
            glVertex2f(-1, 1);
            glEnd();
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glEnable(GL_BLEND);
        glFinish();
    });
    fb.remove(1, &fbo);
    glDeleteTextures(2, textures);
}
BENCHMARK(BM_PassFloor)
    ->Args({800, 600, 2})
    ->Args({1360, 1020, 2})
    ->Args({1360, 1020, 4})
    ->ArgNames({"w", "h", "passes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
