// The plug-in loader: which files of the plug-in folder load, in what order, what lands in the
// three registries, and the reports for everything that goes wrong.
#include <SDL.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "support/reports.h"

namespace {

namespace fs = std::filesystem;

const char* const source = "../src/game/plugin";
const char* const read_dir = "void Plugin_Read_Dir()";
const char* const load = "void Plugin_Load(std::string)";
const char* const process = "void Plugin_Process(plugin_def*)";

// Builds the exact message the loader reports when a name is already filed. The expected reports
// below use it for every duplicate case, so a change in wording only needs to be made here.
std::string Duplicate(const std::string& name) {
    return "Plugin " + name +
           " autoloaded or duplicate name. If autoloading, plugin should not provide a plugin_info symbol.";
}

// The registries own their entries: each one is deleted before the map is emptied. A null slot,
// such as one made by reading a registry with [], is a harmless delete of nullptr.
template <typename Entry>
void Clear(std::map<std::string, Entry*>& registry) {
    for (auto& kv : registry) delete kv.second;
    registry.clear();
}

// Empties all three registries. SetUp, TearDown and each table case call it, so entries filed by
// one run never count in the next.
void Clear_Registries() {
    Clear(obj_plugins);
    Clear(rs_plugins);
    Clear(game_plugins);
}

// Shows an empty slot as "(null)" instead of skipping it. A stray slot then makes the comparison
// with a case's map fail.
std::map<std::string, std::string> Kind_Titles() {
    std::map<std::string, std::string> titles;
    for (auto& kv : obj_plugins) titles[kv.first] = kv.second ? kv.second->title : "(null)";
    return titles;
}

std::map<std::string, std::string> Mode_Titles() {
    std::map<std::string, std::string> titles;
    for (auto& kv : rs_plugins) titles[kv.first] = kv.second ? kv.second->title : "(null)";
    return titles;
}

// The ids come out in key order because the registry is a std::map. The expected hook lists must
// therefore be sorted.
std::vector<std::string> Hook_Ids() {
    std::vector<std::string> ids;
    for (auto& kv : game_plugins) ids.push_back(kv.first);
    return ids;
}

// A plug-in folder of the test's own under a temporary installation folder. Each test copies the
// built fixtures in afresh: a new path loads a new copy, so its static initialisers run again even
// though libraries are never unloaded.
class PluginLoader : public ::testing::Test {
protected:
    // The game's data folder is saved before it is pointed at the temporary one, so TearDown can
    // put it back for later tests.
    void SetUp() override {
        saved_datadir = game_datadir;
        Use_Installation("game");
        Clear_Registries();
    }
    void TearDown() override {
        Clear_Registries();
        game_datadir = saved_datadir;
    }

    // A fresh installation folder with an empty plug-in folder: a path loaded before would hand
    // back the library already loaded, without running its initialisers.
    void Use_Installation(const std::string& name) {
        // Each name gives a separate folder under the test's own temporary directory.
        game_datadir = install.path() + "/" + name;
        fs::create_directories(Plugins());
    }
    // Ends in a slash. The missing-folder report quotes this exact form, game_datadir followed by
    // "/plugins/".
    std::string Plugins() const { return game_datadir + "/plugins/"; }

    // Copies the built fixture <fixture>.so into the folder as name.
    void Install(const std::string& fixture, const std::string& name) {
        // The environment variable names the folder holding the built fixture libraries.
        std::string built = testkit::Env("PELLDRIFT_TEST_PLUGINS") + "/loader/" + fixture + ".so";
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on
        // without the file.
        ASSERT_TRUE(fs::exists(built)) << built;
        // With default options std::filesystem::copy_file fails when the target exists, so a case
        // may not name one file twice.
        fs::copy_file(built, Plugins() + name);
    }

