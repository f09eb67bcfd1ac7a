// What the player sees of each mode against what the mode does, on the real mode plug-in with
// stand-in kinds: every preview in the game selection shows its mode's grid colour and only what
// the mode brings in, the aim cursor is green or white, and the HUD neither counts lives for a
// ship that is not there nor has a turret parked under the score.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assetgen/assets.h"
#include "game/grid_local.h"
#include "game/player.h"
#include "game/vexa.h"
#include "plugins/modekinds/load.h"
#include "plugins/modekinds/modekinds.h"
#include "support/recording.h"
#include "support/rgba.h"

namespace {

using modekinds_test::Game_Plugin;
using modekinds_test::Stand_Ins;

const modekinds_test::Loaded& Loaded() { return modekinds_test::Load({Game_Plugin("modepak.so"), Stand_Ins()}); }

struct Rgba8 {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

bool Load_Installed(const std::string& relative, Rgba8& out) {
    const std::string path = testkit::Env("PELLDRIFT_BIN", ".") + "/" + relative;
    return testkit::SurfaceToRgba(IMG_Load(path.c_str()), out.w, out.h, out.px);
}

// A colour's hue as its channels over the largest, each in fifths (0 to 4): 125 bins, grey and
// white alike in (4, 4, 4).
using Chroma = std::array<int, 3>;
Chroma Chroma_Of(int r, int g, int b) {
    const int top = std::max({r, g, b, 1});
    return {(r * 4 + top / 2) / top, (g * 4 + top / 2) / top, (b * 4 + top / 2) / top};
}

// The hue that most of a picture's light is in. The grid covers the whole arena in thin lines
// while the sprites are a few small figures, so in a preview it is the grid's.
Chroma Dominant(const Rgba8& p) {
    std::map<Chroma, long> bins;
    for (size_t i = 0; i + 3 < p.px.size(); i += 4) {
        const int r = p.px[i], g = p.px[i + 1], b = p.px[i + 2];
        if (std::max({r, g, b}) >= 16) ++bins[Chroma_Of(r, g, b)];
    }
    auto best = std::max_element(bins.begin(), bins.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return best == bins.end() ? Chroma{} : best->first;
}

// One fifth off in one channel at most: the glow and the sprites' light shift it a little.
bool Near(const Chroma& a, const Chroma& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 1;
}

const char* const mode_names[] = {"default", "maze", "physics", "survival", "chainreaction", "asteroids"};

class ModeLooks : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Loaded().ok);
        kinds = reinterpret_cast<modekinds::Control* (*)()>(
            SDL_LoadFunction(Loaded().handles.at(1), "modekinds_control"))();
        modekinds_test::Reset_Game();
        modekinds_test::Prepare_Engine(engine);
        kinds->Reset();
        game_srand(3);
    }
    void TearDown() override { modekinds_test::Reset_Game(); }

    void Start(const std::string& id) {
        config["ruleset"].AssignString(id);
        game_counter = 0;
        in_game = true;
        Frame();
    }
    void Frame() {
        engine.video.Reset();
        Game_Loop();
        engine.input.Loop();
    }

    testkit::TestEngine engine;
    modekinds::Control* kinds = nullptr;
};

} // namespace

// A preview in a colour of another mode promises another game: the picture's grid is in the colour
// its mode's init sets (or, for the pulsing grid of the chain reaction, one its pulse passes).
TEST_F(ModeLooks, EveryPreviewIsInItsModesGridColour) {
    for (const char* id : mode_names) {
        SCOPED_TRACE(id);
        Rgba8 preview;
        ASSERT_TRUE(Load_Installed(std::string("gfx/rulesets/") + id + ".png", preview)) << IMG_GetError();
        const Chroma seen = Dominant(preview);
        Start(id);
        ASSERT_TRUE(in_game);
        bool matched = false;
        std::set<Chroma> colours;
        for (int f = 0; f < 300 && !matched; ++f) {
            const Chroma grid = Chroma_Of(grid_color >> 24 & 0xff, grid_color >> 16 & 0xff, grid_color >> 8 & 0xff);
            colours.insert(grid);
            matched = Near(seen, grid);
            Frame();
        }
        EXPECT_TRUE(matched) << "the preview's light is in (" << seen[0] << ", " << seen[1] << ", " << seen[2]
                             << ") fifths; the grid's first colour is (" << colours.begin()->at(0) << ", "
                             << colours.begin()->at(1) << ", " << colours.begin()->at(2) << ")";
    }
}

