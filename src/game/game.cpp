// A game from start to end: Game_Init builds the world and the mode, Game_Loop runs one frame,
// Game_Over tears everything down again.
#include "game/game.h"

#include <algorithm>
#include <string>

#include "game/camera.h"
#include "game/error.h"
#include "game/frame_settings.h"
#include "game/grid.h"
#include "game/hud.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/splash.h"
#include "game/stars.h"
#include "game/state.h"
#include "game/util.h"

namespace {

// The report numbers each report names: fixed, so a report reads the same in every build.
constexpr int line_unknown_ruleset = 62;
constexpr int line_ruleset_failed = 67;

// The bomb control of player 1, bound anew by every Game_Init.
Vorpane::Input::Base::Button bomb_button;

using Vorpane::Input::Base::Axis;

// A pair of keys when both names are given; an empty second name makes the first an analog axis.
Axis Bind_Axis(ConfigSection& map, const char* neg, const char* pos) {
    Vorpane::Input::Base::Core* input = game.inputCore;
    std::string a = map[neg].ToString();
    std::string b = map[pos].ToString();
    if (b.empty()) return input->GetAxis(a);
    return Axis("", input->GetButton(a), input->GetButton(b));
}

void Bind_Player(objects::player* p, ConfigSection& map) {
    p->moveY = Bind_Axis(map, "move.0", "move.1");
    p->moveX = Bind_Axis(map, "move.2", "move.3");
    if (map["aim_mode"].ToNumber() == 1) {
        // The pointer aims; the fire button alone tells whether to shoot, so aimY stays as it was.
        p->mouseAim = true;
        p->aimX = game.inputCore->GetButton(map["fire"].ToString());
    } else {
        p->mouseAim = false;
        p->aimY = Bind_Axis(map, "fire.0", "fire.1");
        p->aimX = Bind_Axis(map, "fire.2", "fire.3");
    }
}

// Ends a start that found no mode to run: nothing of the half-built game may survive, and the
// player is sent back to choose again rather than to the high scores.
void Abort_Start(int line, const std::string& message) {
    Error_Report("../src/game/game", "void Game_Init()", line, message);
    Game_Over();
    Menu_Goto(1);
}

// The frame's copy of the settings read per object (Frame_Settings_Hold).
struct Held_Settings {
    bool on = false;
    double grid_mode = 0;
    double splash = 0;
} held_settings;

const std::string grid_mode_key = "grid_mode";
const std::string splash_key = "splash";

void Free_Contacts() {
    for (ContactRecord* rec : contacts) delete rec;
    contacts.clear();
}

// The frame's walks over the objects, from their ai to their drawing; false when the game ended
// during them.
bool Run_Passes() {
    Object_Pass pass;
    for (size_t i = 0; i < obj.size(); ++i)
        if (obj[i]) obj[i]->ai();
    for (size_t i = 0; i < obj.size(); ++i) {
        if (!obj[i]) continue;
        obj[i]->drawFX();
        obj[i]->postProcess();
    }
    if (!in_game || !world) return false;

    world->Step(1.0f / 60.0f, 10, 10);
    world->ClearForces();

    while (!contacts.empty()) {
        ContactRecord* rec = contacts.front();
        contacts.pop_front();
        if (rec && rec->self) rec->self->onCollision(rec->otherCategory, rec->other);
        delete rec;
        // A touch that ended the game took the objects of the remaining records with it; the
        // records themselves were freed by Game_Over.
        if (!in_game) return false;
    }

    Splash_Draw();
    for (size_t i = 0; i < obj.size(); ++i)
        if (obj[i]) obj[i]->onDraw();
    UI_HUD();

    return true;
}

} // namespace

double Frame_Grid_Mode() { return held_settings.on ? held_settings.grid_mode : config[grid_mode_key].ToNumber(); }

double Frame_Splash_Level() { return held_settings.on ? held_settings.splash : config[splash_key].ToNumber(); }

Frame_Settings_Hold::Frame_Settings_Hold() : outer(!held_settings.on) {
    if (!outer) return;
    held_settings.grid_mode = config[grid_mode_key].ToNumber();
    held_settings.splash = config[splash_key].ToNumber();
    held_settings.on = true;
}

