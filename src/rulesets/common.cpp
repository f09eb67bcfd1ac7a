// Shared helpers of the game modes.
#include "rulesets/common.h"

#include <algorithm>
#include <cmath>

namespace modes {

namespace {

// Non-positive and non-finite settings fall back too, so the divisions in the callers never meet
// zero or NaN.
double Video_Setting(const char* key, double fallback) {
    if (!game.videoCore) return fallback;
    double v = game.videoCore->settings[key].ToNumber();
    return v > 0 && std::isfinite(v) ? v : fallback;
}

} // namespace

double Window_Scale() {
    // For a 1920 × 1080 window, 1080/1020 ≈ 1.059 and 1920/1360 ≈ 1.412, so the scale is 1.059.
    return std::min(Video_Setting("height", 1020) / 1020.0, Video_Setting("width", 1360) / 1360.0);
}

// For a 1920 × 1080 window, 1920 · 1020 / 1080 ≈ 1813.3.
double View_Width() { return Video_Setting("width", 1360) * 1020.0 / Video_Setting("height", 1020); }

objects::player* Player() { return players[0] ? objects::As_Player(players[0]) : nullptr; }

void Player_Position(double& x, double& y) {
    if (objects::player* p = Player()) {
        x = p->x;
        y = p->y;
    } else {
        x = grid_w / 2;
        y = grid_h / 2;
    }
}

Vorpane::Audio::Base::Sound* Mode_Sound(const std::string& file) {
    auto it = sounds.find(file);
    // A cached null entry is not returned; the load is tried again.
    if (it != sounds.end() && it->second) return it->second;
    if (!game.audioCore) return nullptr;
    // The result is stored even when it is null, and the next call then retries it.
    return sounds[file] = game.audioCore->LoadSound(file);
}

void Play_Once(Vorpane::Audio::Base::Sound* sound) {
    if (sound) sound->Play(1);
}

void Play_Music(const std::string& file) {
    if (game.audioCore) game.audioCore->PlayMusic(file);
}

void Open_Arena(Vorpane::Video::Base::Color color, const std::string& music, int8_t start_lives, int8_t start_bombs) {
    grid_w = 1280;
    grid_h = 960;
    grid_color = color;
    Grid_Init();
    players[0] = Object_Add("player", grid_w / 2, grid_h / 2);
    Play_Music(music);
    lives = start_lives;
    bombs = start_bombs;
}

Multiplier_Layout::Multiplier_Layout() {
    const double s = Window_Scale();
    w = static_cast<float>(std::round(24 * s));
    h = static_cast<float>(std::round(24 * s));
    x = to_short(std::round(16 * s));
    // The line sits four glyph heights plus a margin down: at scale 1, h = 24 and y = 96 + 16 =
    // 112.
    y = to_short(std::round(4 * h + 16 * s));
}

void Multiplier_Layout::draw(unsigned value) const {
    ui_linetext("Multiplier: " + itoa(static_cast<int>(value), 10), x, y, to_short(w), to_short(h), 2, ui_green);
}

void Hold_In_Arena() {
    const uint16_t walls = category_wall_left | category_wall_right | category_wall_top | category_wall_bottom;
    for (objects::base* o : obj) {
        if (!o || o->dead || (o->categoryBits & category_bullet) || !(o->maskBits & walls)) continue;
        const bool out_x = o->x < grid_s || o->x > grid_w, out_y = o->y < grid_s || o->y > grid_h;
        if (!out_x && !out_y) continue;
        // A centre past a wall line is on its way out: it goes back clear of the wall by its own
        // extent (a polygon's radius field says nothing of its size).
        double hw = o->radius, hh = o->radius;
        // hw and hh become the larger of the radius and the widest fixture box, scaled by 20.
        if (o->body)
            for (b2Fixture* f = o->body->GetFixtureList(); f; f = f->GetNext()) {
                const b2AABB box = f->GetAABB(0);
                hw = std::max(hw, (box.upperBound.x - box.lowerBound.x) * 20.0);
                hh = std::max(hh, (box.upperBound.y - box.lowerBound.y) * 20.0);
            }
        // The outer max keeps the upper bound at or above the lower one, as clamp requires. An
        // object wider than the arena is placed at grid_s + hw.
        o->x = std::clamp(o->x, grid_s + hw, std::max(grid_s + hw, grid_w - hw));
        o->y = std::clamp(o->y, grid_s + hh, std::max(grid_s + hh, grid_h - hh));
        // Only the speed along the crossed axis is stopped; motion along the wall is kept.
        if (out_x) o->vx = 0;
        if (out_y) o->vy = 0;
    }
}

int32_t Add_Held(int32_t a, int64_t b) {
    // The sum is formed in 64 bits so it cannot overflow: a = INT32_MAX with b = 1 stays at
    // INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

} // namespace modes