// Every figure a preview shows is something its mode brings onto the field: its ship only where
// it has one, shots only from something that fires, and no kind the mode never makes.
TEST_F(ModeLooks, EveryPreviewShowsOnlyWhatItsModeBringsIn) {
    // What a kind's sprite file stands for, and what other kinds make once they are in play.
    const std::map<std::string, std::string> kind_of = {{"asteroid1", "asteroid"},       {"asteroid2", "asteroid"},
                                                        {"asteroid3", "asteroid"},       {"snake2", "snake"},
                                                        {"splitter2", "splitter_small"}, {"player_shield", "player"}};
    const std::map<std::string, std::vector<std::string>> made_by = {
        {"quark", {"vortex"}}, {"splitter_small", {"splitter"}}, {"bullet", {"turret", "bomb"}}};
    for (const char* id : mode_names) {
        SCOPED_TRACE(id);
        kinds->Reset();
        Start(id);
        ASSERT_TRUE(in_game);
        // The playground brings in what its keys ask for.
        if (std::string(id) == "physics")
            for (int f = 0; f < 6; ++f)
                engine.input.Press(f % 2 ? "keyboard.w" : "keyboard.q", engine.input.frame + 1 + 3 * f);
        // Long enough for the default waves' kinds and the later survival waves to come.
        for (int f = 0; f < 12000 && in_game; ++f) Frame();
        std::set<std::string> made(kinds->made.begin(), kinds->made.end());
        const bool ship = players[0] != nullptr;
        const auto* pilot = objects::As_Player(players[0]);
        const bool ship_fires = pilot && pilot->fireInterval < 65534;
        const std::vector<std::string> shown = assetgen::PreviewContents(id);
        ASSERT_FALSE(shown.empty());
        bool ship_shown = false;
        for (const std::string& file : shown) {
            std::string kind = file.substr(0, file.size() - 4);
            if (kind_of.count(kind)) kind = kind_of.at(kind);
            ship_shown = ship_shown || kind == "player";
            bool comes = made.count(kind) > 0;
            if (kind == "bullet") comes = ship_fires;
            for (const std::string& maker : made_by.count(kind) ? made_by.at(kind) : std::vector<std::string>{})
                comes = comes || made.count(maker) > 0;
            EXPECT_TRUE(comes) << file << " is shown but never comes in this mode";
        }
        EXPECT_EQ(ship_shown, ship) << (ship ? "the mode's ship is missing" : "a ship in a mode without one");
    }
}

// The aim cursor stands apart from the round blue enemies: green or white in every look.
TEST(ModeLooksCursor, TheAimCursorIsGreenOrWhite) {
    for (const char* look : {"low", "med", "high", "glow"}) {
        SCOPED_TRACE(look);
        Rgba8 cursor;
        ASSERT_TRUE(Load_Installed(std::string("gfx/") + look + "/cursor.png", cursor)) << IMG_GetError();
        double r = 0, g = 0, b = 0;
        for (size_t i = 0; i + 3 < cursor.px.size(); i += 4) {
            const double a = cursor.px[i + 3] / 255.0;
            r += cursor.px[i] * a;
            g += cursor.px[i + 1] * a;
            b += cursor.px[i + 2] * a;
        }
        ASSERT_GT(g, 0);
        const bool white = std::min({r, g, b}) > 0.85 * std::max({r, g, b});
        const bool green = g >= r && g >= b && b < 0.7 * g;
        EXPECT_TRUE(white || green) << "mean colour " << r / g << ", 1, " << b / g << " of the green";
    }
}

