// A mode whose title comes from a library of its own: copied without that library, it cannot load.
#include "fixture.h"

extern "C" const char* loader_dep_title();

namespace {

plugin_def mode = loader_fixture::Ruleset_Record("dependent", loader_dep_title(), "Never filed.");
loader_fixture::Registrar mode_registrar(&mode);

} // namespace