    testkit::TempDir install;
    std::string saved_datadir;
};

// One file of a case's folder: a copy of a built fixture, or else a text file.
struct FolderFile {
    std::string name;
    // An empty fixture means the file is written from text instead of copied.
    std::string fixture;
    std::string text;
};

// One expected report: the function and line the loader names, and the message, turned into full
// text by Error_Text.
struct Report {
    const char* function;
    int line;
    std::string message;
};

// A case's folder contents and the state expected after one scan: titles by id for kinds and
// modes, hook ids in key order, and the reports in order.
struct FolderCase {
    const char* what;
    std::vector<FolderFile> files;            // created in this order
    std::map<std::string, std::string> kinds; // id -> title
    std::map<std::string, std::string> modes; // id -> title
    std::vector<std::string> hooks;
    std::vector<Report> reports;
};

TEST_F(PluginLoader, FolderTable) {
    // Worked order: in "byte order", "Zed.so" (Z is 0x5A) sorts before "alpha.so" (a is 0x61).
    // Mode_b therefore files first and mode_a later, so Default A wins and mode_a's filing is the
    // reported duplicate.
    const std::vector<FolderCase> cases = {
        {"an empty folder", {}, {}, {}, {}, {}},
        {"only names ending in lower-case .so load",
         {{"UPPER.SO", "loader_hooks", ""},
          {"hooks.dll", "loader_hooks", ""},
          {"hooks.so.txt", "loader_hooks", ""},
          {"hooks.So", "loader_hooks", ""},
          {"notes.txt", "", "not a plug-in\n"},
          {"kinds.so", "loader_kinds", ""}},
         {{"diamond", "Diamond"}, {"quark", "Quark"}},
         {{"survival", "Survival"}},
         {},
         {}},
        {"a record filed while loading and exported as plugin_info: the exported one wins",
         {{"info.so", "loader_info", ""}},
         {{"pinwheel", "Pinwheel (exported)"}},
         {},
         {},
         {{process, 29, Duplicate("pinwheel")}}},
        {"two plug-ins filing the same mode: the later name wins",
         {{"mode_a.so", "loader_mode_a", ""}, {"mode_b.so", "loader_mode_b", ""}},
         {},
         {{"default", "Default B"}},
         {},
         {{process, 21, Duplicate("default")}}},
        {"name order, not creation order",
         {{"zeta.so", "loader_mode_b", ""}, {"alpha.so", "loader_mode_a", ""}},
         {},
         {{"default", "Default B"}},
         {},
         {{process, 21, Duplicate("default")}}},
        {"byte order: upper case sorts before lower case",
         {{"alpha.so", "loader_mode_a", ""}, {"Zed.so", "loader_mode_b", ""}},
         {},
         {{"default", "Default A"}},
         {},
         {{process, 21, Duplicate("default")}}},
        {"a record of an unknown kind is reported and dropped",
         {{"kind4.so", "loader_kind4", ""}},
         {},
         {},
         {},
         {{process, 49, "Unknown plugin type 4"}}},
        {"a game plug-in", {{"hooks.so", "loader_hooks", ""}}, {}, {}, {"tracker"}, {}},
        {"everything at once",
         {{"kinds.so", "loader_kinds", ""},
          {"info.so", "loader_info", ""},
          {"mode_b.so", "loader_mode_b", ""},
          {"mode_a.so", "loader_mode_a", ""},
          {"kind4.so", "loader_kind4", ""},
          {"hooks.so", "loader_hooks", ""}},
         {{"diamond", "Diamond"}, {"quark", "Quark"}, {"pinwheel", "Pinwheel (exported)"}},
         {{"survival", "Survival"}, {"default", "Default B"}},
         {"tracker"},
         // hooks, info, kind4, kinds, mode_a, mode_b
         {{process, 29, Duplicate("pinwheel")},
          {process, 49, "Unknown plugin type 4"},
          {process, 21, Duplicate("default")}}},
    };

    for (size_t i = 0; i < cases.size(); ++i) {
        const FolderCase& c = cases[i];
        SCOPED_TRACE(c.what);
        // "case" plus the index keeps every case's library paths distinct from all earlier ones.
        Use_Installation("case" + std::to_string(i));
        // The previous case's entries are still in the registries until this call.
        Clear_Registries();
        for (const FolderFile& f : c.files) {
            // A file with no fixture named is written from the case's text.
            if (f.fixture.empty())
                testkit::WriteFile(Plugins() + f.name, f.text);
            else
                Install(f.fixture, f.name);
        }

        // The capture is made just before the scan, so only reports from Plugin_Read_Dir are
        // compared.
        testkit::ReportCapture capture;
        Plugin_Read_Dir();

        std::vector<std::string> expected;
        // The expected lines are built with the same formatter the loader uses, from the source
        // path, function, line and message.
        for (const Report& r : c.reports) expected.push_back(Error_Text(source, r.function, r.line, r.message));
        EXPECT_EQ(capture.lines, expected);
        EXPECT_EQ(Kind_Titles(), c.kinds);
        EXPECT_EQ(Mode_Titles(), c.modes);
        EXPECT_EQ(Hook_Ids(), c.hooks);
    }
}

TEST_F(PluginLoader, MissingFolderIsReportedOnce) {
    // Removing the plug-in folder SetUp created makes opening it fail.
    fs::remove_all(Plugins());
    testkit::ReportCapture capture;
    Plugin_Read_Dir();
    // Exactly one line, so a missing folder gives no per-file reports after the first.
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0],
              Error_Text(source, read_dir, 80, "Unable to open plugin dir " + game_datadir + "/plugins/"));
    EXPECT_TRUE(obj_plugins.empty());
    EXPECT_TRUE(rs_plugins.empty());
    EXPECT_TRUE(game_plugins.empty());
}

