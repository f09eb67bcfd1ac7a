// The player, the bullet, the button and the drifting and chasing enemies, driven through the real
// core on the recording engine: their records and construction, the filters of their first frames,
// their graphics, how they die and score, and their behaviour frame by frame.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "objects/bullet.h"
#include "objects/chasers.h"
#include "scaled.h"
#include "support/kinds.h"
#include "support/rgba.h"

namespace {

using kindtest::KindRow;
using KindsCore = kindtest::KindsTest;

// Adds an object of the given id through Object_Add and casts it without a check, so T must be the
// class that id makes. The default (400, 300) is where the chaser tables below place their enemy.
template <class T = objects::base>
T* Make(const char* id, double x = 400, double y = 300) {
    return static_cast<T*>(Object_Add(id, static_cast<float>(x), static_cast<float>(y)));
}

// Each ai call ages the object by one, so calls is also the age it reaches; the tables below count
// young frames this way.
void Run_Ai(objects::base* o, int calls) {
    for (int i = 0; i < calls; ++i) o->ai();
}

// These read the filter on the body's first fixture. As the filter table shows, it can differ from
// the object's own categoryBits and maskBits fields.
uint16_t Body_Category(const objects::base* o) { return o->body->GetFixtureList()->GetFilterData().categoryBits; }
uint16_t Body_Mask(const objects::base* o) { return o->body->GetFixtureList()->GetFilterData().maskBits; }

double Speed(const objects::base* o) { return std::sqrt(o->vx * o->vx + o->vy * o->vy); }

// Counts list entries by display name, skipping null slots.
size_t Count_Named(const char* name) {
    size_t n = 0;
    for (objects::base* o : obj) n += o && o->name == name;
    return n;
}

// ---- the table over the ids ----

TEST_F(KindsCore, EachKindIsMadeByItsId) {
    const KindRow rows[] = {
        {"pinwheel",
         "Pinwheel",
         "Pinwheel",
         50,
         ui_pink,
         0.01,
         false,
         0x20,
         0x0f,
         0x20,
         0x1ff,
         true,
         true,
         "beep1.wav",
         true,
         {"pinwheel.png"},
         91},
        {"button",
         "Button",
         "Button",
         0,
         0xffffffff,
         24,
         true,
         0x100,
         0x1f,
         0x100,
         0x1ff,
         true,
         false,
         "",
         false,
         {"button.png"},
         0},
        {"spinner",
         "Spinner",
         "Spiner",
         100,
         0xaa0000ff,
         24,
         false,
         0x20,
         0x1ff,
         0x20,
         0x1ff,
         true,
         true,
         "2-subwooferbomb.wav",
         true,
         {"spinner.png"},
         91},
        {"bullet",
         "Bullet",
         "Bullet",
         0,
         0xffffffff,
         0.01,
         false,
         0x80,
         0x12f,
         0x80,
         0x12f,
         false,
         false,
         "bullet1.wav",
         true,
         {"bullet.png"},
         90},
        {"diamond",
         "Diamond",
         "Diamond",
         100,
         ui_cyan,
         0.01,
         false,
         0,
         0x1ff,
         0x20,
         0x1ff,
         true,
         true,
         "beep2.wav",
         true,
         {"diamond.png"},
         45},
        {"dodger",
         "Dodger",
         "Dodger",
         100,
         ui_bluegreen,
         20,
         false,
         0,
         0x1ff,
         0x20,
         0x1ff,
         true,
         true,
         "sound2.wav",
         true,
         {"dodger.png"},
         90},
        {"quark",
         "Quark",
         "Quark",
         50,
         ui_lightblue,
         14,
         false,
         0,
         0x1ff,
         0x20,
         0x1ff,
         true,
         true,
         "sound4.wav",
         true,
         {"quark.png"},
         0},
        {"proton",
         "Proton",
         "Proton",
         0,
         ui_blue,
         18,
         false,
         0,
         0x1ff,
         0x20,
         0x1ff,
         true,
         true,
         "sound4.wav",
         true,
         {"proton.png"},
         30},
        {"player",
         "Player",
         "Player",
         0,
         0xffffffff,
         0.01,
         false,
         0x10,
         0x1ff,
         0x10,
         0x1ff,
         true,
         true,
         "shield.wav",
         false,
         {"player.png", "player_shield.png", "cursor.png"},
         180},
    };
    // The rows are checked only after Start. The player's moving hum must be loaded too, though it
    // appears in no row.
    Start();
    for (const KindRow& row : rows) kindtest::Check_Row(row);
    EXPECT_EQ(Audio().loaded.count("player-move.wav"), 1u);
}

// ---- the filters of the first frames ----

TEST_F(KindsCore, FiltersOverTheFirstFrames) {
    // Each table gives, for an age, the filter in the object's fields and on its body after the ai
    // call that saw that age. A pinwheel's field mask is 0x0f at age 9 while its body mask is
    // 0x1ff; from age 10 both are 0x1df. Diamond, dodger and proton hold category 0 in the field
    // until age 10, though the body already has 0x20; the quark waits until 11. The button's field
    // mask 0x1f differs from its body's 0x1ff at every age.
    struct Step {
        int age; // the age the ai call saw
        uint16_t category, mask, body_category, body_mask;
    };
    const std::vector<Step> pinwheel = {{9, 0x20, 0x0f, 0x20, 0x1ff},   {10, 0x20, 0x1df, 0x20, 0x1df},
                                        {11, 0x20, 0x1df, 0x20, 0x1df}, {29, 0x20, 0x1df, 0x20, 0x1df},
                                        {30, 0x20, 0x1df, 0x20, 0x1df}, {31, 0x20, 0x1df, 0x20, 0x1df}};
    const std::vector<Step> armed_at_ten = {{9, 0, 0x1ff, 0x20, 0x1ff},     {10, 0x20, 0x1ff, 0x20, 0x1ff},
                                            {11, 0x20, 0x1ff, 0x20, 0x1ff}, {29, 0x20, 0x1ff, 0x20, 0x1ff},
                                            {30, 0x20, 0x1ff, 0x20, 0x1ff}, {31, 0x20, 0x1ff, 0x20, 0x1ff}};
    const std::vector<Step> quark = {{9, 0, 0x1ff, 0x20, 0x1ff},     {10, 0, 0x1ff, 0x20, 0x1ff},
                                     {11, 0x20, 0x1ff, 0x20, 0x1ff}, {29, 0x20, 0x1ff, 0x20, 0x1ff},
                                     {30, 0x20, 0x1ff, 0x20, 0x1ff}, {31, 0x20, 0x1ff, 0x20, 0x1ff}};
    const std::vector<Step> spinner = {{9, 0x20, 0x1ff, 0x20, 0x1ff},
                                       {10, 0x20, 0x1ff, 0x20, 0x1ff},
                                       {11, 0x20, 0x1ff, 0x20, 0x1ff},
                                       {31, 0x20, 0x1ff, 0x20, 0x1ff}};
    const std::vector<Step> player = {
        {9, 0x10, 0x1ff, 0x10, 0x1ff}, {10, 0x10, 0x1ff, 0x10, 0x1ff}, {31, 0x10, 0x1ff, 0x10, 0x1ff}};
    const std::vector<Step> button = {{9, 0x100, 0x1f, 0x100, 0x1ff}, {31, 0x100, 0x1f, 0x100, 0x1ff}};
    const std::vector<Step> bullet = {{9, 0x80, 0x12f, 0x80, 0x12f}, {31, 0x80, 0x12f, 0x80, 0x12f}};
    const std::pair<const char*, const std::vector<Step>*> kinds[] = {
        {"pinwheel", &pinwheel},   {"diamond", &armed_at_ten}, {"dodger", &armed_at_ten},
        {"proton", &armed_at_ten}, {"quark", &quark},          {"spinner", &spinner},
        {"player", &player},       {"button", &button},        {"bullet", &bullet},
    };
    Start();
    for (const auto& kind : kinds) {
        objects::base* o = Make(kind.first, 300, 300);
        ASSERT_NE(o, nullptr) << kind.first;
        int calls = 0;
        for (const Step& step : *kind.second) {
            // The button keeps no age; every other kind counts its ai calls.
            for (; calls <= step.age; ++calls) o->ai();
            EXPECT_EQ(o->categoryBits, step.category) << kind.first << " at " << step.age;
            EXPECT_EQ(o->maskBits, step.mask) << kind.first << " at " << step.age;
            EXPECT_EQ(Body_Category(o), step.body_category) << kind.first << " at " << step.age;
            EXPECT_EQ(Body_Mask(o), step.body_mask) << kind.first << " at " << step.age;
        }
        // The object is marked dead so it cannot touch the next kind made at the same point.
        o->dead = true;
    }
}

// A pinwheel cannot kill the player in its first ten frames; from its eleventh on it can.
TEST_F(KindsCore, AYoungPinwheelCannotKillThePlayer) {
    // Ten ai calls leave the pinwheel with the young filter the table above gives at age 9, so its
    // touch does not start the death. The eleventh call arms it, and the same touch then does. The
    // shield timer is cleared first.
    Start();
    objects::player* p = Player();
    ASSERT_NE(p, nullptr);
    p->shieldTimer = 0;
    objects::base* w = Make("pinwheel", 300, 300);
    Run_Ai(w, 10);
    ruleset->onPlayerCollision(category_enemy, w);
    EXPECT_FALSE(ruleset->dying);
    w->ai();
    ruleset->onPlayerCollision(category_enemy, w);
    EXPECT_TRUE(ruleset->dying);
}

// ---- how they die and score ----

TEST_F(KindsCore, KillAndScoreMatrix) {
    // Every kind is young (no ai call) or armed (15 calls) and meets one of four ends: a player's
    // bullet, a bullet made an enemy's by adding 0xa0, a bomb, or a player's bullet while the mode
    // is dying. Only a player's bullet on an enemy whose category field carries the enemy bit
    // gives credit. A kill plays the sound when that bit is set, except during the death. Every
    // kill lowers the count; the bomb does not.
    enum How { PlayerBullet, EnemyBullet, Bombed, DuringDeath };
    struct Kind {
        const char* id;
        int32_t score;
        bool scored_young; // its category field holds the enemy bit from the start
    } kinds[] = {
        {"pinwheel", 50, true}, {"diamond", 100, false}, {"dodger", 100, false},
        {"quark", 50, false},   {"proton", 0, false},    {"spinner", 100, true},
    };
    for (const Kind& k : kinds) {
        for (bool young : {true, false}) {
            for (How how : {PlayerBullet, EnemyBullet, Bombed, DuringDeath}) {
                SCOPED_TRACE(std::string(k.id) + (young ? " young " : " armed ") + std::to_string(how));
                // Each case starts a new game, so the score, the enemy count and the sound log all
                // start from the same state.
                kindtest::Reset_All();
                Start();
                objects::base* e = ruleset->spawn(k.id, 300, 300);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(ruleset->enemyCount, 1);
                if (!young) Run_Ai(e, 15);
                objects::base* b = Make("bullet", 900, 300);
                if (how == EnemyBullet) b->categoryBits |= 0xa0;
                total_score = 1000;
                Audio().calls.clear();
                // The kills print to stdout; the output is captured and dropped.
                testing::internal::CaptureStdout();
                if (how == Bombed) {
                    ruleset->onBomb();
                } else {
                    if (how == DuringDeath) ruleset->dying = true;
                    e->onCollision(static_cast<short>(b->categoryBits), b);
                    EXPECT_TRUE(e->killed);
                    EXPECT_TRUE(b->dead);
                }
                EXPECT_TRUE(e->dead);
                // The purge runs before the score, the sound and the count are read.
                Object_Delete();
                testing::internal::GetCapturedStdout();

                // Example: a young diamond hit by the player's bullet has no enemy bit yet, so it
                // dies silently and the score stays 1000. A young pinwheel lifts it to 1050 and
                // plays the kill sound once.
                const bool enemy_field = young ? k.scored_young : true;
                const bool killed = how != Bombed;
                const bool credited = how == PlayerBullet && enemy_field;
                EXPECT_EQ(total_score, 1000 + (credited ? k.score : 0));
                const bool sounded = killed && how != DuringDeath && enemy_field;
                EXPECT_EQ(Plays("tollen29.wav"), sounded ? 1u : 0u);
                // Every kill lowers the mode's count, young or armed; a bomb never does.
                EXPECT_EQ(ruleset->enemyCount, killed ? 0 : 1);
                ruleset->dying = false;
            }
        }
    }
}

// ---- graphics ----

TEST_F(KindsCore, StepwisePreloadOfTheTurningKinds) {
    // Pinwheel and spinner build their turned frames one preload step at a time. Steps 0 to 90
    // return false, 91 and 92 return true, with one load and 91 draws at 0, 4, … up to 360. A step
    // 7 after a reset draws at 24, so step s draws the frame at 4·(s − 1) and step 0 draws
    // nothing.
    struct Kind {
        const char* id;
        bool (*preload)(int);
        unitpak::Sprite** sprite;
        const char* file;
    } kinds[] = {
        {"pinwheel", objects::pinwheel::preload, &objects::pinwheel::sprite, "pinwheel.png"},
        {"spinner", objects::spinner::spinner::preload, &objects::spinner::spinner::sprite, "spinner.png"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.id);
        // Graphics are reset first, so the first step starts without a held image.
        obj_plugins[k.id]->resetGraphics();
        Video().calls.clear();
        for (int step = 0; step <= 90; ++step) EXPECT_FALSE(k.preload(step)) << step;
        EXPECT_TRUE(k.preload(91));
        EXPECT_TRUE(k.preload(92));
        ASSERT_NE(*k.sprite, nullptr);
        EXPECT_EQ(Video().Count("LoadSprite"), 1u);
        std::vector<testkit::Call> draws = Video().Named("Sprite::Draw");
        ASSERT_EQ(draws.size(), 91u);
        for (int i = 0; i < 91; ++i) EXPECT_EQ(draws[i].args[2], 4 * i);

        // A second start releases the image it holds before loading again.
        unitpak::Sprite* first = *k.sprite;
        Video().calls.clear();
        EXPECT_FALSE(k.preload(0));
        ASSERT_EQ(Video().Count("FreeSprite"), 1u);
        EXPECT_EQ(Video().Named("FreeSprite")[0].sprite, first);
        EXPECT_EQ(Video().Count("LoadSprite"), 1u);

        // A draw step after a reset loads the missing image first.
        obj_plugins[k.id]->resetGraphics();
        EXPECT_EQ(*k.sprite, nullptr);
        Video().calls.clear();
        EXPECT_FALSE(k.preload(7));
        ASSERT_NE(*k.sprite, nullptr);
        EXPECT_EQ(Video().Count("LoadSprite"), 1u);
        EXPECT_EQ(Video().Count("Sprite::Draw"), 1u);
        EXPECT_EQ(Video().Named("Sprite::Draw")[0].args[2], 24);
    }
}

// Each registry entry's preload is called until it returns true: 92 calls for the turning kinds, 1
// for the rest. The cap of 1000 ends the loop if a kind never returns true. The images held after
// a construction must each be freed once by resetGraphics and loaded again by the next
// construction; the player has three of them.
TEST_F(KindsCore, PreloadThroughTheRegistryAndResetGraphics) {
    struct Kind {
        const char* id;
        int steps; // preload calls up to and with the first true
        std::vector<unitpak::Sprite**> sprites;
    } kinds[] = {
        {"pinwheel", 92, {&objects::pinwheel::sprite}},
        {"spinner", 92, {&objects::spinner::spinner::sprite}},
        {"bullet", 1, {&objects::bullet::sprite}},
        {"button", 1, {&objects::button::sprite}},
        {"diamond", 1, {&objects::diamond::sprite}},
        {"dodger", 1, {&objects::dodger::sprite}},
        {"quark", 1, {&objects::quark::sprite}},
        {"proton", 1, {&objects::proton::sprite}},
        {"player", 1, {&objects::player::sprite, &objects::player::shield, &objects::player::cursor}},
    };
    Start();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.id);
        ObjectKindEntry* entry = obj_plugins[k.id];
        // calls is the step handed in plus one, so it equals the number of calls made when the
        // first true comes.
        int calls = 1;
        while (!entry->preload(calls - 1) && calls < 1000) ++calls;
        EXPECT_EQ(calls, k.steps);

