// The common pattern of the object kinds, once.
#include "objects/common.h"

#include <cmath>
#include <iostream>

namespace unitpak {

namespace {

// Each helper here that reaches the video core goes through this and checks the result for null
// first, so kinds still construct and run without one.
Vorpane::Video::Base::Core* Video() { return game.videoCore; }

} // namespace

double Kind_Video_Setting(const char* key) {
    Vorpane::Video::Base::Core* v = Video();
    return v ? v->settings[key].ToNumber() : 0;
}

// The count is raised before it is written or stored, so the first object made gets spawnId 1 and
// the line "Enemy Constructed:Diamond1"; a bullet, which never calls this, keeps spawnId 0.
void Kind_Constructed(objects::base& o, const std::string& nname) {
    ++objects::base::spawn_count;
    std::cout << "Enemy Constructed:" << nname << objects::base::spawn_count << std::endl;
    o.name = nname;
    o.spawnId = objects::base::spawn_count;
}

void Kind_Body(objects::base& o, const std::string& nname, float x, float y, const Kind_Row& row) {
    Kind_Constructed(o, nname);
    o.color = row.color;
    o.score = row.score;
    // An empty polygon picks the circle; the diamond passes radius 0 with a four-point polygon, so
    // its radius is never used for the body.
    if (row.polygon.empty())
        o.initPhysics(x, y, row.radius, row.density, row.restitution);
    else
        o.initPhysics(x, y, row.polygon, row.density, row.restitution);
    o.categoryBits = row.category;
    o.maskBits = row.mask;
}

bool Kind_Arm(objects::base& o, int64_t frame, const Kind_Row& row) {
    // Only frame 10 exactly arms. The kinds pass age before incrementing it, so this is their
    // eleventh ai call; refilter is what makes the body take the new fields.
    if (frame != 10) return false;
    o.categoryBits = row.armed_category;
    o.maskBits = row.armed_mask;
    o.refilter();
    return true;
}

void Kind_Deleted(const std::string& nname) { std::cout << "Enemy Deleted:" << nname << std::endl; }

void Kind_Load_Sound(Sound*& s, const char* file) {
    if (!s && game.audioCore) s = game.audioCore->LoadSound(file);
}

void Kind_Play(Sound* s) {
    if (s) s->Play(1);
}

void Kind_Free_Sprite(Sprite*& s) {
    if (s && Video()) Video()->FreeSprite(s);
    s = nullptr;
}

// Freeing first lets a reload replace an image without keeping the old one; without a video core s
// ends null and null is returned.
Sprite* Kind_Load_Sprite(Sprite*& s, const char* file) {
    Kind_Free_Sprite(s);
    if (Video()) s = Video()->LoadSprite(Game_GFXDir(file, true));
    return s;
}

void Kind_Centre(Sprite* s) {
    if (s) s->SetOffset(-(s->GetWidth() / 2), -(s->GetHeight() / 2));
}

Sprite* Kind_Load_Centred(Sprite*& s, const char* file) {
    Kind_Centre(Kind_Load_Sprite(s, file));
    return s;
}

Sprite* Kind_Load_Predrawn(Sprite*& s, const char* file, int first, int step, int count) {
    if (!Kind_Load_Sprite(s, file)) return nullptr;
    // Drawing beyond the bottom-right corner keeps the pre-draws out of sight, and doing it before
    // centring keeps the offset from pulling them back in: an 800x600 window and a 64x64 image
    // draw at (864, 664).
    const int x = to_int(Kind_Video_Setting("width")) + s->GetWidth();
    const int y = to_int(Kind_Video_Setting("height")) + s->GetHeight();
    for (int i = 0; i < count; ++i) s->Draw(x, y, static_cast<float>(first + i * step), 1.0f);
    Kind_Centre(s);
    return s;
}

void Kind_Predraw_Hidden(Sprite* s, float angle, float scale) {
    if (s) s->Draw(-s->GetWidth(), -s->GetHeight(), angle, scale);
}

bool Kind_Preload_Steps(int step, Sprite*& s, const char* file, int draws, void (*draw)(Sprite* s, int k)) {
    if (step <= 0) {
        // A second start of the same kind's preload must not leak the first image.
        Kind_Load_Centred(s, file);
        return draws <= 0;
    }
    // Calls past the last step draw nothing and report done, so an extra call is harmless.
    if (step > draws) return true;
    // The image may have been released between two steps (a video restart, a reset).
    if (!s) Kind_Load_Centred(s, file);
    if (draw) draw(s, step - 1);
    // With rotation_draws 91, steps 1 to 91 draw at 0 to 360 degrees and step 91 returns true, so
    // Kind_Preload_All makes 92 calls.
    return step >= draws;
}

void Kind_Predraw_Rotation(Sprite* s, int k) { Kind_Predraw_Hidden(s, static_cast<float>(4 * k), 1.0f); }

void Kind_Preload_All(bool (*preload)(int step)) {
    if (!preload) return;
    // Every preload ends; the bound only guards against one that never says so.
    for (int step = 0; step < 100000; ++step)
        if (preload(step)) return;
}

void Kind_Draw(const objects::base& o, Sprite* s, float angle, float scale) {
    if (!s) return;
    // Truncation toward zero comes before the visibility test and before the view origin is
    // subtracted, so both use the same whole-pixel point.
    const double tx = std::trunc(o.x), ty = std::trunc(o.y);
    if (!Camera_Visible(to_short(tx), to_short(ty), to_short(o.radius))) return;
    s->Draw(to_short(tx - camera_rxmin), to_short(ty - camera_rymin), angle, scale);
}

void Kind_Draw_Scaled(const objects::base& o, Sprite* s, float angle, float sx, float sy) {
    if (!s) return;
    const double tx = std::trunc(o.x), ty = std::trunc(o.y);
    if (!Camera_Visible(to_short(tx), to_short(ty), to_short(o.radius))) return;
    s->DrawScaled(to_short(tx - camera_rxmin), to_short(ty - camera_rymin), angle, sx, sy);
}

double Kind_Heading_To(const objects::base& o, const objects::base& t, double fallback) {
    // The y difference is taken the other way round because screen y grows downward, giving a
    // heading with y up.
    return Object_Heading_Float(static_cast<float>(t.x - o.x), static_cast<float>(o.y - t.y), fallback);
}

void Kind_Spiral(objects::base& o, double a, double forward, double side, double turn) {
    o.ax = side * std::cos((a + turn) * rad_per_deg) + forward * std::cos(a * rad_per_deg);
    // Both y terms are negated for the same reason: a heading of 90 pushes the object toward
    // smaller screen y.
    o.ay = -side * std::sin((a + turn) * rad_per_deg) - forward * std::sin(a * rad_per_deg);
}

// 46 gives 11.5, rounded to 12, so 48; 45 gives 11.25, rounded to 11, so 44.
int Kind_Quantised_Angle(double angle) { return to_int(4 * std::round(angle / 4)); }

int Kind_Triangle(int32_t age, int n) {
    if (n <= 0) return 0;
    int m = age % n;
    if (m < 0) m += n;
    // Floor division for negative ages keeps the wave continuous: with n 45, age -1 gives m 44 and
    // turn -1 (odd), so 0.
    int64_t turn = age >= 0 ? age / n : (static_cast<int64_t>(age) - n + 1) / n;
    return turn % 2 == 0 ? m : n - 1 - m;
}

void Kind_Speed_Limit(objects::base& o, double limit) {
    // With vx 300, vy 400 and limit 100, s is 500 and the velocity becomes (60, 80).
    float s = static_cast<float>(std::sqrt(o.vx * o.vx + o.vy * o.vy));
    if (s > limit) {
        o.vx *= limit / s;
        o.vy *= limit / s;
    }
}

void Kind_Accel_Limit(objects::base& o, double limit) {
    double a = std::sqrt(o.ax * o.ax + o.ay * o.ay);
    if (a > limit) {
        o.ax *= limit / a;
        o.ay *= limit / a;
    }
}

void Kind_Turn_Toward(objects::base& o, double A, double T, double speed) {
    if (std::fabs(A - T) < 1) {
        o.angularVelocity = 0;
    } else if ((T <= A && (T > 45 || A <= 225) && (T > 90 || A < 270)) || (T > 225 && A < 45) || (T > 270 && A < 90)) {
        o.angularVelocity = -speed;
    } else {
        o.angularVelocity = speed;
    }
}

double Kind_Steer(double a, double own, double target, double step) {
    if (own > target) return a - step;
    if (own < target) return a + step;
    // Equal positions give 0, not a, so that axis's acceleration is dropped.
    return 0;
}

double Kind_Clamp(double v, double limit) {
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return v;
}

} // namespace unitpak
