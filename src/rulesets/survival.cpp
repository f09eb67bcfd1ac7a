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

// The score and the multiplier line at the top left of the view, in arena px, as they lie while
// the view stands at the arena centre, where every life starts. Turrets never move, so one placed
// there would sit under the numbers the player reads for the whole life. Wide enough for eight
// digits of score or a three-digit multiplier.
struct Block {
    double left, top, right, bottom;
};

Block Score_Block() {
    const double s = modes::Window_Scale();
    const double left = grid_w / 2 - modes::View_Width() * 0.5, top = grid_h / 2 - 510.0;
    return {left, top, left + 480 * s, top + 140 * s};
}

// A turret placed in the block goes straight down, below it, onto the 20 px steps of the other
// places (which the body's metres hold exactly).
objects::base* Clear_Of_Score(objects::base* t) {
    if (!t) return t;
    const Block b = Score_Block();
    const double r = t->radius;
    if (t->x + r > b.left && t->x - r < b.right && t->y + r > b.top && t->y - r < b.bottom) {
        t->y = std::ceil((b.bottom + r + 4) / 20) * 20;
        t->postProcess();
    }
    return t;
}

} // namespace

objects::base* survival::place(int x, int y) { return Clear_Of_Score(spawn("turret", x, y)); }

rulesets::base* survival::create() { return new survival(); }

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
        place(40, 40);
        place(40, grid_h - 40);
        place(grid_w - 40, grid_h - 40);
        place(grid_w - 40, 40);
        waveTimer = 0;
        Disarm_Turrets();
    } else if (waveTimer == 900) {
        if (enemyCount == 4) {
            place(40, grid_h / 2);
            place(grid_w / 2, grid_h - 40);
            place(grid_w - 40, grid_h / 2);
            place(grid_w / 2, 40);
        } else {
            Clear_Of_Score(rand_spawn("turret"));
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
