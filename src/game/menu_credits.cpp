// The credits: eighteen centred lines scrolling up over the stars and the grid to their own
// music, then a short pause and back to the main menu. Runs its own frames until it is over.
#include "game/menu_local.h"
#include "game/vexa.h"

namespace {

struct CreditLine {
    std::string text;
    int offset; // in line steps below the scroll position
    int size;   // in glyph units
};

std::vector<CreditLine> Lines() {
    std::vector<CreditLine> lines = {
        {"Pell Drift", 0, 2},
        {"Dist " + itoa(12, 10) + ": ", 2, 1},
        {game_tagline, 3, 1},
        {"A Brasswick Production", 5, 1},
        {"Made by Tamsin Vale", 6, 1},
        {"Powered By", 8, 1},
        {"Box2D", 9, 1},
        {"SDL", 10, 1},
        {"SDL_image", 11, 1},
        {"SDL_mixer", 12, 1},
        {"OGG Vorbis", 13, 1},
        {"Music", 15, 1},
        {"Juno Ferrant: Lattice", 16, 1},
        {"Quiet Coil: Eve Swarm", 17, 1},
        {"Marrow Bay: Heaven Rd", 18, 1},
        {"Juno Ferrant: Zero", 19, 1},
        {"Lune Castor: Idle Time", 20, 1},
        {"Marrow Bay: Rocket", 21, 1},
    };
    return lines;
}

// The glow pass would keep a frame drawn here offscreen for good: each frame of the sequence is
// put on the window before the engine shows it, and the next one begins the pass again.
void Next_Frame() {
    Effects_End();
    game.Loop();
    Effects_Begin();
    game.videoCore->Clear();
}

// The glyph size unit in drawing units: 48, or less where the widest line would not fit the
// view with a margin at each side.
int Credits_Glyph(const std::vector<CreditLine>& lines, double W) {
    uint16_t g = 48;
    for (const CreditLine& line : lines)
        g = static_cast<uint16_t>(Menu_Fit_Glyph(line.text.size(), static_cast<uint16_t>(g * line.size), W - 40) /
                                  line.size);
    return g;
}

} // namespace

std::vector<std::string> Credits_Lines() {
    std::vector<std::string> texts;
    for (const CreditLine& line : Lines()) texts.push_back(line.text);
    return texts;
}

bool Menu_Credits(uint16_t) {
    if (!game.videoCore || !game.inputCore) return false;
    const std::vector<CreditLine> lines = Lines();
    const int g = Credits_Glyph(lines, ui_view_width()), L = g + g / 2;

    if (game.audioCore) game.audioCore->PlayMusic("jump.ogg");
    // From the bottom edge of the drawing space, whatever the window's height in pixels.
    int16_t y = 1020;
    int16_t speed = 1;
    while (y > -(22 * L + g)) {
        if (game.inputCore->GetButtonPress(controls[0]["menu.b"].ToString())) speed = 20;
        Stars_Draw();
        Grid_Draw_Simple();
        const double W = ui_view_width();
        for (const CreditLine& line : lines) {
            const short size = static_cast<short>(g * line.size);
            const int extent = static_cast<int>(Menu_Text_Width(line.text.size(), size));
            ui_linetext_bold(line.text, to_short((W - extent) / 2), static_cast<short>(y + line.offset * L), size, size,
                             ui_green);
        }
        y = static_cast<int16_t>(y - speed);
        if (!game.inputCore->Running()) return false;
        Next_Frame();
    }
    if (game.audioCore) game.audioCore->StopMusic(1500);
    for (int i = 0; i < 90; ++i) {
        if (!game.inputCore->Running()) return false;
        Stars_Draw();
        Grid_Draw_Simple();
        if (i < 89) Next_Frame();
    }
    Menu_Goto(0);
    return false;
}
