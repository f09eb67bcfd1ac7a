// The SDL input core fed with injected events (no window), its live values, and the null core.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vorpane/backends.h"

namespace {

using Vorpane::Input::Base::Axis;
using Vorpane::Input::Base::Button;
using Vorpane::Input::Base::ControlTable;
using Vorpane::Input::Base::Core;
using Vorpane::Input::Base::InputDevice;

// Builds a key event whose type and state agree, and fills both the keycode and its scancode so
// the core can read either. A failed push trips the ASSERT, which returns only from this helper:
// the caller goes on without the event, and gtest still marks the test failed.
void PushKey(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Every click carries the fixed position (10, 20). ThePointerIsInWindowPixels relies on those
// numbers to see that a button event moves the pointer too.
void PushMouseButton(Uint8 button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = 10;
    event.button.y = 20;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Only the absolute position is set; the relative fields stay zero from the value-initialised
// event.
void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class SDLInput : public ::testing::Test {
protected:
    // A failed Init ends SetUp early, yet TearDown still runs and quits the core, so TearDown only
    // checks that NewSDLInput gave a core at all.
    void SetUp() override {
        core.reset(Vorpane::Backends::NewSDLInput());
        ASSERT_TRUE(core->Init());
        core->Loop(); // whatever SDL queued at start (joystick arrivals) is taken in first
    }
    void TearDown() override {
        if (core) core->Quit();
    }

    // The test owns the core, and Quit in TearDown runs before the unique_ptr destroys it.
    std::unique_ptr<Core> core;
};

// Each row is one Loop: the events pushed before it, then what a press value and a held value must
// read after it. A press lasts exactly the Loop that took a non-repeat key-down, even when the
// release comes in the same Loop: {Down, Up} gives pressed true and held false. Repeats neither
// press again nor release. The last event of the Loop decides held, so {Down, Up, Down} ends held.
TEST_F(SDLInput, APressIsReportedByOneLoopAndHeldUntilTheRelease) {
    enum Ev { Down, Up, Repeat };
    struct Step {
        std::vector<Ev> events;
        bool pressed;
        bool held;
    };
    const Step steps[] = {
        {{Down}, true, true},
        {{}, false, true},
        {{Repeat, Repeat}, false, true},
        {{Up}, false, false},
        {{}, false, false},
        {{Down, Up}, true, false},
        {{}, false, false},
        {{Down, Up, Down}, true, true},
        {{Up}, false, false},
    };
    // Taken once, before any event: the values follow the state from then on.
    Button held = core->GetButton("keyboard.a");
    Button pressed = core->GetButtonPress("keyboard.a");
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        // Repeat pushes a key-down with the repeat flag set, since ev != Up is true for it.
        for (Ev ev : step.events) PushKey(SDLK_a, ev != Up, ev == Repeat);
        core->Loop();
        // The values taken before the loop and those asked for afresh must agree at every step.
        // That shows a Button follows the shared state rather than holding a copy of it.
        EXPECT_EQ(bool(pressed), step.pressed);
        EXPECT_EQ(bool(held), step.held);
        EXPECT_EQ(bool(core->GetButtonPress("keyboard.a")), step.pressed);
        EXPECT_EQ(bool(core->GetButton("keyboard.a")), step.held);
    }
}

// Each control is held alone. It must answer to its name as held and pressed, and every other name
// must stay unheld, so no two names share one state. It is released before the next case so the
// cases never overlap. The left, middle and right mouse buttons take the names b1, b2 and b3 in
// that order.
TEST_F(SDLInput, ControlNames) {
    struct Case {
        SDL_Keycode key; // 0: a mouse button
        Uint8 button;
        const char* name;
    };
    const Case cases[] = {
        {SDLK_w, 0, "keyboard.w"},           {SDLK_LSHIFT, 0, "keyboard.left shift"},
        {SDLK_RETURN, 0, "keyboard.return"}, {SDLK_ESCAPE, 0, "keyboard.escape"},
        {SDLK_SPACE, 0, "keyboard.space"},   {SDLK_UP, 0, "keyboard.up"},
        {SDLK_SEMICOLON, 0, "keyboard.;"},   {0, SDL_BUTTON_LEFT, "mouse.b1"},
        {0, SDL_BUTTON_MIDDLE, "mouse.b2"},  {0, SDL_BUTTON_RIGHT, "mouse.b3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.key)
            PushKey(c.key, true);
        else
            PushMouseButton(c.button, true);
        core->Loop();
        EXPECT_TRUE(core->GetButton(c.name));
        EXPECT_TRUE(core->GetButtonPress(c.name));
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(core->GetButton(other.name)) << other.name;
            }
        }
        if (c.key)
            PushKey(c.key, false);
        else
            PushMouseButton(c.button, false);
        core->Loop();
        EXPECT_FALSE(core->GetButton(c.name));
    }
}

// Before any motion the pointer reads 0. After it, both the Axis values taken first and a fresh
// GetAxis give the event's pixel position unscaled.
TEST_F(SDLInput, ThePointerIsInWindowPixels) {
    Axis x = core->GetAxis("mouse.x");
    Axis y = core->GetAxis("mouse.y");
    EXPECT_EQ(float(x), 0.0f);
    PushMotion(321, 45);
    core->Loop();
    EXPECT_EQ(float(x), 321.0f);
    EXPECT_EQ(float(y), 45.0f);
    EXPECT_EQ(float(core->GetAxis("mouse.x")), 321.0f);
    PushMouseButton(SDL_BUTTON_LEFT, true); // a click carries the position too
    core->Loop();
    EXPECT_EQ(float(x), 10.0f);
    EXPECT_EQ(float(y), 20.0f);
}

// An axis is made from keys three ways: a pair of negative and positive buttons, an Axis assigned
// from a single Button, and GetAxis asked for a key name. The pair reads −1 or +1 for one side and
// 0 when both or neither are held; the single Button and the asked key read 1 while held.
TEST_F(SDLInput, AxesFromButtons) {
    Axis pair("", core->GetButton("keyboard.left"), core->GetButton("keyboard.right"));
    Axis single;
    single = core->GetButton("keyboard.left");
    Axis asked = core->GetAxis("keyboard.right");
    struct Case {
        bool left, right;
        float pair, single, asked;
    };
    const Case cases[] = {
        {false, false, 0, 0, 0},
        {true, false, -1, 1, 0},
        {false, true, 1, 0, 1},
        {true, true, 0, 1, 1},
    };
    bool left = false, right = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << c.right);
        // A key is pushed only when its state changes, so no case sends a second key-down for a
        // key already held.
        if (c.left != left) PushKey(SDLK_LEFT, c.left);
        if (c.right != right) PushKey(SDLK_RIGHT, c.right);
        left = c.left;
        right = c.right;
        core->Loop();
        EXPECT_EQ(float(pair), c.pair);
        EXPECT_EQ(float(single), c.single);
        EXPECT_EQ(float(asked), c.asked);
    }
}

