// The game core's exported global state, shared with the launcher and the plug-ins.
// Every global is defined once, in state.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/export.h"
#include "game/grid.h"
#include "game/object.h"
#include "game/plugin.h"
#include "game/ruleset.h"
#include "game/splash.h"
#include "vorpane/vorpane.h"

/// A section of settings as the engine's store keeps it.
typedef std::map<std::string, Vorpane::Config::Base::ConfigKey> ConfigSection;

extern VEXA_API Vorpane::Game game;             // the engine: cores, frame, start and stop
extern VEXA_API std::string game_datadir;       // the installation folder, without a trailing '/'
extern VEXA_API const char* const game_tagline; // the window title and the main menu's line

extern VEXA_API ConfigSection config;      // section "pelldrift": the game settings
extern VEXA_API ConfigSection controls[4]; // key bindings per player; only [0] is loaded and stored
extern VEXA_API std::map<std::string, Vorpane::Video::Base::Sprite*> sprites; // shared named sprites
extern VEXA_API std::map<std::string, Vorpane::Audio::Base::Sound*> sounds;   // shared named sounds

extern VEXA_API std::vector<objects::base*> obj; // every live field object; owned by the list
extern VEXA_API objects::base* players[4];       // player slots; null when empty
extern VEXA_API rulesets::base* ruleset;         // the current game mode, kept until the next game starts
extern VEXA_API b2World* world;                  // the physics world of the running game
extern VEXA_API b2Body* gbody;                   // static body carrying the arena's wall edges
extern VEXA_API int8_t lives;                    // lives left
extern VEXA_API int8_t bombs;                    // bombs left
extern VEXA_API int32_t total_score;             // score of the game
extern VEXA_API int32_t game_counter;            // frames of the game; 0: the next Game_Loop starts one
extern VEXA_API bool in_game;                    // a game is running
extern VEXA_API bool paused;                     // the running game is paused
extern VEXA_API bool in_main;                    // the program keeps running

extern VEXA_API int16_t grid_w;                         // x of the arena's right edge, px
extern VEXA_API int16_t grid_h;                         // y of the arena's bottom edge, px
extern VEXA_API int16_t grid_s;                         // node spacing, px; never changed
extern VEXA_API int16_t grid_x;                         // nodes across
extern VEXA_API int16_t grid_y;                         // nodes down
extern VEXA_API Vorpane::Video::Base::Color grid_color; // grid line colour; 0: no mode chose one

extern VEXA_API int16_t camera_x; // arena point at the centre of the view
extern VEXA_API int16_t camera_y;
extern VEXA_API int16_t camera_rxmin; // view rectangle; an arena point is drawn at (x - rxmin, y - rymin)
extern VEXA_API int16_t camera_rxmax;
extern VEXA_API int16_t camera_rymin;
extern VEXA_API int16_t camera_rymax;
extern VEXA_API bool camera_fixed; // the camera stays at the arena centre

extern VEXA_API int STAR_COUNT; // stars of the whole field, set by Stars_Init; 0 until then
extern VEXA_API int TEX_COUNT;  // star textures; the layer rule of Stars_Draw wants at least 3

// Queued during the physics step, in event order, and delivered from the front: a deque, whose
// blocks hold many records, where a list made and freed one node for each.
extern VEXA_API std::deque<ContactRecord*> contacts;
extern VEXA_API ContactListener contactlistener; // installed in every new world

extern VEXA_API int object_pass_depth; // passes over obj now running; above 0 deletions only mark `dead`

extern VEXA_API uint8_t preload_state;                                        // 0 not started, 1 running, 2 done
extern VEXA_API std::map<std::string, ObjectKindEntry*>::iterator preload_it; // the kind being preloaded
extern VEXA_API uint16_t preload_i;                                           // the step to pass to that kind's preload
