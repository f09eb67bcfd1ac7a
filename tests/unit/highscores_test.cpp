// The high-score tables in the settings store, and the screens after a game: name entry and
// the table of the mode just played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "launcher.h"
#include "support/menus.h"

namespace {

using testkit::MenuTest;

rulesets::base* No_Mode() { return nullptr; }

// Two registered modes for the tables, taken out again after each test.
class Highscores : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (const char* id : {"alpha", "beta"}) {
            if (rs_plugins.count(id)) continue;
            rs_plugins[id] = new RulesetEntry{id, id, "", No_Mode};
            added.push_back(id);
        }
    }
    void TearDown() override {
        for (const std::string& id : added) {
            delete rs_plugins[id];
            rs_plugins.erase(id);
        }
        MenuTest::TearDown();
    }
    void Store(const char* id, std::vector<std::pair<const char*, double>> keys) {
        ConfigSection section;
        for (auto& k : keys) {
            if (std::string(k.first).rfind("name.", 0) == 0)
                section[k.first].AssignString("n");
            else
                section[k.first].AssignNumber(k.second);
        }
        engine.store->SetSection(std::string("highscores.") + id, section);
    }
    std::vector<uint32_t> Scores(const char* id) {
        std::vector<uint32_t> out;
        for (auto& e : Highscores_Get(id)) out.push_back(e.second);
        return out;
    }
    std::vector<std::string> added;
};

TEST_F(Highscores, InsertionKeepsTheOlderOfEqualScoresAbove) {
    struct Case {
        uint32_t score;
        bool enters;
        std::vector<uint32_t> after;
    };
    const Case cases[] = {
        {0, false, {0, 0, 0, 0, 0}},
        {500, true, {500, 0, 0, 0, 0}},
        {300, true, {500, 300, 0, 0, 0}},
        {500, true, {500, 500, 300, 0, 0}},
        {100, true, {500, 500, 300, 100, 0}},
        {100, true, {500, 500, 300, 100, 100}},
        {100, false, {500, 500, 300, 100, 100}},
        {900, true, {900, 500, 500, 300, 100}},
        {4000000000u, true, {4000000000u, 900, 500, 500, 300}},
    };
    int n = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Highscores_Check("alpha", c.score), c.enters) << c.score;
        EXPECT_EQ(Highscores_Update("alpha", "p" + std::to_string(n++), c.score), c.enters) << c.score;
        EXPECT_EQ(Scores("alpha"), c.after) << c.score;
    }
    // The second 500 went below the first.
    auto table = Highscores_Get("alpha");
    EXPECT_EQ(table[2].first, "p1");
    EXPECT_EQ(table[3].first, "p3");
    // Every update wrote both modes' sections; a large score went out as its exact value.
    ConfigSection stored = engine.store->GetSection("highscores.alpha");
    EXPECT_EQ(stored["score.0"].ToNumber(), 4000000000.0);
    EXPECT_EQ(stored["name.0"].ToString(), "p8");
    EXPECT_EQ(engine.store->GetSection("highscores.beta").size(), 10u);
}

TEST_F(Highscores, StoredValuesReadAsScores) {
    Store("alpha", {{"score.2", 70}, {"name.2", 0}});
    Store("beta",
          {{"score.0", -5}, {"score.1", 12.9}, {"score.2", 4294967296.0 + 7}, {"score.3", INFINITY}, {"score.4", NAN}});
    EXPECT_EQ(Scores("alpha"), (std::vector<uint32_t>{0, 0, 70, 0, 0}));
    EXPECT_EQ(Highscores_Get("alpha")[2].first, "n");
    EXPECT_EQ(Highscores_Get("alpha")[0].first, "");
    EXPECT_EQ(Scores("beta"), (std::vector<uint32_t>{4294967291u, 12, 7, 0, 0}));

    // Once loaded, the tables come from memory.
    engine.store->SetSection("highscores.alpha", ConfigSection());
    EXPECT_EQ(Scores("alpha"), (std::vector<uint32_t>{0, 0, 70, 0, 0}));
}

