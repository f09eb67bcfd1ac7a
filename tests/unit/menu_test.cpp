// The menu framework on the recording engine: moving, changing options, selecting and going
// back; which screen an index reaches; the layout of a list and its gliding marker.
#include <gtest/gtest.h>

#include "support/menus.h"

namespace {

using testkit::MenuTest;

// Builds a row. A target of -1 keeps the current screen, rows with no options are plain, and
// current is the index of the chosen option.
MenuItem Item(const char* label, int32_t target, std::vector<std::string> options = {}, uint16_t current = 0) {
    MenuItem i;
    i.label = label;
    i.target = target;
    i.options = std::move(options);
    i.current = current;
    return i;
}

// A built list of n plain items at an index no screen handles, so nothing rebuilds it.
void Plain_List(size_t n, uint16_t index = 10) {
    // Index 10 is one that shows "Unknown Index" elsewhere. Setting menu_built to true makes
    // Menu_Process use these rows as they are.
    menu_index = index;
    menu_items.clear();
    for (size_t i = 0; i < n; ++i) menu_items.push_back(Item("Row", static_cast<int32_t>(100 + i)));
    menu_built = true;
}

// One movement case: the list length, the starting selection, the key and the expected selection.
struct MoveCase {
    size_t items;
    uint16_t from;
    const char* key;
    uint16_t to;
};

TEST_F(MenuTest, UpAndDownWrapAroundTheList) {
    // Up from row 0 of 4 wraps to 3, and down from 3 wraps to 0. A single row stays at 0 both
    // ways.
    const MoveCase cases[] = {
        {4, 0, "keyboard.up", 3},   {4, 3, "keyboard.down", 0}, {4, 2, "keyboard.up", 1},
        {4, 1, "keyboard.down", 2}, {1, 0, "keyboard.up", 0},   {1, 0, "keyboard.down", 0},
    };
    for (const MoveCase& c : cases) {
        Plain_List(c.items);
        menu_selection = c.from;
        Key(c.key);
        Menu_Process();
        EXPECT_EQ(menu_selection, c.to) << c.items << " items, from " << c.from << " " << c.key;
        // Moving never changes the screen index.
        EXPECT_EQ(menu_index, 10);
    }
}

TEST_F(MenuTest, AnEmptyListTakesOnlyBack) {
    for (const char* key : {"keyboard.up", "keyboard.down", "keyboard.left", "keyboard.right", "keyboard.return"}) {
        // The list is rebuilt empty at 221 for each key, so every key starts from the same state.
        Plain_List(0, 221);
        Key(key);
        Menu_Process();
        Menu_Draw();
        EXPECT_EQ(menu_index, 221) << key;
        EXPECT_EQ(menu_selection, 0) << key;
        EXPECT_TRUE(menu_built) << key;
    }
    Key("keyboard.escape");
    Menu_Process();
    // Escape drops the last digit of the index: 221 becomes 22.
    EXPECT_EQ(menu_index, 22);
    // The marker is still drawn, at the place of an empty list.
    engine.video.Reset();
    Menu_Draw();
    ASSERT_EQ(engine.video.Count("DrawLine"), 3u);
    // Integer arithmetic gives 64 * 3 / 4 = 48, so the first marker line starts at x 952.
    EXPECT_EQ(engine.video.Named("DrawLine")[2].args[0], 1000 - 64 * 3 / 4);
}

TEST_F(MenuTest, OptionsTurnAroundAndPlainItemsLetTheFrameGoOn) {
    menu_index = 10;
    menu_items = {Item("Size", -1, {"a", "b", "c"}, 0), Item("Go", 77)};
    menu_built = true;
    // Left on option 0 of 3 wraps to 2, and right from 2 wraps back to 0.
    Key("keyboard.left");
    Menu_Process();
    EXPECT_EQ(menu_items[0].current, 2);
    Key("keyboard.right");
    Menu_Process();
    EXPECT_EQ(menu_items[0].current, 0);

    // Left on a plain item is nothing of its own; a select in the same frame still selects.
    menu_selection = 1;
    Keys({"keyboard.left", "keyboard.return"});
    Menu_Process();
    // Reaching target 77 clears the rows and the built flag, so the next frame rebuilds them.
    EXPECT_EQ(menu_index, 77);
    EXPECT_TRUE(menu_items.empty());
    EXPECT_FALSE(menu_built);
}

TEST_F(MenuTest, SelectAndBackAndTheKeptItems) {
    // A target of -1 stays where it is.
    menu_index = 10;
    menu_items = {Item("Fire Mode", -1, {"Axis", "Mouse"})};
    menu_built = false;
    // Return on a -1 row leaves the index at 10. The row's options set menu_has_options once the
    // list counts as built.
    Key("keyboard.return");
    Menu_Process();
    EXPECT_EQ(menu_index, 10);
    EXPECT_TRUE(menu_built);
    EXPECT_TRUE(menu_has_options);

    // Select keeps the items for the apply step while keep is set, and clears the flag.
    menu_items = {Item("Back", 210)};
    // With menu_keep set, selecting 210 keeps the one row and clears the flag, so only this single
    // move keeps items.
    menu_keep = true;
    Key("keyboard.return");
    Menu_Process();
    EXPECT_EQ(menu_index, 210);
    EXPECT_EQ(menu_items.size(), 1u);
    EXPECT_FALSE(menu_keep);

    // Back always destroys them and goes one digit up.
    menu_index = 2216;
    menu_keep = true;
    menu_selection = 0;
    Key("keyboard.escape");
    Menu_Process();
    EXPECT_EQ(menu_index, 221);
    EXPECT_TRUE(menu_items.empty());
    EXPECT_FALSE(menu_keep);

    // Back at the top list ends the program, in the pause list too.
    for (bool pause : {false, true}) {
        in_main = true;
        paused = pause;
        menu_index = 0;
        menu_built = false;
        Frame({"keyboard.escape"});
        EXPECT_FALSE(in_main) << pause;
    }
}

TEST_F(MenuTest, GotoClearsUnlessKeptAndStartsOnTheFirstRow) {
    menu_items = {Item("a", 1), Item("b", 2)};
    menu_selection = 1;
    menu_built = true;
    // Menu_Goto sets the index, clears the built flag and the rows, and puts the selection back on
    // row 0.
    Menu_Goto(23);
    EXPECT_EQ(menu_index, 23);
    EXPECT_FALSE(menu_built);
    EXPECT_TRUE(menu_items.empty());
    EXPECT_EQ(menu_selection, 0);

    menu_items = {Item("a", 1)};
    menu_keep = true;
    // With menu_keep set, the row survives the move and the flag is cleared.
    Menu_Goto(5);
    EXPECT_EQ(menu_items.size(), 1u);
    EXPECT_FALSE(menu_keep);
}

TEST_F(MenuTest, LeadingValueOfAnIndex) {
    // Expected values are the first decimal digit, except that 10, 100, 1000 and 10000 each give
    // 10.
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 0},   {2, 2},    {23, 2},    {2216, 2},   {51, 5},   {11, 1},
                                                   {10, 10}, {100, 10}, {1000, 10}, {10000, 10}, {65535, 6}};
    for (auto& c : cases) EXPECT_EQ(Menu_Leading(c.first), c.second) << c.first;
}