        // Made once, so every image is held; the reset releases all of them.
        Make(k.id, 500, 500)->dead = true;
        std::vector<const void*> held;
        for (unitpak::Sprite** s : k.sprites) {
            ASSERT_NE(*s, nullptr);
            held.push_back(*s);
        }
        Video().calls.clear();
        entry->resetGraphics();
        for (unitpak::Sprite** s : k.sprites) EXPECT_EQ(*s, nullptr);
        std::vector<const void*> freed;
        for (const testkit::Call& c : Video().Named("FreeSprite")) freed.push_back(c.sprite);
        EXPECT_EQ(freed.size(), held.size());
        for (const void* h : held) EXPECT_NE(std::find(freed.begin(), freed.end(), h), freed.end());

        // The next construction loads them again.
        Video().calls.clear();
        Make(k.id, 500, 500)->dead = true;
        EXPECT_EQ(Video().Count("LoadSprite"), k.sprites.size());
        for (unitpak::Sprite** s : k.sprites) EXPECT_NE(*s, nullptr);
    }
}

// The player is built on a local world while no game runs, so its constructor loads nothing. With
// in_game set, loadGraphics loads the ship, shield and cursor; with it cleared again, it frees all
// three.
TEST_F(KindsCore, ThePlayerLoadsItsImagesOnlyDuringAGame) {
    in_game = false;
    objects::player::resetGraphics();
    Video().calls.clear();
    b2World w(b2Vec2(0, 0));
    // The global world points at the local one only while p lives. The inner block ends p before
    // world is cleared, so world never points at a destroyed world.
    world = &w;
    {
        objects::player p(100, 100);
        EXPECT_EQ(Video().Count("LoadSprite"), 0u);
        EXPECT_EQ(objects::player::sprite, nullptr);
        in_game = true;
        p.loadGraphics();
        EXPECT_EQ(Video().Count("LoadSprite"), 3u);
        // Outside a game loadGraphics only releases.
        in_game = false;
        Video().calls.clear();
        // The freeing path prints; the output is captured here and dropped after the block.
        testing::internal::CaptureStdout();
        p.loadGraphics();
        EXPECT_EQ(Video().Count("FreeSprite"), 3u);
        EXPECT_EQ(Video().Count("LoadSprite"), 0u);
        EXPECT_EQ(objects::player::sprite, nullptr);
    }
    testing::internal::GetCapturedStdout();
    world = nullptr;
}

