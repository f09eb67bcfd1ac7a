// The snake: a head that chases the player on a slanted course, trailing 24 discs on joints.
// The discs are bare bodies with no object: they block bullets and push the player, harmlessly.
#pragma once

#include <string>
#include <vector>

#include "objects/common.h"

namespace objects {
namespace snake {

class UNITPAK_API snake : public base {
public:
    /// Needs the game's world: the tail is made in it.
    snake(float x, float y);
    /// Bursts and removes every tail disc, whether or not the head was killed.
    ~snake() override;
    void ai() override;
    void onDraw() override;
    /// Someone who moves the head takes the whole tail along, stacked on it.
    void postProcess() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    std::vector<b2Body*> segments; ///< the head's own body, then the tail in chain order

    static std::string nname;
    static unitpak::Sprite* sprite;  ///< the head
    static unitpak::Sprite* sprite2; ///< a tail disc
    static unitpak::Sound* sounds;
};

constexpr int tail_length = 24;

} // namespace snake
} // namespace objects
