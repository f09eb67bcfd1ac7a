// The drifting and chasing enemies: pinwheel, diamond, dodger, quark, proton and spinner. Each dies
// by the default collision rule.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {

/// Sits for ten frames, then drifts in a random straight line, spinning.
class UNITPAK_API pinwheel : public base {
public:
    pinwheel(float x, float y);
    ~pinwheel() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname;
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
};

/// Steers toward the target, breathing.
class UNITPAK_API diamond : public base {
public:
    diamond(float x, float y);
    ~diamond() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname;
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
};

/// Steers toward the target and jumps away from bullets closer than 50 px.
class UNITPAK_API dodger : public base {
public:
    dodger(float x, float y);
    ~dodger() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname;
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
};

/// Spirals toward the target, turning clockwise on the screen.
class UNITPAK_API quark : public base {
public:
    quark(float x, float y);
    ~quark() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname;
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
};

/// Spirals toward the target, turning counter-clockwise; worth nothing.
class UNITPAK_API proton : public base {
public:
    proton(float x, float y);
    ~proton() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname;
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
};

namespace spinner {

/// Accelerates toward the player and spins with its speed.
class UNITPAK_API spinner : public base {
public:
    spinner(float x, float y);
    ~spinner() override;
    void ai() override;
    void onDraw() override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    static std::string nname; ///< "Spiner", as it has always been shown
    static unitpak::Sprite* sprite;
    static unitpak::Sound* sounds;
};

} // namespace spinner

/// The first object whose category field holds the player bit, or null.
base* First_Player();
/// The mode's target, or null without a mode.
base* Mode_Target();

} // namespace objects
