// A mode "default" whose title tells which build of this file was filed.
#include "fixture.h"

namespace {

plugin_def mode = loader_fixture::Ruleset_Record("default", LOADER_MODE_TITLE, "Clear the field.");
loader_fixture::Registrar mode_registrar(&mode);

} // namespace
