// The bullet: the player's shot, and with two more collision bits the enemies' shot.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {

class UNITPAK_API bullet : public base {
public:
    /// Neither counted nor logged; spawnId stays 0. The maker sets vx, vy (and angle), then
    /// calls postProcess.
    bullet(float x, float y);
    ~bullet() override;
    /// Flies straight; dies when turned by more than 2 degrees, nearly still, or past age 500.
    void ai() override;
    void onDraw() override;
    /// Dies at any touch but another bullet's.
    void onCollision(short category, base* other) override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    bool headingSet = false; ///< angle holds the heading of the velocity

    static std::string nname;       ///< "Bullet"
    static unitpak::Sprite* sprite; ///< "bullet.png"
    static unitpak::Sound* sounds;  ///< "bullet1.wav", played at every shot
};

} // namespace objects
