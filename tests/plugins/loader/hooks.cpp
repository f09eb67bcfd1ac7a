// A game plug-in "tracker". Its hooks leave marks in the core's score so that a test can tell
// which of them it called.
#include "fixture.h"

namespace {

void Tracker_Hook() { total_score += 100; }
void Tracker_Frame() { total_score += 1; }

plugin_def Tracker_Record() {
    plugin_def def;
    def.kind = plugin_kind_game;
    def.name = "tracker";
    def.hook = Tracker_Hook;
    def.frameHook = Tracker_Frame;
    return def;
}

plugin_def tracker = Tracker_Record();
loader_fixture::Registrar tracker_registrar(&tracker);

} // namespace
