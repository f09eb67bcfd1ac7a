#include "vorpane/backends.h"
namespace Vorpane { namespace Backends {
Input::Base::Core* NewSDLInput() { return nullptr; }
Input::Base::Core* NewNullInput() { return nullptr; }
}}
