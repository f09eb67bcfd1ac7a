// What a frame of the OpenGL video core costs at 800 x 600: line art, sprites, the frame
// capture that Loop makes for ReadScreenPixels, and the start of the window.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/gl_window.h"

namespace {

using Vorpane::Video::Base::Core;
using Vorpane::Video::Base::Sprite;

constexpr int window_w = 800;
constexpr int window_h = 600;

// One window for every benchmark; made on first use, closed at exit.
Core* Video() {
    static std::unique_ptr<Core> core;
    if (!core) {
        core = testkit::New_GL_Window(window_w, window_h, "draw bench");
        testkit::Start_Or_Exit(*core);
        core->SetBlendMode(2);
    }
    return core.get();
}

// A fixed pseudo-random sequence, so every run draws the same frame.
struct Lcg {
    unsigned state = 12345;
    int Next(int range) {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff) % range;
    }
};

void BM_DrawLines10000(benchmark::State& state) {
    Core* core = Video();
    const int segments = 10000;
    std::vector<short> xs, ys;
    Lcg rng;
    for (int i = 0; i < segments; ++i) {
        short x = static_cast<short>(rng.Next(window_w)), y = static_cast<short>(rng.Next(window_h));
        xs.push_back(x);
        ys.push_back(y);
        xs.push_back(static_cast<short>(x + rng.Next(41) - 20));
        ys.push_back(static_cast<short>(y + rng.Next(41) - 20));
    }
    for (auto _ : state) {
        core->Clear();
        core->DrawLines(xs, ys, 0x40C0FFC0, static_cast<unsigned short>(state.range(0)));
        core->Loop();
    }
    state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(BM_DrawLines10000)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_DrawSprites1000(benchmark::State& state) {
    Core* core = Video();
    const int draws = 1000;
    std::vector<unsigned char> pixels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char* p = &pixels[(y * 32 + x) * 4];
            int edge = x == 0 || y == 0 || x == 31 || y == 31 || x == y;
            p[0] = static_cast<unsigned char>(edge ? 255 : 40);
            p[1] = static_cast<unsigned char>(8 * x);
            p[2] = static_cast<unsigned char>(8 * y);
            p[3] = static_cast<unsigned char>(edge ? 255 : 96);
        }
    Sprite* sprite = core->NewSprite();
    sprite->LoadPixels(pixels.data(), 32, 32, 4);
    sprite->SetOffset(-16, -16);
    std::vector<int> xs, ys;
    std::vector<float> angles;
    Lcg rng;
    for (int i = 0; i < draws; ++i) {
        xs.push_back(rng.Next(window_w));
        ys.push_back(rng.Next(window_h));
        angles.push_back(static_cast<float>(rng.Next(360)));
    }
    for (auto _ : state) {
        core->Clear();
        for (int i = 0; i < draws; ++i) sprite->Draw(xs[i], ys[i], angles[i], 1.0f);
        core->Loop();
    }
    state.SetItemsProcessed(state.iterations() * draws);
    core->FreeSprite(sprite);
}
BENCHMARK(BM_DrawSprites1000)->Unit(benchmark::kMillisecond);

// Loop of a cleared frame: the frame capture plus the buffer swap...
void BM_LoopWithCapture(benchmark::State& state) {
    Core* core = Video();
    for (auto _ : state) {
        core->Clear();
        core->Loop();
    }
}
BENCHMARK(BM_LoopWithCapture)->Unit(benchmark::kMillisecond);

// ...and the swap alone, on the same window: the difference is what the capture costs.
void BM_SwapAlone(benchmark::State& state) {
    Video();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
}
BENCHMARK(BM_SwapAlone)->Unit(benchmark::kMillisecond);

// The pause snapshot: the captured frame read back and turned top row first.
void BM_ReadScreenPixels(benchmark::State& state) {
    Core* core = Video();
    core->Clear();
    core->DrawRect(10, 10, 400, 300, 0xFF8000FF, 0);
    core->Loop();
    for (auto _ : state) {
        unsigned char* pixels = core->ReadScreenPixels();
        benchmark::DoNotOptimize(pixels);
        delete[] pixels;
    }
}
BENCHMARK(BM_ReadScreenPixels)->Unit(benchmark::kMillisecond);

// From Init to the first frame on screen (the window closed again between runs).
void BM_InitToFirstFrame(benchmark::State& state) {
    Core* core = Video();
    for (auto _ : state) {
        core->Quit();
        auto start = std::chrono::steady_clock::now();
        if (!core->Init()) {
            state.SkipWithError("Init failed");
            break;
        }
        core->Clear();
        core->Loop();
        glFinish();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    core->SetBlendMode(2);
}
BENCHMARK(BM_InitToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
