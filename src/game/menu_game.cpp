// The game selection: a turning wheel of mode titles, the chosen mode's preview flipping in its
// frame, and its description. While a game runs the same entry resumes it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/menu_local.h"
#include "game/vexa.h"

namespace {

// The preview lives in the shared sprite map, so a video restart frees it with every other
// sprite and the screen then loads a new one.
const char preview_key[] = "preview";

struct Wheel {
    std::vector<std::pair<std::string, std::string>> modes; // (id, title), ascending ids
    size_t selection = 0;
    int offset = 0;   // drawing units; carries the turning
    int16_t flip = 0; // frames of the preview's flip left; 10 right after a change
} wheel;

// The screen's drawing in the layout's own units: x from the view's middle, y as drawn. The
// layout reaches from the pointer, 697 units left of the middle, to the frame's right side, 660
// right of it, more than a view narrower than 4:3 is wide. Where the view is too narrow, the wheel
// and its pointer first move right into the room before the preview; what is still missing is
// made up by drawing all of it smaller about y 640.
struct Fit {
    double k = 1;     // the scale
    double middle;    // where x 0 of the layout lands
    double wheel = 0; // the wheel's and the pointer's move to the right, in layout units
    double X(double u) const { return middle + k * u; }
    double Wheel_X(double u) const { return middle + k * (u + wheel); }
    double Y(double y) const { return k == 1 ? y : 640 + k * (y - 640); }
    short Size(double g) const { return static_cast<short>(std::max(8.0, std::trunc(g * k))); }
};

// Drawing units kept free between the layout and the view's edges.
constexpr double fit_edge = 10;
constexpr double pointer_reach = 697, frame_reach = 660;
// How far the wheel may move towards the preview: the widest title, "Chain Reaction", keeps a
// few units clear of the frame.
constexpr double wheel_give = 30;

Fit Fit_View(double W) {
    Fit f;
    f.middle = W / 2;
    f.wheel = std::max(0.0, fit_edge - (W / 2 - pointer_reach));
    if (f.wheel <= wheel_give && W / 2 + frame_reach <= W - fit_edge) return f;
    f.wheel = wheel_give;
    const double span = pointer_reach - wheel_give + frame_reach;
    f.k = std::min(1.0, (W - 2 * fit_edge) / span);
    f.middle = fit_edge + f.k * (pointer_reach - wheel_give);
    return f;
}

// The description's glyph size: 24 at full size, or less when its longest line would run past
// the preview's width (glyphs advance by a size and a quarter), and so off the window's edge.
short Description_Size(const std::string& text, const Fit& fit) {
    size_t longest = 0, run = 0;
    for (char c : text) {
        run = c == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    short g = fit.Size(24);
    while (g > 8 && static_cast<double>(longest) * (g + g / 4) - g / 4 > 640 * fit.k) --g;
    return g;
}

std::string Preview_Path(size_t i) { return Game_GFXDir("rulesets/" + wheel.modes[i].first + ".png", false); }

void Preview_Load(size_t i) {
    Vorpane::Video::Base::Sprite*& sprite = sprites[preview_key];
    if (sprite)
        sprite->Load(Preview_Path(i));
    else
        sprite = game.videoCore->LoadSprite(Preview_Path(i));
}

void Enter() {
    // Every visit starts with the wheel at rest: a turn or a flip left running when the screen
    // was last left does not carry over.
    wheel = Wheel();
    for (auto& entry : rs_plugins) {
        if (entry.first == "default") wheel.selection = wheel.modes.size();
        wheel.modes.emplace_back(entry.first, entry.second ? entry.second->title : entry.first);
    }
    // A fresh sprite for every visit; the previous one goes rather than being left behind.
    auto old = sprites.find(preview_key);
    if (old != sprites.end()) {
        game.videoCore->FreeSprite(old->second);
        sprites.erase(old);
    }
    if (!wheel.modes.empty()) Preview_Load(wheel.selection);
    menu_built = true;
}

void Draw_Wheel(const Fit& fit) {
    const long n = static_cast<long>(wheel.modes.size());
    const short g = fit.Size(37);
    for (int k = 0; k < 7; ++k) {
        const int d = 60 * k - 180 + wheel.offset % 60;
        long j = k - 3 + static_cast<long>(wheel.selection) - wheel.offset / 60;
        while (j < 0) j += n;
        j %= n;
        const short x = to_short(fit.Wheel_X(-350 - std::sqrt(90000.0 - static_cast<double>(d) * d)));
        const double a = 224 - 0.0038888888888888888 * d * d;
        const uint32_t alpha = a > 0 ? static_cast<uint32_t>(a) : 0;
        ui_linetext_bold(wheel.modes[static_cast<size_t>(j)].second, x, to_short(fit.Y(635 + d)), g, g,
                         Menu_Alpha(ui_green, alpha));
    }
}

} // namespace

bool Menu_Game(uint16_t& index) {
    if (in_game) {
        paused = !paused;
        // Leaving the pause from its menu gives the music back its stored volume, as the pause
        // key does.
        if (!paused && game.audioCore) game.audioCore->SetMusicVolume(to_int(config["musicvol"].ToNumber()));
        index = 0;
        menu_built = false;
        return false;
    }
    if (!game.videoCore) return false;
    if (!menu_built) Enter();

    const Fit fit = Fit_View(ui_view_width());
    const size_t n = wheel.modes.size();
    const short left = to_short(fit.X(20));

    float f = 1;
    if (n > 0) {
        Draw_Wheel(fit);
        if (wheel.flip > 0) {
            if (wheel.flip == 5) Preview_Load(wheel.selection);
            f = std::fabs(wheel.flip - 5) / 5.0f;
            --wheel.flip;
        }
    } else {
        ui_linetext_bold("No game modes installed", to_short(fit.Wheel_X(-660)), to_short(fit.Y(635)), fit.Size(37),
                         fit.Size(37), ui_green);
    }
    const short top = to_short(fit.Y(400 + (480 - 480 * f) / 2));

    Vorpane::Video::Base::Sprite* preview = n > 0 ? sprites[preview_key] : nullptr;
    if (preview && preview->GetWidth() > 0) {
        const float scale = static_cast<float>(640.0 * fit.k / preview->GetWidth());
        game.videoCore->SetBlendMode(1);
        preview->DrawScaled(left, top, 0, scale, f * scale);
        game.videoCore->SetBlendMode(2);
    }
    if (n > 0) {
        auto entry = rs_plugins.find(wheel.modes[wheel.selection].first);
        if (entry != rs_plugins.end() && entry->second) {
            const std::string& text = entry->second->description;
            const short g = Description_Size(text, fit);
            ui_linetext(text, left, to_short(fit.Y(660 + 240 * f)), g, g, 2,
                        Menu_Alpha(ui_green, static_cast<uint32_t>(127 * f)));
        }
    }
    game.videoCore->DrawRect(left, top, to_short(fit.X(660)), to_short(fit.Y(640 + 240 * f)), ui_green, 2);

    const short p = to_short(fit.Wheel_X(-678.5)), q = to_short(fit.Wheel_X(-697));
    const short tip = to_short(fit.Y(654)), high = to_short(fit.Y(636)), low = to_short(fit.Y(673));
    game.videoCore->DrawLine(p, tip, q, high, ui_green, 3);
    game.videoCore->DrawLine(p, tip, q, low, ui_green, 3);
    game.videoCore->DrawLine(q, high, q, low, ui_green, 3);

    if (n > 0) {
        if (Menu_Pressed("menu.0")) {
            Preview_Load(wheel.selection);
            wheel.offset += 37;
            wheel.selection = (wheel.selection + 1) % n;
            wheel.flip = 10;
        } else if (Menu_Pressed("menu.1")) {
            Preview_Load(wheel.selection);
            wheel.offset -= 37;
            wheel.selection = wheel.selection == 0 ? n - 1 : wheel.selection - 1;
            wheel.flip = 10;
        }
        if (Menu_Pressed("menu.s")) {
            const std::string& id = wheel.modes[wheel.selection].first;
            std::fprintf(stdout, "Selected ruleset: %s\n", id.c_str());
            std::fflush(stdout);
            config["ruleset"].AssignString(id);
            in_game = true;
            Menu_Goto(0);
            return false;
        }
    }
    if (Menu_Pressed("menu.b")) {
        Menu_Goto(0);
        return false;
    }
    wheel.offset = static_cast<int>(std::trunc(wheel.offset - wheel.offset / 6.0));
    return false;
}
