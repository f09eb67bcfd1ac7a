// What the tests of the object kinds share: a game of a small test mode on the recording engine,
// driven frame by frame through the real core, and the check of one row of the table over the
// kinds' ids (name, score, colour, body, filters, log lines, sound, sprites, pre-drawing).
// Only tests named unit/kinds*_test.cpp include it: they link the kinds themselves.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "support/defaults.h"
#include "support/recording.h"
#include "support/registries.h"

namespace kindtest {

/// The mode the kinds are tested under: an arena of 1360 by 1020, three lives, optionally the
/// player in slot 0, and a scriptable main.
class Mode : public rulesets::base {
public:
    void init() override {
        grid_w = 1360;
        grid_h = 1020;
        Grid_Init();
        lives = 3;
        bombs = 2;
        if (withPlayer) players[0] = Object_Add("player", playerX, playerY);
        if (onInit) onInit();
    }
    void main() override {
        if (onMain) onMain();
    }
    void onButton(short category, objects::base* other, objects::button* button) override {
        buttonCalls.push_back({category, other, button});
    }

    struct ButtonCall {
        short category;
        objects::base* other;
        objects::button* button;
    };
    static inline bool withPlayer = true;
    static inline float playerX = 680, playerY = 510;
    static inline std::function<void()> onInit, onMain;
    static inline std::vector<ButtonCall> buttonCalls;
};

inline rulesets::base* Create_Mode() { return new Mode(); }

/// Plays of a sound file among the recorded calls.
inline size_t Plays(const testkit::RecordingAudio& audio, const std::string& file) {
    size_t n = 0;
    for (const testkit::Call& c : audio.Named("Sound::Play")) n += c.text == file;
    return n;
}

/// One engine for the whole test process: the kinds keep their sounds for the life of the process,
/// as they do in the game, so the audio core they were loaded from must outlive every test.
inline testkit::TestEngine& Engine() {
    static testkit::TestEngine* engine = new testkit::TestEngine();
    return *engine;
}

/// Puts the shared game state back to idle and releases every kind's images.
inline void Reset_All() {
    testkit::Idle_Game();
    for (auto& e : obj_plugins)
        if (e.second && e.second->resetGraphics) e.second->resetGraphics();
    for (ConfigSection& map : controls) map.clear();
    config.clear();
    Mode::withPlayer = true;
    Mode::playerX = 680;
    Mode::playerY = 510;
    Mode::onInit = nullptr;
    Mode::onMain = nullptr;
    Mode::buttonCalls.clear();
}

class KindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::TestEngine& e = Engine();
        static plugin_def record = [] {
            plugin_def def;
            def.kind = plugin_kind_ruleset;
            def.name = "kindtest";
            def.title = "Kind Test";
            def.createRuleset = Create_Mode;
            return def;
        }();
        if (!rs_plugins.count("kindtest")) Plugin_Process(&record);
        Reset_All();
        e.video.settings["width"].AssignNumber(1360);
        e.video.settings["height"].AssignNumber(1020);
        e.video.settings["quality"].AssignNumber(0);
        e.audio.StopSounds(0);
        e.video.calls.clear();
        e.audio.calls.clear();
        config["ruleset"].AssignString("kindtest");
        game_srand(1234);
        New_Input();
    }
    /// A fresh input script from frame 0.
    void New_Input() {
        swap.reset();
        input = std::make_unique<testkit::ScriptedInput>();
        swap = std::make_unique<testkit::EngineSwap>(nullptr, nullptr, input.get(), nullptr);
    }
    void TearDown() override {
        Reset_All();
        swap.reset();
        input.reset();
    }

    /// The first run's key bindings for player 1 (keys aim; "aim_mode" 1 aims with the mouse).
    void Bind_Keys(int aim_mode = 0) {
        for (const auto& b : testkit::default_bindings) controls[0][b.first].AssignString(b.second);
        controls[0]["aim_mode"].AssignNumber(aim_mode);
    }
    /// One frame of the game as the launcher runs it.
    void Frame() {
        Game_Loop();
        input->Loop();
    }
    /// Starts the game: its first frame.
    void Start() {
        config["ruleset"].AssignString("kindtest");
        in_game = true;
        Frame();
        ASSERT_TRUE(in_game && world) << "the test mode did not start";
    }
    objects::player* Player() { return players[0] ? objects::As_Player(players[0]) : nullptr; }

    testkit::RecordingVideo& Video() { return Engine().video; }
    testkit::RecordingAudio& Audio() { return Engine().audio; }
    /// Plays of a sound file since the last clear.
    size_t Plays(const std::string& file) { return kindtest::Plays(Audio(), file); }
    /// The listed objects of a display name that are not marked dead, in list order.
    std::vector<objects::base*> Live(const std::string& name) {
        std::vector<objects::base*> v;
        for (objects::base* o : obj)
            if (o && o->name == name && !o->dead) v.push_back(o);
        return v;
    }

    std::unique_ptr<testkit::ScriptedInput> input;
    std::unique_ptr<testkit::EngineSwap> swap;
};

