// The snake: construction, frames and graphics.
#include "objects/snake.h"

#include <cmath>
#include <iostream>

#include "objects/chasers.h"

namespace objects {
namespace snake {

// The sprites are shared by every snake: the first constructor to find one missing loads them, and
// resetGraphics frees them.
std::string snake::nname = "Snake";
unitpak::Sprite* snake::sprite = nullptr;
unitpak::Sprite* snake::sprite2 = nullptr;
unitpak::Sound* snake::sounds = nullptr;

namespace {

// Walls, the player and bullets: the tail shields the head but never meets other enemies.
constexpr uint16_t tail_mask = 0x9f;
constexpr float tail_radius = 0.2f;                 // metres
constexpr float link = 0.15f;                       // metres from a body's centre to its joint with the next
constexpr int head_draws = unitpak::rotation_draws; // the head at 0, 4, ..., 360
constexpr int tail_draws = 90;                      // the disc at 4, 8, ..., 360
// Preload steps below this build the head. The tail's steps follow, renumbered from 0 by
// subtracting this value.
constexpr int tail_first = head_draws + 1;
constexpr double steer_limit = 80;
// The head: harmless to touch in its first ten frames.
const unitpak::Kind_Row row = {0x00aa55ff,     200,  8, {}, 8.0, 1.0, category_enemy, 0x0f, "2-nerve.wav",
                               category_enemy, 0x1df};

// Box2D forbids creating or destroying bodies while the world is locked inside a step, so every
// change to the tail checks this first.
bool World_Usable() { return world && !world->IsLocked(); }

void Predraw_Disc(unitpak::Sprite* s, int k) { unitpak::Kind_Predraw_Rotation(s, k + 1); }

// Adds one disc at the spawn point, at 40 px per metre (400 px gives 10 m). It is pinned to prev
// by a revolute joint link metres to one side of prev's centre, and the side alternates with k.
// Odd discs start turned by pi. prev must be a body of world.
b2Body* Make_Disc(float px, float py, int k, b2Body* prev) {
    const b2Vec2 c = prev->GetWorldCenter();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(px / 40.0f, py / 40.0f);
    def.angle = k % 2 ? b2_pi : 0.0f;
    def.linearDamping = 1.0f;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.enabled = true;
    b2Body* disc = world->CreateBody(&def);

    b2CircleShape circle;
    circle.m_radius = tail_radius;
    b2FixtureDef fix;
    fix.shape = &circle;
    fix.density = 0.1f;
    fix.friction = 0;
    fix.restitution = 0.025f;
    fix.isSensor = false;
    fix.filter.categoryBits = category_button;
    fix.filter.maskBits = tail_mask;
    fix.filter.groupIndex = 0;
    disc->CreateFixture(&fix);

    b2RevoluteJointDef joint;
    joint.Initialize(prev, disc, b2Vec2(k % 2 ? c.x - link : c.x + link, c.y));
    world->CreateJoint(&joint);
    return disc;
}

} // namespace

// The tail is built only when Kind_Body gave a body and the world is unlocked. segments then holds
// the head followed by tail_length discs, each jointed to the one before.
snake::snake(float px, float py) {
    unitpak::Kind_Body(*this, nname, px, py, row);
    std::cout << "SNAKE: " << px << "," << py << std::endl;
    // Without a body there is nothing to chain a tail to.
    if (body && World_Usable()) {
        segments.push_back(body);
        for (int k = 1; k <= tail_length; ++k) segments.push_back(Make_Disc(px, py, k, segments.back()));
    }
    unitpak::Kind_Load_Sound(sounds, row.sound);
    if (!sprite || !sprite2) loadGraphics();
    unitpak::Kind_Play(sounds);
}

// Each disc bursts into quality * 12 + 8 particles (quality 1 gives 20). It is destroyed only if
// it belongs to the current, unlocked world. Index 0, the head's body, is skipped.
snake::~snake() {
    const unsigned short particles =
        static_cast<unsigned short>(to_int(unitpak::Kind_Video_Setting("quality") * 12 + 8));
    for (size_t i = 1; i < segments.size(); ++i) {
        b2Body* disc = segments[i];
        const b2Vec2 p = disc->GetPosition();
        Splash_Create(particles, p.x * 40.0, p.y * 40.0, 0xffaa00ff);
        if (World_Usable() && disc->GetWorld() == world) world->DestroyBody(disc);
    }
    segments.clear();
    unitpak::Kind_Deleted(nname);
}

void snake::postProcess() {
    // The tail moves only on a real change of x, y or angle, with finite values and an unlocked
    // world. Every disc is then set on the head's point at 0.025 m per px; odd discs get angle a
    // and even ones a + pi.
    if (body && (x != lastX || y != lastY || angle != lastAngle) && World_Usable() && std::isfinite(x) &&
        std::isfinite(y) && std::isfinite(angle)) {
        const b2Vec2 at(static_cast<float>(x * 0.025), static_cast<float>(y * 0.025));
        const float a = static_cast<float>(angle * rad_per_deg);
        for (size_t i = 1; i < segments.size(); ++i) segments[i]->SetTransform(at, i % 2 ? a : a + b2_pi);
    }
    base::postProcess();
}

void snake::ai() {
    unitpak::Kind_Arm(*this, age, row);
    if (age > 10) {
        angularVelocity = 180;
        // The snake follows First_Player, not the mode's target.
        if (base* p = First_Player()) {
            // Counter-clockwise on the screen; the side pull slants the course off the straight line.
            unitpak::Kind_Spiral(*this, unitpak::Kind_Heading_To(*this, *p, 0), 300, 150, 90);
        } else {
            // Nobody to chase: coast.
            ax = ay = 0;
        }
    }
    unitpak::Kind_Accel_Limit(*this, steer_limit);
    unitpak::Kind_Speed_Limit(*this, 500);
    ++age;
}

void snake::onDraw() {
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(270 - unitpak::Kind_Quantised_Angle(angle)), 1.0f);
    if (!sprite2) return;
    // Discs are placed from their own bodies, converted to px. Discs outside the camera, with an 8
    // px margin, are skipped.
    for (size_t i = 1; i < segments.size(); ++i) {
        const b2Vec2& p = segments[i]->GetPosition();
        const short bx = to_short(p.x * 40.0f);
        const short by = to_short(p.y * 40.0f);
        if (!Camera_Visible(bx, by, 8)) continue;
        const int q = unitpak::Kind_Quantised_Angle(segments[i]->GetAngle() * deg_per_rad);
        sprite2->Draw(bx - camera_rxmin, by - camera_rymin, static_cast<float>(270 - q), 1.0f);
    }
}

bool snake::preload(int step) {
    // Head steps return false whatever the head's result, so loading carries on into the tail;
    // step tail_first becomes tail step 0.
    if (step < tail_first) {
        unitpak::Kind_Preload_Steps(step, sprite, "snake.png", head_draws, unitpak::Kind_Predraw_Rotation);
        return false;
    }
    return unitpak::Kind_Preload_Steps(step - tail_first, sprite2, "snake2.png", tail_draws, Predraw_Disc);
}

void snake::loadGraphics() {
    resetGraphics();
    unitpak::Kind_Preload_All(preload);
}

void snake::resetGraphics() {
    unitpak::Kind_Free_Sprite(sprite);
    unitpak::Kind_Free_Sprite(sprite2);
}

} // namespace snake
} // namespace objects
