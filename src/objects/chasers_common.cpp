// Targets that the chasing enemies ask for.
#include "objects/chasers.h"

namespace objects {

base* First_Player() { return Object_First_Player(); }

base* Mode_Target() { return ruleset ? ruleset->getTarget() : nullptr; }

} // namespace objects
