/*
 * Records every video, sprite and audio call as a Call (its name, numeric arguments, optional text
 * and point lists, and the sprite or sound it came from) so tests can inspect what was drawn and
 * played. Sprites append to their RecordingVideo's calls, and sounds append to their
 * RecordingAudio's calls, all in call order. ScriptedInput keeps a list of frame-stamped events.
 * Each Loop advances the frame and applies that frame's events to its table, which the button,
 * axis and device queries then read. TestEngine hands its video, audio and input, together with a
 * memory config store, to swap.
 */
#include "support/recording.h"

#include <iterator>

#include "game/state.h"
#include "vorpane/backends.h"

namespace testkit {

using Vorpane::Video::Base::Color;

namespace {

// Arguments are moved in as doubles. sprite stays null for calls that are not tied to a sprite or
// sound.
Call Make(const std::string& op, std::vector<double> args, const void* sprite = nullptr) {
    Call c;
    c.op = op;
    c.args = std::move(args);
    c.sprite = sprite;
    return c;
}

// The colour becomes args[0] and the line width args[1], so a test can filter drawn lines by
// colour. The points go into xs and ys unchanged.
Call MakeList(const std::string& op, const std::vector<short>& xs, const std::vector<short>& ys, Color color,
              unsigned short width) {
    Call c = Make(op, {double(color), double(width)});
    c.xs = xs;
    c.ys = ys;
    return c;
}

// Copies the matching calls in recording order; the match is on the exact op name.
std::vector<Call> Filter(const std::vector<Call>& calls, const std::string& op) {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

size_t CountOf(const std::vector<Call>& calls, const std::string& op) {
    size_t n = 0;
    for (const Call& c : calls) n += c.op == op;
    return n;
}

} // namespace

RecordingSprite::RecordingSprite(RecordingVideo* core_, int w, int h) : width(w), height(h), core(core_) {}

// Stamping the sprite pointer lets a test tell sprites apart in the video's one shared call list.
void RecordingSprite::Record(Call call) {
    call.sprite = this;
    core->calls.push_back(std::move(call));
}

void RecordingSprite::SetOffset(int dx, int dy) { Record(Make("Sprite::SetOffset", {double(dx), double(dy)})); }
void RecordingSprite::SetFlip(bool h, bool v) { Record(Make("Sprite::SetFlip", {double(h), double(v)})); }
void RecordingSprite::SetSmooth(bool s) { Record(Make("Sprite::SetSmooth", {double(s)})); }
void RecordingSprite::SetColor(Color color) { Record(Make("Sprite::SetColor", {double(color)})); }
void RecordingSprite::ResetColor() { Record(Make("Sprite::ResetColor", {})); }

// The size comes from sprite_sizes for this exact path, or from default_size when the path is not
// listed. It is set before the call is recorded.
void RecordingSprite::Load(std::string path) {
    auto it = core->sprite_sizes.find(path);
    std::pair<int, int> size = it == core->sprite_sizes.end() ? core->default_size : it->second;
    width = size.first;
    height = size.second;
    name = path;
    Call c = Make("Sprite::Load", {});
    c.text = path;
    Record(c);
}

// The size is the requested part, w by h, not anything looked up for the file.
void RecordingSprite::LoadPart(std::string path, int left, int top, int w, int h) {
    width = w;
    height = h;
    name = path;
    Call c = Make("Sprite::LoadPart", {double(left), double(top), double(w), double(h)});
    c.text = path;
    Record(c);
}

// Only the byte count is recorded. The bytes are not kept, and width and height stay as they were.
void RecordingSprite::LoadMemory(const unsigned char*, int size) { Record(Make("Sprite::LoadMemory", {double(size)})); }

// Copies w * h * n bytes, e.g. 4 by 2 at 3 bytes a pixel gives 24. A null pointer or a
// non-positive size keeps the old pixels but still updates width and height and records the call.
void RecordingSprite::LoadPixels(unsigned char* p, int w, int h, unsigned char n) {
    width = w;
    height = h;
    if (p && w > 0 && h > 0) pixels.assign(p, p + static_cast<size_t>(w) * h * n);
    Record(Make("Sprite::LoadPixels", {double(w), double(h), double(n)}));
}

void RecordingSprite::Draw(int x, int y, float angle, float scale) {
    Record(Make("Sprite::Draw", {double(x), double(y), angle, scale}));
}

void RecordingSprite::DrawScaled(int x, int y, float angle, float sx, float sy) {
    Record(Make("Sprite::DrawScaled", {double(x), double(y), angle, sx, sy}));
}

void RecordingSprite::DrawPart(int x, int y, int left, int top, int w, int h, float angle, float scale) {
    Record(Make("Sprite::DrawPart",
                {double(x), double(y), double(left), double(top), double(w), double(h), angle, scale}));
}

void RecordingSprite::DrawPartScaled(int x, int y, int left, int top, int w, int h, float angle, float sx, float sy) {
    Record(Make("Sprite::DrawPartScaled",
                {double(x), double(y), double(left), double(top), double(w), double(h), angle, sx, sy}));
}

RecordingVideo::RecordingVideo() = default;
RecordingVideo::~RecordingVideo() = default;

// The call is recorded before any refusal. The width is refused when refuse_width_above is
// positive and the width exceeds it, e.g. 1600 against 1366. Otherwise the opens callback decides,
// and Init succeeds when there is none.
bool RecordingVideo::Init() {
    calls.push_back(Make("Init", {settings["width"].ToNumber(), settings["height"].ToNumber()}));
    if (refuse_width_above > 0 && settings["width"].ToNumber() > refuse_width_above) return false;
    return !opens || opens(settings);
}
void RecordingVideo::Loop() { calls.push_back(Make("Loop", {})); }
void RecordingVideo::Quit() { calls.push_back(Make("Quit", {})); }
void RecordingVideo::Clear() { calls.push_back(Make("Clear", {})); }

// Returns whatever the test put in screen_sizes.
std::vector<Vorpane::Video::Base::ScreenSize> RecordingVideo::GetScreenSizes() {
    calls.push_back(Make("GetScreenSizes", {}));
    return screen_sizes;
}

void RecordingVideo::DrawLine(short x1, short y1, short x2, short y2, Color color, unsigned short width) {
    calls.push_back(Make("DrawLine", {double(x1), double(y1), double(x2), double(y2), double(color), double(width)}));
}

void RecordingVideo::DrawLines(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                               unsigned short width) {
    calls.push_back(MakeList("DrawLines", xs, ys, color, width));
}

void RecordingVideo::DrawPolyline(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                                  unsigned short width) {
    calls.push_back(MakeList("DrawPolyline", xs, ys, color, width));
}

void RecordingVideo::DrawCircle(short x, short y, unsigned short radius, Color color, unsigned short width) {
    calls.push_back(Make("DrawCircle", {double(x), double(y), double(radius), double(color), double(width)}));
}

void RecordingVideo::DrawRect(short x1, short y1, short x2, short y2, Color color, unsigned short width) {
    calls.push_back(Make("DrawRect", {double(x1), double(y1), double(x2), double(y2), double(color), double(width)}));
}

void RecordingVideo::DrawPolygon(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                                 unsigned short width) {
    calls.push_back(MakeList("DrawPolygon", xs, ys, color, width));
}

void RecordingVideo::DrawPoint(short x, short y, Color color) {
    calls.push_back(Make("DrawPoint", {double(x), double(y), double(color)}));
}

void RecordingVideo::DrawFigure(short x, short y, uint32_t sides, float size, Color color, uint32_t width,
                                uint32_t angle) {
    calls.push_back(
        Make("DrawFigure", {double(x), double(y), double(sides), size, double(color), double(width), double(angle)}));
}

void RecordingVideo::DrawMark(short x, short y, float size, uint8_t style) {
    calls.push_back(Make("DrawMark", {double(x), double(y), size, double(style)}));
}

// Null unless canned_screen is set. Otherwise it returns a new[] copy of screen that the caller
// must free with delete[]. At least one byte is allocated, even for an empty screen.
unsigned char* RecordingVideo::ReadScreenPixels() {
    calls.push_back(Make("ReadScreenPixels", {}));
    if (!canned_screen) return nullptr;
    unsigned char* copy = new unsigned char[screen.size() ? screen.size() : 1];
    std::copy(screen.begin(), screen.end(), copy);
    return copy;
}

void RecordingVideo::KeepEveryFrame(bool every) { calls.push_back(Make("KeepEveryFrame", {double(every)})); }
void RecordingVideo::KeepNextFrame() { calls.push_back(Make("KeepNextFrame", {})); }

void RecordingVideo::SetBlendMode(int mode) { calls.push_back(Make("SetBlendMode", {double(mode)})); }

// The sprite is owned by made and counted in live_sprites; a NewSprite call tagged with it is
// recorded.
Vorpane::Video::Base::Sprite* RecordingVideo::NewSprite() {
    made.emplace_back(new RecordingSprite(this, 0, 0));
    ++live_sprites;
    calls.push_back(Make("NewSprite", {}, made.back().get()));
    return made.back().get();
}

// Records LoadSprite and then the sprite's own Sprite::Load, so both appear, in that order, and
// the sprite takes its size from Load.
Vorpane::Video::Base::Sprite* RecordingVideo::LoadSprite(std::string path) {
    made.emplace_back(new RecordingSprite(this, 0, 0));
    ++live_sprites;
    Call c = Make("LoadSprite", {}, made.back().get());
    c.text = path;
    calls.push_back(c);
    made.back()->Load(path);
    return made.back().get();
}

// The call is recorded even for null. The freed flag ensures that freeing the same sprite twice
// lowers live_sprites only once.
void RecordingVideo::FreeSprite(Vorpane::Video::Base::Sprite* sprite) {
    calls.push_back(Make("FreeSprite", {}, sprite));
    if (!sprite) return;
    // Sprites stay allocated (in `made`) so that a test can still look at a freed one.
    RecordingSprite* s = static_cast<RecordingSprite*>(sprite);
    if (!s->freed) --live_sprites;
    s->freed = true;
}

// Named copies the matching calls in order; Count only counts them.
std::vector<Call> RecordingVideo::Named(const std::string& op) const { return Filter(calls, op); }
size_t RecordingVideo::Count(const std::string& op) const { return CountOf(calls, op); }

// A sound records into its audio's list, tagged with itself and its file name.
void RecordingSound::Play(int n) {
    playing = true;
    Call c = Make("Sound::Play", {double(n)}, this);
    c.text = file;
    core->calls.push_back(c);
}

void RecordingSound::Stop() {
    playing = false;
    Call c = Make("Sound::Stop", {}, this);
    c.text = file;
    core->calls.push_back(c);
}

bool RecordingAudio::Init() {
    calls.push_back(Make("Init", {}));
    return true;
}

void RecordingAudio::Quit() { calls.push_back(Make("Quit", {})); }

Vorpane::Audio::Base::Sound* RecordingAudio::LoadSound(std::string file) {
    Call c = Make("LoadSound", {});
    c.text = file;
    calls.push_back(c);
    // One sound per file name. Loading the same file again records another LoadSound call but
    // returns the same object, so its playing state is shared.
    auto& slot = loaded[file];
    if (!slot) slot.reset(new RecordingSound(this, file));
    return slot.get();
}

void RecordingAudio::SetSoundVolume(int volume) {
    calls.push_back(Make("SetSoundVolume", {double(volume)}));
    // The volume is mirrored into settings, so tests can read back the last value set.
    settings["soundvol"].AssignNumber(volume);
}

void RecordingAudio::SetMusicVolume(int volume) {
    calls.push_back(Make("SetMusicVolume", {double(volume)}));
    settings["musicvol"].AssignNumber(volume);
}

void RecordingAudio::PlayMusic(std::string file) {
    Call c = Make("PlayMusic", {});
    c.text = file;
    calls.push_back(c);
    music = file;
}

void RecordingAudio::StopMusic(int ms) {
    calls.push_back(Make("StopMusic", {double(ms)}));
    // The music is cleared at once, whatever fade time ms gives.
    music.clear();
}

void RecordingAudio::StopSounds(int ms) {
    calls.push_back(Make("StopSounds", {double(ms)}));
    // Every loaded sound is marked as not playing, without recording a Sound::Stop for each.
    for (auto& s : loaded) s.second->playing = false;
}

// Every caller gets the same process-wide instance, created on the first call.
RecordingAudio& Process_Audio() {
    static RecordingAudio* audio = new RecordingAudio(); // never freed: the kinds outlive every test
    return *audio;
}

std::vector<Call> RecordingAudio::Named(const std::string& op) const { return Filter(calls, op); }
size_t RecordingAudio::Count(const std::string& op) const { return CountOf(calls, op); }

bool ScriptedInput::Init() { return true; }

// Resets the table only. Scheduled events and the frame counter are kept.
void ScriptedInput::Quit() { table.ResetAll(); }

// The frame advances first, so events stamped frame + 1 before this call take effect now. loops
// counts the calls.
void ScriptedInput::Loop() {
    ++loops;
    ++frame;
    Apply();
}

// BeginFrame runs first, then each event stamped with the current frame, in the order it was
// added. Events are never removed; past ones simply stop matching. HoldOn sets held directly,
// without a press.
void ScriptedInput::Apply() {
    table.BeginFrame();
    for (const Event& e : events) {
        if (e.at != frame) continue;
        switch (e.kind) {
        case Event::Down: table.Press(e.control); break;
        case Event::Up: table.Release(e.control); break;
        case Event::HoldOn: {
            auto state = table.Get(e.control);
            state->held = true;
            break;
        }
        case Event::Value: table.SetValue(e.control, e.value); break;
        }
    }
}

// By default the release comes one frame after the press. When at is the current frame, Apply runs
// at once; that restarts the table's frame and reapplies all of this frame's events, not only the
// new one.
ScriptedInput& ScriptedInput::Press(const std::string& control, int at, int release) {
    events.push_back({at, control, Event::Down, 0});
    events.push_back({release < 0 ? at + 1 : release, control, Event::Up, 0});
    if (at == frame) Apply();
    return *this;
}

// Held from frame `from` until the release at frame `to`.
ScriptedInput& ScriptedInput::Hold(const std::string& control, int from, int to) {
    events.push_back({from, control, Event::HoldOn, 0});
    events.push_back({to, control, Event::Up, 0});
    if (from == frame) Apply();
    return *this;
}

// The axis value is set only at frame `at`.
ScriptedInput& ScriptedInput::SetAxis(const std::string& control, int at, float value) {
    events.push_back({at, control, Event::Value, value});
    if (at == frame) Apply();
    return *this;
}

Vorpane::Input::Base::Button ScriptedInput::GetButton(std::string control) { return table.HeldButton(control); }
Vorpane::Input::Base::Button ScriptedInput::GetButtonPress(std::string control) { return table.PressButton(control); }
Vorpane::Input::Base::Axis ScriptedInput::GetAxis(std::string control) { return table.AnalogAxis(control); }

// A snapshot of held and pressed states for nine named keys and 42 single characters, each keyed
// as "keyboard." plus the name, e.g. "keyboard.a".
Vorpane::Input::Base::InputDevice ScriptedInput::GetKeyboard() {
    Vorpane::Input::Base::InputDevice device;
    device.name = "keyboard";
    static const char* const named[] = {"keyboard.space",     "keyboard.return", "keyboard.escape",
                                        "keyboard.backspace", "keyboard.up",     "keyboard.down",
                                        "keyboard.left",      "keyboard.right",  "keyboard.left shift"};
    std::vector<std::string> keys(std::begin(named), std::end(named));
    // Every one-character key a name can be typed with, and a few the font cannot draw.
    for (const char* c = "abcdefghijklmnopqrstuvwxyz0123456789.-;=[`"; *c; ++c)
        keys.push_back(std::string("keyboard.") + *c);
    for (const std::string& k : keys) {
        device.buttons[k] = table.HeldButton(k);
        device.presses[k] = table.PressButton(k);
    }
    return device;
}

// Three devices, in order: the keyboard, the mouse with three buttons and an x and y pointer, and
// joystick0.
std::vector<Vorpane::Input::Base::InputDevice> ScriptedInput::GetDevices() {
    std::vector<Vorpane::Input::Base::InputDevice> devices{GetKeyboard()};
    Vorpane::Input::Base::InputDevice mouse;
    mouse.name = "mouse";
    for (const char* b : {"mouse.b1", "mouse.b2", "mouse.b3"}) {
        mouse.buttons[b] = table.HeldButton(b);
        mouse.presses[b] = table.PressButton(b);
    }
    mouse.pointer["mouse.x"] = table.AnalogAxis("mouse.x");
    mouse.pointer["mouse.y"] = table.AnalogAxis("mouse.y");
    devices.push_back(mouse);
    // One joystick with two sticks' worth of axes and two buttons.
    Vorpane::Input::Base::InputDevice pad;
    pad.name = "joystick0";
    for (const char* b : {"joystick0.button0", "joystick0.button1"}) {
        pad.buttons[b] = table.HeldButton(b);
        pad.presses[b] = table.PressButton(b);
    }
    for (const char* a : {"joystick0.axis0", "joystick0.axis1", "joystick0.axis2"}) pad.axes[a] = table.AnalogAxis(a);
    devices.push_back(pad);
    return devices;
}

// The memory config store is created before swap in the initializer list and passed to it through
// store.get().
TestEngine::TestEngine() : store(Vorpane::Backends::NewMemoryConfig()), swap(&video, &audio, &input, store.get()) {}

} // namespace testkit