TEST_F(MenuTest, IndicesThatNameNoScreenShowWhereTheyAre) {
    // Each index gives a single "Unknown Index N" row, and return on it goes to index 0.
    for (uint16_t index : {10, 100, 1000, 10000, 6, 7, 42}) {
        testkit::Menu_Reset_State();
        menu_index = index;
        Frame();
        EXPECT_EQ(Labels(), std::vector<std::string>{"Unknown Index " + std::to_string(index)});
        Frame({"keyboard.return"});
        EXPECT_EQ(menu_index, 0) << index;
    }
}

TEST_F(MenuTest, MainAndPauseLists) {
    Frame();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Play Game", "Preferences", "Credits", "Exit"}));
    EXPECT_EQ(menu_items[3].target, 4);
    // Only the first key pressed acts in a frame.
    Frame({"keyboard.up", "keyboard.return"});
    EXPECT_EQ(menu_selection, 3);
    EXPECT_EQ(menu_index, 0);
    Frame({"keyboard.return"});
    EXPECT_EQ(menu_index, 4);
    // One frame at index 4 ends the program by clearing in_main.
    Frame();
    EXPECT_FALSE(in_main);

    in_main = true;
    paused = true;
    Menu_Goto(0);
    Frame();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Resume Game", "Quit Game", "Preferences", "Credits", "Exit"}));
    std::vector<int32_t> targets;
    for (const MenuItem& i : menu_items) targets.push_back(i.target);
    // The pause list puts Resume at 1 and Quit Game at 41 in front of the three rows it shares
    // with the main list.
    EXPECT_EQ(targets, (std::vector<int32_t>{1, 41, 2, 3, 4}));
}

