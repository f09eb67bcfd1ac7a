// The input core with its live values: buttons, axes and devices, named by control
// ("keyboard.w", "keyboard.left shift", "mouse.b1", "mouse.x", "joystick0.axis1").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorpane/core.h"
#include "vorpane/export.h"

namespace Vorpane {
namespace Input {
namespace Base {

/// The live state of one control, kept by the input core under the control's name for the
/// whole run, so values handed out stay live across copies and across a restart of the core.
struct ControlState {
    bool held = false;    ///< down now
    bool pressed = false; ///< went down since the previous input Loop
    float value = 0.0f;   ///< an axis: -1 to 1 for sticks and triggers, window pixels for the pointer
};

/// True while the control is held (or, from GetButtonPress, in the frame it went down).
/// A default Button is unbound and always false.
class VORPANE_API Button {
public:
    Button();
    Button(std::shared_ptr<const ControlState> state, bool press);
    operator bool() const;

private:
    std::shared_ptr<const ControlState> state;
    bool press;
};

/// A value from -1 to 1 (or pixels for the pointer): an analog control, a pair of buttons, or
/// one button (1 while held). A default Axis is unbound and always 0.
class VORPANE_API Axis {
public:
    Axis();
    /// -1 while neg alone is held, +1 while pos alone is held, else 0.
    Axis(std::string name, const Button& neg, const Button& pos);
    /// An analog control of the input core.
    Axis(std::string name, std::shared_ptr<const ControlState> state);
    /// 1 while the button is true, else 0.
    Axis& operator=(const Button& button);
    operator float() const;

    std::string name;

private:
    enum Mode : unsigned char { Unbound, Analog, Pair, Single };
    Mode mode;
    std::shared_ptr<const ControlState> state;
    Button neg;
    Button pos;
};

/// One input device and every control it has, by control name.
struct VORPANE_API InputDevice {
    std::string name;
    std::map<std::string, Button> buttons; ///< true while held
    std::map<std::string, Button> presses; ///< true in the frame the control went down
    std::map<std::string, Axis> axes;      ///< sticks and triggers; at rest within ±0.1
    std::map<std::string, Axis> pointer;   ///< absolute axes (the mouse pointer), never "moved"
};

/// The state table that an input back end keeps: one ControlState per control name, made on
/// first use and kept for the whole life of the table.
class VORPANE_API ControlTable {
public:
    std::shared_ptr<ControlState> Get(const std::string& name);
    /// Forgets the presses of the previous frame; call before taking in the frame's events.
    void BeginFrame();
    void Press(const std::string& name);
    void Release(const std::string& name);
    void SetValue(const std::string& name, float value);
    /// Everything released and at rest (a stopped core).
    void ResetAll();

    /// Unbound for an empty name.
    Button HeldButton(const std::string& name);
    Button PressButton(const std::string& name);
    Axis AnalogAxis(const std::string& name);

private:
    std::map<std::string, std::shared_ptr<ControlState>> states;
};

/// The input core; Loop renews the state once per frame, so a press is reported by exactly one Loop.
class VORPANE_API Core : public Vorpane::Core {
public:
    /// False once the window was asked to close.
    virtual bool Running() = 0;
    /// Held state of a control; an empty or unknown name gives an unbound Button.
    virtual Button GetButton(std::string control) = 0;
    /// True in the frame the control went down.
    virtual Button GetButtonPress(std::string control) = 0;
    /// An analog control (stick, trigger, "mouse.x"); an empty or unknown name gives an unbound Axis.
    virtual Axis GetAxis(std::string control) = 0;
    virtual InputDevice GetKeyboard() = 0;
    /// The keyboard, the mouse and every joystick.
    virtual std::vector<InputDevice> GetDevices() = 0;
};

} // namespace Base
} // namespace Input
} // namespace Vorpane
