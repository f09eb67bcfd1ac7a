// The launcher: start-up, the main loop and shut-down of the program, in pieces that tests drive.
#pragma once

#include <string>

#include "game/vexa.h"

/// Moves the updater's pending copy of itself into place in the installation folder.
void Updater_Promote();
/// Creates and enters the per-user folder and sets game_datadir to the installation folder.
void UserFolder_Enter();
/// Points standard output and standard error at "stdout.log" and "stderr.log" of the current folder.
void Logs_Redirect();
/// The folder of the running executable (no trailing '/'); "." if it cannot be found.
std::string Install_Folder();
/// The per-user folder: $XDG_DATA_HOME/Brasswick/Pell Drift, else ~/.local/share/Brasswick/Pell Drift
/// with ~ from HOME, or without HOME the account's home folder from the password database.
std::string User_Folder();

/// How one settings row decides whether it applies, from a number key of the same section.
enum class SettingWhen { Always, Zero, Below, ExactlyAndEmpty };

/// One row of a settings table: when `test` satisfies the condition (and for ExactlyAndEmpty,
/// `key` reads as empty text), `key` is set to the number or, with `text` non-null, the text.
struct SettingRow {
    SettingWhen when;
    const char* test;
    double threshold;
    const char* key;
    double number;
    const char* text;
};

/// Applies a table of rows in order to a section. The test key is read afresh for every row, so
/// a table lists a version key's own new value after the rows it guards.
void Settings_Apply(ConfigSection& section, const SettingRow* rows, size_t count);
/// The first-run defaults of "pelldrift_video", the upgrades of "pelldrift" and of "controls.p1".
void Settings_Video_Defaults(ConfigSection& video);
void Settings_Game_Upgrade(ConfigSection& game_settings);
void Settings_Controls_Upgrade(ConfigSection& bindings);
/// The longest control name a binding may hold; real ones are under 40 characters.
constexpr size_t binding_limit = 64;
/// Every text binding longer than binding_limit back to its first-run key (empty when it has
/// none), with one line on stderr for them all; true when any was.
bool Settings_Controls_Bound(ConfigSection& bindings);
/// Puts every menu key back to its first-run key when the stored ones would leave the menus
/// unusable (a settings file from before such bindings were refused), with one line on stderr;
/// true when it did.
bool Settings_Menu_Keys_Usable(ConfigSection& bindings);
/// The first-run menu keys for this run, the stored ones kept for the store, when the stored
/// ones would leave the menus without a way to move, select or go back with these devices (a
/// key on a pad that is not plugged in, a name no control has), with one line on stderr; true
/// when it did.
bool Settings_Menu_Keys_Present(ConfigSection& bindings, const std::vector<Vorpane::Input::Base::InputDevice>& devices);
/// Resets a window size that would break the drawing space or that no window can have (below
/// 320 by 240, above the video core's longest side, not a number, or an arena wider than 16
/// bits) to 800 by 600 with one line on stderr; true when it did.
bool Settings_Video_Sanitise(ConfigSection& video);

/// A graphics "quality" outside 0 to 2 clamped into it with one line on stderr; true when it was.
bool Settings_Video_Quality(ConfigSection& video);

/// Start-up up to the main loop: Launcher_Prepare, then Launcher_Open; false as Launcher_Open.
bool Launcher_Start();
/// The process's side of start-up: the updater copy, the folders, the logs, the random seed.
void Launcher_Prepare();
/// The engine's side: settings sections, engine, scaled layer, plug-ins, logo. False, with a
/// report and nothing stored, when no window could be opened, not even at 800 by 600.
bool Launcher_Open();
/// One iteration of the main loop; false when the loop is to end.
bool Launcher_Frame();
/// The three settings sections back to the store, without the values written at every start.
/// It draws nothing, so it also serves when the display is gone.
void Launcher_Save();
/// Shut-down after the main loop: settings back to the store, engine stopped.
void Launcher_Stop();
/// The whole program; returns the exit code (1 when no window could be opened).
int Launcher_Main();

/// The start-up logo animation.
void Intro_Play();
