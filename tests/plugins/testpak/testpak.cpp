// The frame-loop test plug-in: registers its kinds, its mode and a frame hook from static
// initialisers, as the game's own plug-ins do.
#include "testpak.h"

#include <cmath>

namespace testpak {

namespace {

// A function-local static, so the control block exists before the static Registration below stores
// into it, whatever the order of initialisation; the probes, the mode, the player and
// testpak_control all reach this one object.
Control& ctl() {
    static Control c;
    return c;
}

// One row per probe kind: the radius goes to initPhysics, the other fields are copied into the
// object as they stand.
struct KindInfo {
    const char* id;
    double radius;
    uint16_t category;
    uint16_t mask;
    int32_t score;
    Vorpane::Video::Base::Color color;
};

// Indexed by Variant in the probe constructor, so the rows must stay in the enum's order.
const KindInfo kinds[] = {
    {"tp_enemy", 10, category_enemy, category_all, 10, 0xff8000ff},
    {"tp_bullet", 3, category_bullet, 0x12f, 0, 0xffffffff},
    {"tp_button", 12, category_button, 0x1f, 0, 0x00ff00ff},
    {"tp_harmless", 10, category_enemy, category_all, 5, 0x8080ffff},
    {"tp_big", 20, category_enemy, category_all, 20, 0xff00ffff},
    {"tp_splitter", 14, category_enemy, category_all, 30, 0xffff00ff},
};

void Reset_Statics();

} // namespace

// Every construction bumps the shared spawn_count, so tags number probes across all kinds in
// creation order: with the count at 0, an enemy then a bullet become "tp_enemy#1" and
// "tp_bullet#2".
probe::probe(float px, float py, Variant v) : variant(v) {
    const KindInfo& k = kinds[v];
    ++spawn_count;
    name = probe_name;
    spawnId = spawn_count;
    tag = std::string(k.id) + "#" + std::to_string(spawnId);
    score = k.score;
    color = k.color;
    categoryBits = k.category;
    maskBits = k.mask;
    isBullet = v == Bullet;
    initPhysics(px, py, k.radius, 1.0, 1.0);
    // Set after initPhysics, since the sensor flag belongs to the body that call creates.
    if (v == Button) setSensor(true);
    // Like a young enemy: its body collides with everything, but the field says it cannot hurt.
    if (v == Harmless) maskBits = 0x0f;
}

// The log line comes before the hook and the spawns, so a test sees "delete:<tag>" ahead of
// anything the children do; a Splitter only leaves its two enemies, 12 px either side, when it was
// killed, not when merely removed.
probe::~probe() {
    ctl().Log("delete:" + tag);
    if (ctl().onDelete) ctl().onDelete(*this);
    if (variant == Splitter && killed) {
        Object_Add("tp_enemy", static_cast<float>(x - 12), static_cast<float>(y));
        Object_Add("tp_enemy", static_cast<float>(x + 12), static_cast<float>(y));
    }
}

void probe::ai() {
    ctl().Log("ai:" + tag);
    // Reads age before the increment: a bullet born at age 0 is marked dead in the call where age
    // is 90, its 91st, and the test's onAi then sees age 91.
    if (variant == Bullet && age >= 90) dead = true;
    ++age;
    if (ctl().onAi) ctl().onAi(*this);
}

void probe::drawFX() {
    ctl().Log("fx:" + tag);
    objects::base::drawFX();
}

void probe::postProcess() {
    ctl().Log("post:" + tag);
    objects::base::postProcess();
}

// With onHit set, the test's function replaces the whole rule, bullet rule included; otherwise a
// bullet dies only on a wall category, and the other variants fall through to the base rule.
void probe::onCollision(short category, objects::base* other) {
    ctl().Log("hit:" + tag + ":" + std::to_string(category) + ":" + Tag(other));
    if (ctl().onHit) {
        ctl().onHit(*this, category, other);
        return;
    }
    if (variant == Bullet) {
        if (category & (category_wall_left | category_wall_right | category_wall_top | category_wall_bottom))
            dead = true;
        return;
    }
    objects::base::onCollision(category, other);
}

void probe::onDraw() {
    ctl().Log("draw:" + tag);
    // The draw is logged even when drawing is off, so the log keeps the frame's call order
    // whatever draw says.
    if (!ctl().draw || !game.videoCore) return;
    game.videoCore->DrawCircle(to_short(x - camera_rxmin), to_short(y - camera_rymin),
                               static_cast<unsigned short>(to_short(radius)), color, 2);
}

mode::~mode() { ctl().Log("~mode"); }

// Read from the control block at init, so a test must set the fields before the game's first
// frame.
void mode::init() {
    ctl().Log("init");
    grid_w = ctl().gridW;
    grid_h = ctl().gridH;
    Grid_Init();
    lives = ctl().startLives;
    bombs = ctl().startBombs;
    if (ctl().makePlayer) {
        // Both coordinates 0 means the centre: with the default grid, 680, 510.
        float px = ctl().playerX == 0 && ctl().playerY == 0 ? grid_w / 2 : static_cast<float>(ctl().playerX);
        float py = ctl().playerX == 0 && ctl().playerY == 0 ? grid_h / 2 : static_cast<float>(ctl().playerY);
        players[0] = Object_Add("player", px, py);
        // Bits 1 to 3 of extraSlots: 0b1010 puts players in slots 1 and 3, at px + 40 and px +
        // 120.
        for (int i = 1; i < 4; ++i)
            if (ctl().extraSlots & (1u << i)) players[i] = Object_Add("player", px + 40 * i, py);
    }
    // Runs after the players exist, so the test can reach players[].
    if (ctl().onInit) ctl().onInit(*this);
}

void mode::main() {
    ctl().Log("main");
    if (ctl().onMain) ctl().onMain(*this);
}

void mode::onDeath() {
    ctl().Log("death");
    rulesets::base::onDeath();
}

void mode::onBomb() {
    ctl().Log("bomb");
    rulesets::base::onBomb();
}

namespace {

// One creation function per variant, because the record holds a plain function pointer with no
// room for the variant.
template <Variant V>
objects::base* Create_Probe(float x, float y) {
    return new probe(x, y, V);
}

objects::base* Create_Player(float x, float y) { return new objects::player(x, y); }

rulesets::base* Create_Mode() { return new mode(); }

void Frame_Hook() { ctl().Log("hook"); }

// Only nulls the pointers, without freeing them through a core as resetGraphics does; the next
// player constructed then loads sounds and sprites from the cores of that moment.
void Reset_Statics() {
    objects::player::sprite = nullptr;
    objects::player::shield = nullptr;
    objects::player::cursor = nullptr;
    objects::player::sounds[0] = nullptr;
    objects::player::sounds[1] = nullptr;
}

plugin_def Kind(const char* id, objects::base* (*create)(float, float), bool (*preload)(int) = nullptr,
                void (*reset)() = nullptr) {
    plugin_def def;
    def.kind = plugin_kind_object;
    def.name = id;
    def.title = id;
    def.createObject = create;
    def.preload = preload;
    def.resetGraphics = reset;
    return def;
}

// The records must outlive the registration: the core may keep references into them.
struct Registration {
    // Nine records: the six probes, the player, the mode and the frame hook, each handed to
    // Plugin_Process by address.
    plugin_def defs[9];
    Registration() {
        defs[0] = Kind("tp_enemy", Create_Probe<Enemy>);
        defs[1] = Kind("tp_bullet", Create_Probe<Bullet>);
        defs[2] = Kind("tp_button", Create_Probe<Button>);
        defs[3] = Kind("tp_harmless", Create_Probe<Harmless>);
        defs[4] = Kind("tp_big", Create_Probe<Big>);
        defs[5] = Kind("tp_splitter", Create_Probe<Splitter>);
        defs[6] = Kind("player", Create_Player, objects::player::preload, objects::player::resetGraphics);
        defs[7].kind = plugin_kind_ruleset;
        defs[7].name = "testmode";
        defs[7].title = "Test Mode";
        defs[7].description = "Scripted by the frame-loop tests";
        defs[7].createRuleset = Create_Mode;
        defs[8].kind = plugin_kind_game;
        defs[8].name = "tp_hook";
        defs[8].frameHook = Frame_Hook;
        ctl().resetStatics = Reset_Statics;
        for (plugin_def& def : defs) Plugin_Process(&def);
    }
};

// Built during static initialisation, when the library is opened, which is how loading it through
// Plugin_Read_Dir registers everything.
Registration registration;

} // namespace

} // namespace testpak