TEST_F(PluginLoader, FilesThatAreNotLibrariesAreReportedTwiceAndTheScanGoesOn) {
    // Sorted: ".so", "broken.so", "kinds.so", "zz.so"; a directory named like a library too.
    testkit::WriteFile(Plugins() + "broken.so", "this is text, not a library\n");
    // A name that is only the suffix still ends in ".so", so the loader tries it.
    testkit::WriteFile(Plugins() + ".so", "");
    // Only the four-byte ELF magic: the file is far shorter than a header.
    testkit::WriteFile(Plugins() + "zz.so", std::string("\x7f"
                                                        "ELF",
                                                        4));
    // A directory with a library's name must be refused like a file.
    fs::create_directory(Plugins() + "folder.so");
    Install("loader_kinds", "kinds.so");

    testkit::ReportCapture capture;
    Plugin_Read_Dir();

    // The bad names in scan order. kinds.so sorts between folder.so and zz.so and still loads.
    const std::vector<std::string> bad = {".so", "broken.so", "folder.so", "zz.so"};
    ASSERT_EQ(capture.lines.size(), 2 * bad.size());
    // The loader's prefix with an empty message. The second report of each pair is only checked to
    // start with it, because the rest is the system loader's text.
    const std::string loader_prefix = Error_Text(source, load, 61, "");
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        std::string path = Plugins() + bad[i];
        // The first report of a pair is the name, a slash, then the full path. For broken.so that
        // is "broken.so/<plugins>/broken.so: Unable to load plugin".
        EXPECT_EQ(capture.lines[2 * i], Error_Text(source, load, 61, bad[i] + "/" + path + ": Unable to load plugin"));
        // The second carries the system loader's own explanation, which names the file.
        const std::string& why = capture.lines[2 * i + 1];
        ASSERT_EQ(why.compare(0, loader_prefix.size(), loader_prefix), 0) << why;
        EXPECT_NE(why.find(path), std::string::npos) << why;
    }
    // kinds.so filed its two kinds and its mode, so the scan went on past the refused files.
    EXPECT_EQ(Kind_Titles(), (std::map<std::string, std::string>{{"diamond", "Diamond"}, {"quark", "Quark"}}));
    EXPECT_EQ(Mode_Titles(), (std::map<std::string, std::string>{{"survival", "Survival"}}));
}

// Where the last loadable segment of a library ends: every cut before it is a damaged library.
size_t Loaded_End(const std::string& bytes) {
    // The header is copied out with memcpy rather than cast, so the string's alignment does not
    // matter. The bytes must hold at least one native-class header.
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    size_t end = 0;
    // Takes the largest offset plus file size over the PT_LOAD segments. For example, segments at
    // 0 of size 0x1000 and at 0x2000 of size 0x300 give an end of 0x2300.
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) end = std::max<size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// The built fixture's raw bytes, used for cut and altered copies.
std::string Built_Fixture(const std::string& fixture) {
    return testkit::ReadFile(testkit::Env("PELLDRIFT_TEST_PLUGINS") + "/loader/" + fixture + ".so");
}