// ---- the shared rules ----

TEST_F(KindsCore, TurningRule) {
    // Kind_Turn_Toward sets the spin to ±270 along the shorter way from A to T. Inside a small
    // band it sets 0: 100 to 100.5 and 100 to 99.2 both give 0. Example: 10 to 350 is −20 degrees
    // the short way, so −270. 89 to 271 is 182 one way and 178 the other, so −270.
    struct Case {
        double A, T, spin;
    } cases[] = {
        {10, 350, -270}, {350, 10, 270}, {100, 200, 270}, {200, 100, -270}, {100, 100.5, 0},
        {100, 99.2, 0},  {0, 0, 0},      {30, 40, 270},   {300, 280, -270}, {89, 271, -270},
    };
    Start();
    objects::base* p = Player();
    for (const Case& c : cases) {
        unitpak::Kind_Turn_Toward(*p, c.A, c.T, 270);
        EXPECT_EQ(p->angularVelocity, c.spin) << c.A << " to " << c.T;
    }
}

TEST_F(KindsCore, DrawingAnglesAndScales) {
    struct Case {
        const char* id;
        double angle;
        int age;
        const char* op;
        double want_angle, want_sx, want_sy;
    } cases[] = {
        {"pinwheel", 47, 0, "Sprite::Draw", 312, 1, 1},
        {"pinwheel", 1, 0, "Sprite::Draw", 360, 1, 1},
        {"pinwheel", 2, 0, "Sprite::Draw", 356, 1, 1},
        {"pinwheel", -47, 0, "Sprite::Draw", 408, 1, 1},
        {"spinner", 95, 0, "Sprite::Draw", 6, 1, 1},
        {"proton", 250, 0, "Sprite::Draw", 12, 1, 1},
        {"proton", 118, 0, "Sprite::Draw", 0, 1, 1},
        {"dodger", 10, 0, "Sprite::Draw", 12, 1, 1},
        {"dodger", -6, 0, "Sprite::Draw", -8, 1, 1},
        {"quark", 77, 0, "Sprite::Draw", 0, 1, 1},
        {"bullet", 30, 0, "Sprite::Draw", 240, 1, 1},
        {"button", 30, 0, "Sprite::Draw", 0, 1, 1},
        {"diamond", 30, 0, "Sprite::DrawScaled", 0, 1, 0.75},
        {"diamond", 0, 44, "Sprite::DrawScaled", 0, 1 - 44 / 180.0, 0.75 + 44 / 180.0},
        {"diamond", 0, 45, "Sprite::DrawScaled", 0, 1 - 44 / 180.0, 0.75 + 44 / 180.0},
        {"diamond", 0, 89, "Sprite::DrawScaled", 0, 1, 0.75},
        {"diamond", 0, 91, "Sprite::DrawScaled", 0, 1 - 1 / 180.0, 0.75 + 1 / 180.0},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.angle));
        objects::base* o = Make(c.id, 400, 300);
        o->angle = c.angle;
        o->age = c.age;
        Video().calls.clear();
        o->onDraw();
        std::vector<testkit::Call> draws = Video().Named(c.op);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[0], 400 - camera_rxmin);
        EXPECT_EQ(draws[0].args[1], 300 - camera_rymin);
        EXPECT_NEAR(draws[0].args[2], c.want_angle, 1e-4);
        EXPECT_NEAR(draws[0].args[3], c.want_sx, 1e-6);
        // Only the scaled call carries a fifth argument, the y scale.
        if (draws[0].args.size() > 4) {
            EXPECT_NEAR(draws[0].args[4], c.want_sy, 1e-6);
        }
        // The object is marked dead before the out-of-view check so it does not pile up in the
        // list.
        o->dead = true;
        // Out of view, nothing is drawn.
        o->x = camera_rxmax + 500;
        Video().calls.clear();
        o->onDraw();
        EXPECT_EQ(Video().calls.size(), 0u);
    }
}

// ---- the player ----

