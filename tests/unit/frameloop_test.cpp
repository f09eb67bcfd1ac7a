// The frame loop driven frame by frame with the test plug-in's kinds and mode on the recording
// engine: what runs in a frame and in which order, the end of a game, the control binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "plugins/testpak/fixture.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

using testpak::Dump;
using testpak::Events;
using testpak::Has;
using testpak::IndexOf;
using testpak::InOrder;

using FrameLoop = testpak::GameTest;

// The first Frame starts the game and runs a whole frame in the same call. Init comes first, then
// the mode's main, then ai for every object (the spawned enemy before the player), then fx, post
// and draw, and the hook last. game_counter reads 1 after this frame and 2 after the next.
TEST_F(FrameLoop, TheStartingFrameIsAFullFrame) {
    std::string e;
    // The enemy is spawned inside init, so it already takes part in the starting frame's passes.
    // Events name an object as pass, colon, tag, e.g. "ai:" + e.
    ctl->onInit = [&](testpak::mode&) { e = Spawn("tp_enemy", 300, 300); };
    Events events = Frame();
    EXPECT_TRUE(InOrder(
        events, {"init", "main", "ai:" + e, "ai:player", "fx:" + e, "post:" + e, "draw:" + e, "draw:player", "hook"}))
        << Dump(events);
    EXPECT_EQ(events.back(), "hook");
    EXPECT_EQ(game_counter, 1);
    EXPECT_TRUE(in_game);
    EXPECT_NE(world, nullptr);
    EXPECT_EQ(engine.video.Count("DrawCircle"), 1u);

    // The next frame does not start a game again.
    events = Frame();
    EXPECT_FALSE(Has(events, "init")) << Dump(events);
    EXPECT_EQ(game_counter, 2);
}

// An object marked dead in its own ai still gets fx, post, its contact with b and draw in that
// frame. It is deleted only at the start of the next frame, before the mode's main, and then gets
// no pass at all.
TEST_F(FrameLoop, AnObjectMarkedDeadLivesOutItsFrame) {
    std::string a, b;
    ctl->onInit = [&](testpak::mode&) {
        a = Spawn("tp_enemy", 300, 300);
        b = Spawn("tp_enemy", 305, 300);
    };
    ctl->onAi = [&](testpak::probe& p) {
        // Only a's ai call with age 1 marks it dead, which happens in the starting frame.
        if (p.tag == a && p.age == 1) p.dead = true;
    };
    Events first = Frame();
    EXPECT_TRUE(InOrder(first, {"ai:" + a, "fx:" + a, "post:" + a, "hit:" + a + ":32:" + b, "draw:" + a}))
        << Dump(first);
    EXPECT_FALSE(Has(first, "delete:" + a));

    Events second = Frame();
    ASSERT_TRUE(Has(second, "delete:" + a)) << Dump(second);
    // The purge of dead objects runs before main, so main never sees them.
    EXPECT_LT(IndexOf(second, "delete:" + a), IndexOf(second, "main"));
    for (const char* pass : {"ai:", "fx:", "post:", "draw:"}) EXPECT_FALSE(Has(second, pass + a)) << pass;
    EXPECT_TRUE(Has(second, "ai:" + b));
    EXPECT_EQ(obj.size(), 2u); // b and the player
}

// Game_Over from the mode's main stops the frame there. Game_Over zeroes game_counter, clears
// world, gbody, obj and players[0], but leaves ruleset set.
TEST_F(FrameLoop, AModeEndingTheGameInMainSkipsTheRestOfTheFrame) {
    std::string e;
    ctl->onInit = [&](testpak::mode&) { e = Spawn("tp_enemy", 300, 300); };
    ctl->onMain = [](testpak::mode&) {
        // main sees game_counter 2 in the third frame, since each earlier frame added one; so the
        // game ends on the third Frame.
        if (game_counter == 2) Game_Over();
    };
    Frame();
    Frame();
    Events last = Frame();
    ASSERT_FALSE(last.empty());
    // Only the purge and the mode ran; the deletions are Game_Over's.
    EXPECT_EQ(last[0], "main") << Dump(last);
    // Every other event of that frame must be a deletion, which only Game_Over's teardown produces
    // here.
    for (const std::string& ev : last) EXPECT_TRUE(ev == "main" || ev.rfind("delete:", 0) == 0) << Dump(last);
    EXPECT_FALSE(in_game);
    EXPECT_EQ(game_counter, 0);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(gbody, nullptr);
    EXPECT_TRUE(obj.empty());
    EXPECT_EQ(players[0], nullptr);
    EXPECT_NE(ruleset, nullptr);
}