TEST_F(PluginLoader, HostileFilesBetweenTwoGoodPlugins) {
    const std::string library = Built_Fixture("loader_kinds");
    // A library larger than 4096 bytes keeps the 100- and 1024-byte cuts inside the file.
    ASSERT_GT(library.size(), 4096u);
    const size_t loaded_end = Loaded_End(library);
    // A loaded end past 1024 makes the 1024-byte cut land inside the loadable part, which must be
    // refused as cut short.
    ASSERT_GT(loaded_end, 1024u);
    std::string other_class = library;
    // Only the class byte changes, so the header claims 32-bit while the rest stays 64-bit.
    other_class[EI_CLASS] = ELFCLASS32;
    std::string other_machine = library;
    // Offset 18 is the low byte of e_machine in the ELF header. x86-64 becomes AArch64 and
    // anything else becomes x86-64, so the copy always names a machine other than the built one.
    other_machine[18] = char(other_machine[18] == char(EM_X86_64) ? EM_AARCH64 : EM_X86_64);

    struct Hostile {
        const char* name;
        std::string why; // a part of the second report
        // Creates the entry at the given full path: a file, directory, FIFO, link or installed
        // fixture.
        std::function<void(const std::string& path)> make;
    };
    // Captures the content by value, because the returned maker runs after this call's argument is
    // gone.
    auto bytes = [](std::string content) {
        return [content](const std::string& path) { testkit::WriteFile(path, content); };
    };
    // In name order, the order of the scan.
    const std::vector<Hostile> hostile = {
        {"b_empty.so", "too short", bytes("")},
        {"c_text.so", "no ELF header", bytes(std::string(200, 't') + "\n")},
        {"d_folder.so", "not a regular file", [](const std::string& p) { fs::create_directory(p); }},
        {"e_fifo.so", "not a regular file", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"f_dangling.so", "No such file", [](const std::string& p) { fs::create_symlink("nowhere.so", p); }},
        {"g_loop.so", "Too many levels", [](const std::string& p) { fs::create_symlink("g_loop.so", p); }},
        {"h_device.so", "not a regular file", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"i1_cut_header.so", "program headers", bytes(library.substr(0, 100))},
        {"i2_cut_1024.so", "cut short", bytes(library.substr(0, 1024))},
        {"i3_cut_half.so", "cut short", bytes(library.substr(0, loaded_end / 2))},
        {"i4_cut_last.so", "cut short", bytes(library.substr(0, loaded_end - 1))},
        {"j_class.so", "another kind of machine", bytes(other_class)},
        {"j_machine.so", "another kind of machine", bytes(other_machine)},
        {"k_needs.so", "libloader_dep",
         [&](const std::string& p) { Install("loader_needs_dep", fs::path(p).filename()); }},
    };
    // a_kinds.so and z_mode.so bracket the bad entries in name order. The scan must get past every
    // one of them to file z_mode.
    Install("loader_kinds", "a_kinds.so");
    Install("loader_mode_a", "z_mode.so");
    // Every entry is created before the scan starts.
    for (const Hostile& h : hostile) h.make(Plugins() + h.name);

    testkit::ReportCapture capture;
    {
        // The block confines the watchdog to the scan alone.
        testkit::Watchdog watchdog(20, "the scan of a folder of hostile plug-ins");
        Plugin_Read_Dir();
    }
    // Two reports for each bad entry, and none for the two good plug-ins.
    ASSERT_EQ(capture.lines.size(), 2 * hostile.size());
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(hostile[i].name);
        std::string path = Plugins() + hostile[i].name;
        EXPECT_EQ(capture.lines[2 * i],
                  Error_Text(source, load, 61, hostile[i].name + std::string("/") + path + ": Unable to load plugin"));
        // Only a fragment of the second report is checked, for example "too short" for the empty
        // file.
        EXPECT_NE(capture.lines[2 * i + 1].find(hostile[i].why), std::string::npos) << capture.lines[2 * i + 1];
    }
    EXPECT_EQ(Kind_Titles(), (std::map<std::string, std::string>{{"diamond", "Diamond"}, {"quark", "Quark"}}));
    // Default A comes from z_mode.so, which was copied from loader_mode_a and loaded last.
    EXPECT_EQ(Mode_Titles(), (std::map<std::string, std::string>{{"default", "Default A"}, {"survival", "Survival"}}));
    // Nothing above may have been left open: a FIFO held open would keep its writer waiting.
    EXPECT_TRUE(fs::is_fifo(Plugins() + "e_fifo.so"));
}

