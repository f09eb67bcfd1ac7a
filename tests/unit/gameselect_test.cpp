// The game selection on the recording engine: the wheel of titles, the flipping preview in its
// frame, choosing and starting a mode (the test plug-in's own), the resume during a pause.
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/testpak/fixture.h"
#include "support/menus.h"

namespace {

using testkit::Call;
using testkit::MenuTest;

rulesets::base* No_Mode() { return nullptr; }

class GameSelect : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        saved = rs_plugins;
        rs_plugins.clear();
    }
    void TearDown() override {
        for (RulesetEntry* e : mine) delete e;
        rs_plugins = saved;
        MenuTest::TearDown();
    }
    void Modes(std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            mine.push_back(new RulesetEntry{id, std::string("T") + id, std::string("About ") + id, No_Mode});
            rs_plugins[id] = mine.back();
        }
    }
    void Enter() {
        Menu_Goto(1);
        Frame();
    }
    std::string Preview_Path(const std::string& id) { return game_datadir + "/gfx/rulesets/" + id + ".png"; }
    // The wheel's titles: the DrawLines calls of glyph size 37, top to bottom.
    std::vector<Call> Titles() {
        std::vector<Call> out;
        for (const Call& c : engine.video.Named("DrawLines")) {
            auto [lo, hi] = std::minmax_element(c.ys.begin(), c.ys.end());
            if (!c.ys.empty() && *hi - *lo == 37) out.push_back(c);
        }
        return out;
    }
    // Whether two drawn texts have the same shape (the same title), wherever they are.
    static bool Same_Text(const Call& a, const Call& b) {
        if (a.xs.size() != b.xs.size() || a.xs.empty()) return false;
        for (size_t i = 0; i < a.xs.size(); ++i)
            if (a.xs[i] - a.xs[0] != b.xs[i] - b.xs[0] || a.ys[i] - a.ys[0] != b.ys[i] - b.ys[0]) return false;
        return true;
    }
    double Frame_Bottom() {
        auto rects = engine.video.Named("DrawRect");
        return rects.empty() ? -1 : rects.back().args[3];
    }
    std::map<std::string, RulesetEntry*> saved;
    std::vector<RulesetEntry*> mine;
};

TEST_F(GameSelect, DuringAGameItResumes) {
    Modes({"default"});
    in_game = true;
    paused = true;
    Enter();
    EXPECT_FALSE(paused);
    EXPECT_EQ(menu_index, 0);
    EXPECT_FALSE(menu_built);
    EXPECT_TRUE(engine.video.calls.empty());
}

TEST_F(GameSelect, EnteringStartsOnTheDefaultModeWithItsPreview) {
    Modes({"asteroids", "chainreaction", "default", "maze"});
    Enter();
    auto loads = engine.video.Named("LoadSprite");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, Preview_Path("default"));
    EXPECT_EQ(sprites.at("preview"), loads[0].sprite);
    // The middle slot (k = 3, y 635) shows the selection; the slot above it the mode before it.
    auto titles = Titles();
    ASSERT_EQ(titles.size(), 7u);
    EXPECT_EQ(*std::min_element(titles[3].ys.begin(), titles[3].ys.end()), 635);
    // The picture, 640 wide from x 700, centred on y 640, in its frame.
    auto scaled = engine.video.Named("Sprite::DrawScaled");
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].args, (std::vector<double>{700, 400, 0, 20, 20}));
    EXPECT_EQ(engine.video.Named("DrawRect").at(0).args, (std::vector<double>{700, 400, 1340, 880, ui_green, 2}));

    // Leaving and entering again starts on "default" again, with a fresh preview; the old one went.
    Frame({"keyboard.up"});
    Frame({"keyboard.escape"});
    EXPECT_EQ(menu_index, 0);
    engine.video.Reset();
    Enter();
    EXPECT_TRUE(static_cast<testkit::RecordingSprite*>(const_cast<void*>(loads[0].sprite))->freed);
    EXPECT_EQ(engine.video.Named("LoadSprite").at(0).text, Preview_Path("default"));
    // The turn and the flip left running when the screen was left are gone: the wheel is at
    // rest and the picture whole.
    titles = Titles();
    ASSERT_EQ(titles.size(), 7u);
    EXPECT_EQ(*std::min_element(titles[3].ys.begin(), titles[3].ys.end()), 635);
    EXPECT_EQ(Frame_Bottom(), 880);

    // Without a mode "default" the first one is chosen.
    RulesetEntry* gone = rs_plugins["default"];
    mine.erase(std::find(mine.begin(), mine.end(), gone));
    rs_plugins.erase("default");
    delete gone;
    engine.video.Reset();
    Enter();
    EXPECT_EQ(engine.video.Named("LoadSprite").at(0).text, Preview_Path("asteroids"));
}