TEST_F(MenuTest, QuitGameEndsTheGameAtFullMusicVolume) {
    in_game = true;
    paused = true;
    config["musicvol"].AssignNumber(55);
    menu_index = 41;
    // Do_Menu at 41 leaves the game, unpauses, moves to 5, and sets the music to the stored
    // musicvol of 55.
    Do_Menu();
    EXPECT_FALSE(in_game);
    EXPECT_FALSE(paused);
    EXPECT_EQ(menu_index, 5);
    ASSERT_FALSE(engine.audio.Named("SetMusicVolume").empty());
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").back().args[0], 55);
}

TEST_F(MenuTest, ResumeFromThePauseListRestoresTheMusic) {
    in_game = true;
    paused = true;
    config["musicvol"].AssignNumber(55);
    menu_index = 1;
    // Index 1 unpauses, returns to 0 and draws no DrawLines.
    Do_Menu();
    EXPECT_FALSE(paused);
    EXPECT_EQ(menu_index, 0);
    EXPECT_EQ(engine.video.Count("DrawLines"), 0u); // nothing drawn: the game goes on
    ASSERT_FALSE(engine.audio.Named("SetMusicVolume").empty());
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").back().args[0], 55);
}

TEST_F(MenuTest, BackOnThePauseListResumesTheGameWhereverThePauseIs) {
    // Resume Game by the back key: the game and its score go on, the music at its stored volume.
    for (const char* pause : {"keyboard.p", "keyboard.escape"}) {
        // The pause key is bound first to p and then to escape itself; escape on the pause list
        // resumes the game either way.
        controls[0]["menu.p"].AssignString(pause);
        config["musicvol"].AssignNumber(60);
        in_main = true;
        in_game = true;
        paused = true;
        total_score = 4200;
        Menu_Goto(0);
        Frame();
        ASSERT_EQ(Labels().at(0), "Resume Game");
        // Clearing the audio calls means the volume check sees only calls from the escape frame.
        engine.audio.calls.clear();
        Frame({"keyboard.escape"});
        EXPECT_TRUE(in_main) << pause;
        EXPECT_TRUE(in_game) << pause;
        EXPECT_FALSE(paused) << pause;
        EXPECT_EQ(total_score, 4200) << pause;
        ASSERT_FALSE(engine.audio.Named("SetMusicVolume").empty()) << pause;
        EXPECT_EQ(engine.audio.Named("SetMusicVolume").back().args[0], 60) << pause;
    }
    // Leaves in_game cleared for the tests that follow.
    in_game = false;
}

struct OptionFitCase {
    int w, h;
    const char* binding;
};

TEST_F(MenuTest, LongOptionsEndInsideTheWindowAndClearOfTheirLabels) {
    const OptionFitCase cases[] = {
        {800, 600, "keyboard.return"},        {800, 600, "keyboard.left shift"},  {1024, 768, "keyboard.left shift"},
        {1280, 720, "keyboard.keypad enter"}, {1600, 1200, "joystick0.button11"}, {1360, 1020, "keyboard.return"},
    };
    for (const OptionFitCase& c : cases) {
        Window(c.w, c.h);
        // The virtual height is 1020 and the width scales with the window's aspect: 800x600 gives
        // 1360, and 1280x720 gives 1813.33.
        const double vw = c.w * 1020.0 / c.h;
        menu_items = {Item("Select", 2214, {c.binding}), Item("Back", 2215, {"keyboard.escape"}), Item("Back", 224)};
        menu_has_options = true;
        engine.video.Reset();
        Menu_Draw();
        auto boxes = Boxes();
        // Five boxes: three labels, plus options for the first two rows.
        ASSERT_EQ(boxes.size(), 5u);
        const MenuTest::Box& label = boxes[0];
        const MenuTest::Box& option = boxes[1];
        EXPECT_LE(option.x1, vw) << c.w << "x" << c.h << " " << c.binding;
        EXPECT_GT(option.x0, label.x1) << c.w << "x" << c.h << " " << c.binding;
        EXPECT_GE(option.y1 - option.y0, 28) << "still readable " << c.w << "x" << c.h << " " << c.binding;
        // On its own row, not reaching the next.
        EXPECT_GE(option.y0, label.y0 - 1) << c.w << "x" << c.h;
        EXPECT_LT(option.y1, boxes[2].y0) << c.w << "x" << c.h;
    }
}

