// The menu framework: the shared menu state, the switch between indices, the dispatcher with the
// main list, the menu keys and the drawing of a list with its marker.
#include "game/menu.h"

#include <algorithm>
#include <cmath>

#include "game/menu_local.h"
#include "game/vexa.h"

uint16_t menu_index = 0;
bool menu_built = false;
bool menu_keep = false;
std::vector<MenuItem> menu_items;
uint16_t menu_selection = 0;
bool menu_has_options = false;
float menu_marker_y = 0;

namespace {

struct ListRow {
    const char* label;
    int32_t target;
};

const ListRow main_list[] = {{"Play Game", 1}, {"Preferences", 2}, {"Credits", 3}, {"Exit", 4}};
const ListRow pause_list[] = {{"Resume Game", 1}, {"Quit Game", 41}, {"Preferences", 2}, {"Credits", 3}, {"Exit", 4}};

template <size_t N>
void Build_List(const ListRow (&rows)[N]) {
    menu_items.resize(N);
    for (size_t i = 0; i < N; ++i) {
        menu_items[i].label = rows[i].label;
        menu_items[i].target = rows[i].target;
        menu_items[i].options.clear();
        menu_items[i].current = 0;
    }
}

short Trunc16(double v) { return to_short(v); }

// Drawing units kept free between a list and the window's edges.
constexpr int list_edge = 20;

// The largest glyph size up to g whose rows fit the window: the longest label with the marker
// left of it across the view (in two columns, left of the middle), and every row from the first
// to the last within the 1020 units of height.
uint16_t Fit_List(uint16_t g, double vw, size_t rows, size_t longest) {
    auto fits = [&](int G) {
        const double label = static_cast<double>(longest) * (G + G / 4) + G;
        const double height = static_cast<double>(rows - 1) * (G + G / 2) + G;
        const bool across = menu_has_options ? label <= vw / 2 - list_edge : label - G / 4 <= vw - 2 * list_edge;
        return across && height <= 1020 - 2 * list_edge;
    };
    while (g > 8 && !fits(g)) --g;
    return g;
}

} // namespace

double Menu_Text_Width(size_t chars, int g) { return static_cast<double>(chars) * (g + g / 4) - g / 4; }

uint16_t Menu_Fit_Glyph(size_t chars, uint16_t g, double room) {
    while (g > 8 && Menu_Text_Width(chars, g) > room) --g;
    return g;
}

void Menu_Resume() {
    paused = false;
    // The pause halved the music; the game goes on at the stored volume.
    if (game.audioCore) game.audioCore->SetMusicVolume(to_int(config["musicvol"].ToNumber()));
}

bool Menu_Pressed(const char* key) {
    return game.inputCore && game.inputCore->GetButtonPress(controls[0][key].ToString());
}

uint16_t Menu_Leading(uint16_t index) {
    while (index > 10) index /= 10;
    return index;
}

uint16_t Menu_Option(double value, size_t count) {
    if (count == 0 || !(value == value) || value < 1) return 0;
    double last = static_cast<double>(std::min<size_t>(count - 1, 65535));
    return static_cast<uint16_t>(std::min(std::trunc(value), last));
}

void Menu_Clamp() {
    if (menu_items.empty())
        menu_selection = 0;
    else if (menu_selection >= menu_items.size())
        menu_selection = static_cast<uint16_t>(menu_items.size() - 1);
    for (MenuItem& item : menu_items)
        if (item.current >= item.options.size()) item.current = item.options.empty() ? 0 : item.options.size() - 1;
}

void Menu_Goto(uint16_t index) {
    menu_index = index;
    menu_built = false;
    if (!menu_keep) menu_items.clear();
    menu_keep = false;
    menu_selection = 0;
}

void Menu_Leave(uint16_t index) {
    menu_items.clear();
    menu_keep = false;
    menu_index = index;
    menu_built = false;
    menu_selection = 0;
}

void Do_Menu() {
    bool run = true;
    switch (Menu_Leading(menu_index)) {
    case 1: run = Menu_Game(menu_index); break;
    case 2: run = Menu_Preferences(menu_index); break;
    case 3: run = Menu_Credits(menu_index); break;
    case 5: run = Menu_Highscores(menu_index); break;
    default:
        if (menu_index == 4) {
            in_main = false;
            return;
        }
        if (menu_index == 41) {
            menu_index = 1;
            menu_built = false;
            Game_Over();
            // The table after the game plays at the stored volume, not the pause's half.
            Menu_Resume();
            return;
        }
        if (!menu_built) {
            if (menu_index == 0) {
                if (paused)
                    Build_List(pause_list);
                else
                    Build_List(main_list);
            } else {
                menu_items.resize(1);
                menu_items[0] = MenuItem();
                menu_items[0].label = "Unknown Index " + itoa(menu_index, 10);
                menu_items[0].target = 0;
            }
        }
        break;
    }
    if (!run) return;
    Menu_Process();
    Menu_Draw();
}