TEST_F(KindsCore, PlayerVolleysWhileTheAimIsHeld) {
    // Holding an aim key fires a volley on frame 0 and then every interval frames, watched for 30
    // frames. An interval of 65534 leaves only frame 0 inside that span; 3 gives frames 0 to 27 in
    // steps of 3. The mode's onInit hook sets the interval before the first frame runs.
    struct Case {
        const char* key;
        uint16_t interval;
        double aim; // counter-clockwise screen angle of the aim
        std::vector<int> volley_frames;
    } cases[] = {
        {"keyboard.up", 8, 90, {0, 8, 16, 24}},
        {"keyboard.right", 8, 0, {0, 8, 16, 24}},
        {"keyboard.left", 3, 180, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
        {"keyboard.down", 65534, 270, {0}},
        // An interval of 0 fires every frame rather than dividing by zero.
        {"keyboard.up", 0, 90, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " every " + std::to_string(c.interval));
        kindtest::Reset_All();
        New_Input();
        Bind_Keys();
        input->Hold(c.key, 0, 1000);
        kindtest::Mode::onInit = [&] { objects::As_Player(players[0])->fireInterval = c.interval; };
        std::vector<int> fired;
        for (int f = 0; f < 30; ++f) {
            // A snapshot of the list before the frame, so only bullets made in that frame count.
            std::vector<objects::base*> before(obj.begin(), obj.end());
            if (f == 0)
                Start();
            else
                Frame();
            std::vector<objects::bullet*> made;
            for (objects::base* o : obj)
                if (o->name == "Bullet" && std::find(before.begin(), before.end(), o) == before.end())
                    made.push_back(static_cast<objects::bullet*>(o));
            if (made.empty()) continue;
            fired.push_back(f);
            ASSERT_EQ(made.size(), 2u);
            // 4 degrees apart, symmetric about the aim, 600 px/s, from the ship's centre.
            for (int i = 0; i < 2; ++i) {
                const double d = c.aim + (i == 0 ? -2 : 2);
                EXPECT_NEAR(made[i]->vx, 600 * std::cos(d * rad_per_deg), 0.05);
                // The y velocity uses sin(d + 180), which is −sin d, since screen y grows
                // downward. For the up aim, d = 88 gives vx ≈ 20.9 and vy ≈ −599.6.
                EXPECT_NEAR(made[i]->vy, 600 * std::sin((d + 180) * rad_per_deg), 0.05);
            }
        }
        EXPECT_EQ(fired, c.volley_frames);
    }
}

// One ai call with the movement keys held sets a force of 1.25 toward them. Two keys give the
// diagonal at the same length, about 0.884 on each axis. The move sound is played once, with −1 as
// its first argument, and not again while it plays. Letting go clears force and spin and stops the
// sound.
TEST_F(KindsCore, PlayerThrustsTowardTheMovementAndLoopsItsSound) {
    struct Case {
        std::vector<const char*> keys;
        double fx, fy;
    } cases[] = {
        {{"keyboard.s"}, 0, 1.25},
        {{"keyboard.a"}, -1.25, 0},
        {{"keyboard.d"}, 1.25, 0},
        {{"keyboard.w"}, 0, -1.25},
        {{"keyboard.w", "keyboard.d"}, 1.25 * std::cos(45 * rad_per_deg), -1.25 * std::sin(45 * rad_per_deg)},
    };
    for (const Case& c : cases) {
        kindtest::Reset_All();
        Bind_Keys();
        Start();
        objects::player* p = Player();
        // The keys are held from the current input frame, so the very next ai sees them.
        for (const char* k : c.keys) input->Hold(k, input->frame, 1000);
        Audio().calls.clear();
        p->fx = p->fy = 0;
        p->ai();
        EXPECT_NEAR(p->fx, c.fx, 1e-6) << c.keys[0];
        EXPECT_NEAR(p->fy, c.fy, 1e-6) << c.keys[0];
        ASSERT_EQ(Audio().Count("Sound::Play"), 1u);
        EXPECT_EQ(Audio().Named("Sound::Play")[0].text, "player-move.wav");
        EXPECT_EQ(Audio().Named("Sound::Play")[0].args[0], -1);
        // Already playing: not started again.
        p->ai();
        EXPECT_EQ(Audio().Count("Sound::Play"), 1u);
        // Let go: no force, no turning, the hum stops.
        for (const char* k : c.keys) input->Hold(k, input->frame + 1, input->frame + 1);
        input->Loop();
        p->fx = p->fy = 0;
        p->angularVelocity = 50;
        p->ai();
        EXPECT_EQ(p->fx, 0);
        EXPECT_EQ(p->fy, 0);
        EXPECT_EQ(p->angularVelocity, 0);
        EXPECT_EQ(Audio().Count("Sound::Stop"), 1u);
    }
}

// Speeds above 220 are scaled back to 220 along the same direction: (300, 400) has length 500, so
// it becomes 0.44 times itself, (132, 176). (132, 176) is already 220 long and is kept, as is
// anything slower.
TEST_F(KindsCore, PlayerSpeedCapAndHeading) {
    Bind_Keys();
    Start();
    objects::player* p = Player();
    struct Case {
        double vx, vy, want_vx, want_vy;
    } cases[] = {
        {300, 0, 220, 0}, {0, -400, 0, -220}, {132, 176, 132, 176}, {300, 400, 132, 176}, {100, 0, 100, 0},
    };
    for (const Case& c : cases) {
        p->vx = c.vx;
        p->vy = c.vy;
        p->ai();
        EXPECT_NEAR(p->vx, c.want_vx, 1e-3);
        EXPECT_NEAR(p->vy, c.want_vy, 1e-3);
    }
    // The heading comes back into [0, 360) before it is compared.
    for (double a : {725.0, -30.0, 360.0, 1e300}) {
        p->angle = a;
        p->ai();
        EXPECT_GE(p->angle, 0) << a;
        EXPECT_LT(p->angle, 360) << a;
    }
}

// Each ai call moves the shield timer on by one while it is positive; 179 wraps to 0, and 0 and −1
// stay as they are. The shield sound plays as the timer reaches 90, 120, 150 and the wrap. From 90
// the drawn shield blinks: hidden at 90 and 104, shown at 105, 119 and 135, hidden at 120 and 150.
TEST_F(KindsCore, PlayerShieldTimeline) {
    Start();
    objects::player* p = Player();
    struct Case {
        int16_t before, after;
        bool sound;
        bool shown; // the shield drawn after the call
    } cases[] = {
        {1, 2, false, true},     {88, 89, false, true},   {89, 90, true, false},   {103, 104, false, false},
        {104, 105, false, true}, {118, 119, false, true}, {119, 120, true, false}, {134, 135, false, true},
        {149, 150, true, false}, {164, 165, false, true}, {178, 179, false, true}, {179, 0, true, false},
        {0, 0, false, false},    {-1, -1, false, false},
    };
    for (const Case& c : cases) {
        p->shieldTimer = c.before;
        Audio().calls.clear();
        p->ai();
        EXPECT_EQ(p->shieldTimer, c.after) << c.before;
        EXPECT_EQ(Plays("shield.wav"), c.sound ? 1u : 0u) << c.before;
        Video().calls.clear();
        p->onDraw();
        size_t shield = 0;
        // Only draws of the shield image are counted; the ship itself is drawn separately.
        for (const testkit::Call& d : Video().Named("Sprite::Draw")) shield += d.sprite == objects::player::shield;
        EXPECT_EQ(shield, c.shown ? 1u : 0u) << c.before;
    }
}

// A shield timer of −1 leaves the ship inert with move and fire keys held: no force, no new
// objects and nothing drawn, though its age still rises with each call.
TEST_F(KindsCore, ADeadShipNeitherDrawsNorThrustsNorFires) {
    Bind_Keys();
    input->Hold("keyboard.d", 0, 1000).Hold("keyboard.up", 0, 1000);
    Start();
    objects::player* p = Player();
    p->shieldTimer = -1;
    const size_t listed = obj.size();
    for (int i = 0; i < 20; ++i) {
        const int32_t age = p->age;
        p->fx = p->fy = 0;
        p->ai();
        EXPECT_EQ(p->fx, 0);
        EXPECT_EQ(p->fy, 0);
        EXPECT_EQ(p->age, age + 1);
    }
    EXPECT_EQ(obj.size(), listed);
    Video().calls.clear();
    p->onDraw();
    EXPECT_EQ(Video().calls.size(), 0u);
}

// With the left button held, the ship fires toward the pointer. The pointer is placed relative to
// the ship's screen point, truncated as the drawing truncates it, and the age is reset to 0 so
// every call fires. The mid heading of the two bullets, taken through Object_Heading with y
// flipped, must match the case's aim.
TEST_F(KindsCore, PlayerMouseAim) {
    Bind_Keys(1);
    input->Hold("mouse.b1", 0, 1000);
    Start();
    objects::player* p = Player();
    struct Case {
        double dx, dy; // the pointer from the ship's screen point, window pixels (the window is 1360 by 1020)
        double ship_angle;
        double aim;
    } cases[] = {
        {200, 0, 0, 0},
        {0, -200, 0, 90},
        {-150, 150, 0, 225},
        // Exactly on the centre: the way the ship faces (clockwise 90 is down the screen).
        {0, 0, 90, 270},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double sx = std::trunc(p->x) - camera_rxmin, sy = std::trunc(p->y) - camera_rymin;
        input->SetAxis("mouse.x", input->frame, static_cast<float>(sx + c.dx));
        input->SetAxis("mouse.y", input->frame, static_cast<float>(sy + c.dy));
        p->angle = c.ship_angle;
        p->age = 0;
        const size_t listed = obj.size();
        p->ai();
        // The two bullets are appended at the end of the list.
        ASSERT_EQ(obj.size(), listed + 2) << c.dx << ", " << c.dy;
        const objects::base* a = obj[listed];
        const objects::base* b = obj[listed + 1];
        // Both start at the ship's centre: the radius of a polygon body is only its skin.
        EXPECT_NEAR(a->x, p->x, 0.05);
        EXPECT_NEAR(a->y, p->y, 0.05);
        EXPECT_NEAR(b->x, p->x, 0.05);
        const double mid = Object_Heading(a->vx + b->vx, -(a->vy + b->vy), -1);
        // The difference is brought into [−180, 180) before the check: a mid of 359.9 against an
        // aim of 0 gives fmod(899.9, 360) − 180 = −0.1.
        EXPECT_NEAR(std::fmod(mid - c.aim + 540, 360) - 180, 0, 0.2) << c.dx << ", " << c.dy;
        Video().calls.clear();
        p->onDraw();
        bool cursor = false;
        for (const testkit::Call& d : Video().Named("Sprite::Draw"))
            if (d.sprite == objects::player::cursor)
                cursor = d.args[0] == std::trunc(sx + c.dx) && d.args[1] == std::trunc(sy + c.dy);
        EXPECT_TRUE(cursor);
    }
}

// Distance from (x, y) to the segment from a to b.
double To_Segment(double x, double y, std::pair<double, double> a, std::pair<double, double> b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.first) * dx + (y - a.second) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.first + t * dx), y - (a.second + t * dy));
}