// The player kind, kept minimal: it moves and fires from its bound controls, counts its shield
// down and hands every touch to the mode, which is all the core relies on.
namespace objects {

std::string player::nname = "Player";
Vorpane::Video::Base::Sprite* player::sprite = nullptr;
Vorpane::Video::Base::Sprite* player::shield = nullptr;
Vorpane::Video::Base::Sprite* player::cursor = nullptr;
Vorpane::Audio::Base::Sound* player::sounds[2] = {nullptr, nullptr};

player::player(float px, float py) {
    ++spawn_count;
    name = nname;
    spawnId = spawn_count;
    categoryBits = category_player;
    shieldTimer = 1;
    fireInterval = 8;
    damped = true;
    initPhysics(px, py, {b2Vec2(3, -20), b2Vec2(14, -8), b2Vec2(14, 8), b2Vec2(3, 20), b2Vec2(-17, 0)}, 1.0, 1.0);
    if (!sounds[0] && game.audioCore) {
        sounds[0] = game.audioCore->LoadSound("shield.wav");
        sounds[1] = game.audioCore->LoadSound("player-move.wav");
    }
    if (!sprite) loadGraphics();
}

player::~player() { testpak::ctl().Log("delete:player"); }

void player::ai() {
    testpak::ctl().Log("ai:player");
    // While shieldTimer is negative the input is ignored; otherwise the force has length 1.25
    // along the move direction (1, 1 gives about 0.884 each), and speed is capped at 220 (vx 300,
    // vy 0 becomes 220).
    float mx = moveX, my = moveY;
    if (shieldTimer < 0) mx = my = 0;
    if (mx != 0 || my != 0) {
        float len = std::sqrt(mx * mx + my * my);
        fx = 1.25 * mx / len;
        fy = 1.25 * my / len;
    } else {
        angularVelocity = 0;
    }
    double speed = std::sqrt(vx * vx + vy * vy);
    if (speed > 220) {
        vx *= 220 / speed;
        vy *= 220 / speed;
    }
    float ax_ = aimX, ay_ = aimY;
    // Firing resets age to 0 and the increment below makes it 1, so with fireInterval 8 a held aim
    // shoots every 8 frames, each bullet at 600 along the aim.
    if (shieldTimer >= 0 && fireInterval != 0 && age % fireInterval == 0 && (ax_ != 0 || ay_ != 0)) {
        age = 0;
        float len = std::sqrt(ax_ * ax_ + ay_ * ay_);
        objects::base* b = Object_Add("tp_bullet", static_cast<float>(x), static_cast<float>(y));
        if (b) {
            b->vx = 600 * ax_ / len;
            b->vy = 600 * ay_ / len;
            b->postProcess();
        }
    }
    // The timer starts at 1 and reaches 180 on the 179th counting call, which sets it to 0; 0 and
    // negative values are never advanced.
    if (testpak::ctl().shieldCounts && shieldTimer > 0 && ++shieldTimer >= 180) shieldTimer = 0;
    ++age;
    if (testpak::ctl().onPlayerAi) testpak::ctl().onPlayerAi(*this);
}

void player::onDraw() {
    testpak::ctl().Log("draw:player");
    if (shieldTimer < 0 || !sprite || !testpak::ctl().draw) return;
    sprite->Draw(to_short(x - camera_rxmin), to_short(y - camera_rymin), static_cast<float>(270 - angle), 1.0f);
}

void player::onCollision(short category, base* other) {
    testpak::ctl().Log("hit:player:" + std::to_string(category) + ":" + testpak::Tag(other));
    if (ruleset) ruleset->onPlayerCollision(category, other);
}

// Old sprites are freed first; outside a game or without a video core they stay null, so the next
// player's constructor tries again.
void player::loadGraphics() {
    resetGraphics();
    if (!in_game || !game.videoCore) return;
    sprite = game.videoCore->LoadSprite(Game_GFXDir("player.png", true));
    shield = game.videoCore->LoadSprite(Game_GFXDir("player_shield.png", true));
    cursor = game.videoCore->LoadSprite(Game_GFXDir("cursor.png", true));
}

bool player::preload(int) { return true; }

void player::resetGraphics() {
    for (Vorpane::Video::Base::Sprite** s : {&sprite, &shield, &cursor}) {
        // Frees through the present video core only; the pointer is nulled either way.
        if (*s && game.videoCore) game.videoCore->FreeSprite(*s);
        *s = nullptr;
    }
}

} // namespace objects

// Declared extern "C" in the header, so SDL_LoadFunction finds it under the plain name
// "testpak_control".
testpak::Control* testpak_control() { return &testpak::ctl(); }