// Objects added during a frame, by the mode in main or by an object's ai, are visited by the
// remaining passes of that frame. They come after the objects that were there before, the player
// included, in the order they were added.
TEST_F(FrameLoop, ObjectsAppendedDuringAPassAreVisitedByTheRestOfTheFrame) {
    std::string parent, child, spawned;
    ctl->onInit = [&](testpak::mode&) { parent = Spawn("tp_enemy", 300, 300); };
    ctl->onMain = [&](testpak::mode& m) {
        // game_counter is 0 only in the starting frame's main, so the mode spawns once. As_Probe
        // gives access to the spawned object's tag.
        if (game_counter == 0) spawned = testpak::As_Probe(m.spawn("tp_enemy", 600, 300))->tag;
    };
    ctl->onAi = [&](testpak::probe& p) {
        if (p.tag == parent && p.age == 1) child = Spawn("tp_enemy", 900, 300);
    };
    Events events = Frame();
    for (const std::string& t : {spawned, child})
        EXPECT_TRUE(InOrder(events, {"ai:" + t, "fx:" + t, "post:" + t, "draw:" + t})) << t << ": " << Dump(events);
    EXPECT_TRUE(InOrder(events, {"main", "ai:" + parent, "ai:player", "ai:" + spawned, "ai:" + child})) << Dump(events);
}

// Game_Over keeps deleting until obj is empty, so an object that the parent's delete hook spawns
// during teardown is deleted as well, after its parent. It also empties every players slot and
// splash_list.
TEST_F(FrameLoop, EndOfGameDeletesWhatDestructorsAppend) {
    std::string parent, child;
    ctl->onInit = [&](testpak::mode&) { parent = Spawn("tp_enemy", 300, 300); };
    ctl->onDelete = [&](testpak::probe& p) {
        if (p.tag == parent) child = Spawn("tp_enemy", 320, 300);
    };
    Frame();
    // Clears the events of the starting frame, so that only Game_Over's deletions are checked.
    ctl->events.clear();
    Game_Over();
    EXPECT_TRUE(InOrder(ctl->events, {"delete:" + parent, "delete:" + child})) << Dump(ctl->events);
    EXPECT_TRUE(obj.empty());
    for (objects::base* slot : players) EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(splash_list.empty());
    EXPECT_EQ(world, nullptr);
}

// Game_Over called from the first contact delivered drops every contact still queued. delivered
// stays 1 and contacts is empty. The frame also ends there, with no player draw and no hook.
TEST_F(FrameLoop, ATouchThatEndsTheGameDropsTheRemainingContacts) {
    int delivered = 0;
    ctl->onInit = [&](testpak::mode&) {
        // Four pairs, each 5 apart like a and b above, which did touch, so the frame has more than
        // one contact to deliver.
        for (int i = 0; i < 4; ++i) Spawn("tp_enemy", 200 + 100 * i, 300);
        for (int i = 0; i < 4; ++i) Spawn("tp_enemy", 205 + 100 * i, 300);
    };
    ctl->onHit = [&](testpak::probe&, short, objects::base*) {
        ++delivered;
        Game_Over();
    };
    Events events = Frame();
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(contacts.empty());
    EXPECT_FALSE(in_game);
    EXPECT_FALSE(Has(events, "draw:player")) << Dump(events);
    EXPECT_FALSE(Has(events, "hook"));
}

