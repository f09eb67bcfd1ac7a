// The null engine of the benchmarks: null video, audio and input and an in-memory store, put into
// the global game for the life of one benchmark. No GL context: drawing builds its geometry only.
#pragma once

#include <memory>

#include "game/vexa.h"
#include "vorpane/backends.h"

struct NullEngine {
    NullEngine()
        : video(Vorpane::Backends::NewNullVideo()), audio(Vorpane::Backends::NewNullAudio()),
          input(Vorpane::Backends::NewNullInput()), store(Vorpane::Backends::NewMemoryConfig()),
          saved_video(game.videoCore), saved_audio(game.audioCore), saved_input(game.inputCore),
          saved_config(game.configCore) {
        video->settings["width"].AssignNumber(1360);
        video->settings["height"].AssignNumber(1020);
        video->settings["quality"].AssignNumber(1);
        game.videoCore = video.get();
        game.audioCore = audio.get();
        game.inputCore = input.get();
        game.configCore = store.get();
    }
    ~NullEngine() {
        game.videoCore = saved_video;
        game.audioCore = saved_audio;
        game.inputCore = saved_input;
        game.configCore = saved_config;
    }
    std::unique_ptr<Vorpane::Video::Base::Core> video;
    std::unique_ptr<Vorpane::Audio::Base::Core> audio;
    std::unique_ptr<Vorpane::Input::Base::Core> input;
    std::unique_ptr<Vorpane::Config::Base::Core> store;
    Vorpane::Video::Base::Core* saved_video;
    Vorpane::Audio::Base::Core* saved_audio;
    Vorpane::Input::Base::Core* saved_input;
    Vorpane::Config::Base::Core* saved_config;
};