TEST_F(PluginLoader, EveryCutOfARealPluginIsRefusedOrLoadsWhole) {
    const std::string library = Built_Fixture("loader_kinds");
    const size_t loaded_end = Loaded_End(library);
    std::vector<size_t> cuts;
    // Steps of 61 bytes up to 256 past the loaded end. With a loaded end of 300 that gives cuts at
    // 0, 61, 122, …, 549, ten in all.
    for (size_t at = 0; at < loaded_end + 256; at += 61) cuts.push_back(at);
    // Fixed cuts are added: one byte short of the loaded end, exactly at it, and one byte short of
    // the whole file.
    for (size_t at : {size_t(52), size_t(64), loaded_end - 1, loaded_end, library.size() - 1}) cuts.push_back(at);

    testkit::Watchdog watchdog(60, "loading cut copies of a plug-in");
    for (size_t at : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(at) + " of " + std::to_string(library.size()));
        // Without this, an earlier whole load's two kinds would still be filed.
        Clear_Registries();
        // A new name each time: the system loader hands back a library it has seen under a name.
        std::string name = "cut" + std::to_string(at) + ".so";
        testkit::WriteFile(Plugins() + name, library.substr(0, at));
        testkit::ReportCapture capture;
        // Plugin_Load takes a name inside the plug-in folder, not a path.
        Plugin_Load(name);
        // The rule under test: every cut that loses loadable bytes is refused with two reports and
        // files nothing. Every cut that keeps them loads whole.
        if (at < loaded_end) {
            EXPECT_EQ(capture.lines.size(), 2u);
            EXPECT_TRUE(obj_plugins.empty());
        } else {
            // gtest builds the streamed message only when the check fails, so lines[0] is read
            // only when a line exists.
            EXPECT_TRUE(capture.lines.empty()) << capture.lines[0];
            EXPECT_EQ(Kind_Titles().size(), 2u);
        }
    }
}

