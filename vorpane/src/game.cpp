// The game object: makes the cores by back-end name, starts and stops them, runs the frame.
#include "vorpane/game.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "vorpane/backends.h"
#include "vorpane/frame_clock.h"

namespace Vorpane {

namespace {

// Not owned here: SetFrameClock sets or clears it, and while it is null the steady clock and real
// sleeping are used.
FrameClock* frame_clock = nullptr;

std::chrono::steady_clock::time_point Frame_Now() {
    return frame_clock ? frame_clock->Now() : std::chrono::steady_clock::now();
}

void Frame_Sleep_Until(std::chrono::steady_clock::time_point due) {
    if (frame_clock)
        frame_clock->SleepUntil(due);
    else
        std::this_thread::sleep_until(due);
}

// Paces Game::Loop to the video setting "fps" against a fixed schedule, so rounding in one
// frame's sleep never accumulates into drift; a lag of more than a few frames is forgiven
// rather than caught up in a burst.
class FrameLimiter : public Utility {
public:
    // The rate is read again every frame, so a changed "fps" setting takes effect at once. Frame n
    // is due n/fps seconds after origin: at 60 fps the third frame is due 50 ms after origin.
    void Loop(Game& game) override {
        using clock = std::chrono::steady_clock;
        double fps = 0;
        if (game.videoCore) {
            auto it = game.videoCore->settings.find("fps");
            if (it != game.videoCore->settings.end()) fps = it->second.ToNumber();
        }
        // A missing, zero, negative, NaN or infinite rate turns pacing off, and the next good rate
        // starts a new schedule.
        if (!(fps > 0) || !std::isfinite(fps)) {
            started = false;
            return;
        }
        clock::time_point now = Frame_Now();
        // A new rate starts over from now, because the old origin and count were counted in the
        // old period.
        if (!started || fps != current_fps) {
            started = true;
            current_fps = fps;
            origin = now;
            frames = 0;
        }
        ++frames;
        clock::time_point due =
            origin + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frames / fps));
        // More than four frames late (about 66.7 ms past due at 60 fps): the schedule restarts
        // from now and this frame does not sleep, so no burst of back-to-back frames follows.
        if (now > due + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(4.0 / fps))) {
            origin = now;
            frames = 0;
            return;
        }
        if (due > now) Frame_Sleep_Until(due);
    }

private:
    bool started = false;
    double current_fps = 0;
    std::chrono::steady_clock::time_point origin;
    long long frames = 0;
};

// An unknown name gives null; each of Init, Loop and Quit then skips that core.
Video::Base::Core* MakeVideo(const std::string& name) {
    if (name == "opengl") return Backends::NewOpenGLVideo();
    if (name == "null") return Backends::NewNullVideo();
    return nullptr;
}

Audio::Base::Core* MakeAudio(const std::string& name) {
    if (name == "default") return Backends::NewMixerAudio();
    if (name == "null") return Backends::NewNullAudio();
    return nullptr;
}

Input::Base::Core* MakeInput(const std::string& name) {
    if (name == "default") return Backends::NewSDLInput();
    if (name == "null") return Backends::NewNullInput();
    return nullptr;
}

Config::Base::Core* MakeConfig(const std::string& name) {
    if (name == "ini") return Backends::NewIniConfig();
    if (name == "memory") return Backends::NewMemoryConfig();
    return nullptr;
}

} // namespace

void SetFrameClock(FrameClock* clock) { frame_clock = clock; }

struct Game::Owned {
    std::unique_ptr<Video::Base::Core> video;
    std::unique_ptr<Audio::Base::Core> audio;
    std::unique_ptr<Input::Base::Core> input;
    std::unique_ptr<Config::Base::Core> config;
    // Keyed by kind, so the map walk in Loop runs utilities in the kind's sort order.
    std::map<std::string, std::unique_ptr<Utility>> utilities; // by kind: loading a kind again replaces it
    bool sdl = false;
    bool sdl_started = false;
    std::map<const Core*, bool> started; // by the last Init
};

// A name no factory knows leaves that core null, and only the platform "default" lets Init start
// SDL.
Game::Game(std::string video, std::string audio, std::string input, std::string config, std::string platform)
    : owned(new Owned) {
    // Only plain objects are made here: this runs while the library is being loaded.
    owned->video.reset(MakeVideo(video));
    owned->audio.reset(MakeAudio(audio));
    owned->input.reset(MakeInput(input));
    owned->config.reset(MakeConfig(config));
    owned->sdl = platform == "default";
    videoCore = owned->video.get();
    audioCore = owned->audio.get();
    inputCore = owned->input.get();
    configCore = owned->config.get();
}

Game::~Game() = default;

bool Game::Init() {
    // A failed SDL_Init is reported but does not stop the cores. sdl_started stays false, so Quit
    // skips SDL_Quit and the next Init tries again.
    if (owned->sdl && !owned->sdl_started) {
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
            std::fprintf(stderr, "SDL could not start: %s\n", SDL_GetError());
        else
            owned->sdl_started = true;
    }
    bool ok = true;
    // Cleared first, so Started reflects only this call.
    owned->started.clear();
    // Every core is started even after one fails, and the result is true only if all of them
    // started. The order is config, video, audio, input.
    for (Core* core : {static_cast<Core*>(configCore), static_cast<Core*>(videoCore), static_cast<Core*>(audioCore),
                       static_cast<Core*>(inputCore)}) {
        if (!core) continue;
        bool up = core->Init();
        owned->started[core] = up;
        ok = ok && up;
    }
    return ok;
}

void Game::Loop() {
    if (videoCore) videoCore->Loop();
    if (inputCore) inputCore->Loop();
    if (audioCore) audioCore->Loop();
    if (configCore) configCore->Loop();
    // Utilities run after every core's frame, and each gets the whole game.
    for (auto& utility : owned->utilities) utility.second->Loop(*this);
}

void Game::Quit() {
    // This is the reverse of Init's order, and SDL stops after every core.
    if (inputCore) inputCore->Quit();
    if (audioCore) audioCore->Quit();
    if (videoCore) videoCore->Quit();
    if (configCore) configCore->Quit();
    if (owned->sdl_started) {
        SDL_Quit();
        owned->sdl_started = false;
    }
}

// False for a core the last Init did not start, or never saw.
bool Game::Started(const Core* core) const {
    auto it = owned->started.find(core);
    return it != owned->started.end() && it->second;
}

bool Game::LoadUtility(std::string kind, std::string name) {
    (void)name; // one frame limiter serves every name
    if (kind != "framerate") return false;
    // Loading "framerate" again replaces the limiter, so its schedule starts over.
    owned->utilities[kind].reset(new FrameLimiter);
    return true;
}

} // namespace Vorpane
