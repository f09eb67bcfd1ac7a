// Engine back ends for tests: a video and an audio core that record every call with its
// arguments, a scripted input core, and the swap that puts them into the global `game`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/engine_swap.h"
#include "vorpane/vorpane.h"

namespace testkit {

/// One recorded call: its operation name, its numeric arguments in order, the point lists of the
/// list operations, a text argument (paths), and the sprite it was made on.
struct Call {
    std::string op;
    std::vector<double> args;
    std::vector<short> xs, ys;
    std::string text;
    const void* sprite = nullptr;
};

class RecordingVideo;

class RecordingSprite : public Vorpane::Video::Base::Sprite {
public:
    RecordingSprite(RecordingVideo* core, int w, int h);
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    void SetOffset(int dx, int dy) override;
    void SetFlip(bool horizontal, bool vertical) override;
    void SetSmooth(bool smooth) override;
    void SetColor(Vorpane::Video::Base::Color color) override;
    void ResetColor() override;
    void Load(std::string path) override;
    void LoadPart(std::string path, int left, int top, int w, int h) override;
    void LoadMemory(const unsigned char* data, int size) override;
    void LoadPixels(unsigned char* pixels, int w, int h, unsigned char n) override;
    void Draw(int x, int y, float angle, float scale) override;
    void DrawScaled(int x, int y, float angle, float sx, float sy) override;
    void DrawPart(int x, int y, int left, int top, int w, int h, float angle, float scale) override;
    void DrawPartScaled(int x, int y, int left, int top, int w, int h, float angle, float sx, float sy) override;

    int width, height;
    bool freed = false;
    std::vector<unsigned char> pixels; ///< what LoadPixels was given

private:
    void Record(Call call);
    RecordingVideo* core;
};

class RecordingVideo : public Vorpane::Video::Base::Core {
public:
    RecordingVideo();
    ~RecordingVideo() override;

    bool Init() override;
    void Loop() override;
    void Quit() override;
    void Clear() override;
    std::vector<Vorpane::Video::Base::ScreenSize> GetScreenSizes() override;
    void DrawLine(short x1, short y1, short x2, short y2, Vorpane::Video::Base::Color color,
                  unsigned short width) override;
    void DrawLines(const std::vector<short>& xs, const std::vector<short>& ys, Vorpane::Video::Base::Color color,
                   unsigned short width) override;
    void DrawPolyline(const std::vector<short>& xs, const std::vector<short>& ys, Vorpane::Video::Base::Color color,
                      unsigned short width) override;
    void DrawCircle(short x, short y, unsigned short radius, Vorpane::Video::Base::Color color,
                    unsigned short width) override;
    void DrawRect(short x1, short y1, short x2, short y2, Vorpane::Video::Base::Color color,
                  unsigned short width) override;
    void DrawPolygon(const std::vector<short>& xs, const std::vector<short>& ys, Vorpane::Video::Base::Color color,
                     unsigned short width) override;
    void DrawPoint(short x, short y, Vorpane::Video::Base::Color color) override;
    void DrawFigure(short x, short y, uint32_t sides, float size, Vorpane::Video::Base::Color color, uint32_t width,
                    uint32_t angle) override;
    void DrawMark(short x, short y, float size, uint8_t style) override;
    /// A copy of `screen` when canned_screen is set, else null.
    unsigned char* ReadScreenPixels() override;
    void KeepEveryFrame(bool every) override;
    void KeepNextFrame() override;
    void SetBlendMode(int mode) override;
    Vorpane::Video::Base::Sprite* NewSprite() override;
    Vorpane::Video::Base::Sprite* LoadSprite(std::string path) override;
    void FreeSprite(Vorpane::Video::Base::Sprite* sprite) override;

    /// Calls named op, in order.
    std::vector<Call> Named(const std::string& op) const;
    /// How many calls of op.
    size_t Count(const std::string& op) const;
    void Reset() { calls.clear(); }