struct ListCase {
    const char* name;
    uint16_t index;
    bool paused;
    double aim_mode;
    std::vector<const char*> keys; // pressed one a frame after the list is built
};

TEST_F(MenuTest, EveryRowOfEveryListIsInsideTheWindowAtEverySize) {
    const ListCase lists[] = {
        {"main", 0, false, 0, {}},
        {"pause", 0, true, 0, {}},
        {"preferences", 2, false, 0, {}},
        {"video", 21, false, 0, {}},
        {"audio", 23, false, 0, {}},
        {"controls", 22, false, 0, {}},
        {"movement", 222, false, 0, {}},
        {"shooting by keys", 223, false, 0, {}},
        {"shooting by mouse", 223, false, 1, {}},
        {"misc and menu", 225, false, 0, {}},
        {"capture", 2214, false, 0, {}},
        {"capture refused", 2215, false, 0, {"keyboard.return"}},
        {"unknown", 10000, false, 0, {}},
    };
    for (auto [w, h] : testkit::Window_Sizes()) {
        for (const ListCase& list : lists) {
            testkit::Menu_Reset_State();
            // Names as long as the input core gives: every binding row shows one.
            for (auto& b : testkit::default_bindings)
                if (std::string(b.first).compare(0, 5, "menu.") != 0)
                    controls[0][b.first].AssignString("keyboard.keypad enter");
            controls[0]["aim_mode"].AssignNumber(list.aim_mode);
            Window(w, h);
            paused = list.paused;
            Menu_Goto(list.index);
            Frame();
            // "capture refused" is reached by pressing return once at 2215.
            for (const char* k : list.keys) Frame({k});
            // The video log is cleared before the last frame, so only that frame's drawing is
            // measured.
            engine.video.Reset();
            Frame();
            const std::string where = std::string(list.name) + " at " + std::to_string(w) + "x" + std::to_string(h);
            ASSERT_FALSE(menu_items.empty()) << where;
            const double vw = w * 1020.0 / h;
            auto boxes = Boxes();
            size_t texts = 0;
            // One box is expected for each non-empty label and each row that has options.
            for (const MenuItem& i : menu_items) texts += (i.label.empty() ? 0 : 1) + (i.options.empty() ? 0 : 1);
            ASSERT_EQ(boxes.size(), texts) << where;
            testkit::Expect_Readable(boxes, vw, where);
            // The args of each marker line start with x0, y0, x1, y1, and all four must lie within
            // the virtual window.
            for (const testkit::Call& line : engine.video.Named("DrawLine")) {
                EXPECT_GE(std::min(line.args[0], line.args[2]), 0) << where << ", the marker";
                EXPECT_LE(std::max(line.args[0], line.args[2]), vw) << where << ", the marker";
                EXPECT_LE(std::max(line.args[1], line.args[3]), 1020) << where << ", the marker";
            }
        }
    }
    paused = false;
}

struct LayoutCase {
    int w, h;
    size_t items;
    bool options;
    short glyph;
    short first_row, second_row;
};

TEST_F(MenuTest, GlyphSizeAndRowsFollowTheWindowAndTheCount) {
    const LayoutCase cases[] = {
        {1360, 1020, 4, false, 48, 512, 584},
        {1280, 720, 4, false, 64, 512, 608},
        {1360, 1020, 4, true, 36, 512, 566},
        {1280, 720, 4, true, 48, 512, 584},
        {800, 600, 4, false, 48, 512, 584},
        // Too long for the space below the middle: the list starts higher and ends 20 units
        // above the bottom edge.
        {1280, 720, 9, false, 58, 246, 333},
        {1280, 720, 11, false, 48, 232, 304},
        {1280, 720, 12, false, 44, 230, 296},
        {1280, 720, 8, true, 48, 448, 520},
    };
    for (const LayoutCase& c : cases) {
        Window(c.w, c.h);
        menu_items.clear();
        for (size_t i = 0; i < c.items; ++i) menu_items.push_back(c.options ? Item("MMM", -1, {"H"}) : Item("MMM", 1));
        menu_has_options = c.options;
        engine.video.Reset();
        Menu_Draw();
        auto texts = Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0].height, c.glyph) << c.w << "x" << c.h << " " << c.items;
        EXPECT_EQ(texts[0].top, c.first_row) << c.w << "x" << c.h << " " << c.items;
        size_t second = c.options ? 2 : 1; // the option of a row is drawn right after its label
        EXPECT_EQ(texts[second].top, c.second_row) << c.w << "x" << c.h << " " << c.items;
        // No row may end below 1000.
        EXPECT_LE(texts.back().top + texts.back().height, 1000) << c.w << "x" << c.h << " " << c.items;
    }
}