TEST_F(Highscores, StoredNamesAreCutToWhatCanBeTypedWithOneReport) {
    struct Row {
        const char* table;
        const char* key;
        std::string stored;
        std::string read;
    };
    const Row rows[] = {
        {"alpha", "name.0", std::string(1000000, 'M'), "MMMMMMMMMMMM"},
        {"alpha", "name.1", "TWELVE_CHARS", "TWELVE_CHARS"},
        {"alpha", "name.2", "THIRTEEN_CHAR", "THIRTEEN_CHA"},
        {"beta", "name.4", std::string(5000, 'b') + "end", "bbbbbbbbbbbb"},
        {"beta", "name.0", "", ""},
    };
    std::map<std::string, ConfigSection> sections;
    for (const Row& r : rows) {
        sections[r.table][r.key].AssignString(r.stored);
        sections[r.table]["score." + std::string(r.key).substr(5)].AssignNumber(100);
    }
    for (auto& s : sections) engine.store->SetSection("highscores." + s.first, s.second);

    ::testing::internal::CaptureStderr();
    HighscoreTable alpha = Highscores_Get("alpha");
    HighscoreTable beta = Highscores_Get("beta");
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_NE(report.find("3 high-score names"), std::string::npos) << report;
    for (const Row& r : rows) {
        size_t i = static_cast<size_t>(r.key[5] - '0');
        EXPECT_EQ((std::string(r.table) == "alpha" ? alpha : beta)[i].first, r.read) << r.table << " " << r.key;
    }
    // The score of a cut entry is what was stored.
    EXPECT_EQ(alpha[0].second, 100u);
}

TEST_F(Highscores, StoredNamesAreCutAtTheirFirstControlCharacterWithOneReport) {
    struct Row {
        const char* key;
        std::string stored;
        std::string read;
    };
    const Row rows[] = {
        {"name.0", "ACE\nBOB", "ACE"}, {"name.1", std::string("\0tail", 5), ""}, {"name.2", "TAB\tBED\rX", "TAB"},
        {"name.3", "DEL\x7f", "DEL"},  {"name.4", "plain-name", "plain-name"},
    };
    ConfigSection alpha;
    for (const Row& r : rows) {
        alpha[r.key].AssignString(r.stored);
        alpha["score." + std::string(r.key).substr(5)].AssignNumber(100);
    }
    engine.store->SetSection("highscores.alpha", alpha);
    // Cut at the line break first, then to the length a name may have: a report for each rule.
    ConfigSection beta;
    beta["name.0"].AssignString(std::string(20, 'L') + "\nX");
    engine.store->SetSection("highscores.beta", beta);

    ::testing::internal::CaptureStderr();
    HighscoreTable table = Highscores_Get("alpha");
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
    EXPECT_NE(report.find("5 high-score names in the settings holding a control character"), std::string::npos)
        << report;
    EXPECT_NE(report.find("1 high-score name in the settings longer than 12"), std::string::npos) << report;
    for (const Row& r : rows) EXPECT_EQ(table[static_cast<size_t>(r.key[5] - '0')].first, r.read) << r.key;
    EXPECT_EQ(table[1].second, 100u);
    EXPECT_EQ(Highscores_Get("beta")[0].first, std::string(12, 'L'));
}

TEST_F(Highscores, AModeNobodyRegisteredHasEmptyRowsAndStoresNothing) {
    EXPECT_FALSE(Highscores_Check("nosuch", 1000));
    EXPECT_FALSE(Highscores_Update("nosuch", "x", 1000));
    EXPECT_EQ(Highscores_Get("nosuch").size(), 5u);
    EXPECT_TRUE(engine.store->GetSection("highscores.nosuch").empty());
}

// The high-score screens, entered as Game_Over enters them.
class ScoreScreens : public Highscores {
protected:
    void Over(const char* id, int32_t score) {
        config["ruleset"].AssignString(id);
        total_score = score;
        Menu_Goto(5);
    }
};