/// One row of the table over the ids.
struct KindRow {
    const char* id;
    const char* title;
    const char* nname; ///< display name
    int32_t score;
    uint32_t color;
    double radius; ///< the radius field (0.01 for a polygon body)
    bool sensor;
    uint16_t category; ///< the fields after construction
    uint16_t mask;
    uint16_t body_category; ///< the fixture's first filter
    uint16_t body_mask;
    bool counted;                     ///< raises spawn_count and writes the construction line
    bool delete_line;                 ///< writes the deletion line
    const char* sound;                ///< the file loaded at construction, or ""
    bool spawn_sound;                 ///< played once at construction
    std::vector<const char*> sprites; ///< the images the first construction loads, in order
    int predraws;                     ///< draws of those images during that construction
};

/// Checks one row in a running game: the record, a construction at (400, 300) with every image
/// of the kind released before, and the deletion of the object.
inline void Check_Row(const KindRow& row) {
    SCOPED_TRACE(row.id);
    testkit::RecordingVideo& video = Engine().video;
    testkit::RecordingAudio& audio = Engine().audio;
    auto it = obj_plugins.find(row.id);
    ASSERT_NE(it, obj_plugins.end());
    ASSERT_NE(it->second, nullptr);
    EXPECT_EQ(it->second->title, row.title);
    ASSERT_NE(it->second->resetGraphics, nullptr);
    it->second->resetGraphics();

    video.calls.clear();
    audio.calls.clear();
    const int32_t count_before = objects::base::spawn_count;
    const size_t listed = obj.size();
    testing::internal::CaptureStdout();
    objects::base* o = Object_Add(row.id, 400, 300);
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(obj.size(), listed + 1);

    EXPECT_EQ(o->name, row.nname);
    EXPECT_EQ(o->score, row.score);
    EXPECT_EQ(o->color, row.color);
    EXPECT_NEAR(o->radius, row.radius, 1e-6);
    EXPECT_NEAR(o->x, 400, 1e-3);
    EXPECT_NEAR(o->y, 300, 1e-3);
    EXPECT_EQ(o->categoryBits, row.category);
    EXPECT_EQ(o->maskBits, row.mask);
    EXPECT_FALSE(o->killed || o->dead || o->counted);
    EXPECT_EQ(o->age, 0);
    ASSERT_NE(o->body, nullptr);
    const b2Fixture* f = o->body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFilterData().categoryBits, row.body_category);
    EXPECT_EQ(f->GetFilterData().maskBits, row.body_mask);
    EXPECT_EQ(f->IsSensor(), row.sensor);

    if (row.counted) {
        EXPECT_EQ(objects::base::spawn_count, count_before + 1);
        EXPECT_EQ(o->spawnId, objects::base::spawn_count);
        const std::string line = std::string("Enemy Constructed:") + row.nname + std::to_string(o->spawnId) + "\n";
        EXPECT_EQ(said.substr(0, line.size()), line);
    } else {
        EXPECT_EQ(objects::base::spawn_count, count_before);
        EXPECT_EQ(o->spawnId, 0);
        EXPECT_EQ(said, "");
    }

    if (*row.sound) {
        EXPECT_EQ(audio.loaded.count(row.sound), 1u) << row.sound;
        const size_t plays = Plays(audio, row.sound);
        EXPECT_EQ(plays, row.spawn_sound ? 1u : 0u) << row.sound;
    } else {
        EXPECT_EQ(audio.Count("Sound::Play"), 0u);
    }

    std::vector<std::string> want, got;
    for (const char* file : row.sprites) want.push_back(Game_GFXDir(file, true));
    for (const testkit::Call& c : video.Named("LoadSprite")) got.push_back(c.text);
    EXPECT_EQ(got, want);
    // Pre-drawing happens where nothing shows: right of and below the window, or above and left.
    int draws = 0;
    for (const testkit::Call& c : video.calls) {
        if (c.op != "Sprite::Draw" && c.op != "Sprite::DrawScaled") continue;
        ++draws;
        EXPECT_TRUE((c.args[0] >= 1360 && c.args[1] >= 1020) || (c.args[0] < 0 && c.args[1] < 0))
            << c.args[0] << ", " << c.args[1];
    }
    EXPECT_EQ(draws, row.predraws);
    // Every image ends centred on its point.
    for (const testkit::Call& c : video.Named("LoadSprite")) {
        auto* s = static_cast<const testkit::RecordingSprite*>(c.sprite);
        bool centred = false;
        for (const testkit::Call& d : video.Named("Sprite::SetOffset"))
            if (d.sprite == s) centred = d.args[0] == -(s->width / 2) && d.args[1] == -(s->height / 2);
        EXPECT_TRUE(centred) << c.text;
    }

    // Deletion: the line, or none.
    testing::internal::CaptureStdout();
    o->dead = true;
    Object_Delete();
    const std::string gone = testing::internal::GetCapturedStdout();
    if (row.delete_line)
        EXPECT_NE(gone.find(std::string("Enemy Deleted:") + row.nname + "\n"), std::string::npos) << gone;
    else
        EXPECT_EQ(gone.find("Enemy Deleted:"), std::string::npos) << gone;
}

} // namespace kindtest