// The ship is hit where it is drawn: the hull's line in the generated image, turned as the
// drawing turns it (the file's up along the heading), lies on the body's polygon within a pixel
// all the way round, and every edge of the polygon is drawn.
TEST_F(KindsCore, PlayerBodyIsTheOutlineItIsDrawnWith) {
    // The test needs PELLDRIFT_BIN set to the built data, where the ship's image lives.
    const char* bin = std::getenv("PELLDRIFT_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string file = std::string(bin) + "/gfx/glow/player.png";
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(testkit::SurfaceToRgba(IMG_Load(file.c_str()), w, h, rgba)) << file;
    Start();
    objects::player* p = Player();
    ASSERT_NE(p, nullptr);
    const b2Shape* shape = p->body->GetFixtureList()->GetShape();
    ASSERT_EQ(shape->GetType(), b2Shape::e_polygon);
    const b2PolygonShape* body = static_cast<const b2PolygonShape*>(shape);
    // In image pixels: ahead (the body's +x) is up in the file, the body's +y is to the right.
    std::vector<std::pair<double, double>> outline;
    // Body vertices become image pixels at 40 pixels per unit around the image centre, the body's
    // x running up and its y to the right.
    for (int k = 0; k < body->m_count; ++k)
        outline.push_back({w / 2.0 + body->m_vertices[k].y * 40, h / 2.0 - body->m_vertices[k].x * 40});
    // Distance to the nearest edge, with the last vertex joined back to the first.
    auto to_outline = [&](double x, double y) {
        double d = 1e9;
        for (size_t k = 0; k < outline.size(); ++k)
            d = std::min(d, To_Segment(x, y, outline[k], outline[(k + 1) % outline.size()]));
        return d;
    };
    // An even-odd crossing test: each edge that a horizontal ray to the right crosses flips the
    // result.
    auto inside = [&](double x, double y) {
        bool in = false;
        for (size_t k = 0, l = outline.size() - 1; k < outline.size(); l = k++) {
            const auto a = outline[k], b = outline[l];
            if ((a.second > y) != (b.second > y) &&
                x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
                in = !in;
        }
        return in;
    };
    // The drawn lines: pixels at least half as bright as the brightest.
    std::vector<double> light(static_cast<size_t>(w) * h);
    double top = 0;
    for (size_t i = 0; i < light.size(); ++i) {
        const uint8_t* px = &rgba[i * 4];
        // Brightness is the mean of the colour channels weighted by alpha, so transparent pixels
        // count as dark.
        light[i] = (px[0] + px[1] + px[2]) / 3.0 * px[3] / 255.0;
        top = std::max(top, light[i]);
    }
    std::vector<std::pair<double, double>> lit;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (light[static_cast<size_t>(y) * w + x] >= top / 2) lit.push_back({x + 0.5, y + 0.5});
    ASSERT_FALSE(lit.empty());
    // Nothing is drawn outside the body farther than the line's half width (1.1 px) and a pixel.
    for (const auto& q : lit) {
        if (!inside(q.first, q.second)) {
            EXPECT_LE(to_outline(q.first, q.second), 2.1) << "drawn at " << q.first << "," << q.second;
        }
    }
    // Every point of the body's outline lies on a drawn line, within a pixel.
    for (size_t k = 0; k < outline.size(); ++k) {
        const auto a = outline[k], b = outline[(k + 1) % outline.size()];
        const double len = std::hypot(b.first - a.first, b.second - a.second);
        // Each edge is walked in half-pixel steps; the far end is included only when the length
        // falls on a step.
        for (double t = 0; t <= len; t += 0.5) {
            const double x = a.first + (b.first - a.first) * t / len, y = a.second + (b.second - a.second) * t / len;
            double nearest = 1e9;
            for (const auto& q : lit) nearest = std::min(nearest, std::hypot(q.first - x, q.second - y));
            EXPECT_LE(nearest, 1.0) << "outline at " << x << "," << y << " is not drawn";
        }
    }
}

// On a window of any shape the scaled layer draws the cursor under the pointer, and the volley flies
// toward the arena point under it.
TEST_F(KindsCore, PlayerMouseAimOnEveryWindowShape) {
    // The window size is set in the video settings before the scaled layer is built from them, and
    // the layer's Scale turns window pixels into arena pixels. The volley must fly toward the
    // camera minimum plus the pointer divided by that scale. The cursor's drawn position, scaled
    // back, must land within a pixel of the pointer.
    Bind_Keys(1);
    input->Hold("mouse.b1", 0, 1000);
    Start();
    objects::player* p = Player();
    struct Case {
        double w, h;   // the window
        double px, py; // the pointer, window pixels
    } cases[] = {
        {1280, 1024, 1100, 900}, {1280, 1024, 40, 30},   {800, 600, 700, 80},
        {800, 600, 120, 500},    {1280, 720, 1200, 650}, {1280, 720, 90, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)) + " at " + std::to_string(int(c.px)) +
                     "," + std::to_string(int(c.py)));
        Video().settings["width"].AssignNumber(c.w);
        Video().settings["height"].AssignNumber(c.h);
        Vorpane::Video::Scaled::Core layer(&Video());
        input->SetAxis("mouse.x", input->frame, static_cast<float>(c.px));
        input->SetAxis("mouse.y", input->frame, static_cast<float>(c.py));
        // Age 0, so this call fires.
        p->age = 0;
        const size_t listed = obj.size();
        p->ai();
        ASSERT_EQ(obj.size(), listed + 2);
        const objects::base* a = obj[listed];
        const objects::base* b = obj[listed + 1];
        // The arena point under the pointer, through the layer's own factor.
        const double s = layer.Scale();
        const double ax = camera_rxmin + c.px / s, ay = camera_rymin + c.py / s;
        const double want = Object_Heading(ax - p->x, p->y - ay, -1);
        const double mid = Object_Heading(a->vx + b->vx, -(a->vy + b->vy), -1);
        EXPECT_NEAR(std::fmod(mid - want + 540, 360) - 180, 0, 0.3);

        Video().calls.clear();
        p->onDraw();
        bool drawn = false;
        for (const testkit::Call& d : Video().Named("Sprite::Draw"))
            if (d.sprite == objects::player::cursor) {
                drawn = true;
                EXPECT_NEAR(layer.ScalePosition(int(d.args[0])), c.px, 1);
                EXPECT_NEAR(layer.ScalePosition(int(d.args[1])), c.py, 1);
            }
        EXPECT_TRUE(drawn);
        // The new bullets are marked dead so each case counts only its own volley.
        for (size_t i = listed; i < obj.size(); ++i) obj[i]->dead = true;
    }
}