void Menu_Process() {
    if (!menu_built) {
        menu_has_options = std::any_of(menu_items.begin(), menu_items.end(),
                                       [](const MenuItem& item) { return !item.options.empty(); });
    }
    Menu_Clamp();
    const size_t n = menu_items.size();
    MenuItem* selected = n ? &menu_items[menu_selection] : nullptr;

    if (Menu_Pressed("menu.b")) {
        if (menu_index == 0) {
            // Back on the pause list leaves the pause, as the pause key does, whichever key
            // that is; only the main list's back ends the program.
            if (paused && in_game) {
                Menu_Resume();
                menu_built = false;
                return;
            }
            in_main = false;
            return;
        }
        menu_built = false;
        menu_items.clear();
        menu_keep = false;
        menu_index = menu_index / 10;
        menu_selection = 0;
        return;
    }
    // An empty list has nothing to move to or choose: only back acts on it.
    if (n == 0) {
        menu_built = true;
        return;
    }
    if (Menu_Pressed("menu.0")) {
        menu_selection = menu_selection == 0 ? static_cast<uint16_t>(n - 1) : menu_selection - 1;
    } else if (Menu_Pressed("menu.1")) {
        menu_selection = static_cast<uint16_t>((menu_selection + 1u) % n);
    } else if (!selected->options.empty() && Menu_Pressed("menu.2")) {
        selected->current =
            selected->current == 0 ? static_cast<uint16_t>(selected->options.size() - 1) : selected->current - 1;
    } else if (!selected->options.empty() && Menu_Pressed("menu.3")) {
        selected->current = static_cast<uint16_t>((selected->current + 1u) % selected->options.size());
    } else if (Menu_Pressed("menu.s") && selected->target != -1) {
        int32_t target = selected->target;
        menu_built = false;
        if (menu_keep)
            menu_keep = false;
        else
            menu_items.clear();
        menu_index = static_cast<uint16_t>(target);
        menu_selection = 0;
        return;
    }
    menu_built = true;
}

void Menu_Draw() {
    if (!game.videoCore) return;
    Menu_Clamp();
    ConfigSection& video = game.videoCore->settings;
    const double W = video["width"].ToNumber(), H = video["height"].ToNumber();
    const double vw = ui_view_width();

    uint16_t G = menu_has_options ? 48 : 64;
    if (H / W >= 0.7) G = static_cast<uint16_t>(0.75 * G);
    const size_t n = menu_items.size();
    size_t longest_label = 0, longest_option = 0;
    for (const MenuItem& item : menu_items) {
        longest_label = std::max(longest_label, item.label.size());
        if (!item.options.empty()) longest_option = std::max(longest_option, item.options[item.current].size());
    }
    if (n > 0) {
        const float s = static_cast<float>(ui_scale());
        const float g = (796.0f / (static_cast<float>(n) * s)) * 2.0f / 3.0f;
        if (G > s * g) G = static_cast<uint16_t>(s * g);
        G = Fit_List(G, vw, n, longest_label);
    }
    const int16_t Q = G / 4, A = G + Q, half = G / 2, step = G + half;
    // A list too long for the space below the middle starts higher, so that its last row ends
    // inside the window.
    const int rows_height = n > 0 ? static_cast<int>(n - 1) * step + G : 0;
    const int top = std::max(list_edge, std::min(512, 1020 - list_edge - rows_height));

    // Options too long for the right half move the middle left, as far as the labels with the
    // marker leave room; what still does not fit shares one smaller size.
    double middle = vw / 2;
    if (menu_has_options) {
        const double over = middle + G + (static_cast<double>(longest_option) * A - Q) - (vw - list_edge);
        const double label_need = static_cast<double>(longest_label) * A + G + list_edge;
        if (over > 0) middle = std::max(std::min(middle, label_need), middle - over);
    }
    const double option_x = middle + G;
    const uint16_t option_g = Menu_Fit_Glyph(longest_option, G, vw - list_edge - option_x);
    const short option_dy = static_cast<short>((G - option_g) / 2);

    uint16_t min_x = 1000;
    for (size_t i = 0; i < n; ++i) {
        const MenuItem& item = menu_items[i];
        const short y = static_cast<short>(top + static_cast<int>(i) * step);
        const int L = static_cast<int>(item.label.size());
        short x;
        if (!menu_has_options) {
            const int16_t width = static_cast<int16_t>(L * A - Q - G);
            x = Trunc16((vw - width) / 2);
        } else {
            x = Trunc16(middle - L * A);
        }
        ui_linetext_bold(item.label, x, y, G, G, ui_green);
        if (!item.options.empty())
            ui_linetext_bold(item.options[item.current], Trunc16(option_x), static_cast<short>(y + option_dy), option_g,
                             option_g, ui_green);
        if (static_cast<uint16_t>(x) < min_x) min_x = static_cast<uint16_t>(x);
        if (i == menu_selection && y != menu_marker_y) menu_marker_y += (y - menu_marker_y) * 0.5f;
    }

    const int mx = min_x;
    const float m = menu_marker_y;
    auto line = [&](double x1, double y1, double x2, double y2) {
        game.videoCore->DrawLine(Trunc16(x1), Trunc16(y1), Trunc16(x2), Trunc16(y2), ui_green, 3);
    };
    line(mx - G / 2, m + G / 2, mx - G, m);
    line(mx - G / 2, m + G / 2, mx - G, m + G);
    line(mx - G, m, mx - G, m + G);
}
