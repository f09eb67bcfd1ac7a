// Shared helpers of the game modes.
#include "rulesets/common.h"

#include <algorithm>
#include <cmath>

namespace modes {

namespace {

double Video_Setting(const char* key, double fallback) {
    if (!game.videoCore) return fallback;
    double v = game.videoCore->settings[key].ToNumber();
    return v > 0 && std::isfinite(v) ? v : fallback;
}

} // namespace

double Window_Scale() {
    return std::min(Video_Setting("height", 1020) / 1020.0, Video_Setting("width", 1360) / 1360.0);
}

double View_Width() {
    return Video_Setting("width", 1360) * 1020.0 / Video_Setting("height", 1020);
}

objects::player* Player() {
    return players[0] ? objects::As_Player(players[0]) : nullptr;
}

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
    if (it != sounds.end() && it->second) return it->second;
    if (!game.audioCore) return nullptr;
    return sounds[file] = game.audioCore->LoadSound(file);
}

void Play_Once(Vorpane::Audio::Base::Sound* sound) {
    if (sound) sound->Play(1);
}

void Play_Music(const std::string& file) {
    if (game.audioCore) game.audioCore->PlayMusic(file);
}

Multiplier_Layout::Multiplier_Layout() {
    const double s = Window_Scale();
    w = static_cast<float>(std::round(24 * s));
    h = static_cast<float>(std::round(24 * s));
    x = to_short(std::round(16 * s));
    y = to_short(std::round(4 * h + 16 * s));
}

void Multiplier_Layout::draw(unsigned value) const {
    ui_linetext("Multiplier: " + itoa(static_cast<int>(value), 10), x, y, to_short(w), to_short(h), 2, ui_green);
}

int32_t Add_Held(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

} // namespace modes
