// The high-score screens: name entry after a game that made the table (index 5), then the
// mode's table (index 51).
#include <algorithm>
#include <cmath>

#include "game/menu_local.h"
#include "game/vexa.h"

namespace {

constexpr size_t name_limit = 12;

struct NameEntry {
    bool started = false;
    std::string name;
    Vorpane::Input::Base::InputDevice keyboard;
} entry;

HighscoreTable shown;

// Drawing units kept free between a text and the window's edges.
constexpr double text_edge = 20;

// The glyph size unit in drawing units, the same at every window size: the scaled video layer
// brings it to the window.
struct Layout {
    int g, q, a;
    double W;
};

Layout Measure() {
    Layout l;
    l.g = 48;
    l.q = l.g / 4;
    l.a = l.g + l.q;
    l.W = ui_view_width();
    return l;
}

// A text at k times the glyph size, centred in the span from left over width, and drawn
// smaller where it would be wider than the span leaves room for.
void Centred(const std::string& text, const Layout& l, double left, double width, short y, double k = 1) {
    const uint16_t size = Menu_Fit_Glyph(text.size(), static_cast<uint16_t>(l.g * k), width - 2 * text_edge);
    const double extent = Menu_Text_Width(text.size(), size);
    const short dy = static_cast<short>((static_cast<int>(l.g * k) - size) / 2);
    ui_linetext_bold(text, to_short(left + (width - extent) / 2), static_cast<short>(y + dy), size, size, ui_green);
}

bool Pressed(const std::string& control) { return game.inputCore && game.inputCore->GetButtonPress(control); }

std::string Ruleset() { return config["ruleset"].ToString(); }

uint32_t Final_Score() { return total_score < 0 ? 0u : static_cast<uint32_t>(total_score); }

// The name entry prefilled with the name typed last.
void Name_Start() {
    if (entry.started) return;
    entry.name = config["lastname"].ToString();
    // A stored name from an older run may be longer than what can be typed now, or, edited,
    // hold a line break that no key types.
    entry.name.resize(std::min({entry.name.size(), name_limit, Highscores_Name_Length(entry.name)}));
    if (game.inputCore) entry.keyboard = game.inputCore->GetKeyboard();
    entry.started = true;
}

// The name as it stands is the one kept, and the table comes next.
void Name_Commit() {
    config["lastname"].AssignString(entry.name);
    Highscores_Update(Ruleset(), entry.name, Final_Score());
    menu_index = 51;
    menu_built = false;
}

bool Name_Entry() {
    Name_Start();
    // The presses seen in the opening frame went down while the game was still on the screen
    // (the player steering or firing to the end): they neither type nor commit.
    const bool opening = !menu_built;
    if (opening) {
        if (!Highscores_Check(Ruleset(), Final_Score())) {
            Menu_Goto(51);
            return false;
        }
        menu_built = true;
    }
    const Layout l = Measure();
    Centred("New High Score", l, 0, l.W, 450);
    Centred(itoa(static_cast<int>(Final_Score()), 10), l, 0, l.W, 510);
    Centred("Enter your name:", l, 0, l.W, 580);
    Centred(entry.name, l, 0, l.W, 680, 2);
    if (opening) return false;

    auto back = entry.keyboard.presses.find("keyboard.backspace");
    if (back != entry.keyboard.presses.end() && back->second && !entry.name.empty()) entry.name.pop_back();
    for (auto& key : entry.keyboard.presses) {
        if (key.first.size() != 10 || !key.second) continue;
        const char c = key.first.back();
        // Only what the font draws: the name is shown in it, here and in the table.
        if (entry.name.size() < name_limit && ui_drawable(c) && c != ' ') entry.name += c;
    }

    if (Pressed("keyboard.return") || Menu_Pressed("menu.b")) Name_Commit();
    return false;
}

std::string Score_Text(uint32_t score) {
    // itoa works on int; a score above its range is written from the unsigned value.
    return std::to_string(score);
}

bool Table_Screen() {
    if (!menu_built) {
        shown = Highscores_Get(Ruleset());
        shown.resize(5);
        menu_built = true;
    }
    const Layout l = Measure();
    const double W = l.W;
    // At y 450 the title's bottom came within a stroke of "Local" and "Global" under it.
    Centred("High Scores", l, 0, W, 430, 1.5);
    Centred("Local", l, 0, W / 2, 530);
    Centred("Global", l, W / 2, W / 2, 530);
    Centred("Coming soon", l, W / 2, W / 2, 770);
    Centred("...Maybe", l, W / 2, W / 2, to_short(770 + 1.25 * l.g));
    for (int r = 1; r <= 5; ++r) {
        const short y = static_cast<short>(530 + 60 * r);
        const auto& row = shown[static_cast<size_t>(r - 1)];
        const std::string label = itoa(r, 10) + ". " + row.first;
        const std::string score = Score_Text(row.second);
        // A long name and a long score would run into each other in the left half: such a row
        // is drawn smaller, so that one blank stays between them.
        const double room = W / 2 - 40;
        const double need = static_cast<double>(label.size() + 1 + score.size()) * l.a - 2.0 * l.q;
        const double k = need > room && need > 0 ? room / need : 1;
        const short g = static_cast<short>(l.g * k);
        const double width = static_cast<double>(score.size()) * (g + g / 4) - g / 4;
        ui_linetext_bold(label, 20, y, g, g, ui_green);
        ui_linetext_bold(score, to_short(W / 2 - 20 - width), y, g, g, ui_green);
    }
    game.videoCore->DrawLine(to_short(W / 2), 530, to_short(W / 2), 1000, ui_green, 3);

    if (Menu_Pressed("menu.s") || Menu_Pressed("menu.b")) {
        menu_index = 0;
        menu_built = false;
    }
    return false;
}

} // namespace

void Menu_Highscores_Commit() {
    // Game_Over has asked for the entry, which may not have had its first frame yet.
    if (menu_index != 5 || in_game) return;
    Name_Start();
    if (Highscores_Check(Ruleset(), Final_Score())) Name_Commit();
}

void Menu_Highscores_Forget() {
    entry = NameEntry();
    shown.clear();
}

bool Menu_Highscores(uint16_t& index) {
    if (!game.videoCore) return false;
    if (index == 5) return Name_Entry();
    if (index == 51) return Table_Screen();
    return true;
}
