// The preferences: the list, the Video screen with its apply step (a restart of the video and
// input cores and a reload of every graphic), the Audio screen with its live preview, the
// Controls list with its three binding screens, and the key capture.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "game/menu_local.h"
#include "game/vexa.h"
#include "vorpane/backends.h"

namespace {

const char prefs_source[] = "../src/game/menu";
const char prefs_function[] = "bool Menu_Preferences(short unsigned int&)";
// The report numbers each report names: fixed, so a report reads the same in every build.
constexpr int line_unload_graphics = 375;
constexpr int line_window_failed = 391;

std::vector<Vorpane::Video::Base::ScreenSize> screen_sizes; // the Video screen's sizes, taken once a run
bool sizes_taken = false;
std::vector<Vorpane::Input::Base::InputDevice> devices; // the capture's devices, taken once a run

ConfigSection& Video() { return game.videoCore->settings; }

MenuItem Row(const std::string& label, int32_t target, std::vector<std::string> options = {}, uint16_t current = 0) {
    MenuItem item;
    item.label = label;
    item.target = target;
    item.options = std::move(options);
    item.current = Menu_Option(current, item.options.size());
    return item;
}

// A row whose option is a setting: the stored value held to the option list.
MenuItem Setting_Row(const std::string& label, std::vector<std::string> options, double stored) {
    MenuItem item = Row(label, -1, std::move(options));
    item.current = Menu_Option(stored, item.options.size());
    return item;
}

// The option the game acts on for a stored value, read as the game reads it, so that a value
// the file holds outside the options shows what is on the screen, not the nearest option.
// The video core opens full screen for a whole 1 only.
uint16_t Shown_Window(double stored) { return std::trunc(stored) == 1 ? 1 : 0; }
// The complex grid is drawn for exactly 1, the simple one for anything else.
uint16_t Shown_Grid(double stored) { return stored == 1 ? 1 : 0; }
// Particles and pictures: 0 and 1 pick the low and middle levels, anything else the full one.
uint16_t Shown_Level(double stored) { return stored == 0 ? 0 : stored == 1 ? 1 : 2; }
// The glow pass runs for anything but 0.
uint16_t Shown_Glow(double stored) { return stored != 0 ? 1 : 0; }

void Set_Rows(std::vector<MenuItem> rows) {
    menu_items.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) menu_items[i] = std::move(rows[i]);
}

void Audio_From_Config() {
    const double music = config["musicvol"].ToNumber();
    game.audioCore->SetMusicVolume(to_int(paused ? music * 0.5 : music));
    game.audioCore->SetSoundVolume(to_int(config["soundvol"].ToNumber()));
}

bool Preferences_List() {
    if (!menu_built) {
        Set_Rows({Row("Audio", 23), Row("Video", 21), Row("Controls", 22), Row("Back", 0)});
        if (game.audioCore) Audio_From_Config();
    }
    return true;
}

std::string Size_Text(const Vorpane::Video::Base::ScreenSize& size) {
    return itoa(size.width, 10) + "x" + itoa(size.height, 10);
}

bool Video_Screen() {
    menu_keep = true;
    if (menu_built) return true;
    if (!sizes_taken) {
        screen_sizes = game.videoCore->GetScreenSizes();
        sizes_taken = true;
    }
    const int w = to_int(Video()["width"].ToNumber()), h = to_int(Video()["height"].ToNumber());
    std::vector<std::string> options;
    size_t current = 65535;
    for (size_t i = 0; i < screen_sizes.size(); ++i) {
        options.push_back(Size_Text(screen_sizes[i]));
        if (screen_sizes[i].width == w && screen_sizes[i].height == h) current = i;
    }
    if (current == 65535) {
        screen_sizes.push_back({static_cast<uint16_t>(w), static_cast<uint16_t>(h)});
        options.push_back(Size_Text(screen_sizes.back()));
        current = screen_sizes.size() - 1;
    }
    std::printf("%u\n", static_cast<unsigned>(current));
    std::fflush(stdout);
    std::vector<MenuItem> rows = {
        Setting_Row("Screen Size", options, static_cast<double>(current)),
        Row("Fullscreen", -1, {"No", "Yes"}, Shown_Window(Video()["fullscreen"].ToNumber())),
        Row("Grid Quality", -1, {"Low", "High"}, Shown_Grid(config["grid_mode"].ToNumber())),
        Row("Splash", -1, {"Low", "Medium", "High"}, Shown_Level(config["splash"].ToNumber())),
        Row("GFX Quality", -1, {"Low", "Medium", "High"}, Shown_Level(Video()["quality"].ToNumber())),
        Row("Glow Effect", -1, {"Off", "On"}, Shown_Glow(config["glow"].ToNumber())),
        Row("Back", 210),
    };
    Set_Rows(std::move(rows));
    return true;
}