// A ruleset id with no registered mode makes Game_Init report one error line that names the id.
// The failed start then leaves everything as it was before a game: no world, gbody, ruleset or
// objects, and a zero counter.
TEST_F(FrameLoop, AnUnregisteredModeEndsTheStartCleanly) {
    config["ruleset"].AssignString("no_such_mode");
    testkit::ReportCapture reports;
    Frame();
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0].rfind("Error:../src/game/game:void Game_Init():", 0), 0u) << reports.lines[0];
    EXPECT_NE(reports.lines[0].find("no_such_mode"), std::string::npos);
    // The failed lookup does not add the id to rs_plugins.
    EXPECT_EQ(rs_plugins.count("no_such_mode"), 0u);
    EXPECT_FALSE(in_game);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(gbody, nullptr);
    EXPECT_EQ(ruleset, nullptr);
    EXPECT_TRUE(obj.empty());
    EXPECT_EQ(game_counter, 0);

    // The same start with an empty id, as a never-stored key gives.
    config.erase("ruleset");
    // A Frame outside a game starts nothing, so in_game is set by hand to make this Frame attempt
    // a start again.
    in_game = true;
    Frame();
    EXPECT_EQ(reports.lines.size(), 2u);
    EXPECT_EQ(rs_plugins.count(""), 0u);
    EXPECT_FALSE(in_game);
}

// During the death sequence a bomb press still shows as a "bomb" event. It neither uses up a bomb
// nor changes any grid cell.
TEST_F(FrameLoop, TheBombDoesNothingDuringTheDeathSequence) {
    ctl->startBombs = 2;
    controls[0]["bomb"].AssignString("keyboard.b");
    std::string e;
    ctl->onInit = [&](testpak::mode&) { e = Spawn("tp_enemy", 300, 300); };
    Frame();

    // The mode kills the player; the bomb is pressed in the next frame.
    ruleset->onDeath();
    ASSERT_TRUE(ruleset->dying);
    // This extra frame purges the objects the death removed, so the grid snapshot below excludes
    // their effects.
    Frame(); // the field cleared by the death is purged here
    // Copies the whole grid as a flat array of sizeX × sizeY × sizeZ values, to compare it after
    // the press.
    std::vector<short> before(grid->data, grid->data + grid->sizeX * grid->sizeY * grid->sizeZ);
    engine.input.Press("keyboard.b", engine.input.frame);
    Events events = Frame();
    EXPECT_TRUE(Has(events, "bomb")) << Dump(events);
    EXPECT_EQ(bombs, 2);
    std::vector<short> after(grid->data, grid->data + grid->sizeX * grid->sizeY * grid->sizeZ);
    EXPECT_TRUE(before == after);
}

// The bomb fires on the frame the key goes down, before the mode's main and the draws, and takes
// one of the two bombs.
TEST_F(FrameLoop, TheBombKeyTriggersTheBombOnTheFrameItGoesDown) {
    ctl->startBombs = 2;
    controls[0]["bomb"].AssignString("keyboard.b");
    std::string e;
    ctl->onInit = [&](testpak::mode&) { e = Spawn("tp_enemy", 300, 300); };
    Frame();
    // Held for five frames: only the first of them is a press.
    engine.input.Press("keyboard.b", engine.input.frame, engine.input.frame + 5);
    Events down = Frame();
    EXPECT_TRUE(InOrder(down, {"bomb", "main", "draw:" + e})) << Dump(down);
    EXPECT_EQ(bombs, 1);
    // Held, not pressed again: no second bomb.
    Events held = Frame();
    EXPECT_FALSE(Has(held, "bomb"));
    // The enemy the bomb removed is purged at the start of the next frame, the same way as an
    // object marked dead.
    EXPECT_TRUE(Has(held, "delete:" + e));
    EXPECT_EQ(bombs, 1);
}

