// The bomb: sits still, spins once armed, and scatters a ring of eight enemy bullets when the
// player destroys it.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {
namespace bomb {

class UNITPAK_API bomb : public base {
public:
    bomb(float x, float y);
    /// Only a bomb the player destroyed scatters its bullets.
    ~bomb() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname;
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
};

} // namespace bomb
} // namespace objects
