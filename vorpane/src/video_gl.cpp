#include "vorpane/backends.h"
namespace Vorpane { namespace Backends {
Video::Base::Core* NewOpenGLVideo() { return nullptr; }
Video::Base::Core* NewNullVideo() { return nullptr; }
}}