Frame_Settings_Hold::~Frame_Settings_Hold() {
    if (outer) held_settings.on = false;
}

void Game_Init() {
    grid_w = to_short(config["grid_w"].ToNumber());
    grid_h = to_short(config["grid_h"].ToNumber());
    camera_fixed = false;
    total_score = 0;
    lives = 1;
    Game_Over();
    in_game = true;
    delete ruleset;
    ruleset = nullptr;

    world = new b2World(b2Vec2(0.0f, 0.0f));
    world->SetAllowSleeping(true);
    Object_Init();
    Grid_Init();

    // find, not operator[]: an id that is not registered must not leave an empty entry behind.
    std::string id = config["ruleset"].ToString();
    auto it = rs_plugins.find(id);
    if (it == rs_plugins.end() || !it->second || !it->second->create) {
        Abort_Start(line_unknown_ruleset, "Unknown ruleset " + id);
        return;
    }
    ruleset = it->second->create();
    if (!ruleset) {
        Abort_Start(line_ruleset_failed, "Unable to create ruleset " + id);
        return;
    }
    ruleset->init();
    if (!in_game) return;

    Vorpane::Input::Base::Core* input = game.inputCore;
    if (!input) return;
    bomb_button = input->GetButtonPress(controls[0]["bomb"].ToString());
    for (int i = 0; i < 4; ++i) {
        if (!players[i]) break;
        Bind_Player(objects::As_Player(players[i]), controls[i]);
    }
}

void Game_Loop() {
    // Only the game selection starts a game (it sets in_game); a call outside one does nothing,
    // so a start that failed is never retried frame after frame.
    if (!in_game) return;
    if (game_counter == 0) Game_Init();
    if (!in_game || !ruleset || !world) return;
    // Every moving object reads these, and every new particle: once a frame is enough.
    Frame_Settings_Hold settings;

    Camera_Loop();
    Stars_Draw();
    Grid_Draw();

    Object_Delete();
    // A destructor may have ended the game (a mode's onObjectDelete): the world is gone.
    if (!in_game || !world) return;
    // An empty entry owns nothing, and the draw order cannot compare it.
    obj.erase(std::remove(obj.begin(), obj.end(), nullptr), obj.end());
    Object_Sort(obj);

    // Every pass re-reads the size: what a pass appends (a shot fired in ai, an enemy spawned by
    // the mode) is visited by the rest of that pass and by every later pass of the frame. Inside
    // a pass a deletion only marks the object dead (Object_Delete).
    {
        Object_Pass pass;
        for (size_t i = 0; i < obj.size(); ++i)
            if (obj[i]) obj[i]->preProcess();
    }

    if (bomb_button) ruleset->onBomb();
    if (ruleset->dying) {
        ruleset->onDeath();
    } else {
        ruleset->main();
        if (in_game) ++game_counter;
    }
    // The mode may have ended the game: the world and every object are gone.
    if (!in_game) return;

    if (!Run_Passes()) return;

    for (auto& entry : game_plugins)
        if (entry.second && entry.second->frameHook) entry.second->frameHook();
}

void Game_Over() {
    game_counter = 0;
    Free_Contacts();
    Object_Pass pass; // a destructor's deletion must not shift the walk below

    // By index, re-reading the size: a destructor may append objects (a splitter's halves), and
    // those are deleted in the same walk. The entry is cleared before its object goes, so nothing
    // run by the destructor can reach a deleted object through the list or a player slot.
    for (size_t i = 0; i < obj.size(); ++i) {
        objects::base* o = obj[i];
        if (!o) continue;
        obj[i] = nullptr;
        for (objects::base*& slot : players)
            if (slot == o) slot = nullptr;
        delete o;
    }
    obj.clear();
    splash_list.clear();
    for (objects::base*& slot : players) slot = nullptr;

    if (gbody && world) world->DestroyBody(gbody);
    gbody = nullptr;
    delete world;
    world = nullptr;

    Menu_Goto(5);
    in_game = false;
}