// The life icons count the spare ships; the playground has no ship, so its HUD shows none,
// while a mode with a ship shows its three.
TEST_F(ModeLooks, TheHudCountsLivesOnlyWhereThereIsAShip) {
    for (const auto& [id, icons] : {std::pair<const char*, size_t>{"physics", 0}, {"default", 3}}) {
        SCOPED_TRACE(id);
        Start(id);
        Frame();
        size_t lives_drawn = 0;
        for (const testkit::Call& c : engine.video.Named("Sprite::DrawPart")) lives_drawn += c.args[3] == 0;
        EXPECT_EQ(lives_drawn, icons);
    }
}

// Survival's turrets stand still for the whole life; at the view every life starts from, none of
// them may sit under the score that the player reads.
TEST_F(ModeLooks, NoSurvivalTurretSitsUnderTheScore) {
    Start("survival");
    // The corner wave, the edge wave at 900 frames, then single turrets at random points.
    for (int f = 0; f < 900 * 12 && in_game; ++f) {
        Frame();
        if (f % 300 != 299) continue;
        // The score block as drawn this frame: the texts at the top left of the view.
        const double view_width = 1360;
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        for (const testkit::Call& c : engine.video.Named("DrawLines")) {
            if (c.xs.empty() || c.args[0] != ui_green) continue;
            const auto [x0, x1] = std::minmax_element(c.xs.begin(), c.xs.end());
            const auto [y0, y1] = std::minmax_element(c.ys.begin(), c.ys.end());
            if (*x1 > view_width / 2) continue;
            left = std::min<int>(left, *x0), right = std::max<int>(right, *x1);
            top = std::min<int>(top, *y0), bottom = std::max<int>(bottom, *y1);
        }
        ASSERT_GT(right, left) << "no score drawn";
        for (objects::base* o : obj) {
            if (!o || o->name != "Turret") continue;
            const double x = o->x - camera_rxmin, y = o->y - camera_rymin, r = o->radius;
            EXPECT_FALSE(x + r > left && x - r < right && y + r > top && y - r < bottom)
                << "a turret at (" << o->x << ", " << o->y << ") under the score block (" << left << ", " << top
                << ")-(" << right << ", " << bottom << ") at frame " << f;
        }
    }
}

// A maze is all walls in the grid's own colour: drawn as thick lines of exactly that colour they
// read as three more grid lines. In both drawings the walls are the grid colour lifted halfway
// to white and opaque, the thin lines the grid colour itself.
TEST_F(ModeLooks, MazeWallsStandApartFromTheGridLines) {
    struct Case {
        Vorpane::Video::Base::Color grid, wall;
    } cases[] = {{0xaa0055c0u, 0xd580aaffu}, {0x0055ffc0u, 0x80aaffffu}, {0xffffffffu, 0xffffffffu}};
    for (const Case& c : cases) EXPECT_EQ(Grid_Wall_Color(c.grid), c.wall) << std::hex << c.grid;

    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "animated" : "simple");
        Start("maze");
        config["grid_mode"].AssignNumber(mode);
        Frame();
        Vorpane::Video::Base::Color thin = 0, thick = 0;
        if (mode == 0) {
            std::vector<testkit::Call> lines;
            for (const testkit::Call& c : engine.video.Named("DrawLines"))
                if (c.args[0] != ui_green) lines.push_back(c);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].args[1], 1);
            EXPECT_EQ(lines[1].args[1], 3);
            thin = static_cast<Vorpane::Video::Base::Color>(lines[0].args[0]);
            thick = static_cast<Vorpane::Video::Base::Color>(lines[1].args[0]);
        } else {
            GridLines g;
            Grid_Build_Lines(g, 1.0f);
            thin = g.color;
            thick = g.wall_color;
        }
        EXPECT_EQ(thin, 0xaa0055c0u);
        EXPECT_EQ(thick, Grid_Wall_Color(0xaa0055c0u));
    }
}
