// Files "pinwheel" while loading and exports a second record of the same id as "plugin_info".
#include "fixture.h"

namespace {

plugin_def pinwheel = loader_fixture::Object_Record("pinwheel", "Pinwheel (static)");
loader_fixture::Registrar pinwheel_registrar(&pinwheel);

} // namespace

extern "C" {
__attribute__((visibility("default"))) plugin_def plugin_info =
    loader_fixture::Object_Record("pinwheel", "Pinwheel (exported)");
}
