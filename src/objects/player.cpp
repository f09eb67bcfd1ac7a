// The player's ship: construction, frames and graphics.
#include "game/player.h"

#include <cmath>

#include "objects/common.h"

namespace objects {

std::string player::nname = "Player";
unitpak::Sprite* player::sprite = nullptr;
unitpak::Sprite* player::shield = nullptr;
unitpak::Sprite* player::cursor = nullptr;
unitpak::Sound* player::sounds[2] = {nullptr, nullptr};

namespace {

// Animates the aim cursor; shared by every ship.
uint32_t cursorFrame = 0;

double Cos_Deg(double d) { return std::cos(d * rad_per_deg); }
double Sin_Deg(double d) { return std::sin(d * rad_per_deg); }

// The mouse pointer in drawing-space units: window pixels divided by the scaled layer's factor
// min(width / 1360, height / 1020), so that the layer draws the cursor back under the pointer on a
// window of any shape (a window without a size gives the origin).
void Pointer(double& sx, double& sy) {
    sx = sy = 0;
    if (!game.inputCore) return;
    const float px = game.inputCore->GetAxis("mouse.x");
    const float py = game.inputCore->GetAxis("mouse.y");
    const double s = ui_scale();
    if (!(s > 0) || !std::isfinite(s)) return;
    sx = std::trunc(px / s);
    sy = std::trunc(py / s);
}

void Load_Graphics() {
    unitpak::Kind_Load_Predrawn(player::sprite, "player.png", -90, 4, 90);
    unitpak::Kind_Load_Centred(player::shield, "player_shield.png");
    unitpak::Kind_Load_Predrawn(player::cursor, "cursor.png", -90, 4, 90);
}

void Draw_At(unitpak::Sprite* s, double x, double y, double angle) {
    if (s) s->Draw(to_short(x), to_short(y), static_cast<float>(angle), 1.0f);
}

} // namespace

player::player(float px, float py) {
    unitpak::Kind_Constructed(*this, nname);
    categoryBits = category_player;
    shieldTimer = 1;
    fireInterval = 8;
    damped = true;
    // The pentagon's point is its nose: it leads along the heading (the body's +x), as the image,
    // drawn from this very outline with the nose up, shows it.
    initPhysics(px, py, {b2Vec2(-3, 20), b2Vec2(-14, 8), b2Vec2(-14, -8), b2Vec2(-3, -20), b2Vec2(17, 0)}, 1.0, 1.0);
    if (!sounds[0]) {
        unitpak::Kind_Load_Sound(sounds[0], "shield.wav");
        unitpak::Kind_Load_Sound(sounds[1], "player-move.wav");
    }
    if (!sprite || !shield || !cursor) {
        resetGraphics();
        if (in_game) Load_Graphics();
    }
}

player::~player() { unitpak::Kind_Deleted(nname); }

void player::ai() {
    float mx = moveX, my = moveY;
    if (shieldTimer < 0) mx = my = 0;

    // A heading that a body spun up to a huge or non-number angle cannot be walked back.
    if (!std::isfinite(angle)) angle = 0;
    if (angle >= 360 || angle < 0) angle = std::fmod(angle, 360.0);
    while (angle >= 360) angle -= 360;
    while (angle < 0) angle += 360;

    if (mx == 0 && my == 0) {
        angularVelocity = 0;
        if (sounds[1]) sounds[1]->Stop();
    } else {
        const double T = Object_Heading_Float(mx, my, angle);
        unitpak::Kind_Turn_Toward(*this, angle, T, 270);
        const double theta = 360 - T;
        fx = 1.25 * Cos_Deg(theta);
        fy = 1.25 * Sin_Deg(theta + 180);
        if (sounds[1] && sounds[1]->IsPlaying() == 0) sounds[1]->Play(-1);
    }

    unitpak::Kind_Speed_Limit(*this, 220);

    // An interval of 0 would divide by zero: it fires every frame instead.
    const uint32_t interval = fireInterval ? fireInterval : 1;
    const float aim_x = aimX, aim_y = aimY;
    if (shieldTimer >= 0 && static_cast<uint32_t>(age) % interval == 0 && (aim_x != 0 || aim_y != 0)) {
        double dx, up;
        if (!mouseAim) {
            dx = aim_x;
            up = -aim_y;
        } else {
            double sx, sy;
            Pointer(sx, sy);
            dx = camera_rxmin + to_short(sx) - x;
            up = y - (camera_rymin + to_short(sy));
        }
        age = 0;
        // The pointer exactly on the ship's centre fires the way the ship faces (angle is
        // clockwise on the screen, the aim counter-clockwise).
        const double a = Object_Heading(dx, up, std::fmod(360 - angle, 360.0));
        const double r = radius;
        for (double delta : {-2.0, 2.0}) {
            base* b = Object_Add("bullet", static_cast<float>(x + r * Cos_Deg(a + delta)),
                                 static_cast<float>(y + r * Sin_Deg(a + 180 + delta)));
            if (!b) continue;
            b->angle = a;
            b->vx = 600 * Cos_Deg(a + delta);
            b->vy = 600 * Sin_Deg(a + 180 + delta);
            b->postProcess();
        }
    }

    if (shieldTimer > 0) {
        ++shieldTimer;
        if (shieldTimer > 89) {
            const int k = shieldTimer - 90;
            if (k % 15 == 0 && (k / 15) % 2 == 0 && sounds[0]) sounds[0]->Play(1);
        }
        if (shieldTimer >= 180) shieldTimer = 0;
    }
    ++age;
}

void player::onDraw() {
    if (shieldTimer < 0) return;
    const double sx = std::trunc(x) - camera_rxmin, sy = std::trunc(y) - camera_rymin;
    Draw_At(sprite, sx, sy, 270 - angle);
    if (mouseAim) {
        double cx, cy;
        Pointer(cx, cy);
        Draw_At(cursor, cx, cy, (cursorFrame % 90) * 4.0);
        ++cursorFrame;
    }
    if (shieldTimer > 0 && (shieldTimer <= 89 || ((shieldTimer - 90) / 15) % 2 == 1)) Draw_At(shield, sx, sy, 0);
}

void player::onCollision(short category, base* other) {
    if (ruleset) ruleset->onPlayerCollision(category, other);
}

void player::loadGraphics() {
    resetGraphics();
    if (in_game) Load_Graphics();
}

bool player::preload(int) { return true; }

void player::resetGraphics() {
    unitpak::Kind_Free_Sprite(sprite);
    unitpak::Kind_Free_Sprite(cursor);
    unitpak::Kind_Free_Sprite(shield);
}

} // namespace objects
