// Stand-ins for the kinds that are not built yet: their ids are registered, but they create
// nothing (Object_Add gives null, as for an unknown id) and have no graphics. Each kind's own
// source replaces its three functions here.
#include "objects/kinds.h"

namespace unitpak {

#define UNITPAK_PENDING(Prefix)                                  \
    objects::base* Prefix##_Create(float, float) { return nullptr; } \
    bool Prefix##_Preload(int) { return true; }                  \
    void Prefix##_Reset() {}

UNITPAK_PENDING(Splitter)
UNITPAK_PENDING(Splitter_Small)
UNITPAK_PENDING(Asteroid)
UNITPAK_PENDING(Snake)
UNITPAK_PENDING(Turret)
UNITPAK_PENDING(Bomb)
UNITPAK_PENDING(Vortex)

} // namespace unitpak
