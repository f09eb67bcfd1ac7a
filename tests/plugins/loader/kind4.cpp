// A record of a kind the core does not know.
#include "fixture.h"

namespace {

plugin_def Odd_Record() {
    plugin_def def;
    def.kind = 4;
    def.name = "oddity";
    def.title = "Oddity";
    return def;
}

plugin_def oddity = Odd_Record();
loader_fixture::Registrar oddity_registrar(&oddity);

} // namespace
