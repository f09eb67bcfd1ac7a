// The null engine of the benchmarks: null video, audio and input and an in-memory store, put into
// the global game for the life of one benchmark. No GL context: drawing builds its geometry only.
#pragma once

#include <memory>

#include "game/vexa.h"
#include "support/engine_swap.h"
#include "vorpane/backends.h"

struct NullEngine {
    NullEngine()
        : video(Vorpane::Backends::NewNullVideo()), audio(Vorpane::Backends::NewNullAudio()),
          input(Vorpane::Backends::NewNullInput()), store(Vorpane::Backends::NewMemoryConfig()),
          swap(video.get(), audio.get(), input.get(), store.get()) {
        video->settings["width"].AssignNumber(1360);
        video->settings["height"].AssignNumber(1020);
        video->settings["quality"].AssignNumber(1);
    }

    std::unique_ptr<Vorpane::Video::Base::Core> video;
    std::unique_ptr<Vorpane::Audio::Base::Core> audio;
    std::unique_ptr<Vorpane::Input::Base::Core> input;
    std::unique_ptr<Vorpane::Config::Base::Core> store;
    testkit::EngineSwap swap;
};