TEST_F(ScoreScreens, AScoreThatDoesNotEnterGoesStraightToTheTable) {
    for (int32_t score : {0, -40}) {
        Over("alpha", score);
        Frame();
        EXPECT_EQ(menu_index, 51) << score;
        EXPECT_EQ(engine.video.Count("DrawLines"), 0u) << score;
        Frame();
        Frame({"keyboard.return"});
        EXPECT_EQ(menu_index, 0);
        engine.video.Reset();
    }
    EXPECT_EQ(Scores("alpha"), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
}

TEST_F(ScoreScreens, TypingANameAndCommittingIt) {
    config["lastname"].AssignString("ZED");
    Over("alpha", 250);
    Frame();
    ASSERT_EQ(menu_index, 5);
    Frame({"keyboard.backspace"});
    // Struck together, keys go in by name: a before b. Keys the font lacks, and long names, add nothing.
    Frame({"keyboard.b", "keyboard.a"});
    Frame({"keyboard.;", "keyboard.=", "keyboard.[", "keyboard.`", "keyboard.space", "keyboard.left shift"});
    Frame({"keyboard.7", "keyboard.-"});
    Frame({"keyboard.return"});
    EXPECT_EQ(menu_index, 51);
    EXPECT_EQ(config["lastname"].ToString(), "ZEab-7");
    auto table = Highscores_Get("alpha");
    EXPECT_EQ(table[0], (std::pair<std::string, uint32_t>{"ZEab-7", 250}));
    EXPECT_EQ(engine.store->GetSection("highscores.alpha")["name.0"].ToString(), "ZEab-7");
}

TEST_F(ScoreScreens, KeysFromTheGameAreNotTypedIntoTheName) {
    // The player still steers when the game ends: the presses of the frame that opens the
    // screen went down during play. The prefilled name stays, and only later presses type.
    config["lastname"].AssignString("BOT");
    Over("alpha", 300);
    engine.input.Hold("keyboard.w", engine.input.frame, engine.input.frame + 4);
    Frame({"keyboard.a", "keyboard.d", "keyboard.return"});
    ASSERT_EQ(menu_index, 5) << "a return struck in play does not commit";
    Frame();
    Frame();
    Frame({"keyboard.s"});
    Frame({"keyboard.w"}); // let go and struck again: a press of its own
    Frame({"keyboard.return"});
    EXPECT_EQ(menu_index, 51);
    EXPECT_EQ(Highscores_Get("alpha")[0].first, "BOTsw");
}

TEST_F(ScoreScreens, NamesStopAtTwelveCharactersAndBackCommitsToo) {
    Over("alpha", 90);
    Frame();
    for (const char* k :
         {"keyboard.q", "keyboard.w", "keyboard.e", "keyboard.r", "keyboard.t", "keyboard.y", "keyboard.u",
          "keyboard.i", "keyboard.o", "keyboard.p", "keyboard.a", "keyboard.s", "keyboard.d", "keyboard.f"})
        Frame({k});
    Frame({"keyboard.backspace"});
    Frame({"keyboard.z"});
    Frame({"keyboard.escape"});
    EXPECT_EQ(menu_index, 51);
    EXPECT_EQ(Highscores_Get("alpha")[0].first, "qwertyuiopaz");

    // The next game over of the run starts from the name typed last; backspace on empty stays empty.
    Over("alpha", 80);
    Frame();
    for (int i = 0; i < 14; ++i) Frame({"keyboard.backspace"});
    Frame({"keyboard.return"});
    EXPECT_EQ(Highscores_Get("alpha")[1], (std::pair<std::string, uint32_t>{"", 80}));
}

TEST_F(ScoreScreens, AStoredLastNameIsCutAtItsFirstControlCharacter) {
    config["lastname"].AssignString("TOM\nline two");
    Over("alpha", 40);
    Frame();
    Frame({"keyboard.return"});
    EXPECT_EQ(Highscores_Get("alpha")[0].first, "TOM");
    EXPECT_EQ(config["lastname"].ToString(), "TOM");
}

// The settings saved as the run ends (the window closed, the display gone) while a new high
// score's name is typed.
TEST_F(ScoreScreens, ASaveDuringTheNameEntryKeepsTheScoreWithTheNameSoFar) {
    struct Case {
        const char* what;
        std::vector<std::vector<const char*>> frames; // presses, one frame each, before the save
        int32_t score;
        const char* name; // in row 0 of the table and in "lastname"; null: the table stays empty
    };
    const Case cases[] = {
        {"letters typed", {{}, {"keyboard.backspace"}, {"keyboard.x"}, {"keyboard.y"}}, 700, "ZEDxy"},
        {"nothing typed", {{}, {}}, 700, "ZEDD"},
        {"before the entry's first frame", {}, 700, "ZEDD"},
        {"everything erased",
         {{}, {"keyboard.backspace"}, {"keyboard.backspace"}, {"keyboard.backspace"}, {"keyboard.backspace"}},
         700,
         ""},
        {"a score that does not enter", {{}}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scores.clear();
        engine.store->SetSection("highscores.alpha", ConfigSection());
        Menu_Highscores_Forget();
        config["lastname"].AssignString("ZEDD");
        Over("alpha", c.score);
        for (const auto& presses : c.frames) {
            for (const char* p : presses) engine.input.Press(p, engine.input.frame + 1);
            engine.input.Loop();
            Do_Menu();
        }
        Launcher_Save();
        ConfigSection stored = engine.store->GetSection("highscores.alpha");
        EXPECT_EQ(stored["name.0"].ToString(), c.name ? c.name : "");
        EXPECT_EQ(stored["score.0"].ToNumber(), c.name ? c.score : 0);
        EXPECT_EQ(engine.store->GetSection("pelldrift")["lastname"].ToString(), c.name ? c.name : "ZEDD");
        // A second save, as at the regular end after the display's, adds nothing.
        Launcher_Save();
        EXPECT_EQ(engine.store->GetSection("highscores.alpha")["score.1"].ToNumber(), 0);
        menu_index = 0;
    }
}

TEST_F(ScoreScreens, ASaveAfterTheNameWasCommittedOrElsewhereAddsNothing) {
    Over("alpha", 500);
    Frame();
    Frame({"keyboard.return"});
    Launcher_Save();
    EXPECT_EQ(Scores("alpha"), (std::vector<uint32_t>{500, 0, 0, 0, 0}));
    // On the main menu with a score left over from the game: no entry to keep.
    total_score = 900;
    Menu_Goto(0);
    Launcher_Save();
    EXPECT_EQ(Scores("alpha"), (std::vector<uint32_t>{500, 0, 0, 0, 0}));
}

TEST_F(ScoreScreens, TheTableShowsFiveRowsAndLeavesForTheMainMenu) {
    Highscores_Update("beta", "ACE", 1234);
    Over("beta", 0);
    Frame();
    Frame();
    std::vector<short> tops;
    for (auto& t : Texts()) tops.push_back(t.top);
    // Title, the two headings, the two fixed lines, then each row's name and score. The title's
    // 72 units end 28 above the headings.
    EXPECT_EQ(tops, (std::vector<short>{430, 530, 530, 770, 830, 590, 590, 650, 650, 710, 710, 770, 770, 830, 830}));
    auto lines = engine.video.Named("DrawLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<double>{680, 530, 680, 1000, ui_green, 3}));
    // The score ends 20 left of the divider: "1234" is 4·60 − 12 wide (a "1" starts a quarter
    // glyph into its box).
    EXPECT_EQ(Texts()[6].left, 680 - 20 - 228 + 12);
    EXPECT_EQ(Texts()[5].left, 20 + 12);
    Frame({"keyboard.escape"});
    EXPECT_EQ(menu_index, 0);
}

TEST_F(ScoreScreens, ALongNameAndScoreStayApartInTheLeftHalf) {
    Highscores_Update("beta", "QWERTYUIOPAS", 4000000000u);
    Highscores_Update("beta", "AB", 7);
    Over("beta", 0);
    Frame();
    Frame();
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 15u);
    // Row 1: "1. QWERTYUIOPAS" and "4000000000" would need 26 advances of 60; they are shrunk to
    // fit 640 units, the score still ending 20 left of the middle.
    const auto& name = texts[5];
    const auto& score = texts[6];
    EXPECT_LT(name.height, 48);
    EXPECT_EQ(score.height, name.height);
    const short g = name.height, a = g + g / 4;
    EXPECT_LE(name.left + 15 * a, score.left) << "a blank between the name and the score";
    // Row 2 fits as it is.
    EXPECT_EQ(texts[7].height, 48);
}

TEST_F(ScoreScreens, TheTableAndTheNameEntryReadAtEveryWindowSize) {
    for (auto [w, h] : testkit::Window_Sizes()) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        Window(w, h);
        const double W = w * 1020.0 / h;
        scores.clear();
        engine.store->SetSection("highscores.beta", ConfigSection());
        Highscores_Update("beta", "WWWWWWWWWWWW", 4000000000u);
        Highscores_Update("beta", "MMMMMMMMMMMM", 2000000000u);
        Highscores_Update("beta", "AB", 7);
        config["lastname"].AssignString("WWWWWWWWWWWW");
        Over("beta", 2100000000);
        Frame();
        engine.video.Reset();
        Frame();
        ASSERT_EQ(menu_index, 5) << where;
        auto entry = Boxes();
        ASSERT_EQ(entry.size(), 4u) << where;
        EXPECT_GE(entry[3].y1 - entry[3].y0, 40) << where << ": the name reads";
        Frame({"keyboard.return"});
        engine.video.Reset();
        Frame();
        ASSERT_EQ(menu_index, 51) << where;
        auto table = Boxes();
        ASSERT_EQ(table.size(), 15u) << where;
        testkit::Expect_Readable(entry, W, where + ", name entry");
        testkit::Expect_Readable(table, W, where + ", table");
        // Each half of the table keeps to its side of the divider.
        const std::vector<int> left = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1}, right = {2, 3, 4};
        for (int i : left) EXPECT_LT(table[i].x1, W / 2) << where << ", text " << i;
        for (int i : right) EXPECT_GT(table[i].x0, W / 2) << where << ", text " << i;
        Frame({"keyboard.return"});
    }
}

TEST_F(ScoreScreens, AnUnregisteredModeSkipsTheEntryAndShowsEmptyRows) {
    Over("nosuch", 5000);
    Frame();
    EXPECT_EQ(menu_index, 51);
    Frame();
    EXPECT_EQ(Texts().size(), 15u);
    EXPECT_TRUE(engine.store->GetSection("highscores.nosuch").empty());
}

} // namespace
