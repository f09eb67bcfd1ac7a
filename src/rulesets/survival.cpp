// The survival mode.
#include "rulesets/survival.h"

#include <cmath>

#include "rulesets/common.h"

namespace rulesets_survival {

namespace {

// Turrets of this mode never collide with bullets, their own included; a turret rewrites its mask
// when it arms, so the pass runs again once the last wave has armed.
void Disarm_Turrets() {
    for (objects::base* o : obj)
        if (o && o->name == "Turret") {
            o->maskBits = static_cast<uint16_t>(o->maskBits & ~category_bullet);
            o->refilter();
        }
}

} // namespace

rulesets::base* survival::create() {
    return new survival();
}

void survival::init() {
    multiplierSound = modes::Mode_Sound("amber2.wav");
    aliveFrames = 0;
    waveTimer = 0;
    multiplier = 1;
    scoreAccumulator = 0;
    modes::Open_Arena(ui_blue, "rocket.ogg", 3, 0);
    if (objects::player* p = modes::Player()) p->fireInterval = 65534;
}

void survival::onDeath() {
    base::onDeath();
    aliveFrames = 0;
    multiplier = 1;
}

void survival::main() {
    modes::Hold_In_Arena();
    if (enemyCount == 0) {
        spawn("turret", 40, 40);
        spawn("turret", 40, grid_h - 40);
        spawn("turret", grid_w - 40, grid_h - 40);
        spawn("turret", grid_w - 40, 40);
        waveTimer = 0;
        Disarm_Turrets();
    } else if (waveTimer == 900) {
        if (enemyCount == 4) {
            spawn("turret", 40, grid_h / 2);
            spawn("turret", grid_w / 2, grid_h - 40);
            spawn("turret", grid_w - 40, grid_h / 2);
            spawn("turret", grid_w / 2, 40);
        } else {
            rand_spawn("turret");
        }
        waveTimer = 0;
        Disarm_Turrets();
    } else if (waveTimer == 0 || waveTimer == 11) {
        Disarm_Turrets();
    }

    if ((aliveFrames + 1) % (multiplier * 900) == 0) {
        modes::Play_Once(multiplierSound);
        ++multiplier;
    }

    static const modes::Multiplier_Layout layout;
    layout.draw(multiplier);

    scoreAccumulator += multiplier * (static_cast<long double>(enemyCount) * enemyCount / 160);
    const double rounded = std::round(scoreAccumulator);
    total_score = rounded >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(rounded);

    ++waveTimer;
    ++aliveFrames;
}

} // namespace rulesets_survival