// A wall touch with no other object leaves the mode alone; the touch of an armed pinwheel, after
// 12 ai calls, starts the death.
TEST_F(KindsCore, PlayerHandsEveryTouchToTheMode) {
    Start();
    objects::player* p = Player();
    p->shieldTimer = 0;
    objects::base* e = Make("pinwheel", 900, 300);
    Run_Ai(e, 12);
    p->onCollision(category_wall_left, nullptr);
    EXPECT_FALSE(ruleset->dying);
    p->onCollision(category_enemy, e);
    EXPECT_TRUE(ruleset->dying);
}

// ---- the bullet ----

TEST_F(KindsCore, BulletHeadingDeflectionAndLifetime) {
    // The first ai replaces the angle with the velocity's heading, measured clockwise on screen,
    // so down is 90 and up is 270. The second ai compares the turned velocity with that heading: a
    // 1-degree turn is kept, while 3 degrees kill the bullet and print the mismatch. A bullet at
    // 1.5 px/s dies at its first ai without a word. Age 501 ends a bullet silently; age 500 does
    // not.
    Start();
    struct Case {
        const char* what;
        double vx, vy;  // at the first ai
        double heading; // the angle it takes
        double turn;    // then the velocity turns by this many degrees (clockwise)
        int32_t age;    // and its age is set to this before the second ai
        bool dead, said;
    } cases[] = {
        {"right", 600, 0, 0, 0, 1, false, false},
        {"up", 0, -600, 270, 0, 1, false, false},
        {"left", -300, 0, 180, 0, 1, false, false},
        {"down", 0, 600, 90, 0, 1, false, false},
        {"turned by 1 degree", 600, 0, 0, 1, 1, false, false},
        {"turned by 3 degrees", 600, 0, 0, 3, 1, true, true},
        {"turned by -3 degrees", 600, 100, Object_Heading_Float(600, 100, 0), -3, 1, true, true},
        {"across 0 degrees", 600, -3, Object_Heading_Float(600, -3, 0), 0.6, 1, true, true},
        {"nearly still", 1.5, 0, 0, 0, 1, true, false},
        {"age 500", 600, 0, 0, 0, 500, false, false},
        {"age 501", 600, 0, 0, 0, 501, true, false},
    };
    for (const Case& c : cases) {
        objects::base* b = Make("bullet", 400, 300);
        b->angle = 123; // the maker's angle is replaced
        b->vx = c.vx;
        b->vy = c.vy;
        b->ai();
        EXPECT_NEAR(b->angle, c.heading, 1e-4) << c.what;
        // Only the nearly still case dies on its first call.
        EXPECT_EQ(b->dead, c.vx == 1.5) << c.what;
        const double r = c.turn * rad_per_deg;
        // The velocity is turned by a standard rotation, which is clockwise on screen since y
        // grows downward.
        const double vx = c.vx * std::cos(r) - c.vy * std::sin(r), vy = c.vx * std::sin(r) + c.vy * std::cos(r);
        b->vx = vx;
        b->vy = vy;
        b->age = c.age;
        testing::internal::CaptureStdout();
        b->ai();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(b->dead, c.dead) << c.what;
        // The message must begin the output, not merely appear in it.
        EXPECT_EQ(said.rfind("Velocity angle of ", 0) == 0, c.said) << c.what << ": " << said;
        if (c.said) {
            EXPECT_NE(said.find(" does not match initial angle of "), std::string::npos) << said;
        }
        b->dead = true;
    }
}

// Touches of category 0x80 or 0xa0 leave a bullet alive; every other category in the table kills
// it, including the combined bits 0x03 and 0x0c.
TEST_F(KindsCore, BulletTouches) {
    Start();
    struct Case {
        short category;
        bool dead;
    } cases[] = {
        {0x80, false}, {0xa0, false}, {0x01, true}, {0x02, true}, {0x04, true},  {0x08, true},
        {0x03, true},  {0x0c, true},  {0x10, true}, {0x20, true}, {0x100, true},
    };
    for (const Case& c : cases) {
        objects::base* b = Make("bullet", 400, 300);
        b->onCollision(c.category, nullptr);
        EXPECT_EQ(b->dead, c.dead) << c.category;
        b->dead = true;
    }
}

// The right key is held only for the first frame, so Start fires a single volley. Frames then run
// until both bullets are gone, capped at 200.
TEST_F(KindsCore, APlayersShotFliesThroughTheWorldAndEndsAtTheWall) {
    Bind_Keys();
    input->Hold("keyboard.right", 0, 1);
    Start();
    std::vector<objects::base*> shots;
    for (objects::base* o : obj)
        if (o->name == "Bullet") shots.push_back(o);
    ASSERT_EQ(shots.size(), 2u);
    int frames = 0;
    while (Count_Named("Bullet") > 0 && frames < 200) {
        Frame();
        ++frames;
    }
    // From the centre to the right wall, 680 px at 600 px/s: a little over 60 frames.
    EXPECT_GT(frames, 55);
    EXPECT_LT(frames, 80);
}

// ---- the button ----

