// The snake: a head that chases the player on a slanted course, trailing 24 discs on joints.
// The discs are bare bodies with no object: they block bullets and push the player, harmlessly.
#pragma once

#include <string>
#include <vector>

#include "objects/common.h"

namespace objects {
namespace snake {

/// The game's world must exist while a snake is made or deleted: the tail lives in it. Deletion
/// bursts and removes every tail disc, whether or not the head was killed.
class UNITPAK_API snake : public base {
    UNITPAK_KIND_FUNCTIONS(snake);

    /// Someone who moves the head takes the whole tail along, stacked on it.
    void postProcess() override;

    std::vector<b2Body*> segments; ///< the head's own body, then the tail in chain order

    static unitpak::Sprite* sprite;  ///< the head
    static unitpak::Sprite* sprite2; ///< a tail disc
    static unitpak::Sound* sounds;
};

constexpr int tail_length = 24;

} // namespace snake
} // namespace objects