// Copies made by construction and by assignment follow the same state as the originals. Quit drops
// every held button and zeroes the pointer in all of them. After Init the same objects, never
// asked for again, read the new events.
TEST_F(SDLInput, ValuesStayLiveAcrossCopiesAndARestart) {
    Button held = core->GetButton("keyboard.a");
    Button copy = held;
    Axis pointer = core->GetAxis("mouse.x");
    Axis pointer_copy;
    pointer_copy = pointer;

    PushKey(SDLK_a, true);
    PushMotion(7, 8);
    core->Loop();
    EXPECT_TRUE(copy);
    EXPECT_EQ(float(pointer_copy), 7.0f);

    // A stopped core lets go of everything, and a started one feeds the same values again.
    core->Quit();
    EXPECT_FALSE(held);
    EXPECT_FALSE(copy);
    EXPECT_EQ(float(pointer_copy), 0.0f);
    ASSERT_TRUE(core->Init());
    PushKey(SDLK_a, true);
    PushMotion(9, 10);
    core->Loop();
    EXPECT_TRUE(held);
    EXPECT_TRUE(copy);
    EXPECT_EQ(float(pointer), 9.0f);
    EXPECT_EQ(float(pointer_copy), 9.0f);
}

// window_close is a local tag that only has to differ from SDL_QUIT. Either event ends Running at
// the next Loop, and a further Loop does not bring it back. Only Quit followed by Init does, which
// the loop does before the next kind and the last check confirms.
TEST_F(SDLInput, QuitOrAClosedWindowEndsRunning) {
    const Uint32 window_close = 1;
    for (Uint32 kind : {Uint32(SDL_QUIT), window_close}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(core->Running());
        SDL_Event event{};
        if (kind == window_close) {
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_CLOSE;
        } else {
            event.type = SDL_QUIT;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        core->Loop();
        EXPECT_FALSE(core->Running());
        core->Loop();
        EXPECT_FALSE(core->Running()) << "running came back without a restart";
        core->Quit();
        ASSERT_TRUE(core->Init());
    }
    EXPECT_TRUE(core->Running());
}

// The names cover the empty string, a bare device or trailing dot, wrong case, mouse buttons
// outside b1 to b3 and unknown mouse axes. They also cover joystick names with no number or a
// leading zero, a missing or negative index, and unknown kinds. None may read held, pressed or
// moved, even while every real control is active.
TEST_F(SDLInput, EmptyAndUnknownNamesAreUnbound) {
    // Everything that could be aliased is held or moved while the names are read.
    PushKey(SDLK_a, true);
    PushKey(SDLK_LSHIFT, true);
    for (Uint8 b : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT}) PushMouseButton(b, true);
    PushMotion(50, 60);
    const char* names[] = {"",
                           "keyboard.",
                           "keyboard.A",
                           "keyboard.Left Shift",
                           "keyboard.no such key",
                           "a",
                           "mouse",
                           "mouse.b0",
                           "mouse.b4",
                           "mouse.B1",
                           "mouse.z",
                           "mouse.x.",
                           "joystick.button1",
                           "joystick01.button1",
                           "joystick0.button",
                           "joystick0.button-1",
                           "joystick0.axisx",
                           "joystick0.hat0",
                           "bogus"};
    // One Loop takes all the pushed events. The ASSERT proves they arrived, so the unbound results
    // below are not just an empty state.
    core->Loop();
    ASSERT_TRUE(core->GetButton("keyboard.a"));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(core->GetButton(name));
        EXPECT_FALSE(core->GetButtonPress(name));
        EXPECT_EQ(float(core->GetAxis(name)), 0.0f);
    }
    // The pointer is an axis, not a button.
    EXPECT_FALSE(core->GetButton("mouse.x"));
}