TEST_F(KindsCore, ButtonReportsTouchesButWalls) {
    // The button reports a touch to the mode for the categories 0x10, 0x20, 0x80 and 0xa0, passing
    // the category, the other object and itself. It does not report 0x01, 0x0c, a mix such as
    // 0x11, or a touch with a null other object.
    Start();
    auto* button = Make<objects::button>("button", 600, 600);
    objects::base* e = Make("pinwheel", 100, 100);
    struct Case {
        short category;
        bool with_other;
        bool reported;
    } cases[] = {
        {0x10, true, true},  {0x20, true, true},  {0x80, true, true},  {0xa0, true, true},
        {0x01, true, false}, {0x0c, true, false}, {0x11, true, false}, {0x10, false, false},
    };
    for (const Case& c : cases) {
        kindtest::Mode::buttonCalls.clear();
        button->onCollision(c.category, c.with_other ? e : nullptr);
        ASSERT_EQ(kindtest::Mode::buttonCalls.size(), c.reported ? 1u : 0u) << c.category;
        if (c.reported) {
            EXPECT_EQ(kindtest::Mode::buttonCalls[0].category, c.category);
            EXPECT_EQ(kindtest::Mode::buttonCalls[0].other, e);
            EXPECT_EQ(kindtest::Mode::buttonCalls[0].button, button);
        }
    }
    // It never moves, ages or dies by itself.
    Run_Ai(button, 50);
    EXPECT_EQ(button->age, 0);
    EXPECT_FALSE(button->dead);
}

// The button is placed 10 px to the right of the ship, so one frame of the world's contacts
// reaches the mode; the ship must come out of it unpushed.
TEST_F(KindsCore, TheShipTouchingTheButtonReachesTheModeThroughTheWorld) {
    Start();
    objects::player* p = Player();
    auto* button = Make<objects::button>("button", p->x + 10, p->y);
    Frame();
    bool reached = false;
    for (const auto& call : kindtest::Mode::buttonCalls) reached |= call.other == p && call.button == button;
    EXPECT_TRUE(reached);
    // The sensor pushes nothing.
    EXPECT_NEAR(p->vx, 0, 1e-6);
}

// ---- the drifting and chasing enemies ----

TEST_F(KindsCore, PinwheelSitsThenDriftsAtARandomSpeed) {
    // For each of four seeds the pinwheel sits still, spinning at −135, through its first ten ai
    // calls. On the eleventh it draws two numbers: an angle of r1/32767 of a full turn and a speed
    // of r2 % 61 + 50. The seed is set again before that call so the test predicts the same draws:
    // vx is v·sin θ and vy is v·cos θ.
    Start();
    for (unsigned seed : {1u, 7u, 99u, 31337u}) {
        objects::base* w = Make("pinwheel", 400, 300);
        for (int i = 0; i < 10; ++i) {
            w->ai();
            EXPECT_EQ(w->vx, 0);
            EXPECT_EQ(w->vy, 0);
            EXPECT_EQ(w->angularVelocity, -135);
        }
        game_srand(seed);
        const int r1 = game_rand(), r2 = game_rand();
        const float theta = static_cast<float>(r1 / 32767.0 * 6.283185307179586);
        const int v = r2 % 61 + 50;
        game_srand(seed);
        w->ai();
        EXPECT_DOUBLE_EQ(w->vx, v * std::sin(theta)) << seed;
        EXPECT_DOUBLE_EQ(w->vy, v * std::cos(theta)) << seed;
        EXPECT_GE(Speed(w), 50 - 1e-4);
        EXPECT_LE(Speed(w), 110 + 1e-4);
        // It keeps that velocity by itself.
        const double vx = w->vx, vy = w->vy;
        Run_Ai(w, 20);
        EXPECT_EQ(w->vx, vx);
        EXPECT_EQ(w->vy, vy);
        w->dead = true;
    }
}

// The diamond and the dodger (without a bullet near) steer the same way toward the target.
TEST_F(KindsCore, DiamondAndDodgerSteerTowardTheTarget) {
    // On each axis the enemy steps its acceleration by 0.75 toward the target, sets it to 0 when
    // the target is level on that axis, and clamps it to ±10. Example: from (9.5, −10) toward
    // (600, 500), x goes to 10.25 and is clamped to 10 while y goes to −9.25. From (3, 3) toward
    // (400, 100), x drops to 0 and y to 2.25.
    Start();
    objects::player* p = Player();
    struct Case {
        double px, py;   // the target, the enemy sits at (400, 300)
        double ax0, ay0; // acceleration before the call
        double ax, ay;   // after it
    } cases[] = {
        {600, 500, 0, 0, 0.75, 0.75}, {200, 100, 0, 0, -0.75, -0.75},  {600, 300, 2, 5, 2.75, 0},
        {400, 100, 3, 3, 0, 2.25},    {600, 500, 9.5, -10, 10, -9.25}, {200, 500, -10, 10, -10, 10},
    };
    for (const char* id : {"diamond", "dodger"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(id) + " toward " + std::to_string(c.px) + ", " + std::to_string(c.py));
            p->x = c.px;
            p->y = c.py;
            objects::base* e = Make(id, 400, 300);
            // Eleven calls take the enemy past its young frames.
            Run_Ai(e, 11);
            e->ax = c.ax0;
            e->ay = c.ay0;
            e->angle = 33;
            e->ai();
            EXPECT_DOUBLE_EQ(e->ax, c.ax);
            EXPECT_DOUBLE_EQ(e->ay, c.ay);
            // The diamond's angle and spin are cleared; the dodger spins at 90.
            if (std::string(id) == "diamond") {
                EXPECT_EQ(e->angle, 0);
                EXPECT_EQ(e->angularVelocity, 0);
            } else {
                EXPECT_EQ(e->angularVelocity, 90);
            }
            e->dead = true;
        }
    }
}

// Above each limit the velocity is scaled back to the limit along its direction, so (3000, −4000)
// keeps its ratio of −0.75. Half the limit is left untouched.
TEST_F(KindsCore, SpeedLimitsOfTheChasers) {
    Start();
    struct Case {
        const char* id;
        double limit;
    } cases[] = {{"diamond", 100}, {"dodger", 100}, {"quark", 400}, {"proton", 300}, {"spinner", 500}};
    for (const Case& c : cases) {
        objects::base* e = Make(c.id, 400, 300);
        Run_Ai(e, 12);
        e->vx = 3000;
        e->vy = -4000;
        e->ai();
        EXPECT_NEAR(Speed(e), c.limit, 1e-3) << c.id;
        EXPECT_NEAR(e->vx / e->vy, -0.75, 1e-9) << c.id;
        e->vx = c.limit / 2;
        e->vy = 0;
        e->ai();
        EXPECT_DOUBLE_EQ(e->vx, c.limit / 2) << c.id;
        e->dead = true;
    }
}

// The player is moved away so that only the bullet matters. A bullet 40 px away kicks the
// acceleration by 120 straight away from it, and an enemy's bullet counts as much as the player's.
// At 60 px the dodger steers instead: x gains 0.75 and y, level with the player, goes to 0. A
// bullet on its very centre gives no kick and leaves the velocity finite.
TEST_F(KindsCore, DodgerJumpsAwayFromTheNearestBullet) {
    Start();
    objects::player* p = Player();
    p->x = 1000;
    p->y = 300;
    struct Case {
        const char* what;
        double bx, by; // the bullet, the dodger sits at (400, 300)
        bool enemy_bullet;
        double ax, ay; // starting from (1, 2)
    } cases[] = {
        {"40 px right", 440, 300, false, 1 - 120, 2},
        {"40 px left", 360, 300, false, 1 + 120, 2},
        {"enemy bullet below", 400, 340, true, 1, 2 - 120},
        {"diagonal", 430, 330, false, 1 - 192000.0 / 1800, 2 - 192000.0 / 1800},
        {"60 px away: steers instead", 460, 300, false, 1.75, 0},
        {"on its centre: no kick", 400, 300, false, 1, 2},
    };
    for (const Case& c : cases) {
        objects::base* d = Make("dodger", 400, 300);
        Run_Ai(d, 11);
        objects::base* b = Make("bullet", static_cast<float>(c.bx), static_cast<float>(c.by));
        if (c.enemy_bullet) b->categoryBits |= category_enemy;
        d->ax = 1;
        d->ay = 2;
        d->ai();
        EXPECT_NEAR(d->ax, c.ax, 1e-3) << c.what;
        EXPECT_NEAR(d->ay, c.ay, 1e-3) << c.what;
        EXPECT_TRUE(std::isfinite(d->vx) && std::isfinite(d->vy)) << c.what;
        d->dead = b->dead = true;
        // The purge clears both objects before the next case.
        Object_Delete();
    }
}