    std::vector<Call> calls;
    /// Picture sizes that Load gives by path; other paths load as default_size.
    std::map<std::string, std::pair<int, int>> sprite_sizes;
    std::pair<int, int> default_size{32, 32};
    /// Whether Init succeeds, judged from the settings it is given; unset: it always does.
    std::function<bool(const Vorpane::Config::Base::Section&)> opens;
    bool canned_screen = false;
    std::vector<unsigned char> screen; ///< what ReadScreenPixels returns when canned_screen is set
    std::vector<Vorpane::Video::Base::ScreenSize> screen_sizes{{1360, 1020}, {1024, 768}, {800, 600}};
    std::vector<std::unique_ptr<RecordingSprite>> made; ///< every sprite made, freed or not
    int live_sprites = 0;
    /// Init fails when the settings ask for a wider window than this (0: never).
    double refuse_width_above = 0;
};

class RecordingSound : public Vorpane::Audio::Base::Sound {
public:
    RecordingSound(class RecordingAudio* core, std::string file) : core(core), file(std::move(file)) {}
    int IsPlaying() override { return playing; }
    void Play(int n) override;
    void Stop() override;

    RecordingAudio* core;
    std::string file;
    bool playing = false;
};

class RecordingAudio : public Vorpane::Audio::Base::Core {
public:
    bool Init() override;
    void Loop() override {}
    void Quit() override;
    /// One sound per name, as the real core keeps them.
    Vorpane::Audio::Base::Sound* LoadSound(std::string file) override;
    void SetSoundVolume(int volume) override;
    void SetMusicVolume(int volume) override;
    void PlayMusic(std::string file) override;
    void StopMusic(int ms) override;
    void StopSounds(int ms) override;

    std::vector<Call> Named(const std::string& op) const;
    size_t Count(const std::string& op) const;

    std::vector<Call> calls;
    std::map<std::string, std::unique_ptr<RecordingSound>> loaded;
    std::string music; ///< the track playing, or empty
};

/// A recording audio core for the whole test process. The kinds keep the sounds they load for
/// the life of the process, as they do in the game, where one audio core outlives everything:
/// a test that loads kinds on its own audio core would leave them playing a freed one.
RecordingAudio& Process_Audio();

/// Input driven by a script of frames. Frame 0 is the state before the first Loop; each Loop
/// advances to the next frame and applies what the script says for it. Held controls stay held
/// from Hold until Release; a press holds the control for its frame too.
class ScriptedInput : public Vorpane::Input::Base::Core {
public:
    bool Init() override;
    void Loop() override;
    void Quit() override;
    bool Running() override { return frame < stop_frame; }
    Vorpane::Input::Base::Button GetButton(std::string control) override;
    Vorpane::Input::Base::Button GetButtonPress(std::string control) override;
    Vorpane::Input::Base::Axis GetAxis(std::string control) override;
    Vorpane::Input::Base::InputDevice GetKeyboard() override;
    std::vector<Vorpane::Input::Base::InputDevice> GetDevices() override;

    /// The control goes down at `at` (reported by GetButtonPress for that frame) and stays held
    /// until `release` (exclusive; -1 releases it in the next frame).
    ScriptedInput& Press(const std::string& control, int at, int release = -1);
    /// Held from `from` until `to` (exclusive) without a press being reported.
    ScriptedInput& Hold(const std::string& control, int from, int to);
    /// The analog value from frame `at` on.
    ScriptedInput& SetAxis(const std::string& control, int at, float value);
    /// Running() turns false from frame `at` on.
    ScriptedInput& StopAt(int at) {
        stop_frame = at;
        return *this;
    }

    int frame = 0;
    int stop_frame = 1 << 30;
    int loops = 0;

private:
    void Apply();
    struct Event {
        int at;
        std::string control;
        enum { Down, Up, HoldOn, Value } kind;
        float value;
    };
    std::vector<Event> events;
    Vorpane::Input::Base::ControlTable table;
};

/// A complete recording engine installed into `game`: recording video and audio, scripted input,
/// an in-memory settings store.
struct TestEngine {
    TestEngine();
    RecordingVideo video;
    RecordingAudio audio;
    ScriptedInput input;
    std::unique_ptr<Vorpane::Config::Base::Core> store;
    EngineSwap swap;
};

} // namespace testkit