// Null entries in obj, at either end, are skipped by every pass and removed by the next purge.
// Game_Over copes with them too.
TEST_F(FrameLoop, EmptyEntriesAreDroppedAndSkipped) {
    std::string e;
    ctl->onInit = [&](testpak::mode&) { e = Spawn("tp_enemy", 300, 300); };
    Frame();
    obj.insert(obj.begin(), nullptr);
    obj.push_back(nullptr);
    Events events = Frame();
    EXPECT_TRUE(InOrder(events, {"ai:" + e, "draw:" + e, "hook"})) << Dump(events);
    EXPECT_EQ(std::count(obj.begin(), obj.end(), nullptr), 0);
    obj.push_back(nullptr);
    Game_Over();
    EXPECT_TRUE(obj.empty());
}

// The mode object survives Game_Over and is deleted only when the next game starts, once, before
// that game's init.
TEST_F(FrameLoop, ThePreviousModeIsDeletedOnlyByTheNextStart) {
    Frame();
    Game_Over();
    EXPECT_NE(ruleset, nullptr);
    EXPECT_FALSE(Has(ctl->events, "~mode"));
    // Outside a game a stray call starts nothing: only the game selection starts one.
    EXPECT_TRUE(Frame().empty());
    EXPECT_FALSE(in_game);
    in_game = true;
    Events events = Frame();
    EXPECT_TRUE(InOrder(events, {"~mode", "init", "main"})) << Dump(events);
    EXPECT_EQ(std::count(events.begin(), events.end(), "~mode"), 1);
}

// One row of the control table. The text entries go into slot 0's map, aim_mode is stored as a
// number, held keys stay down from input frame 0 to 1000, and axes are set at frame 0. The last
// five fields are the player's expected values after Game_Init.
struct Binding {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys; // controls map entries (text)
    double aim_mode;
    std::vector<const char*> held;
    std::vector<std::pair<const char*, float>> axes;
    float moveX, moveY, aimX, aimY;
    bool mouseAim;
};

// gtest prints only the row name in failure messages.
void PrintTo(const Binding& b, std::ostream* os) { *os << b.name; }

class ControlBinding : public FrameLoop, public ::testing::WithParamInterface<Binding> {};

// onInit copies joystick1.axis5 (0.3) into aimY before the binding runs. Every row that expects
// aimY 0.3 therefore shows that the binding left aimY alone.
TEST_P(ControlBinding, BindsTheFirstSlotFromItsMap) {
    const Binding& b = GetParam();
    for (auto& k : b.keys) controls[0][k.first].AssignString(k.second);
    controls[0]["aim_mode"].AssignNumber(b.aim_mode);
    for (const char* h : b.held) engine.input.Hold(h, 0, 1000);
    for (auto& a : b.axes) engine.input.SetAxis(a.first, 0, a.second);
    // An aim axis bound before the controls are: pointer aiming must leave it as it is.
    engine.input.SetAxis("joystick1.axis5", 0, 0.3f);
    ctl->onInit = [](testpak::mode&) {
        objects::As_Player(players[0])->aimY = game.inputCore->GetAxis("joystick1.axis5");
    };
    Game_Init();
    ASSERT_NE(players[0], nullptr);
    objects::player* p = objects::As_Player(players[0]);
    EXPECT_FLOAT_EQ(float(p->moveX), b.moveX);
    EXPECT_FLOAT_EQ(float(p->moveY), b.moveY);
    EXPECT_FLOAT_EQ(float(p->aimX), b.aimX);
    EXPECT_FLOAT_EQ(float(p->aimY), b.aimY);
    EXPECT_EQ(p->mouseAim, b.mouseAim);
}

// In this map, move.0 and move.1 are the negative and positive y keys and move.2 and move.3 the x
// keys; fire.0 to fire.3 follow the same order for aim. For example, holding s, a, up and right
// gives moveY 1, moveX −1, aimY −1 and aimX 1.
const std::vector<std::pair<const char*, const char*>> key_pairs = {
    {"move.0", "keyboard.w"},    {"move.1", "keyboard.s"},     {"move.2", "keyboard.a"},
    {"move.3", "keyboard.d"},    {"fire.0", "keyboard.up"},    {"fire.1", "keyboard.down"},
    {"fire.2", "keyboard.left"}, {"fire.3", "keyboard.right"}, {"fire", "mouse.b1"}};

