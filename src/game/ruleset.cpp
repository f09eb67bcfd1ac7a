// The game mode base: the rules most modes keep (death and respawn, the bomb, scoring, the
// lethal touch, the target of homing enemies) and the two spawn functions.
#include "game/ruleset.h"

#include <algorithm>
#include <cmath>

#include "game/error.h"
#include "game/game.h"
#include "game/grid.h"
#include "game/player.h"
#include "game/state.h"
#include "game/util.h"

namespace rulesets {

namespace {

// Rejected candidates are drawn again; an arena with no free cell at all must still end.
constexpr int max_spawn_draws = 10000;
constexpr int max_spawn_tests = 100;
// The report number the spawn's report names: fixed, so a report reads the same in every build.
constexpr int line_no_spawn_point = 165;

objects::player* Player() { return players[0] ? objects::As_Player(players[0]) : nullptr; }

Vorpane::Audio::Base::Sound* Shared_Sound(const char* key, const char* file) {
    auto it = sounds.find(key);
    if (it != sounds.end() && it->second) return it->second;
    if (!game.audioCore) return nullptr;
    return sounds[key] = game.audioCore->LoadSound(file);
}

// Everything but the player goes, without score or death sound.
void Clear_Field() {
    for (objects::base* o : obj)
        if (o && o->categoryBits != category_player) o->dead = true;
}

} // namespace

bool RandSpawnCallback::ReportFixture(b2Fixture* fixture) {
    const uint16_t keep_away = category_wall_left | category_wall_right | category_wall_top | category_wall_bottom |
                               category_player | category_bullet | category_button;
    if (fixture && (fixture->GetFilterData().categoryBits & keep_away)) {
        blocked = true;
        return false;
    }
    return true;
}

base::base() : dying(false), enemyCount(0) {}

base::~base() {}

void base::addLives(int count) { lives = static_cast<int8_t>(std::clamp(static_cast<int>(lives) + count, 0, 127)); }

void base::onDeath() {
    objects::player* p = Player();
    if (!dying) {
        dying = true;
        death_timer = 0;
        if (p) p->shieldTimer = -1;
        // A count at or below zero is the last life: it must never go negative and respawn for ever.
        lives = lives > 0 ? static_cast<int8_t>(lives - 1) : 0;
        Clear_Field();
        if (game.audioCore) game.audioCore->StopSounds(0);
        Vorpane::Audio::Base::Sound* gameover = Shared_Sound("gameover", "gameover.wav");
        Vorpane::Audio::Base::Sound* death = Shared_Sound("death", "player-die.wav");
        if (lives > 0) {
            if (death) death->Play(1);
        } else {
            if (game.audioCore) game.audioCore->StopMusic(0);
            if (gameover) gameover->Play(1);
        }
    }

    int c = death_timer;
    if (lives > 0 && c >= 120) {
        dying = false;
        enemyCount = 0;
        if (p) {
            p->x = grid_w / 2;
            p->y = grid_h / 2;
            p->shieldTimer = 1;
        }
    }
    if (lives <= 0 && c > 100) {
        Game_Over();
        return;
    }
    if (c < 127) death_timer = static_cast<int8_t>(c + 1);
}

void base::onBomb() {
    objects::player* p = Player();
    // The push starts at the player: without one there is nothing to centre the blast on.
    if (dying || bombs <= 0 || !p) return;
    bombs = static_cast<int8_t>(bombs - 1);

    if (grid) {
        const double px = p->x, py = p->y;
        const int nx = std::min<int>(grid_x, static_cast<int>(grid->sizeX));
        const int ny = std::min<int>(grid_y, static_cast<int>(grid->sizeY));
        for (int i = 2; i <= nx - 3; ++i) {
            for (int j = 2; j <= ny - 3; ++j) {
                float dx = static_cast<float>(i * grid_s) - static_cast<float>(px);
                float dy = static_cast<float>(j * grid_s) - static_cast<float>(py);
                float d = std::max(std::sqrt(dx * dx + dy * dy), 10.0f);
                float push = 10000.0f / d;
                float sx = dx < 0 ? -1.0f : 1.0f;
                float sy = dy < 0 ? -1.0f : 1.0f;
                Matrix<short>& g = *grid;
                g(i, j, phase) = 0;
                g(i, j, off_x) = to_short(std::trunc(g(i, j, off_x) + sx * push));
                g(i, j, off_y) = to_short(std::trunc(g(i, j, off_y) + sy * push));
                g(i, j, off_z) = to_short(std::trunc(g(i, j, off_z) - push));
                g(i, j, flags) = static_cast<short>(g(i, j, flags) | GRID_MOVING);
            }
        }
    }
    Clear_Field();
}

void base::onObjectCreate(objects::base*) {}

void base::onObjectDelete(objects::base* o) {
    if (!o) return;
    // A counted enemy that bullets destroy while its category field is still 0 (in its first
    // frames) is gone all the same: uncounting it only with the field would leave the mode waiting
    // for an enemy that no longer exists.
    if (o->counted) --enemyCount;
    if (!(o->categoryBits & category_enemy)) return;
    if (!dying) {
        int64_t sum = static_cast<int64_t>(total_score) + o->score;
        total_score = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    }
}

void base::onPlayerCollision(short category, objects::base* other) {
    objects::player* p = Player();
    // Shielded (positive) or already dead (negative): nothing can hurt the ship.
    if (!p || p->shieldTimer != 0 || !other) return;
    if ((category & category_enemy) && (other->maskBits & category_player)) onDeath();
}

void base::onButton(short, objects::base*, objects::button*) {}

objects::base* base::getTarget() { return Object_First_Player(); }

objects::base* base::spawn(std::string id, int x, int y) {
    objects::base* o = Object_Add(id, static_cast<float>(x), static_cast<float>(y));
    if (!o) return nullptr;
    o->counted = true;
    ++enemyCount;
    Object_Clamp(o);
    o->postProcess();
    return o;
}

objects::base* base::rand_spawn(std::string id) {
    // Made off the field, so that its own body cannot stand in the way of the search.
    objects::base* o = Object_Add(id, -100.0f, -100.0f);
    if (!o) return nullptr;
    o->counted = true;
    ++enemyCount;

    const double r = o->radius;
    double x = 0, y = 0;
    bool found = false;
    int draws = 0;
    for (int tests = 0; tests < max_spawn_tests && draws < max_spawn_draws;) {
        cb.blocked = false;
        ++draws;
        x = std::trunc(game_rand() / static_cast<double>(GAME_RAND_MAX) * (grid_w - 2 * r) + r);
        y = std::trunc(game_rand() / static_cast<double>(GAME_RAND_MAX) * (grid_h - 2 * r) + r);
        if (grid && !Grid_Accessible(to_short(x), to_short(y))) continue;
        ++tests;
        if (world) {
            b2AABB box;
            box.lowerBound.Set(static_cast<float>((x - 2 * r) / 40), static_cast<float>((y - 2 * r) / 40));
            box.upperBound.Set(static_cast<float>((x + 2 * r) / 40), static_cast<float>((y + 2 * r) / 40));
            world->QueryAABB(&cb, box);
        }
        if (!cb.blocked) {
            found = true;
            break;
        }
    }
    if (!found)
        Error_Report("../src/game/../rulesets/base", "objects::base* rulesets::base::rand_spawn(std::string)",
                     line_no_spawn_point, "Unable to find suitable spawn point after 100 tries.");

    o->x = x;
    o->y = y;
    o->postProcess();
    return o;
}

} // namespace rulesets