// The keyboard device lists the same names in buttons and presses and has no axes. Its map entries
// are live values: after one Loop a is pressed and held, after the next Loop only held.
TEST_F(SDLInput, TheKeyboardDeviceNamesEveryKey) {
    InputDevice keyboard = core->GetKeyboard();
    EXPECT_EQ(keyboard.name, "keyboard");
    for (const char* name : {"keyboard.a", "keyboard.left shift", "keyboard.return", "keyboard.f1", "keyboard.1"}) {
        EXPECT_EQ(keyboard.buttons.count(name), 1u) << name;
        EXPECT_EQ(keyboard.presses.count(name), 1u) << name;
    }
    EXPECT_EQ(keyboard.buttons.size(), keyboard.presses.size());
    EXPECT_TRUE(keyboard.axes.empty());

    PushKey(SDLK_a, true);
    core->Loop();
    EXPECT_TRUE(keyboard.presses["keyboard.a"]);
    EXPECT_TRUE(keyboard.buttons["keyboard.a"]);
    EXPECT_FALSE(keyboard.presses["keyboard.b"]);
    core->Loop();
    EXPECT_FALSE(keyboard.presses["keyboard.a"]);
    EXPECT_TRUE(keyboard.buttons["keyboard.a"]);
}

// GetDevices puts the keyboard first. The mouse keeps its x and y in pointer, not in axes, and
// lists its three buttons both as held and as pressed. The pointer entries read a motion in window
// pixels, and a right click shows only as a press of b3.
TEST_F(SDLInput, TheMouseKeepsItsPointerApartFromItsAxes) {
    std::vector<InputDevice> devices = core->GetDevices();
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "keyboard");
    const InputDevice* mouse = nullptr;
    for (const InputDevice& device : devices)
        if (device.name == "mouse") mouse = &device;
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->axes.empty());
    ASSERT_EQ(mouse->pointer.size(), 2u);
    ASSERT_EQ(mouse->pointer.count("mouse.x"), 1u);
    ASSERT_EQ(mouse->pointer.count("mouse.y"), 1u);
    for (const char* name : {"mouse.b1", "mouse.b2", "mouse.b3"}) {
        EXPECT_EQ(mouse->buttons.count(name), 1u) << name;
        EXPECT_EQ(mouse->presses.count(name), 1u) << name;
    }

    PushMotion(640, 480);
    core->Loop();
    EXPECT_EQ(float(mouse->pointer.at("mouse.x")), 640.0f);
    EXPECT_EQ(float(mouse->pointer.at("mouse.y")), 480.0f);
    PushMouseButton(SDL_BUTTON_RIGHT, true);
    core->Loop();
    EXPECT_TRUE(mouse->presses.at("mouse.b3"));
    EXPECT_FALSE(mouse->buttons.at("mouse.b1"));
}

