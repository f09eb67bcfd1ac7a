// The enemies' shot: an ordinary bullet turned to the enemy side and started inside the arena.
#include "objects/enemy_shot.h"

namespace unitpak {

objects::base* Fire_Enemy_Bullet(float x, float y, double vx, double vy) {
    objects::base* b = Object_Add("bullet", x, y);
    if (!b) return nullptr;
    b->categoryBits |= category_enemy;
    b->maskBits |= category_player;
    b->refilter();
    // A maker against a wall would start the shot beyond it, to fly off outside the arena for
    // the rest of its life; from the wall's edge it is spent on the wall at once instead.
    Object_Clamp(b);
    b->vx = vx;
    b->vy = vy;
    b->postProcess();
    return b;
}

} // namespace unitpak