// Rows: opposite held keys cancel to 0. A key paired with an empty entry takes the axis value as
// it is, e.g. move.2 on axis0 at −0.25 gives moveX −0.25. With aim_mode 1, mouse.b1 alone sets
// aimX 1 and the arrows are ignored. With aim_mode 2, the fire keys bind (down gives aimY 1) and
// mouse.b1 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlBinding,
    ::testing::Values(
        Binding{"KeyPairs",
                key_pairs,
                0,
                {"keyboard.s", "keyboard.a", "keyboard.up", "keyboard.right"},
                {},
                -1,
                1,
                1,
                -1,
                false},
        Binding{"BothEndsHeldCancel", key_pairs, 0, {"keyboard.w", "keyboard.s"}, {}, 0, 0, 0, 0, false},
        Binding{"EmptyPartnerMeansAnalog",
                {{"move.0", "joystick0.axis1"},
                 {"move.1", ""},
                 {"move.2", "joystick0.axis0"},
                 {"fire.0", "joystick0.axis3"},
                 {"fire.1", ""},
                 {"fire.2", "joystick0.axis2"},
                 {"fire.3", ""}},
                0,
                {},
                {{"joystick0.axis1", 0.5f},
                 {"joystick0.axis0", -0.25f},
                 {"joystick0.axis3", 0.75f},
                 {"joystick0.axis2", -1.0f}},
                -0.25f,
                0.5f,
                -1.0f,
                0.75f,
                false},
        Binding{"PointerAimBindsFireIntoAimX",
                key_pairs,
                1,
                {"mouse.b1", "keyboard.up", "keyboard.right"},
                {},
                0,
                0,
                1,
                0.3f,
                true},
        Binding{"OtherAimModesBindTheFireKeys", key_pairs, 2, {"mouse.b1", "keyboard.down"}, {}, 0, 0, 0, 1, false}),
    [](const ::testing::TestParamInfo<Binding>& info) { return std::string(info.param.name); });

// extraSlots is a bit mask of extra player slots. Binding goes through the slots in order and
// stops at the first empty one.
TEST_F(FrameLoop, SlotsAreBoundUpToTheFirstEmptySlot) {
    struct Case {
        unsigned slots;
        std::vector<float> moveX; // per slot 0..3; NaN for an empty slot
    };
    // Marks a slot that must have no player.
    const float none = -9;
    // Mask 1<<2 fills slot 2, but empty slot 1 stops the binding, so slot 2's moveX stays 0. Mask
    // bits 1 and 2 fill slots 1 and 2, and all three bound slots read moveX 1 from the held d.
    for (const Case& c : {Case{1u << 2, {1, none, 0, none}}, Case{(1u << 1) | (1u << 2), {1, 1, 1, none}}}) {
        // Each case starts from a fresh game and a fresh recording engine.
        testpak::Reset_Game(ctl);
        testpak::Prepare_Engine(engine);
        ctl->extraSlots = c.slots;
        for (ConfigSection& map : controls) {
            map["move.2"].AssignString("keyboard.a");
            map["move.3"].AssignString("keyboard.d");
        }
        engine.input.Hold("keyboard.d", engine.input.frame, 1000);
        in_game = true;
        Game_Init();
        for (int i = 0; i < 4; ++i) {
            if (c.moveX[i] == none) {
                EXPECT_EQ(players[i], nullptr) << "slot " << i;
                continue;
            }
            ASSERT_NE(players[i], nullptr) << "slot " << i;
            EXPECT_EQ(float(objects::As_Player(players[i])->moveX), c.moveX[i]) << "slots " << c.slots << " slot " << i;
        }
    }

    // No player at all: nothing to bind, and the game still runs.
    testpak::Reset_Game(ctl);
    testpak::Prepare_Engine(engine);
    // With no player created, two frames still run and the counter reaches 2.
    ctl->makePlayer = false;
    in_game = true;
    Frame();
    Frame();
    EXPECT_TRUE(in_game);
    EXPECT_EQ(game_counter, 2);
}

} // namespace