// A description is drawn under the picture from its left edge; a line too long for the
// picture's 640 units is drawn smaller rather than run off the window's edge at 1360.
TEST_F(GameSelect, ADescriptionStaysWithinThePicturesWidth) {
    struct Row {
        const char* description;
        bool full_size;
    } rows[] = {
        {"About default", true},
        {"Spawn enemies. Have\nfun.", true},
        {"Basic gameplay, but it's\nanything but boring.", false},
        {"A single line that is far too long for the picture above it", false},
    };
    Modes({"default"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        mine.back()->description = row.description;
        engine.video.Reset();
        Enter();
        std::vector<Call> texts;
        for (const Call& c : engine.video.Named("DrawLines"))
            if (!c.ys.empty() && *std::min_element(c.ys.begin(), c.ys.end()) >= 880) texts.push_back(c);
        ASSERT_EQ(texts.size(), 1u);
        const Call& text = texts[0];
        EXPECT_GE(*std::min_element(text.xs.begin(), text.xs.end()), 700);
        EXPECT_LE(*std::max_element(text.xs.begin(), text.xs.end()), 1340);
        // The first line's glyphs: their height is the size drawn.
        const short top = *std::min_element(text.ys.begin(), text.ys.end());
        short bottom = top;
        for (short y : text.ys)
            if (y < top + 29) bottom = std::max(bottom, y);
        EXPECT_EQ(bottom - top == 24, row.full_size) << "glyph height " << bottom - top;
        Frame({"keyboard.escape"});
    }
}

TEST_F(GameSelect, SixModesRepeatAroundTheWheelAndOneFillsIt) {
    Modes({"a", "b", "c", "default", "e", "f"});
    Enter();
    auto titles = Titles();
    ASSERT_EQ(titles.size(), 7u);
    EXPECT_TRUE(Same_Text(titles[0], titles[6]));
    EXPECT_FALSE(Same_Text(titles[0], titles[3]));

    for (RulesetEntry* e : mine) delete e;
    mine.clear();
    rs_plugins.clear();
    Modes({"solo"});
    engine.video.Reset();
    Enter();
    titles = Titles();
    ASSERT_EQ(titles.size(), 7u);
    for (const Call& t : titles) EXPECT_TRUE(Same_Text(t, titles[0]));
    Frame({"keyboard.up"});
    Frame({"keyboard.return"});
    EXPECT_EQ(config["ruleset"].ToString(), "solo");
}

TEST_F(GameSelect, UpTurnsTheWheelAndFlipsThePreview) {
    Modes({"default", "maze"});
    Enter();
    auto* preview = static_cast<testkit::RecordingSprite*>(engine.video.made.back().get());
    engine.video.Reset();
    Frame({"keyboard.up"});
    // The picture is first put back to the mode being left, then swapped in the flip's middle.
    auto loads = engine.video.Named("Sprite::Load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, Preview_Path("default"));
    std::vector<double> bottoms;
    for (int i = 0; i < 12; ++i) {
        engine.video.Reset();
        Frame();
        bottoms.push_back(Frame_Bottom());
        if (i == 5) {
            ASSERT_EQ(engine.video.Named("Sprite::Load").size(), 1u);
            EXPECT_EQ(engine.video.Named("Sprite::Load")[0].text, Preview_Path("maze"));
        }
    }
    EXPECT_EQ(bottoms, (std::vector<double>{880, 832, 784, 736, 688, 640, 688, 736, 784, 832, 880, 880}));
    EXPECT_EQ(sprites.at("preview"), preview);
    testing::internal::CaptureStdout();
    Frame({"keyboard.return"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Selected ruleset: maze\n");
    EXPECT_EQ(config["ruleset"].ToString(), "maze");
    EXPECT_TRUE(in_game);
    EXPECT_EQ(menu_index, 0);
}

TEST_F(GameSelect, TheWheelItsPointerAndThePreviewStayInTheViewAtEveryWindowShape) {
    // The installed modes' titles, the widest of them in the middle slot.
    const std::pair<const char*, const char*> modes[] = {{"asteroids", "Asteroids"},
                                                         {"default", "Chain Reaction"},
                                                         {"maze", "Maze"},
                                                         {"physics", "Playground"},
                                                         {"survival", "Survival"}};
    for (auto& m : modes) {
        mine.push_back(new RulesetEntry{m.first, m.second, "The classic game of\navoiding space-rocks.", No_Mode});
        rs_plugins[m.first] = mine.back();
    }
    engine.video.default_size = {640, 480};
    for (auto [w, h] : testkit::Window_Sizes()) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        const double vw = w * 1020.0 / h;
        Window(w, h);
        engine.video.Reset();
        Enter();
        auto rects = engine.video.Named("DrawRect");
        auto lines = engine.video.Named("DrawLine");
        auto pictures = engine.video.Named("Sprite::DrawScaled");
        ASSERT_EQ(rects.size(), 1u) << where;
        ASSERT_EQ(lines.size(), 3u) << where;
        ASSERT_EQ(pictures.size(), 1u) << where;
        const auto& frame = rects[0].args;
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 8u) << where << ": seven titles and the description";
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_GE(boxes[i].x0, 0) << where << ", text " << i;
            EXPECT_LE(boxes[i].x1, vw) << where << ", text " << i;
        }
        EXPECT_LT(boxes[3].x1, frame[0]) << where << ": the middle title clear of the preview";
        for (const Call& l : lines) {
            EXPECT_GE(std::min(l.args[0], l.args[2]), 0) << where << ": the pointer";
            EXPECT_LT(std::max(l.args[0], l.args[2]), boxes[3].x0) << where << ": the pointer left of the title";
        }
        EXPECT_GE(frame[0], 0) << where;
        EXPECT_LE(frame[2], vw) << where << ": the frame";
        EXPECT_EQ(pictures[0].args[0], frame[0]) << where;
        EXPECT_LE(pictures[0].args[0] + 640 * pictures[0].args[3], vw) << where << ": the picture";
        EXPECT_NEAR(pictures[0].args[0] + 640 * pictures[0].args[3], frame[2], 1)
            << where << ": the picture fills its frame";
        if (vw >= 1414) {
            // Room for the whole layout: it stays as it is, about the view's middle.
            const double m = vw / 2;
            EXPECT_EQ(frame, (std::vector<double>{std::trunc(m + 20), 400, std::trunc(m + 660), 880, ui_green, 2}))
                << where;
            EXPECT_EQ(lines[0].args,
                      (std::vector<double>{std::trunc(m - 678.5), 654, std::trunc(m - 697), 636, ui_green, 3}))
                << where;
            EXPECT_EQ(boxes[3].x0, static_cast<short>(m - 650)) << where;
            EXPECT_EQ(boxes[3].y1 - boxes[3].y0, 37) << where;
        } else if (vw == 1360) {
            // At 4:3 only the wheel and its pointer move, into the room before the preview.
            EXPECT_EQ(frame, (std::vector<double>{700, 400, 1340, 880, ui_green, 2})) << where;
            EXPECT_EQ(boxes[3].y1 - boxes[3].y0, 37) << where;
        }
    }
}

TEST_F(GameSelect, APictureOfWidthZeroIsNotDrawn) {
    Modes({"default"});
    engine.video.sprite_sizes[Preview_Path("default")] = {0, 0};
    Enter();
    EXPECT_EQ(engine.video.Count("Sprite::DrawScaled"), 0u);
    EXPECT_EQ(engine.video.Count("DrawRect"), 1u);
}

TEST_F(GameSelect, WithoutModesOnlyBackActs) {
    Enter();
    for (const char* key : {"keyboard.up", "keyboard.down", "keyboard.return"}) {
        Frame({key});
        EXPECT_FALSE(in_game) << key;
        EXPECT_EQ(menu_index, 1) << key;
    }
    EXPECT_EQ(engine.video.Count("LoadSprite"), 0u);
    engine.video.Reset();
    Frame();
    EXPECT_EQ(Titles().size(), 1u); // only the notice that there is nothing to choose
    Frame({"keyboard.escape"});
    EXPECT_EQ(menu_index, 0);
}

TEST_F(GameSelect, AVideoRestartTakesThePreviewWithTheRestAndNothingIsFreedTwice) {
    Modes({"default"});
    Enter();
    auto* first = engine.video.made.back().get();
    Frame({"keyboard.escape"});
    // The apply step frees every shared sprite and empties the map.
    for (auto& s : sprites) engine.video.FreeSprite(s.second);
    sprites.clear();
    engine.video.Reset();
    Enter();
    size_t freed = 0;
    for (const Call& c : engine.video.Named("FreeSprite")) freed += c.sprite == first;
    EXPECT_EQ(freed, 0u);
    EXPECT_EQ(engine.video.Count("LoadSprite"), 1u);
}

TEST_F(GameSelect, ChoosingTheTestModeStartsItsGame) {
    rs_plugins = saved; // the test plug-in's own registry
    testpak::Control* ctl = testpak::Load();
    ASSERT_NE(ctl, nullptr);
    ASSERT_TRUE(rs_plugins.count("testmode"));
    testpak::Reset_Game(ctl);
    testpak::Prepare_Engine(engine);
    for (auto& b : testkit::default_bindings) controls[0][b.first].AssignString(b.second);
    config["ruleset"].AssignString("");
    ctl->log = true;
    Enter();
    while (config["ruleset"].ToString() != "testmode") {
        Frame({"keyboard.up"});
        Frame({"keyboard.return"});
        ASSERT_LT(engine.input.frame, 200);
        if (config["ruleset"].ToString() != "testmode") {
            in_game = false;
            Enter();
        }
    }
    testing::internal::CaptureStdout();
    EXPECT_TRUE(in_game);
    EXPECT_EQ(menu_index, 0);
    Game_Loop();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(testpak::Has(ctl->events, "init"));
    EXPECT_EQ(menu_index, 5); // a starting game switches the menu to the high scores
    testpak::Reset_Game(ctl);
    saved = rs_plugins;
    rs_plugins.clear();
}

} // namespace