// A virtual pad stands in for a real one: SDL feeds its values through the same events. Its
// axes all rest at the centre, so it cannot stand for a trigger.
TEST_F(SDLInput, JoysticksByNumber) {
    // Attaches a virtual game controller with 2 axes, 4 buttons and no hats. The Loop after
    // opening takes its arrival, so joystick0 exists before any names are asked for.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    core->Loop();

    // Controls are named by device number and index. An axis name asked for as a button stays
    // unbound.
    Axis stick = core->GetAxis("joystick0.axis0");
    Axis other = core->GetAxis("joystick0.axis1");
    Button button = core->GetButton("joystick0.button3");
    Button press = core->GetButtonPress("joystick0.button3");
    EXPECT_FALSE(core->GetButton("joystick0.axis1"));
    struct Case {
        Sint16 raw;
        float value;
    };
    // Raw readings map to about −1 to 1: 32767 gives 1, −32768 gives −1 and 16384 gives 0.5 within
    // the 1e-4 tolerance. Axis 1 is never moved and stays at 0 throughout.
    const Case cases[] = {{32767, 1.0f}, {-32768, -1.0f}, {16384, 0.5f}, {0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        SDL_JoystickSetVirtualAxis(pad, 0, c.raw);
        core->Loop();
        EXPECT_NEAR(float(stick), c.value, 1e-4);
        EXPECT_EQ(float(other), 0.0f);
    }
    // The stick is left fully pushed, so the check after the pad goes away shows a real drop to 0.
    SDL_JoystickSetVirtualAxis(pad, 0, 32767);

    SDL_JoystickSetVirtualButton(pad, 3, SDL_PRESSED);
    core->Loop();
    EXPECT_TRUE(button);
    EXPECT_TRUE(press);

    // The pad's device entry has as many buttons and axes as it was made with, and no pointer.
    const InputDevice* device = nullptr;
    std::vector<InputDevice> devices = core->GetDevices();
    for (const InputDevice& d : devices)
        if (d.name == "joystick0") device = &d;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->buttons.size(), 4u);
    EXPECT_EQ(device->buttons.count("joystick0.button3"), 1u);
    EXPECT_EQ(device->axes.size(), 2u);
    EXPECT_EQ(device->axes.count("joystick0.axis1"), 1u);
    EXPECT_TRUE(device->pointer.empty());

    // A pad that goes away lets go of its controls.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    core->Loop();
    EXPECT_FALSE(button);
    EXPECT_EQ(float(stick), 0.0f) << "a pad that went away still reads as pushed";
    for (const InputDevice& d : core->GetDevices()) EXPECT_NE(d.name, "joystick0");
}

// Default Button and Axis values, and an Axis built from two unbound Buttons, read as released and
// 0. Get hands back one state per name: equal for repeated asks, different for other names.
// ResetAll zeroes analog values and clears held and pressed buttons, and values taken before it
// see the change.
TEST(ControlTable, DefaultValuesAreUnboundAndTheTableKeepsOneStatePerName) {
    EXPECT_FALSE(Button());
    EXPECT_EQ(float(Axis()), 0.0f);
    EXPECT_EQ(float(Axis("", Button(), Button())), 0.0f);

    ControlTable table;
    EXPECT_FALSE(table.HeldButton(""));
    EXPECT_EQ(float(table.AnalogAxis("")), 0.0f);
    EXPECT_EQ(table.Get("x"), table.Get("x"));
    EXPECT_NE(table.Get("x"), table.Get("y"));

    Axis stick = table.AnalogAxis("stick");
    table.SetValue("stick", -0.5f);
    EXPECT_EQ(float(stick), -0.5f);
    EXPECT_EQ(stick.name, "stick");
    table.Press("k");
    table.ResetAll();
    EXPECT_EQ(float(stick), 0.0f);
    EXPECT_FALSE(table.HeldButton("k"));
    EXPECT_FALSE(table.PressButton("k"));
}

// The null core starts and runs, reports nothing held or moved, and still names a keyboard device.
// Every axis of every device it lists reads 0.
TEST(NullInput, RunsWithNothingHeld) {
    std::unique_ptr<Core> core(Vorpane::Backends::NewNullInput());
    ASSERT_TRUE(core->Init());
    core->Loop();
    EXPECT_TRUE(core->Running());
    EXPECT_FALSE(core->GetButton("keyboard.a"));
    EXPECT_FALSE(core->GetButtonPress("keyboard.a"));
    EXPECT_EQ(float(core->GetAxis("mouse.x")), 0.0f);
    EXPECT_EQ(core->GetKeyboard().name, "keyboard");
    for (const InputDevice& device : core->GetDevices())
        for (const auto& axis : device.axes) EXPECT_EQ(float(axis.second), 0.0f);
    core->Quit();
}

} // namespace
