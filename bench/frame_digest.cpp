// Digests of the pixels of a seeded busy game (the frame benchmarks' arena: moving balls, a
// stirred grid, thousands of particles) drawn on the real OpenGL core through the scaled layer,
// with the glow off and on: every tenth frame of sixty read back and folded into one hash per
// setting. Two builds that print the same digests drew the same pictures. Needs a display.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "arena.h"
#include "game/effects.h"
#include "game/stars.h"
#include "game/vexa.h"
#include "scaled.h"
#include "support/gl_window.h"
#include "vorpane/backends.h"

int main() {
    const int w = 800, h = 600;
    std::unique_ptr<Vorpane::Video::Base::Core> gl = testkit::New_GL_Window(w, h, "frame digest", 2);
    testkit::Start_Or_Exit(*gl);
    Vorpane::Video::Scaled::Core layer(gl.get());
    std::unique_ptr<Vorpane::Audio::Base::Core> audio(Vorpane::Backends::NewNullAudio());
    std::unique_ptr<Vorpane::Input::Base::Core> input(Vorpane::Backends::NewNullInput());
    std::unique_ptr<Vorpane::Config::Base::Core> store(Vorpane::Backends::NewMemoryConfig());
    game.videoCore = &layer;
    game.audioCore = audio.get();
    game.inputCore = input.get();
    game.configCore = store.get();
    grid_w = static_cast<short>(w * 1020 / h);
    Stars_Init();
    for (int glow = 0; glow < 2; ++glow) {
        config["glow"].AssignNumber(glow);
        Effects_Quit();
        Effects_Init();
        bench_arena::particle_target = 3000;
        bench_arena::shake_grid = true;
        bench_arena::Start_Game(400);
        uint64_t hash = 1469598103934665603ull;
        for (int f = 0; f < 60; ++f) {
            const bool read = f % 10 == 9;
            if (read) layer.KeepNextFrame();
            Effects_Begin();
            layer.Clear();
            layer.SetBlendMode(2);
            Game_Loop();
            Effects_End();
            layer.Loop();
            if (!read) continue;
            unsigned char* pixels = layer.ReadScreenPixels();
            if (!pixels) continue;
            for (size_t i = 0; i < static_cast<size_t>(w) * h * 3; ++i) hash = (hash ^ pixels[i]) * 1099511628211ull;
            delete[] pixels;
        }
        std::fprintf(stderr, "glow %d pixels %016llx\n", glow, static_cast<unsigned long long>(hash));
        bench_arena::End_Game();
    }
    Effects_Quit();
    Stars_Quit();
    gl->Quit();
    return 0;
}
