// The vortex: construction, frames and graphics.
#include "objects/vortex.h"

#include <cmath>

namespace objects {

UNITPAK_KIND_STATICS(vortex, "Vortex");

namespace {

constexpr int scale_draws = 41; // at scales 1.00 down to 0.60, as an awake vortex pulses

void Predraw_Scale(unitpak::Sprite* s, int k) { unitpak::Kind_Predraw_Hidden(s, 0.0f, 1.0f - k / 100.0f); }

// Harmless to touch in its first frames.
const unitpak::Kind_Row row = {ui_redorange, 250, 24, {}, 1.0, 1.0, category_enemy, 0x0f, "beep2.wav"};

} // namespace

vortex::vortex(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

vortex::~vortex() { unitpak::Kind_Deleted(nname); }

void vortex::ai() {
    if (age > 10) {
        maskBits = category_all;
        // A touch in the first frames rebuilt the body with the walls-only mask; open it once
        // here, since a body that meets nothing but walls might never be rebuilt again.
        if (age == 11) refilter();
        for (size_t i = 0; i < obj.size(); ++i) {
            base* o = obj[i];
            if (!o || o == this) continue;
            if (!active && !(o->categoryBits & category_player)) continue;
            float dx = static_cast<float>(o->x - x);
            float dy = static_cast<float>(o->y - y);
            float dist = std::sqrt(dx * dx + dy * dy);
            if (!(dist > 0)) continue; // on the very centre there is no direction to pull in
            const double d = Object_Heading_Float(dx, dy, 0) * rad_per_deg;
            double c = std::cos(d), s = std::sin(d);
            if (o->name == nname) {
                fx += 10 * c / dist;
                fy += 10 * s / dist;
            }
            if (o->categoryBits & category_bullet) {
                o->fx += 2.5 * c / dist;
                o->fy += 2.5 * s / dist;
            } else {
                o->fx -= 10 * c / dist;
                o->fy -= 10 * s / dist;
            }
        }
        if (active) {
            int r1 = game_rand();
            int r2 = game_rand();
            int r3 = game_rand();
            Grid_Move(to_short(x), to_short(y), static_cast<short>(r3 % 43 - 42), static_cast<short>(r2 % 43 - 42),
                      static_cast<short>(r1 % 9001 - 9000), true);
        }
    }
    ++age;
}

void vortex::onCollision(short category, base* other) {
    // Several touches can arrive in one delivery; a vortex already gone takes none of them.
    if (dead) return;
    if (category & category_bullet) {
        if (active) {
            size -= 0.1f;
            if (size < 0.1f) killed = dead = true;
        } else {
            size = 1.5f;
            active = true;
            maskBits |= category_enemy;
        }
        if (other) other->dead = true;
    }
    if ((category & category_enemy) && active && other) {
        size += 0.2f;
        if (size > 3) {
            // Swollen past its limit: bursts, unscored, into quarks.
            dead = true;
            for (int i = 0; i < vortex_burst_quarks; ++i) {
                base* q = Object_Add("quark", static_cast<float>(x), static_cast<float>(y));
                if (!q) continue;
                q->preProcess();
                q->vx = game_rand() / 32767.0 * 16 - 8;
                q->vy = game_rand() / 32767.0 * 16 - 8;
                q->postProcess();
            }
        }
        other->dead = true;
    }
    if (active) bodyRadius = size < 2 ? size * 16 : 32;
    updatePhysics(bodyRadius, size, 1.0);
}

void vortex::onDraw() {
    int k = 20;
    if (active) {
        const int w = unitpak::Kind_Triangle(age, 10);
        const double b = 100 - radius * 3.225806 + w;
        k = b >= 39 ? 39 : b > 0 ? static_cast<int>(b) : 0;
    }
    unitpak::Kind_Draw(*this, sprite, 0.0f, 1.0f - (k - 1) / 100.0f);
}

UNITPAK_STEPWISE_GRAPHICS(vortex, "vortex.png", scale_draws, Predraw_Scale)

} // namespace objects
