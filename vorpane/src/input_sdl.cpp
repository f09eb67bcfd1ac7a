// The SDL2 input back end: keyboard, mouse and joysticks, read from the event queue into a
// table of per-control state, so that values handed out stay live for the whole run.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "vorpane/backends.h"

namespace Vorpane {
namespace {

using Input::Base::Axis;
using Input::Base::Button;
using Input::Base::ControlTable;
using Input::Base::InputDevice;

// Control names are built from these prefixes. IsButton compares the first sizeof(key_prefix) - 1
// characters, so this must stay an array and not become a pointer.
const char key_prefix[] = "keyboard.";
const char joy_prefix[] = "joystick";
// Entry i is SDL mouse button i + 1, because Take subtracts one from the button number, so the
// order must follow SDL's numbering.
const char* const mouse_buttons[] = {"mouse.b1", "mouse.b2", "mouse.b3"};
const char* const mouse_pointer[] = {"mouse.x", "mouse.y"};

std::string Lower(std::string text) {
    // Key names are ASCII apart from layout characters, which are left as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The key of a scancode. Without a video subsystem SDL has no keymap yet; the name lookup then
// answers from SDL's default layout, which is what a window would start with.
SDL_Keycode KeycodeOf(SDL_Scancode scancode) {
    SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
    if (key == SDLK_UNKNOWN) {
        const char* name = SDL_GetScancodeName(scancode);
        // An empty name means SDL cannot name the scancode. The key then stays SDLK_UNKNOWN, which
        // KeyControl turns into "".
        if (name && *name) key = SDL_GetKeyFromName(name);
    }
    return key;
}

// "" for a key SDL has no name for.
std::string KeyControl(SDL_Keycode key) {
    if (key == SDLK_UNKNOWN) return std::string();
    const char* name = SDL_GetKeyName(key);
    if (!name || !*name) return std::string();
    // For example, SDL's "A" becomes "keyboard.a", so bindings match whatever case SDL reports.
    return key_prefix + Lower(name);
}

// Reads a decimal index written the way this back end writes it (no sign, no leading zero).
bool ParseIndex(const std::string& text, int& index) {
    // The six-digit cap keeps std::stoi within int range. "07" and "" are refused and "12" gives
    // 12, so only names JoyButton and JoyAxis could write are accepted.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    if (text.size() > 1 && text[0] == '0') return false;
    index = std::stoi(text);
    return true;
}

enum class JoyPart { None, Button, Axis };

// "joystick<slot>.button<n>" or "joystick<slot>.axis<n>".
JoyPart ParseJoystick(const std::string& control) {
    const std::string prefix = joy_prefix;
    // Only the shape is checked, not whether that slot or button exists. A binding to a pad not
    // yet plugged in gets a table entry that becomes live once a pad takes that slot.
    if (control.compare(0, prefix.size(), prefix) != 0) return JoyPart::None;
    size_t dot = control.find('.', prefix.size());
    if (dot == std::string::npos) return JoyPart::None;
    int slot = 0, n = 0;
    // For "joystick0.button12", the slot text is "0" and the rest is "button12", giving Button.
    // "joystick.axis1" has empty slot text and gives None.
    if (!ParseIndex(control.substr(prefix.size(), dot - prefix.size()), slot)) return JoyPart::None;
    std::string rest = control.substr(dot + 1);
    if (rest.compare(0, 6, "button") == 0 && ParseIndex(rest.substr(6), n)) return JoyPart::Button;
    if (rest.compare(0, 4, "axis") == 0 && ParseIndex(rest.substr(4), n)) return JoyPart::Axis;
    return JoyPart::None;
}

// These must produce exactly the shape ParseJoystick accepts, or handed-out controls would never
// be written.
std::string JoyName(int slot) { return joy_prefix + std::to_string(slot); }
std::string JoyButton(int slot, int n) { return JoyName(slot) + ".button" + std::to_string(n); }
std::string JoyAxis(int slot, int n) { return JoyName(slot) + ".axis" + std::to_string(n); }

// Loop refreshes a ControlTable from SDL events, and the getters hand out Buttons and Axes that
// share its entries. Callers therefore read current values without asking again, and Init must
// precede Loop.
class SDLInput : public Input::Base::Core {
public:
    ~SDLInput() override {
        if (started) Quit();
    }

    bool Init() override {
        if (started) return true;
        // The event subsystem is required; joysticks below are optional.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "Input could not start: %s\n", SDL_GetError());
            std::fflush(stderr);
            return false;
        }
        // started is set before the joystick attempt, so Quit still shuts down events if joysticks
        // fail.
        started = true;
        running = true;
        // Without joysticks the keyboard and the mouse still work.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            std::fprintf(stderr, "Joysticks are not available: %s\n", SDL_GetError());
            std::fflush(stderr);
        } else {
            joysticks_started = true;
            SDL_JoystickEventState(SDL_ENABLE);
            // SDL may also announce these pads with SDL_JOYDEVICEADDED; OpenJoystick skips ones
            // already open.
            for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenJoystick(i);
        }
        // Clearing makes KeyNames rescan on its next call, picking up the current layout.
        key_names.clear();
        return true;
    }