TEST_F(MenuTest, LabelsAreCentredOrEndAtTheMiddle) {
    // One column: x = (vw - (L·A - Q - G)) / 2. "MMMM" at G 48: A 60, Q 12: (1360 - 180) / 2.
    menu_items = {Item("MMMM", 1)};
    menu_has_options = false;
    Menu_Draw();
    EXPECT_EQ(Texts().at(0).left, 590);
    // Two columns: labels end at the middle, the option starts G right of it.
    engine.video.Reset();
    menu_items = {Item("MMMM", -1, {"On"})};
    menu_has_options = true;
    Menu_Draw();
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    // At glyph 36 an M advances 45, so a four-letter label starts 180 left of the middle, 680, of
    // a 1360-wide window. The option starts 36 right of that middle.
    EXPECT_EQ(texts[0].left, 680 - 4 * 45);
    EXPECT_EQ(texts[1].left, 680 + 36);
}

TEST_F(MenuTest, TheMarkerGlidesHalfwayEachFrameAndPointsRight) {
    menu_items = {Item("MMMM", 1), Item("MMMM", 2)};
    // The marker moves half of the remaining way to the first row at 512 each frame: 0, 256, 384,
    // 448, 480.
    const float want[] = {256, 384, 448, 480};
    for (float y : want) {
        engine.video.Reset();
        Menu_Draw();
        EXPECT_FLOAT_EQ(menu_marker_y, y);
    }
    auto lines = engine.video.Named("DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    // minX 590, G 48, m 480: a triangle from x 542 back to 566 at the tip.
    EXPECT_EQ(lines[0].args, (std::vector<double>{566, 504, 542, 480, ui_green, 3}));
    EXPECT_EQ(lines[1].args, (std::vector<double>{566, 504, 542, 528, ui_green, 3}));
    EXPECT_EQ(lines[2].args, (std::vector<double>{542, 480, 542, 528, ui_green, 3}));
}

TEST_F(MenuTest, OutOfRangeRowsAreBroughtIntoTheirLists) {
    menu_index = 10;
    menu_items = {Item("Quality", -1, {"Low", "Medium", "High"}, 9), Item("Plain", 1, {}, 4)};
    menu_selection = 7;
    menu_has_options = true;
    menu_built = true;
    // Drawing clamps the values: option 9 of 3 becomes 2, a plain row's current of 4 becomes 0,
    // and selection 7 of 2 rows becomes 1.
    Menu_Draw();
    EXPECT_EQ(menu_items[0].current, 2);
    EXPECT_EQ(menu_items[1].current, 0);
    EXPECT_EQ(menu_selection, 1);
    Key("keyboard.right");
    // Right on the plain row changes nothing, and up then moves from 1 to 0.
    Menu_Process(); // the plain row has no options: nothing turns
    Key("keyboard.up");
    Menu_Process();
    EXPECT_EQ(menu_selection, 0);

    // Menu_Option turns a stored number into an option index. Negatives and NaN give 0, fractions
    // are cut down (2.7 becomes 2), values past the end give count - 1, and a count of 0 always
    // gives 0.
    const std::pair<double, uint16_t> stored[] = {{-1, 0}, {0.9, 0}, {2.7, 2}, {3, 2}, {1e300, 2}, {NAN, 0}};
    for (auto& s : stored) EXPECT_EQ(Menu_Option(s.first, 3), s.second) << s.first;
    EXPECT_EQ(Menu_Option(5, 0), 0);
}

} // namespace
