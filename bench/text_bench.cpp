// What the vector font and the HUD cost on the CPU: the glyph points of a text gathered for one
// DrawLines, measured against the null video core so that only the game core's work counts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/hud.h"
#include "game/vexa.h"
#include "vorpane/backends.h"

namespace {

struct NullVideo {
    NullVideo() : core(Vorpane::Backends::NewNullVideo()), previous(game.videoCore) {
        core->settings["width"].AssignNumber(1360);
        core->settings["height"].AssignNumber(1020);
        game.videoCore = core.get();
    }
    ~NullVideo() {
        for (auto& s : sprites) core->FreeSprite(s.second);
        sprites.clear();
        game.videoCore = previous;
    }
    std::unique_ptr<Vorpane::Video::Base::Core> core;
    Vorpane::Video::Base::Core* previous;
};

// A menu line's worth of text.
void BM_LineText(benchmark::State& state) {
    NullVideo video;
    const std::string text = "Controls: Keyboard and Mouse, Player 1";
    for (auto _ : state) ui_linetext(text, 40, 300, 24, 32, 3, ui_green);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LineText);

void BM_LineTextBold(benchmark::State& state) {
    NullVideo video;
    const std::string text = "Controls: Keyboard and Mouse, Player 1";
    for (auto _ : state) ui_linetext_bold(text, 40, 300, 24, 32, ui_green);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LineTextBold);

// A whole HUD frame: three lives, two bombs, a seven-digit score.
void BM_Hud(benchmark::State& state) {
    NullVideo video;
    lives = 3;
    bombs = 2;
    total_score = 1234567;
    for (auto _ : state) UI_HUD();
}
BENCHMARK(BM_Hud);

} // namespace

BENCHMARK_MAIN();