    void Loop() override {
        if (!started) return;
        // Clearing presses before polling matters: done after, it would erase this frame's presses
        // before anyone read them.
        table.BeginFrame();
        SDL_Event event;
        while (SDL_PollEvent(&event)) Take(event);
    }

    void Quit() override {
        if (!started) return;
        // Entries are zeroed, not removed, so handed-out values read released or 0 while stopped
        // and come back to life after the next Init.
        table.ResetAll();
        while (!sticks.empty()) CloseJoystick(sticks.back().id);
        if (joysticks_started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        joysticks_started = false;
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        started = false;
    }

    // False after a quit or window-close event, until the next Init.
    bool Running() override { return running; }

    Button GetButton(std::string control) override {
        // An unknown name gives an unbound Button that reads false, and no table entry is made for
        // it.
        if (!IsButton(control)) return Button();
        return table.HeldButton(control);
    }

    Button GetButtonPress(std::string control) override {
        if (!IsButton(control)) return Button();
        return table.PressButton(control);
    }

    Axis GetAxis(std::string control) override {
        if (IsAnalog(control)) return table.AnalogAxis(control);
        // A key bound where a stick was expected reads 1 while held.
        if (IsButton(control)) {
            // A null state makes an unbound Axis; assigning the Button then turns it into a
            // single-button axis that keeps the control's name as its label.
            Axis axis(control, nullptr);
            axis = table.HeldButton(control);
            return axis;
        }
        return Axis();
    }

    InputDevice GetKeyboard() override {
        InputDevice device;
        device.name = "keyboard";
        // key_names grows when events bring new names, so later calls may list more keys.
        for (const std::string& name : KeyNames()) {
            device.buttons[name] = table.HeldButton(name);
            device.presses[name] = table.PressButton(name);
        }
        return device;
    }

    std::vector<InputDevice> GetDevices() override {
        std::vector<InputDevice> devices;
        devices.push_back(GetKeyboard());

        InputDevice mouse;
        mouse.name = "mouse";
        for (const char* name : mouse_buttons) {
            mouse.buttons[name] = table.HeldButton(name);
            mouse.presses[name] = table.PressButton(name);
        }
        // Pointer values are the window coordinates from the last mouse event that carried a
        // position.
        for (const char* name : mouse_pointer) mouse.pointer[name] = table.AnalogAxis(name);
        devices.push_back(mouse);

        std::vector<const Stick*> order;
        for (const Stick& stick : sticks) order.push_back(&stick);
        // Devices come out in slot order whatever order the pads were plugged in.
        std::sort(order.begin(), order.end(), [](const Stick* a, const Stick* b) { return a->slot < b->slot; });
        for (const Stick* stick : order) {
            InputDevice pad;
            pad.name = JoyName(stick->slot);
            // The button count is asked of SDL on each call, while the axis count is fixed when
            // the pad is opened.
            for (int i = 0; i < SDL_JoystickNumButtons(stick->joystick); ++i) {
                std::string name = JoyButton(stick->slot, i);
                pad.buttons[name] = table.HeldButton(name);
                pad.presses[name] = table.PressButton(name);
            }
            for (int i = 0; i < static_cast<int>(stick->trigger.size()); ++i) {
                std::string name = JoyAxis(stick->slot, i);
                pad.axes[name] = table.AnalogAxis(name);
            }
            devices.push_back(pad);
        }
        return devices;
    }

private:
    struct Stick {
        SDL_Joystick* joystick;
        SDL_JoystickID id;
        int slot;
        /// Per axis: 1 rests at the low end (a trigger, read as 0 to 1), 0 centred, -1 not known yet.
        std::vector<signed char> trigger;
    };

    // The names of every key SDL can name on the current layout, plus any seen in events.
    const std::set<std::string>& KeyNames() {
        if (key_names.empty()) {
            // Several scancodes can map to one name; the set keeps one copy.
            for (int sc = SDL_SCANCODE_UNKNOWN + 1; sc < SDL_NUM_SCANCODES; ++sc) {
                std::string name = KeyControl(KeycodeOf(static_cast<SDL_Scancode>(sc)));
                if (!name.empty()) key_names.insert(name);
            }
        }
        return key_names;
    }

    bool IsButton(const std::string& control) {
        // A key name SDL does not know gives false, so it is never bound.
        if (control.compare(0, sizeof(key_prefix) - 1, key_prefix) == 0) return KeyNames().count(control) != 0;
        for (const char* name : mouse_buttons)
            if (control == name) return true;
        return ParseJoystick(control) == JoyPart::Button;
    }

    bool IsAnalog(const std::string& control) {
        for (const char* name : mouse_pointer)
            if (control == name) return true;
        return ParseJoystick(control) == JoyPart::Axis;
    }

    static float AxisValue(Sint16 raw, signed char trigger) {
        // Trigger axis: raw -32768 gives 0 and raw 32767 gives 1. Otherwise 32767 gives 1, and
        // -32768 would give about -1.00003, which is clamped to -1. An unknown trigger (-1) is
        // read as centred.
        if (trigger == 1) return (static_cast<float>(raw) + 32768.0f) / 65535.0f;
        return std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    }

    Stick* FindStick(SDL_JoystickID id) {
        for (Stick& stick : sticks)
            if (stick.id == id) return &stick;
        return nullptr;
    }

    void OpenJoystick(int device) {
        if (FindStick(SDL_JoystickGetDeviceInstanceID(device))) return; // added at Init and announced again
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        if (!joystick) {
            std::fprintf(stderr, "Joystick %d could not be opened: %s\n", device, SDL_GetError());
            std::fflush(stderr);
            return;
        }
        Stick stick;
        stick.joystick = joystick;
        stick.id = SDL_JoystickInstanceID(joystick);
        // The lowest free slot, so a replugged pad gets its old name back.
        stick.slot = 0;
        // With slots 0 and 2 taken, the new pad gets slot 1.
        while (std::any_of(sticks.begin(), sticks.end(), [&](const Stick& s) { return s.slot == stick.slot; }))
            ++stick.slot;
        // A negative axis count from SDL means no axes.
        stick.trigger.assign(std::max(0, SDL_JoystickNumAxes(joystick)), -1);
        // Axes are seeded with their current position, so they read correctly before any motion
        // event arrives.
        for (int i = 0; i < static_cast<int>(stick.trigger.size()); ++i)
            table.SetValue(JoyAxis(stick.slot, i), AxisValue(SDL_JoystickGetAxis(joystick, i), Trigger(stick, i)));
        sticks.push_back(stick);
    }

    // Some drivers learn an axis's resting value only from its first report, so the question
    // stays open until SDL can answer it.
    static signed char Trigger(Stick& stick, int axis) {
        signed char& trigger = stick.trigger[axis];
        Sint16 rest = 0;
        if (trigger < 0 && SDL_JoystickGetAxisInitialState(stick.joystick, axis, &rest))
            trigger = rest <= -32000 ? 1 : 0;
        return trigger;
    }

    void CloseJoystick(SDL_JoystickID id) {
        auto it = std::find_if(sticks.begin(), sticks.end(), [&](const Stick& s) { return s.id == id; });
        if (it == sticks.end()) return;
        // Buttons are released and axes zeroed so bindings do not stay held after unplugging. The
        // entries remain for the next pad in this slot.
        for (int i = 0; i < SDL_JoystickNumButtons(it->joystick); ++i) table.Release(JoyButton(it->slot, i));
        for (int i = 0; i < static_cast<int>(it->trigger.size()); ++i) table.SetValue(JoyAxis(it->slot, i), 0.0f);
        SDL_JoystickClose(it->joystick);
        sticks.erase(it);
    }

    void SetPointer(Sint32 x, Sint32 y) {
        table.SetValue(mouse_pointer[0], static_cast<float>(x));
        table.SetValue(mouse_pointer[1], static_cast<float>(y));
    }

    void Take(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) break;
            SDL_Keycode key = event.key.keysym.sym;
            // This is the same fallback KeyNames used, so event names and listed names agree.
            if (key == SDLK_UNKNOWN) key = KeycodeOf(event.key.keysym.scancode);
            std::string name = KeyControl(key);
            if (name.empty()) break;
            // The lazy scan must run first: inserting into an empty set would make it non-empty
            // and skip the scan for good.
            KeyNames();
            key_names.insert(name);
            if (event.type == SDL_KEYDOWN)
                table.Press(name);
            else
                table.Release(name);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Button events also carry a position, so the pointer is right at the moment of a
            // click.
            SetPointer(event.button.x, event.button.y);
            // Only buttons 1 to 3 are tracked; other buttons are ignored.
            if (event.button.button >= 1 && event.button.button <= 3) {
                const char* name = mouse_buttons[event.button.button - 1];
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    table.Press(name);
                else
                    table.Release(name);
            }
            break;
        case SDL_MOUSEMOTION: SetPointer(event.motion.x, event.motion.y); break;
        case SDL_JOYAXISMOTION:
            if (Stick* stick = FindStick(event.jaxis.which)) {
                int axis = event.jaxis.axis;
                // Axes beyond the count seen at open are ignored.
                if (axis < static_cast<int>(stick->trigger.size()))
                    table.SetValue(JoyAxis(stick->slot, axis), AxisValue(event.jaxis.value, Trigger(*stick, axis)));
            }
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (Stick* stick = FindStick(event.jbutton.which)) {
                std::string name = JoyButton(stick->slot, event.jbutton.button);
                if (event.type == SDL_JOYBUTTONDOWN)
                    table.Press(name);
                else
                    table.Release(name);
            }
            break;
        case SDL_JOYDEVICEADDED:
            // Here which is a device index; in the removal case below it is an instance id, and
            // unknown ids are ignored.
            if (joysticks_started) OpenJoystick(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED: CloseJoystick(event.jdevice.which); break;
        default: break;
        }
    }

    ControlTable table; // outlives every restart: handed-out values point into it
    std::vector<Stick> sticks;
    std::set<std::string> key_names;
    bool started = false;
    bool joysticks_started = false;
    // running starts true so a caller polling Running before Init does not stop at once.
    bool running = true;
};

} // namespace

namespace Backends {
// The back end starts unstarted: Loop and Quit do nothing until Init succeeds.
Input::Base::Core* NewSDLInput() { return new SDLInput; }
} // namespace Backends

} // namespace Vorpane