void Release_Graphics() {
    for (auto& kind : obj_plugins) {
        if (kind.second && kind.second->resetGraphics)
            kind.second->resetGraphics();
        else
            Error_Report(prefs_source, prefs_function, line_unload_graphics,
                         "Unable to unload graphics of " + kind.first);
    }
    for (auto& sprite : sprites) game.videoCore->FreeSprite(sprite.second);
    sprites.clear();
}

struct VideoValues {
    double width, height, fullscreen, quality;
};

VideoValues Video_Now() {
    return {Video()["width"].ToNumber(), Video()["height"].ToNumber(), Video()["fullscreen"].ToNumber(),
            Video()["quality"].ToNumber()};
}

void Video_Set(const VideoValues& v) {
    Video()["width"].AssignNumber(v.width);
    Video()["height"].AssignNumber(v.height);
    Video()["fullscreen"].AssignNumber(v.fullscreen);
    Video()["quality"].AssignNumber(v.quality);
}

// A window the new settings cannot open is no reason to lose the game: the settings that
// worked are put back and the window reopens with them.
void Video_Restart(const VideoValues& previous) {
    game.videoCore->Quit();
    if (game.videoCore->Init()) return;
    const VideoValues failed = Video_Now();
    Video_Set(previous);
    game.videoCore->Quit();
    const bool back = game.videoCore->Init();
    Error_Report(prefs_source, prefs_function, line_window_failed,
                 "Unable to open the window at " + ftoa(failed.width) + "x" + ftoa(failed.height) +
                     (back ? ", back to the previous settings" : ", and the previous settings failed too"));
    // Without a window the loop would run on unseen and unreachable; what a window was just
    // open on and is no more is a display that has gone.
    if (!back) Vorpane::Backends::EndAsDisplayLost();
}

bool Video_Apply() {
    if (menu_items.size() < 7) {
        // Reached without the Video screen's rows (typed in, or the rows were lost): nothing to apply.
        Menu_Leave(2);
        return false;
    }
    Menu_Clamp();
    const VideoValues previous = Video_Now();
    const size_t size_at = menu_items[0].current;
    if (size_at < screen_sizes.size()) {
        Video()["width"].AssignNumber(screen_sizes[size_at].width);
        Video()["height"].AssignNumber(screen_sizes[size_at].height);
    }
    Video()["fullscreen"].AssignNumber(menu_items[1].current);
    Video()["quality"].AssignNumber(menu_items[4].current);

    Release_Graphics();
    Stars_Quit();
    // The pass is released before its setting can say "off", so a frame begun with it on is
    // ended by the pass itself rather than left bound offscreen.
    Effects_Quit();
    config["grid_mode"].AssignNumber(menu_items[2].current);
    config["splash"].AssignNumber(menu_items[3].current);
    config["glow"].AssignNumber(menu_items[5].current);

    Video_Restart(previous);
    Object_Reset_Preload();
    // All of it here, in a few milliseconds: stepped one step a frame, the kinds' hundreds of
    // steps kept the graphics coming back for seconds after the window was.
    while (preload_state != 2) Object_Preload();
    if (in_game)
        for (objects::base* o : obj)
            if (o) o->loadGraphics();
    Stars_Init();
    if (config["glow"].ToNumber() != 0) {
        Effects_Init();
        Effects_Begin();
    }
    game.inputCore->Quit();
    game.inputCore->Init();
    Menu_Leave(2);
    return false;
}

std::vector<std::string> Volume_Options() {
    std::vector<std::string> options;
    for (int v = 0; v <= 100; v += 5) options.push_back(itoa(v, 10));
    return options;
}

