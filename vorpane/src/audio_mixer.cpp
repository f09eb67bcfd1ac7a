#include "vorpane/backends.h"
namespace Vorpane { namespace Backends {
Audio::Base::Core* NewMixerAudio() { return nullptr; }
Audio::Base::Core* NewNullAudio() { return nullptr; }
}}
