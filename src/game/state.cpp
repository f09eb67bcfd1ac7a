// The one home of the game core's globals; see state.h for what each means.
#include "game/state.h"

#include "shared/title.h"

// The engine object is built while the library loads: its constructor makes no SDL call.
Vorpane::Game game("opengl", "default", "default", "ini", "default");
// Until UserFolder_Enter replaces it, asset paths built on this resolve against the current
// folder.
std::string game_datadir = "./";
const char* const game_tagline = title::tagline;

ConfigSection config;
ConfigSection controls[4];
std::map<std::string, Vorpane::Video::Base::Sprite*> sprites;
std::map<std::string, Vorpane::Audio::Base::Sound*> sounds;

std::vector<objects::base*> obj;
// Each slot stays null until a player object takes it, so code reading a slot must test for null.
objects::base* players[4] = {nullptr, nullptr, nullptr, nullptr};
rulesets::base* ruleset = nullptr;
b2World* world = nullptr;
b2Body* gbody = nullptr;
int8_t lives = 0;
int8_t bombs = 0;
int32_t total_score = 0;
int32_t game_counter = 0;
bool in_game = false;
bool paused = false;
bool in_main = true;

// The 1360 by 1020 design view is the default arena; Intro_Play later sets the arena to the view
// width plus two node spacings, so with grid_s 16 a 1360-wide view gives 1392.
int16_t grid_w = 1360;
int16_t grid_h = 1020;
int16_t grid_s = 16;
int16_t grid_x = 42;
int16_t grid_y = 42;
Vorpane::Video::Base::Color grid_color = 0;
Matrix<short>* grid = nullptr;

int16_t camera_x = 0;
int16_t camera_y = 0;
int16_t camera_rxmin = 0;
int16_t camera_rxmax = 0;
int16_t camera_rymin = 0;
int16_t camera_rymax = 0;
bool camera_fixed = false;

// Stays 0 until Stars_Init counts the stars, so nothing may take it as a field size before then.
int STAR_COUNT = 0;
int TEX_COUNT = 6;

std::map<std::string, ObjectKindEntry*> obj_plugins;
std::map<std::string, RulesetEntry*> rs_plugins;
std::map<std::string, GamePluginEntry*> game_plugins;

std::deque<ContactRecord*> contacts;
ContactListener contactlistener;

// Each pass over obj raises this and lowers it when done, so nested passes stack and deletions
// stay deferred until the outermost pass ends.
int object_pass_depth = 0;

// Starts at 0, so the first Object_Preload call sets up preload_it and preload_i before any kind
// is stepped.
uint8_t preload_state = 0;
std::map<std::string, ObjectKindEntry*>::iterator preload_it;
uint16_t preload_i = 0;

std::list<splash> splash_list;

// The static members of objects::base are defined here with the other globals, so the core and the
// plug-ins share one copy.
Vorpane::Audio::Base::Sound* objects::base::death_sound = nullptr;
int32_t objects::base::spawn_count = 0;

namespace rulesets {
// The random-spawn callback and death timer that the modes in rulesets share.
RandSpawnCallback cb;
int8_t death_timer = 0;
} // namespace rulesets
