// Out-of-line destructors of the engine's abstract bases, so each has one home in libvorpane.
#include "vorpane/frame_clock.h"
#include "vorpane/vorpane.h"

namespace Vorpane {

Core::~Core() = default;
Utility::~Utility() = default;
FrameClock::~FrameClock() = default;

namespace Video {
namespace Base {
Sprite::~Sprite() = default;
} // namespace Base
} // namespace Video

namespace Audio {
namespace Base {
Sound::~Sound() = default;
} // namespace Base
} // namespace Audio

} // namespace Vorpane
