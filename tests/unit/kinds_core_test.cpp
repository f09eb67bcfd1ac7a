// The player, the bullet, the button and the drifting and chasing enemies, driven through the real
// core on the recording engine: their records and construction, the filters of their first frames,
// their graphics, how they die and score, and their behaviour frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "objects/bullet.h"
#include "objects/chasers.h"
#include "support/kinds.h"

namespace {

using kindtest::KindRow;
using KindsCore = kindtest::KindsTest;

// ---- the table over the ids ----

TEST_F(KindsCore, EachKindIsMadeByItsId) {
    const KindRow rows[] = {
        {"pinwheel", "Pinwheel", "Pinwheel", 50, ui_pink, 0.01, false, 0x20, 0x0f, 0x20, 0x1ff, true, true,
         "beep1.wav", true, {"pinwheel.png"}, 91},
        {"button", "Button", "Button", 0, 0xffffffff, 24, true, 0x100, 0x1f, 0x100, 0x1ff, true, false, "", false,
         {"button.png"}, 0},
        {"spinner", "Spinner", "Spiner", 100, 0xaa0000ff, 24, false, 0x20, 0x1ff, 0x20, 0x1ff, true, true,
         "2-subwooferbomb.wav", true, {"spinner.png"}, 91},
        {"bullet", "Bullet", "Bullet", 0, 0xffffffff, 0.01, false, 0x80, 0x12f, 0x80, 0x12f, false, false,
         "bullet1.wav", true, {"bullet.png"}, 90},
        {"diamond", "Diamond", "Diamond", 100, ui_cyan, 0.01, false, 0, 0x1ff, 0x20, 0x1ff, true, true, "beep2.wav",
         true, {"diamond.png"}, 45},
        {"dodger", "Dodger", "Dodger", 100, ui_bluegreen, 20, false, 0, 0x1ff, 0x20, 0x1ff, true, true, "sound2.wav",
         true, {"dodger.png"}, 90},
        {"quark", "Quark", "Quark", 50, ui_lightblue, 14, false, 0, 0x1ff, 0x20, 0x1ff, true, true, "sound4.wav", true,
         {"quark.png"}, 0},
        {"proton", "Proton", "Proton", 0, ui_blue, 18, false, 0, 0x1ff, 0x20, 0x1ff, true, true, "sound4.wav", true,
         {"proton.png"}, 30},
        {"player", "Player", "Player", 0, 0xffffffff, 0.01, false, 0x10, 0x1ff, 0x10, 0x1ff, true, true, "shield.wav",
         false, {"player.png", "player_shield.png", "cursor.png"}, 180},
    };
    Start();
    for (const KindRow& row : rows) kindtest::Check_Row(row);
    EXPECT_EQ(Audio().loaded.count("player-move.wav"), 1u);
}

} // namespace
