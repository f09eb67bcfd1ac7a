// The two frame functions of the front end: the main menu over its living background (music,
// stars, a pushed grid, the logo, bursts) and the pause menu over the game's dimmed snapshot.
#include <algorithm>
#include <cmath>

#include "game/menu.h"
#include "game/menu_local.h"
#include "game/vexa.h"

namespace {

// The main menu's wandering pulse and its burst clock, kept for the whole run.
struct Pulse {
    bool placed = false;
    int16_t px = 0, py = 0;
    int16_t vx = 4, vy = 4;
    int16_t splash_counter = 0;
} pulse;

constexpr double logo_scale_limit = 0.64;

const Vorpane::Video::Base::Color burst_colors[] = {ui_redpink, ui_lightblue, ui_yellow, ui_green, ui_orange};

// A logo that failed to load is an empty sprite; the same sprite looks for the file again every
// frame, so nothing piles up and the engine reports the missing file once.
Vorpane::Video::Base::Sprite* Logo() {
    Vorpane::Video::Base::Sprite*& logo = sprites["logo"];
    if (logo && logo->GetWidth() > 0) return logo;
    if (logo)
        logo->Load(Game_GFXDir("logo.png", false));
    else
        logo = game.videoCore->LoadSprite(Game_GFXDir("logo.png", false));
    return logo;
}

void Centred_Line(const std::string& text, double vw, short y) {
    const int L = static_cast<int>(text.size());
    ui_linetext_bold(text, to_short(vw / 2 - (52 * L - 10) / 2), y, 42, 48, ui_green);
}

} // namespace

void Main_Menu_Forget() { pulse = Pulse(); }

void Main_Menu() {
    if (!game.videoCore) return;
    if (game.audioCore) game.audioCore->PlayMusic("menu.ogg");
    Vorpane::Video::Base::Sprite* logo = Logo();
    Camera_Loop();

    const double vw = ui_view_width();
    const int16_t gw = to_short(std::round(vw + 2.0 * grid_s));
    if (grid_w != gw) {
        grid_w = gw;
        grid_h = to_short(std::round(1020.0 + 2.0 * grid_s));
        grid_color = ui_blue;
        Grid_Init();
    }
    Stars_Draw();
    Grid_Draw();

    // The logo spans four fifths of the view, but on a wide window no more than keeps the
    // tagline clear of the screens drawn below it (the game selection's preview from y 400).
    const float fr = static_cast<float>(std::min(vw * 0.8 / 2048.0, logo_scale_limit));
    const float yb = fr * 441.0f;
    static const std::string build_line = "Build " + itoa(12, 10) + ": "; // the same every frame
    Centred_Line(build_line, vw, to_short(yb - 24));
    Centred_Line(game_tagline, vw, to_short(yb + 48));
    if (logo && logo->GetWidth() > 0) logo->Draw(to_int((vw - 2048.0 * fr) / 2), -12, 0, fr);

    if (!pulse.placed) {
        pulse.px = static_cast<int16_t>(game_rand() % (grid_w + 1));
        pulse.py = static_cast<int16_t>(game_rand() % (grid_h + 1));
        pulse.placed = true;
    }
    if (pulse.px <= 0) pulse.vx = 4;
    if (pulse.py <= 0) pulse.vy = 4;
    if (pulse.px >= grid_w) pulse.vx = -4;
    if (pulse.py >= grid_h) pulse.vy = -4;
    pulse.px = static_cast<int16_t>(pulse.px + pulse.vx);
    pulse.py = static_cast<int16_t>(pulse.py + pulse.vy);
    Grid_Move(pulse.px, pulse.py, 8, 8, -64, true);

    if (pulse.splash_counter % 90 == 0) {
        Vorpane::Video::Base::Color color = burst_colors[game_rand() % 5];
        int x = game_rand() % (grid_w + 1);
        int y = game_rand() % (grid_h + 1);
        Splash_Create(40, x, y, color);
    }
    pulse.splash_counter = static_cast<int16_t>(static_cast<uint16_t>(pulse.splash_counter) + 1);
    Splash_Draw();
    Do_Menu();
}

void Pause_Menu() {
    if (!game.videoCore) return;
    Vorpane::Video::Base::Sprite* snapshot = sprites["pause"];
    if (snapshot) {
        const double s = ui_scale();
        if (s > 0) snapshot->Draw(0, 0, 0, static_cast<float>(1.0 / s));
    }
    Stars_Draw();
    Do_Menu();
}