TEST_F(PluginLoader, LoadFilesEverythingAndLeavesNoStaleError) {
    Install("loader_kinds", "kinds.so");
    Install("loader_hooks", "hooks.so");
    testkit::ReportCapture capture;

    // A stale SDL error is set first, so the check below shows that Plugin_Load leaves SDL's error
    // empty.
    SDL_SetError("stale");
    Plugin_Load("kinds.so");
    // A plug-in without "plugin_info" is the normal case; the failed look-up leaves nothing behind.
    EXPECT_STREQ(SDL_GetError(), "");
    ASSERT_EQ(rs_plugins.count("survival"), 1u);
    EXPECT_EQ(rs_plugins["survival"]->name, "survival");
    EXPECT_EQ(rs_plugins["survival"]->description, "Stay alive.\nAs long as you can.");
    EXPECT_NE(rs_plugins["survival"]->create, nullptr);
    ASSERT_EQ(obj_plugins.count("diamond"), 1u);
    EXPECT_NE(obj_plugins["diamond"]->create, nullptr);
    // The diamond fixture provides neither a preload nor a graphics reset, so both are filed as
    // null.
    EXPECT_EQ(obj_plugins["diamond"]->preload, nullptr);
    EXPECT_EQ(obj_plugins["diamond"]->resetGraphics, nullptr);

    // The game plug-in's two hooks are stored apart: the per-frame one is the one the frame calls.
    Plugin_Load("hooks.so");
    ASSERT_EQ(game_plugins.count("tracker"), 1u);
    GamePluginEntry* tracker = game_plugins["tracker"];
    ASSERT_NE(tracker->frameHook, nullptr);
    ASSERT_NE(tracker->hook, nullptr);
    // The shared score is saved and put back after the hooks run, so other tests see it unchanged.
    int32_t saved_score = total_score;
    total_score = 0;
    tracker->frameHook();
    tracker->frameHook();
    // Two frame-hook calls raise the score from 0 to 2. The other hook then adds 100, giving 102.
    EXPECT_EQ(total_score, 2);
    tracker->hook();
    EXPECT_EQ(total_score, 102);
    total_score = saved_score;
    // Neither load reported anything.
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(PluginLoader, PathOfAPluginFile) {
    // plugin_fname joins the data folder, "/plugins/" and the name.
    game_datadir = "/opt/pelldrift";
    EXPECT_EQ(plugin_fname("modepak.so"), "/opt/pelldrift/plugins/modepak.so");
}

// Distinct functions whose addresses show which record's pointer was filed.
objects::base* First_Object(float, float) { return nullptr; }
objects::base* Second_Object(float, float) { return nullptr; }
// Returns true only from step 3 on.
bool Preload_Step(int step) { return step >= 3; }
void Reset_Graphics() {}
rulesets::base* First_Ruleset() { return nullptr; }
rulesets::base* Second_Ruleset() { return nullptr; }
void Hook_A() {}
void Hook_B() {}

// Sets only kind, name and title. Every other field is left as plugin_def's default.
plugin_def Record(uint8_t kind, const std::string& name, const std::string& title) {
    plugin_def def;
    def.kind = kind;
    def.name = name;
    def.title = title;
    return def;
}

TEST_F(PluginLoader, ProcessFilesEachKindFieldByField) {
    testkit::ReportCapture capture;

    // Fields meant for other kinds are set as well. Each registry must take only its own.
    plugin_def kind = Record(plugin_kind_object, "spinner", "Spinner");
    kind.createObject = First_Object;
    kind.preload = Preload_Step;
    kind.resetGraphics = Reset_Graphics;
    kind.description = "ignored for a kind";
    kind.createRuleset = First_Ruleset;
    Plugin_Process(&kind);

    plugin_def mode = Record(plugin_kind_ruleset, "maze", "Maze");
    mode.description = "Find the way.\nPress the buttons.";
    mode.createRuleset = First_Ruleset;
    mode.createObject = First_Object;
    Plugin_Process(&mode);

    // A game record with an empty title is filed without a report.
    plugin_def hook = Record(plugin_kind_game, "overlay", "");
    hook.hook = Hook_A;
    hook.frameHook = Hook_B;
    Plugin_Process(&hook);

    EXPECT_TRUE(capture.lines.empty());
    // One entry per registry shows that no record was filed twice or under another kind.
    ASSERT_EQ(obj_plugins.size(), 1u);
    ObjectKindEntry* k = obj_plugins["spinner"];
    EXPECT_EQ(k->name, "spinner");
    EXPECT_EQ(k->title, "Spinner");
    EXPECT_EQ(k->create, &First_Object);
    EXPECT_EQ(k->preload, &Preload_Step);
    EXPECT_EQ(k->resetGraphics, &Reset_Graphics);

    ASSERT_EQ(rs_plugins.size(), 1u);
    RulesetEntry* m = rs_plugins["maze"];
    EXPECT_EQ(m->name, "maze");
    EXPECT_EQ(m->title, "Maze");
    EXPECT_EQ(m->description, "Find the way.\nPress the buttons.");
    EXPECT_EQ(m->create, &First_Ruleset);

    ASSERT_EQ(game_plugins.size(), 1u);
    EXPECT_EQ(game_plugins["overlay"]->hook, &Hook_A);
    EXPECT_EQ(game_plugins["overlay"]->frameHook, &Hook_B);
}

TEST_F(PluginLoader, EntriesKeepTheirOwnCopiesOfTheTexts) {
    // A plug-in may build its record's strings at run time and reuse or free the record.
    auto* kind = new plugin_def(Record(plugin_kind_object, "proton", "Proton"));
    auto* mode = new plugin_def(Record(plugin_kind_ruleset, "asteroids", "Asteroids"));
    mode->description = "Rocks.";
    Plugin_Process(kind);
    Plugin_Process(mode);
    kind->name = "changed";
    kind->title = "Changed";
    mode->title.assign(200, 'x');
    mode->description.clear();
    delete kind;
    delete mode;

    ASSERT_EQ(obj_plugins.count("proton"), 1u);
    EXPECT_EQ(obj_plugins["proton"]->name, "proton");
    EXPECT_EQ(obj_plugins["proton"]->title, "Proton");
    ASSERT_EQ(rs_plugins.count("asteroids"), 1u);
    EXPECT_EQ(rs_plugins["asteroids"]->title, "Asteroids");
    EXPECT_EQ(rs_plugins["asteroids"]->description, "Rocks.");
}

TEST_F(PluginLoader, DuplicatesAreReportedOnceAndTheLaterRecordWins) {
    struct DuplicateCase {
        uint8_t kind;
        int line;
    };
    // Each kind's duplicate is reported from its own place in Plugin_Process, with the line given
    // here.
    const DuplicateCase cases[] = {{plugin_kind_object, 29}, {plugin_kind_ruleset, 21}, {plugin_kind_game, 41}};
    for (const DuplicateCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Clear_Registries();
        plugin_def first = Record(c.kind, "twin", "First");
        first.createObject = First_Object;
        first.createRuleset = First_Ruleset;
        // All three pointers are set on every kind. Only the fields of the kind under test are
        // checked.
        first.frameHook = Hook_A;
        plugin_def second = Record(c.kind, "twin", "Second");
        second.createObject = Second_Object;
        second.createRuleset = Second_Ruleset;
        second.frameHook = Hook_B;

        testkit::ReportCapture capture;
        // The first filing of a name is silent.
        Plugin_Process(&first);
        EXPECT_TRUE(capture.lines.empty());
        Plugin_Process(&second);
        // The second filing gives exactly one report and replaces the entry.
        EXPECT_EQ(capture.lines, (std::vector<std::string>{Error_Text(source, process, c.line, Duplicate("twin"))}));

        if (c.kind == plugin_kind_object) {
            EXPECT_EQ(obj_plugins["twin"]->title, "Second");
            EXPECT_EQ(obj_plugins["twin"]->create, &Second_Object);
        } else if (c.kind == plugin_kind_ruleset) {
            EXPECT_EQ(rs_plugins["twin"]->title, "Second");
            EXPECT_EQ(rs_plugins["twin"]->create, &Second_Ruleset);
        } else {
            EXPECT_EQ(game_plugins["twin"]->frameHook, &Hook_B);
        }
    }
}

TEST_F(PluginLoader, UnfilledSlotsUnknownKindsAndNoRecord) {
    testkit::ReportCapture capture;

    // A slot that someone created by reading the registry with [] holds nothing: no duplicate.
    obj_plugins["ghost"];
    rs_plugins["ghost"];
    game_plugins["ghost"];
    // Filing into a null slot counts as a first filing, so no duplicate is reported.
    for (uint8_t kind : {plugin_kind_object, plugin_kind_ruleset, plugin_kind_game}) {
        plugin_def def = Record(kind, "ghost", "Ghost");
        Plugin_Process(&def);
    }
    EXPECT_TRUE(capture.lines.empty());
    // Each slot now holds a real entry.
    EXPECT_NE(obj_plugins["ghost"], nullptr);
    EXPECT_NE(rs_plugins["ghost"], nullptr);
    EXPECT_NE(game_plugins["ghost"], nullptr);

    // This deletes the three ghost entries before the unknown kinds are tried.
    Clear_Registries();
    // Values outside the three known kinds, including both ends of uint8_t's range. Each is
    // reported in turn, and none is filed.
    for (int kind : {0, 4, 200, 255}) {
        plugin_def def = Record(static_cast<uint8_t>(kind), "odd", "Odd");
        Plugin_Process(&def);
    }
    EXPECT_EQ(capture.lines, (std::vector<std::string>{Error_Text(source, process, 49, "Unknown plugin type 0"),
                                                       Error_Text(source, process, 49, "Unknown plugin type 4"),
                                                       Error_Text(source, process, 49, "Unknown plugin type 200"),
                                                       Error_Text(source, process, 49, "Unknown plugin type 255")}));
    EXPECT_TRUE(obj_plugins.empty());
    EXPECT_TRUE(rs_plugins.empty());
    EXPECT_TRUE(game_plugins.empty());

    capture.lines.clear();
    // A null record is ignored without any report.
    Plugin_Process(nullptr);
    EXPECT_TRUE(capture.lines.empty());
}

} // namespace