bool Audio_Screen() {
    menu_keep = true;
    if (!menu_built) {
        // From the stored volumes: during a pause the audio core plays at half of them, and
        // starting from that would halve the stored value at every visit.
        Set_Rows({Setting_Row("Music Vol", Volume_Options(), std::trunc(config["musicvol"].ToNumber()) / 5),
                  Setting_Row("Sound Vol", Volume_Options(), std::trunc(config["soundvol"].ToNumber()) / 5),
                  Row("Back", 230)});
    }
    if (menu_items.size() >= 2 && game.audioCore) {
        Menu_Clamp();
        game.audioCore->SetMusicVolume(menu_items[0].current * 5);
        game.audioCore->SetSoundVolume(menu_items[1].current * 5);
    }
    return true;
}

bool Audio_Apply() {
    if (menu_items.size() >= 2) {
        Menu_Clamp();
        config["musicvol"].AssignNumber(menu_items[0].current * 5);
        config["soundvol"].AssignNumber(menu_items[1].current * 5);
    }
    Menu_Leave(2);
    return false;
}

ConfigSection& Bindings() { return controls[0]; }

MenuItem Binding_Row(const std::string& label, int32_t target, const char* key) {
    return Row(label, target, {Bindings()[key].ToString()});
}

bool Controls_List() {
    if (!menu_built) Set_Rows({Row("Movement", 222), Row("Shooting", 223), Row("Misc/Menu", 225), Row("Back", 2)});
    return true;
}

bool Movement_Screen() {
    if (!menu_built)
        Set_Rows({Binding_Row("Move Up", 2200, "move.0"), Binding_Row("Move Down", 2201, "move.1"),
                  Binding_Row("Move Left", 2202, "move.2"), Binding_Row("Move Right", 2203, "move.3"),
                  Row("Back", 224)});
    return true;
}

// Any stored mode but the mouse aims with the fire keys, as the game itself reads it.
bool Mouse_Aim() { return Bindings()["aim_mode"].ToNumber() == 1; }

bool Shooting_Screen() {
    if (!menu_built || menu_items.empty()) {
        if (menu_items.empty()) menu_items.resize(1);
        menu_items[0] = Row("Fire Mode", -1, {"Axis", "Mouse"}, Mouse_Aim() ? 1 : 0);
    }
    MenuItem mode = menu_items[0];
    mode.current = Menu_Option(mode.current, mode.options.size());
    Bindings()["aim_mode"].AssignNumber(mode.current);
    if (Mouse_Aim())
        Set_Rows({mode, Binding_Row("Fire", 2209, "fire"), Binding_Row("Bomb", 2208, "bomb"), Row("Back", 224)});
    else
        Set_Rows({mode, Binding_Row("Fire Up", 2204, "fire.0"), Binding_Row("Fire Down", 2205, "fire.1"),
                  Binding_Row("Fire Left", 2206, "fire.2"), Binding_Row("Fire Right", 2207, "fire.3"),
                  Binding_Row("Bomb", 2208, "bomb"), Row("Back", 224)});
    return true;
}

bool Misc_Screen() {
    if (!menu_built)
        Set_Rows({Binding_Row("Menu Up", 2210, "menu.0"), Binding_Row("Menu Down", 2211, "menu.1"),
                  Binding_Row("Menu Left", 2212, "menu.2"), Binding_Row("Menu Right", 2213, "menu.3"),
                  Binding_Row("Select", 2214, "menu.s"), Binding_Row("Back", 2215, "menu.b"),
                  Binding_Row("Pause", 2216, "menu.p"), Row("Back", 224)});
    return true;
}

bool Store_Bindings() {
    game.configCore->SetSection("controls.p" + itoa(1, 10), Menu_Keys_Stored(Bindings()));
    Menu_Leave(2);
    return false;
}

struct Capture {
    const char* key;       // where a button goes
    const char* axis_key;  // where an axis goes (the pair's first name); null: buttons only
    const char* axis_pair; // the pair's second name, emptied for an axis
    uint16_t back;         // the binding screen
    uint16_t row;          // the row just bound
};

const Capture captures[] = {
    {"move.0", "move.0", "move.1", 222, 0}, {"move.1", "move.0", "move.1", 222, 1},
    {"move.2", "move.2", "move.3", 222, 2}, {"move.3", "move.2", "move.3", 222, 3},
    {"fire.0", "fire.0", "fire.1", 223, 1}, {"fire.1", "fire.0", "fire.1", 223, 2},
    {"fire.2", "fire.2", "fire.3", 223, 3}, {"fire.3", "fire.2", "fire.3", 223, 4},
    {"bomb", nullptr, nullptr, 223, 5},     {"fire", nullptr, nullptr, 223, 1},
    {"menu.0", nullptr, nullptr, 225, 0},   {"menu.1", nullptr, nullptr, 225, 1},
    {"menu.2", nullptr, nullptr, 225, 2},   {"menu.3", nullptr, nullptr, 225, 3},
    {"menu.s", nullptr, nullptr, 225, 4},   {"menu.b", nullptr, nullptr, 225, 5},
    {"menu.p", nullptr, nullptr, 225, 6},
};

