// Two object kinds and a mode, filed from static initialisers.
#include "fixture.h"

namespace {

using namespace loader_fixture;

plugin_def diamond = Object_Record("diamond", "Diamond");
Registrar diamond_registrar(&diamond);
plugin_def quark = Object_Record("quark", "Quark");
Registrar quark_registrar(&quark);
plugin_def survival = Ruleset_Record("survival", "Survival", "Stay alive.\nAs long as you can.");
Registrar survival_registrar(&survival);

} // namespace
