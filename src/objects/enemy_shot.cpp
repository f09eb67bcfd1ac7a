#include "objects/enemy_shot.h"

namespace unitpak {

objects::base* Fire_Enemy_Bullet(float x, float y, double vx, double vy) {
    objects::base* b = Object_Add("bullet", x, y);
    if (!b) return nullptr;
    b->categoryBits |= category_enemy;
    b->maskBits |= category_player;
    b->refilter();
    b->vx = vx;
    b->vy = vy;
    b->postProcess();
    return b;
}

} // namespace unitpak
