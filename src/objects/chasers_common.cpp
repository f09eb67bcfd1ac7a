// Targets that the chasing enemies ask for.
#include "objects/chasers.h"

namespace objects {

base* First_Player() {
    for (base* o : obj)
        if (o && (o->categoryBits & category_player)) return o;
    return nullptr;
}

base* Mode_Target() { return ruleset ? ruleset->getTarget() : nullptr; }

} // namespace objects
