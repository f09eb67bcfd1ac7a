// The splitter and the small splitter it leaves: chasers with a circling wobble.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {

class UNITPAK_API splitter : public base {
public:
    splitter(float x, float y);
    /// A splitter the player destroyed leaves two small splitters near its place.
    ~splitter() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    float steerX = 0; ///< steering toward the target, held to [-15, 15]
    float steerY = 0;

    static std::string nname;
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
    static float wobble; ///< the wobble's amplitude; negative until the first steering
};

class UNITPAK_API splitter_small : public base {
public:
    splitter_small(float x, float y);
    ~splitter_small() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    float steerX = 0;
    float steerY = 0;

    static std::string nname;
    static unitpak::Sprite* sprite;
    static float wobble;
};

} // namespace objects