TEST_F(KindsCore, QuarkAndProtonSpiralTowardTheTarget) {
    // From age 11 the quark pulls 120 toward its target plus 60 across it; the proton pulls 90
    // toward plus 90 across the other way and spins at 180. Example: the quark toward (600, 300)
    // pulls (120, 60); toward (400, 100) its pull is (0, −120) ahead plus (60, 0) across. With no
    // player, both pull along −x.
    struct Case {
        const char* id;
        bool player;
        double px, py; // the player, the enemy at (400, 300)
        double ax, ay;
    } cases[] = {
        {"quark", false, 0, 0, -120, -60}, {"quark", true, 600, 300, 120, 60},  {"quark", true, 400, 100, 60, -120},
        {"proton", false, 0, 0, -90, 90},  {"proton", true, 600, 300, 90, -90}, {"proton", true, 400, 500, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.player ? " with a player" : " alone"));
        kindtest::Reset_All();
        // The test mode places the player, or none, before Start.
        kindtest::Mode::withPlayer = c.player;
        kindtest::Mode::playerX = static_cast<float>(c.px);
        kindtest::Mode::playerY = static_cast<float>(c.py);
        Start();
        objects::base* e = Make(c.id, 400, 300);
        Run_Ai(e, 11);
        EXPECT_EQ(e->ax, 0) << "no pull before age 11";
        e->ai();
        EXPECT_NEAR(e->ax, c.ax, 1e-3);
        EXPECT_NEAR(e->ay, c.ay, 1e-3);
        EXPECT_EQ(e->angularVelocity, std::string(c.id) == "proton" ? 180 : 0);
    }
}

// From age 11 the pull grows by 0.25 a call along x toward the player, who sits level on its
// right. The spin is minus the speed the call found, and the speed is then capped at 500: (600, 0)
// spins at −600 and leaves at 500, and (−300, −400) spins at −500 with speed 500.
TEST_F(KindsCore, SpinnerChasesAndSpinsWithItsSpeed) {
    Start();
    objects::player* p = Player();
    p->x = 600;
    p->y = 300;
    auto* s = Make("spinner", 400, 300);
    Run_Ai(s, 11); // ages 0 to 10: no chase yet
    EXPECT_EQ(s->ax, 0);
    s->ai();
    EXPECT_DOUBLE_EQ(s->ax, 0.25);
    EXPECT_DOUBLE_EQ(s->ay, 0);
    s->ai();
    EXPECT_DOUBLE_EQ(s->ax, 0.5);

    struct Case {
        double vx, vy, spin, speed;
    } cases[] = {{600, 0, -600, 500}, {0, 300, -300, 300}, {-300, -400, -500, 500}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        s->vx = c.vx;
        s->vy = c.vy;
        s->ai();
        EXPECT_NEAR(s->angularVelocity, c.spin, 1e-3) << c.vx << ", " << c.vy;
        EXPECT_NEAR(Speed(s), c.speed, 1e-3) << c.vx << ", " << c.vy;
    }
    // A long chase keeps the pull at most 100.
    s->ax = 300;
    s->ay = 400;
    s->ai();
    // (300, 400) is 500 long, so the pull is scaled to 100.
    EXPECT_NEAR(std::sqrt(s->ax * s->ax + s->ay * s->ay), 100, 1e-9);
}

// Every chaser, in a seeded game with the player moving about, stays finite and inside the walls.
TEST_F(KindsCore, ChasersStaySoundInASeededGame) {
    // For two seeds the mode's onInit spawns three of each chaser at random places, while the
    // player moves and fires on a schedule of held keys. Frames during the death are skipped.
    // Every object must stay finite and, bullets aside, within 2 px of the grid edges.
    for (unsigned seed : {3u, 11u}) {
        kindtest::Reset_All();
        New_Input();
        Bind_Keys();
        game_srand(seed);
        input->Hold("keyboard.d", 0, 90).Hold("keyboard.s", 60, 200).Hold("keyboard.up", 0, 300);
        kindtest::Mode::onInit = [] {
            for (const char* id : {"pinwheel", "diamond", "dodger", "quark", "proton", "spinner"})
                for (int i = 0; i < 3; ++i) ruleset->rand_spawn(id);
        };
        // Game output is captured and dropped.
        testing::internal::CaptureStdout();
        Start();
        for (int f = 0; f < 300 && in_game; ++f) {
            Frame();
            if (ruleset->dying) continue;
            for (objects::base* o : obj) {
                ASSERT_TRUE(std::isfinite(o->x) && std::isfinite(o->y) && std::isfinite(o->vx) && std::isfinite(o->vy))
                    << o->name;
                if (o->name == "Bullet") continue;
                EXPECT_GE(o->x, grid_s - 2) << o->name;
                EXPECT_LE(o->x, grid_w + 2) << o->name;
                EXPECT_GE(o->y, grid_s - 2) << o->name;
                EXPECT_LE(o->y, grid_h + 2) << o->name;
            }
        }
        testing::internal::GetCapturedStdout();
    }
}

// The whole road of a shot through the world: contact, the default rule, the purge, the score.
TEST_F(KindsCore, AShotThroughTheWorldKillsYoungAndArmedEnemies) {
    // Each enemy is put back still at (400, 300) after its ai calls, and a bullet starts 32 px to
    // its left flying right at 600 px/s. The world must kill the enemy within 20 frames and purge
    // the bullet. A young diamond, dodger or proton gives no score and no sound. An armed diamond
    // or quark, or a young pinwheel or spinner, scores with the kill sound. Every kill lowers the
    // enemy count.
    struct Case {
        const char* id;
        int age; // ai calls before the shot
        int32_t score;
        bool sounded;
    } cases[] = {
        {"diamond", 0, 0, false}, {"diamond", 20, 100, true}, {"dodger", 0, 0, false},   {"proton", 0, 0, false},
        {"quark", 20, 50, true},  {"pinwheel", 0, 50, true},  {"spinner", 0, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " after " + std::to_string(c.age));
        kindtest::Reset_All();
        // The player is placed far away so it takes no part.
        kindtest::Mode::playerX = 1200;
        kindtest::Mode::playerY = 900;
        Start();
        objects::base* e = ruleset->spawn(c.id, 400, 300);
        Run_Ai(e, c.age);
        e->x = 400;
        e->y = 300;
        e->vx = e->vy = e->ax = e->ay = 0;
        e->postProcess();
        // Close by, so that not even a quark at full pull gets out of the way.
        objects::base* b = Make("bullet", 368, 300);
        b->vx = 600;
        b->postProcess();
        total_score = 0;
        Audio().calls.clear();
        const int32_t id = e->spawnId;
        testing::internal::CaptureStdout();
        int frames = 0;
        while (Object_Alive(e, id) && frames < 60) {
            Frame();
            ++frames;
        }
        Frame(); // the purge
        testing::internal::GetCapturedStdout();
        EXPECT_LT(frames, 20);
        EXPECT_EQ(Count_Named("Bullet"), 0u);
        EXPECT_EQ(total_score, c.score);
        EXPECT_EQ(Plays("tollen29.wav"), c.sounded ? 1u : 0u);
        EXPECT_EQ(ruleset->enemyCount, 0);
    }
}

} // namespace
