// The frame-loop test plug-in: a minimal player, a few probe kinds and a test mode whose
// behaviour the tests script through the control block that the plug-in exports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/vexa.h"

namespace testpak {

/// The probe kinds, by id.
enum Variant {
    Enemy,    ///< "tp_enemy": circle of 10 px, enemy, collides with everything, score 10
    Bullet,   ///< "tp_bullet": circle of 3 px, player bullet (0x80 / 0x12f), dies at a wall or after 90 frames
    Button,   ///< "tp_button": circle of 12 px, button (0x100 / 0x1f), a sensor
    Harmless, ///< "tp_harmless": an enemy whose mask field lacks the player (its body still collides)
    Big,      ///< "tp_big": enemy circle of 20 px
    Splitter, ///< "tp_splitter": enemy that leaves two "tp_enemy" where it is killed
};

/// A scriptable field object. Every frame call is logged when the control block asks for it.
class probe : public objects::base {
public:
    probe(float x, float y, Variant variant);
    ~probe() override;
    void ai() override;
    void onDraw() override;
    void drawFX() override;
    void postProcess() override;
    void onCollision(short category, objects::base* other) override;
    void loadGraphics() override {}

    Variant variant;
    std::string tag; ///< the name in the log: the id and the spawn number unless a test renames it
};

class mode;

/// What a test sets before a game and reads afterwards. Reset() gives the defaults.
struct Control {
    bool log = false;                ///< record the events below
    std::vector<std::string> events; ///< "init", "main", "death", "bomb", "ai:<tag>", "fx:<tag>",
                                     ///< "post:<tag>", "hit:<tag>:<category>:<other tag or wall>",
                                     ///< "draw:<tag>", "delete:<tag>", "hook", "~mode"
    // The mode's set-up.
    int16_t gridW = 1360, gridH = 1020;
    int8_t startLives = 3, startBombs = 0;
    bool makePlayer = true;
    double playerX = 0, playerY = 0; ///< 0, 0: the arena centre
    unsigned extraSlots = 0;         ///< bit i (1 to 3): one more player stored in slot i
    bool shieldCounts = true;        ///< the player's ai advances its shield timer
    bool draw = true;                ///< kinds issue their video calls

    std::function<void(mode&)> onInit;                        ///< end of the mode's init
    std::function<void(mode&)> onMain;                        ///< the mode's main
    std::function<void(probe&)> onAi;                         ///< each probe's ai (after its own)
    std::function<void(probe&, short, objects::base*)> onHit; ///< replaces a probe's collision rule
    std::function<void(probe&)> onDelete;                     ///< each probe's destructor
    std::function<void(objects::player&)> onPlayerAi;         ///< the player's ai (after its own)

    /// Releases the statics that point into an engine a test is about to drop (sprites, sounds).
    void (*resetStatics)() = nullptr;

    void Log(const std::string& event) {
        if (log) events.push_back(event);
    }
    void Reset() {
        void (*keep)() = resetStatics;
        *this = Control();
        resetStatics = keep;
    }
};

/// The test mode, registered as "testmode".
class mode : public rulesets::base {
public:
    ~mode() override;
    void init() override;
    void main() override;
    void onDeath() override;
    void onBomb() override;
};

/// The display name of every probe.
inline const char* const probe_name = "Probe";

/// The tag of an object for the log: a probe's tag, "player", or "wall" for none.
inline std::string Tag(objects::base* o) {
    if (!o) return "wall";
    if (o->name == probe_name) return static_cast<probe*>(o)->tag;
    if (o->name == "Player") return "player";
    return o->name;
}

/// The probe behind an object of a probe kind, else null.
inline probe* As_Probe(objects::base* o) { return o && o->name == probe_name ? static_cast<probe*>(o) : nullptr; }

} // namespace testpak

/// The control block, looked up by name in the loaded plug-in.
extern "C" __attribute__((visibility("default"))) testpak::Control* testpak_control();