// The menus stay usable only while select has a key of its own that no other menu key (or the
// pause, which acts first during a game) takes from it, up or down one that back and the pause
// leave alone, and back a key at all: back is tried before every other key, select after all of
// them.
struct MenuKeys {
    std::string up, down, left, right, select, back, pause;
};

const std::pair<const char*, std::string MenuKeys::*> menu_key_fields[] = {
    {"menu.0", &MenuKeys::up},    {"menu.1", &MenuKeys::down},   {"menu.2", &MenuKeys::left},
    {"menu.3", &MenuKeys::right}, {"menu.s", &MenuKeys::select}, {"menu.b", &MenuKeys::back},
    {"menu.p", &MenuKeys::pause},
};

MenuKeys Menu_Keys(ConfigSection& bindings) {
    MenuKeys keys;
    for (const auto& field : menu_key_fields) keys.*field.second = bindings[field.first].ToString();
    return keys;
}

// The buttons of the devices there are; null where any name counts (a capture takes only what a
// device pressed).
using Buttons = std::set<std::string>;

Buttons Device_Buttons(const std::vector<Vorpane::Input::Base::InputDevice>& devices) {
    Buttons names;
    for (const Vorpane::Input::Base::InputDevice& device : devices)
        for (const auto& button : device.buttons) names.insert(button.first);
    return names;
}

bool Usable(const std::string& key, const Buttons* present) {
    return !key.empty() && (!present || present->count(key) != 0);
}

bool Apart(const std::string& key, std::initializer_list<const std::string*> others, const Buttons* present) {
    if (!Usable(key, present)) return false;
    for (const std::string* other : others)
        if (*other == key) return false;
    return true;
}

bool Select_Works(const MenuKeys& k, const Buttons* present) {
    return Apart(k.select, {&k.up, &k.down, &k.left, &k.right, &k.back, &k.pause}, present);
}

bool Moving_Works(const MenuKeys& k, const Buttons* present) {
    return Apart(k.up, {&k.back, &k.pause}, present) || Apart(k.down, {&k.back, &k.pause}, present);
}

bool Back_Works(const MenuKeys& k, const Buttons* present) { return Usable(k.back, present); }

struct MenuRule {
    bool (*holds)(const MenuKeys&, const Buttons*);
    const char* why;
};

const MenuRule menu_rules[] = {
    {Select_Works, "Select needs a key of its own"},
    {Moving_Works, "Menu Up or Down needs its own key"},
    {Back_Works, "Back needs a key"},
};

const char* Menu_Keys_Broken(const MenuKeys& keys, const Buttons* present) {
    for (const MenuRule& rule : menu_rules)
        if (!rule.holds(keys, present)) return rule.why;
    return nullptr;
}

// Why binding control to key would lock the menus, or null. A rule the bindings already break
// does not stop the capture, so a broken set can still be mended one key at a time.
const char* Capture_Refusal(const char* key, const std::string& control) {
    const MenuKeys before = Menu_Keys(Bindings());
    MenuKeys after = before;
    for (const auto& field : menu_key_fields)
        if (std::strcmp(field.first, key) == 0) after.*field.second = control;
    for (const MenuRule& rule : menu_rules)
        if (rule.holds(before, nullptr) && !rule.holds(after, nullptr)) return rule.why;
    return nullptr;
}

// The menu keys of the settings that first-run keys stand in for in this run, with the stored
// value and the stand-in: the store keeps the stored value, so that a pad plugged in by the next
// run finds its keys again.
struct StandIn {
    std::string stored, used;
};
std::map<std::string, StandIn> stood_in;

// What the capture screen tells after a refusal: the key the control has now is always taken.
std::string Keep_Hint(const std::string& now) {
    return now.empty() ? "Press the key it has now to keep it" : "Press " + now + " to keep it";
}

