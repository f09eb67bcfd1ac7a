// The input back end with no devices: for tests and runs without a window. Nothing is ever held.
#include "vorpane/backends.h"

namespace Vorpane {
namespace {

using Input::Base::Axis;
using Input::Base::Button;
using Input::Base::InputDevice;

class NullInput : public Input::Base::Core {
public:
    bool Init() override { return true; }
    void Loop() override {}
    void Quit() override {}
    bool Running() override { return true; }
    Button GetButton(std::string) override { return Button(); }
    Button GetButtonPress(std::string) override { return Button(); }
    Axis GetAxis(std::string) override { return Axis(); }

    InputDevice GetKeyboard() override {
        InputDevice keyboard;
        keyboard.name = "keyboard";
        return keyboard;
    }

    std::vector<InputDevice> GetDevices() override { return {GetKeyboard()}; }
};

} // namespace

namespace Backends {
Input::Base::Core* NewNullInput() { return new NullInput; }
} // namespace Backends

} // namespace Vorpane
