// The swap that puts test or benchmark cores into the global `game` for a while. Free of gtest
// and of the test kit's library, so that the benchmarks include it too.
#pragma once

#include "game/state.h"
#include "vorpane/vorpane.h"

namespace testkit {

/// Puts test cores into `game` for the life of the object and puts the previous ones back.
/// Cores left null keep whatever `game` had.
class EngineSwap {
public:
    EngineSwap(Vorpane::Video::Base::Core* v, Vorpane::Audio::Base::Core* a, Vorpane::Input::Base::Core* i,
               Vorpane::Config::Base::Core* c)
        : video(game.videoCore), audio(game.audioCore), input(game.inputCore), config(game.configCore) {
        if (v) game.videoCore = v;
        if (a) game.audioCore = a;
        if (i) game.inputCore = i;
        if (c) game.configCore = c;
    }
    ~EngineSwap() {
        game.videoCore = video;
        game.audioCore = audio;
        game.inputCore = input;
        game.configCore = config;
    }
    EngineSwap(const EngineSwap&) = delete;
    EngineSwap& operator=(const EngineSwap&) = delete;

private:
    Vorpane::Video::Base::Core* video;
    Vorpane::Audio::Base::Core* audio;
    Vorpane::Input::Base::Core* input;
    Vorpane::Config::Base::Core* config;
};

} // namespace testkit
