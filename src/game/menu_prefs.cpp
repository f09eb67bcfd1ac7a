// The preferences: the list, the Video screen with its apply step (a restart of the video and
// input cores and a reload of every graphic), the Audio screen with its live preview, the
// Controls list with its three binding screens, and the key capture.
#include <cmath>
#include <cstdio>

#include "game/menu_local.h"
#include "game/vexa.h"

namespace {

const char prefs_source[] = "../src/game/menu";
const char prefs_function[] = "bool Menu_Preferences(short unsigned int&)";

std::vector<Vorpane::Video::Base::ScreenSize> screen_sizes; // the Video screen's sizes, taken once a run
bool sizes_taken = false;
std::vector<Vorpane::Input::Base::InputDevice> devices;     // the capture's devices, taken once a run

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
        Setting_Row("Fullscreen", {"No", "Yes"}, Video()["fullscreen"].ToNumber()),
        Setting_Row("Grid Quality", {"Low", "High"}, config["grid_mode"].ToNumber()),
        Setting_Row("Splash", {"Low", "Medium", "High"}, config["splash"].ToNumber()),
        Setting_Row("GFX Quality", {"Low", "Medium", "High"}, Video()["quality"].ToNumber()),
        Setting_Row("Glow Effect", {"Off", "On"}, config["glow"].ToNumber()),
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
            Error_Report(prefs_source, prefs_function, 375, "Unable to unload graphics of " + kind.first);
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
    Error_Report(prefs_source, prefs_function, 391,
                 "Unable to open the window at " + ftoa(failed.width) + "x" + ftoa(failed.height) +
                     (back ? ", back to the previous settings" : ", and the previous settings failed too"));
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
    if (!menu_built)
        Set_Rows({Row("Movement", 222), Row("Shooting", 223), Row("Misc/Menu", 225), Row("Back", 2)});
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
    game.configCore->SetSection("controls.p" + itoa(1, 10), Bindings());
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
    if (!stored) {
        for (const Vorpane::Input::Base::InputDevice& device : devices)
            for (auto& button : device.buttons)
                if (game.inputCore->GetButtonPress(button.first)) {
                    Bindings()[c.key].AssignString(button.first);
                    stored = true;
                }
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
