// The live input values (buttons, axes) and the per-name state table that back ends fill.
#include "vorpane/input.h"

#include <utility>

namespace Vorpane {
namespace Input {
namespace Base {

Button::Button() : state(), press(false) {}

Button::Button(std::shared_ptr<const ControlState> state, bool press) : state(std::move(state)), press(press) {}

Button::operator bool() const {
    if (!state) return false;
    return press ? state->pressed : state->held;
}

Axis::Axis() : mode(Unbound) {}

Axis::Axis(std::string name, const Button& neg, const Button& pos)
    : name(std::move(name)), mode(Pair), neg(neg), pos(pos) {}

Axis::Axis(std::string name, std::shared_ptr<const ControlState> state)
    : name(std::move(name)), mode(state ? Analog : Unbound), state(std::move(state)) {}

Axis& Axis::operator=(const Button& button) {
    // The axis becomes the button alone; the name stays, since callers label the axis, not the key.
    mode = Single;
    state.reset();
    neg = Button();
    pos = button;
    return *this;
}

Axis::operator float() const {
    switch (mode) {
    case Analog: return state->value;
    case Pair: {
        float value = 0.0f;
        if (neg) value -= 1.0f;
        if (pos) value += 1.0f;
        return value;
    }
    case Single: return pos ? 1.0f : 0.0f;
    case Unbound: break;
    }
    return 0.0f;
}

std::shared_ptr<ControlState> ControlTable::Get(const std::string& name) {
    std::shared_ptr<ControlState>& slot = states[name];
    if (!slot) slot = std::make_shared<ControlState>();
    return slot;
}

void ControlTable::BeginFrame() {
    for (auto& entry : states) entry.second->pressed = false;
}

void ControlTable::Press(const std::string& name) {
    ControlState& state = *Get(name);
    // A second down without an up in between (a lost release) is not a new press.
    if (state.held) return;
    state.held = true;
    state.pressed = true;
}

void ControlTable::Release(const std::string& name) {
    // The press stays flagged until the next frame, so a tap inside one frame is still seen.
    Get(name)->held = false;
}

void ControlTable::SetValue(const std::string& name, float value) { Get(name)->value = value; }

void ControlTable::ResetAll() {
    for (auto& entry : states) *entry.second = ControlState();
}

Button ControlTable::HeldButton(const std::string& name) {
    if (name.empty()) return Button();
    return Button(Get(name), false);
}

Button ControlTable::PressButton(const std::string& name) {
    if (name.empty()) return Button();
    return Button(Get(name), true);
}

Axis ControlTable::AnalogAxis(const std::string& name) {
    if (name.empty()) return Axis();
    return Axis(name, Get(name));
}

} // namespace Base
} // namespace Input
} // namespace Vorpane
