/*
 * Defines the random-spawn query callback, which accepts every fixture reported to it.
 */
#include "rulesets/base.h"

namespace rulesets {
bool RandSpawnCallback::ReportFixture(b2Fixture*) { return true; }
}