namespace {

// Deleting from a touch: the contact's other record still names a live object, and both go at the
// next purge. Freed at once, the second delivery would read freed memory.
TEST_F(FrameLoop, DeletingFromATouchIsSafeForTheOtherRecord) {
    std::string a, b;
    ctl->onInit = [&](testpak::mode&) {
        a = Spawn("tp_enemy", 300, 300);
        b = Spawn("tp_enemy", 305, 300);
    };
    int hits = 0;
    ctl->onHit = [&](testpak::probe& p, short, objects::base* other) {
        ++hits;
        // Both objects of the contact are deleted here, yet the second delivery still happens and
        // a is still drawn in this frame.
        Object_Delete(&p);
        Object_Delete(other);
    };
    Events first = Frame();
    EXPECT_TRUE(Has(first, "hit:" + a + ":32:" + b)) << Dump(first);
    EXPECT_TRUE(Has(first, "hit:" + b + ":32:" + a)) << Dump(first);
    EXPECT_EQ(hits, 2);
    EXPECT_FALSE(Has(first, "delete:" + a)) << Dump(first);
    EXPECT_TRUE(Has(first, "draw:" + a)) << Dump(first);

    Events second = Frame();
    EXPECT_TRUE(Has(second, "delete:" + a)) << Dump(second);
    EXPECT_TRUE(Has(second, "delete:" + b)) << Dump(second);
    EXPECT_EQ(obj.size(), 1u); // the player
}

// Deleting from ai: the walk keeps its place, so the next object still gets its ai.
TEST_F(FrameLoop, DeletingFromAiSkipsNoOne) {
    // An object that deletes itself, or deletes a later object by its index in obj, does not make
    // the ai walk skip anyone. Both deletions take effect at the next purge.
    std::vector<std::string> tags;
    ctl->onInit = [&](testpak::mode&) {
        for (int i = 0; i < 3; ++i) tags.push_back(Spawn("tp_enemy", 200 + 200 * i, 300));
    };
    ctl->onAi = [&](testpak::probe& p) {
        if (p.tag == tags[0]) Object_Delete(&p);
        if (p.tag == tags[1]) {
            for (size_t i = 0; i < obj.size(); ++i)
                if (testpak::Tag(obj[i]) == tags[2]) Object_Delete(static_cast<unsigned short>(i));
        }
    };
    Events events = Frame();
    for (const std::string& t : tags) EXPECT_TRUE(Has(events, "ai:" + t)) << t << ": " << Dump(events);
    EXPECT_TRUE(Has(events, "ai:player")) << Dump(events);
    Frame();
    EXPECT_EQ(obj.size(), 2u); // the second object and the player
}

// A mode that ends the game when an object is deleted: the purge ran the destructor, the world is
// gone, and nothing more of the frame may run.
TEST_F(FrameLoop, AGameEndedDuringThePurgeEndsTheFrame) {
    // The purge runs e's delete hook, which ends the game. Nothing after the purge runs: no main,
    // no hook.
    std::string e;
    ctl->onInit = [&](testpak::mode&) { e = Spawn("tp_enemy", 300, 300); };
    ctl->onDelete = [&](testpak::probe& p) {
        // The in_game check keeps the hook from calling Game_Over again when e is deleted while
        // the game is already ending.
        if (p.tag == e && in_game) Game_Over();
    };
    ctl->onAi = [&](testpak::probe& p) {
        if (p.tag == e) p.dead = true;
    };
    Frame();
    Events events = Frame();
    ASSERT_TRUE(Has(events, "delete:" + e)) << Dump(events);
    EXPECT_FALSE(Has(events, "main")) << Dump(events);
    EXPECT_FALSE(Has(events, "hook")) << Dump(events);
    EXPECT_FALSE(in_game);
    EXPECT_EQ(world, nullptr);
    EXPECT_TRUE(obj.empty());
}

} // namespace