bool Capture_Screen(uint16_t& index) {
    const Capture& c = captures[index - 2200];
    if (!menu_built) {
        Set_Rows({Row("Enter a Key", -1)});
        if (devices.empty()) devices = game.inputCore->GetDevices();
    }
    bool stored = false;
    if (c.axis_key) {
        for (const Vorpane::Input::Base::InputDevice& device : devices)
            for (auto& axis : device.axes)
                if (std::fabs(static_cast<float>(axis.second)) > 0.1f) {
                    Bindings()[c.axis_key].AssignString(axis.first);
                    Bindings()[c.axis_pair].AssignString("");
                    stored = true;
                }
    }
    const char* refused = nullptr;
    if (!stored) {
        for (const Vorpane::Input::Base::InputDevice& device : devices)
            for (auto& button : device.buttons)
                if (game.inputCore->GetButtonPress(button.first)) {
                    if (const char* why = Capture_Refusal(c.key, button.first)) {
                        refused = why;
                        continue;
                    }
                    Bindings()[c.key].AssignString(button.first);
                    // The player chose this key: it is stored as it is, stand-in or not.
                    stood_in.erase(c.key);
                    stored = true;
                }
    }
    if (!stored && refused) {
        // The screen stays with the reason under it; the refused press must not act on the
        // menu either (it may be the back key), so the rows are drawn here.
        Set_Rows(
            {Row("Enter a Key", -1), Row("", -1), Row(refused, -1), Row(Keep_Hint(Bindings()[c.key].ToString()), -1)});
        menu_selection = 0;
        menu_has_options = false;
        menu_built = true;
        Menu_Draw();
        return false;
    }
    if (!stored) return true;
    uint16_t row = c.row;
    if (index == 2208 && Mouse_Aim()) row = 2;
    index = c.back;
    menu_built = false;
    menu_selection = row;
    return false;
}

} // namespace

void Menu_Capture_Forget() {
    devices.clear();
    stood_in.clear();
}

const char* Menu_Keys_Fault(ConfigSection& bindings) { return Menu_Keys_Broken(Menu_Keys(bindings), nullptr); }

const char* Menu_Keys_Fault(ConfigSection& bindings, const std::vector<Vorpane::Input::Base::InputDevice>& devices) {
    const Buttons present = Device_Buttons(devices);
    return Menu_Keys_Broken(Menu_Keys(bindings), &present);
}

bool Menu_Keys_Stand_In(ConfigSection& bindings, ConfigSection first_run,
                        const std::vector<Vorpane::Input::Base::InputDevice>& devices) {
    stood_in.clear();
    const Buttons present = Device_Buttons(devices);
    // Without a keyboard the first-run keys would not serve either: the settings stay in use.
    if (!Menu_Keys_Broken(Menu_Keys(bindings), &present) || Menu_Keys_Broken(Menu_Keys(first_run), &present))
        return false;
    std::string absent;
    for (const auto& field : menu_key_fields) {
        const std::string stored = bindings[field.first].ToString();
        const std::string used = first_run[field.first].ToString();
        if (!Usable(stored, &present))
            absent += (absent.empty() ? " (" : ", ") + std::string(field.first) + " = \"" + stored + "\"";
        stood_in[field.first] = {stored, used};
        bindings[field.first].AssignString(used);
    }
    if (!absent.empty()) absent += ")";
    std::fprintf(stderr,
                 "the menu keys in the settings leave the menus without a way to move, select or go back with the "
                 "devices here%s: this run uses the first-run menu keys, and the settings keep theirs\n",
                 absent.c_str());
    std::fflush(stderr);
    return true;
}

ConfigSection Menu_Keys_Stored(const ConfigSection& bindings) {
    ConfigSection stored = bindings;
    for (const auto& key : stood_in)
        if (stored[key.first].ToString() == key.second.used) stored[key.first].AssignString(key.second.stored);
    return stored;
}

bool Menu_Preferences(uint16_t& index) {
    if (!game.videoCore) return false;
    if (index >= 2200 && index <= 2216) return Capture_Screen(index);
    switch (index) {
    case 2: return Preferences_List();
    case 21: return Video_Screen();
    case 210: return Video_Apply();
    case 23: return Audio_Screen();
    case 230: return Audio_Apply();
    case 22: return Controls_List();
    case 222: return Movement_Screen();
    case 223: return Shooting_Screen();
    case 225: return Misc_Screen();
    case 224: return Store_Bindings();
    default: return true;
    }
}
