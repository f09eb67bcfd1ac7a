// The settings value and the configuration stores: conversions, what survives a save and a
// new start, hostile names and damaged files, and a save cut short by a kill.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/ini_roundtrip.h"
#include "support/reports.h"
#include "vorpane/backends.h"
#include "vorpane/ini_format.h"

namespace {

using Vorpane::Config::Base::ConfigKey;
using Vorpane::Config::Base::Core;
using Vorpane::Config::Base::Section;
namespace fs = std::filesystem;

// Wraps a number in a key of Number kind; with Str below, it keeps the tables short.
ConfigKey Num(double value) {
    ConfigKey key;
    key.AssignNumber(value);
    return key;
}

ConfigKey Str(const std::string& text) {
    ConfigKey key;
    key.AssignString(text);
    return key;
}

// Any kind other than Number and String is named unset; the name is used only in failure messages.
const char* KindName(ConfigKey::Kind kind) {
    return kind == ConfigKey::Number ? "number" : kind == ConfigKey::String ? "string" : "unset";
}

std::string Describe(const ConfigKey& key) { return std::string(KindName(key.GetKind())) + " " + key.ToString(); }

// Same kind and the very same value: numbers compared bit for bit, so -0 and the last digit count.
::testing::AssertionResult SameKey(const ConfigKey& expected, const ConfigKey& actual) {
    bool same = expected.GetKind() == actual.GetKind();
    if (same && expected.GetKind() == ConfigKey::Number) {
        double a = expected.ToNumber(), b = actual.ToNumber();
        // memcmp of the bits tells -0.0 from 0.0, which == would call equal. A one-ulp difference
        // fails like any other.
        same = std::memcmp(&a, &b, sizeof a) == 0;
    } else if (same && expected.GetKind() == ConfigKey::String) {
        same = expected.ToString() == actual.ToString();
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Describe(expected) << ", got " << Describe(actual);
}

::testing::AssertionResult SameSection(const Section& expected, const Section& actual) {
    // Equal sizes plus every expected name found in actual mean both hold the same names, so no
    // reverse pass is needed.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << expected.size() << " keys expected, got " << actual.size();
    for (const auto& key : expected) {
        auto it = actual.find(key.first);
        if (it == actual.end()) return ::testing::AssertionFailure() << "missing key \"" << key.first << "\"";
        ::testing::AssertionResult same = SameKey(key.second, it->second);
        // The first differing key ends the check, and the message gives its name and both values.
        if (!same) return ::testing::AssertionFailure() << "key \"" << key.first << "\": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

// Counts newline bytes. Each report the store writes to stderr is taken to be one line, so this
// counts reports.
int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// What a plain line-by-line reader relies on: outside a leading comment, no raw ; # or [ ] in a
// value and at most one raw =, whatever the names and texts hold.
::testing::AssertionResult PlainLines(const std::string& file) {
    std::istringstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines and lines starting with # are comments and need no check.
        if (line.empty() || line[0] == '#') continue;
        std::string raw;
        // A backslash and the byte after it are dropped, so only raw bytes are tested. For the
        // line a\=b = 1, the raw text is ab = 1, with one =.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\')
                ++i;
            else
                raw += line[i];
        }
        // A header is bracketed once escapes are dropped. Its inner text must hold no raw =, while
        // a key line must hold exactly one.
        bool header = raw.front() == '[' && raw.back() == ']';
        if (header) raw = raw.substr(1, raw.size() - 2);
        size_t equals = 0;
        for (char c : raw) {
            equals += c == '=';
            // Control bytes below 0x20 and 0x7f count as special too, so a newline inside a value
            // can only appear escaped.
            if (c == ';' || c == '#' || c == '[' || c == ']' || (unsigned char)c < 0x20 || c == 0x7f)
                return ::testing::AssertionFailure()
                       << "line " << number << " has a raw special byte: " << line.substr(0, 120);
        }
        if (equals != (header ? 0u : 1u))
            return ::testing::AssertionFailure()
                   << "line " << number << " has " << equals << " raw =: " << line.substr(0, 120);
    }
    return ::testing::AssertionSuccess();
}

// A String key converts to a number only when its text is a finite decimal, with surrounding
// whitespace and one sign allowed. Every other text in the table yields 0: hexadecimal, a comma,
// inf, nan and text that overflows a double. Numbers print in the shortest form that reads back,
// such as 0.1, 1e+300 or 0.30000000000000004.
TEST(ConfigKey, Conversions) {
    struct Case {
        const char* what;
        ConfigKey key;
        ConfigKey::Kind kind;
        double number;
        std::string text;
    };
    const Case cases[] = {
        {"default", ConfigKey(), ConfigKey::Unset, 0, ""},
        {"integer", Num(800), ConfigKey::Number, 800, "800"},
        {"tenth", Num(0.1), ConfigKey::Number, 0.1, "0.1"},
        {"negative", Num(-0.5), ConfigKey::Number, -0.5, "-0.5"},
        {"huge", Num(1e300), ConfigKey::Number, 1e300, "1e+300"},
        {"no short form", Num(0.1 + 0.2), ConfigKey::Number, 0.1 + 0.2, "0.30000000000000004"},
        {"decimal text", Str("37.9"), ConfigKey::String, 37.9, "37.9"},
        {"exponent text", Str("-2.5e3"), ConfigKey::String, -2500, "-2.5e3"},
        {"padded text", Str(" 42\t"), ConfigKey::String, 42, " 42\t"},
        {"plus sign", Str("+5"), ConfigKey::String, 5, "+5"},
        {"empty text", Str(""), ConfigKey::String, 0, ""},
        {"word", Str("keyboard.w"), ConfigKey::String, 0, "keyboard.w"},
        {"trailing junk", Str("12abc"), ConfigKey::String, 0, "12abc"},
        {"two signs", Str("+-5"), ConfigKey::String, 0, "+-5"},
        {"comma decimal", Str("1,5"), ConfigKey::String, 0, "1,5"},
        {"hexadecimal", Str("0x10"), ConfigKey::String, 0, "0x10"},
        {"infinity text", Str("inf"), ConfigKey::String, 0, "inf"},
        {"nan text", Str("nan"), ConfigKey::String, 0, "nan"},
        {"overflowing text", Str("1e999"), ConfigKey::String, 0, "1e999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.kind, c.key.GetKind());
        EXPECT_EQ(c.number, c.key.ToNumber());
        EXPECT_EQ(c.text, c.key.ToString());
        // Copy construction, and assignment over a key of another kind, must keep both kind and
        // exact value.
        ConfigKey copy(c.key);
        EXPECT_TRUE(SameKey(c.key, copy));
        ConfigKey assigned = Num(1);
        assigned = c.key;
        EXPECT_TRUE(SameKey(c.key, assigned));
    }
}

TEST(ConfigKey, NumberTextReadsBackExactly) {
    const double values[] = {0.1 + 0.2,
                             1.0 / 3,
                             -0.0,
                             9007199254740994.0,
                             9007199254740992.0 + 8,
                             DBL_MAX,
                             -DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             123456789.125,
                             std::nextafter(1.0, 2.0)};
    for (double value : values) {
        std::string text = Num(value).ToString();
        SCOPED_TRACE(text);
        EXPECT_TRUE(SameKey(Num(value), Num(Str(text).ToNumber())));
    }
}

TEST(ConfigKey, RefsSwitchKindKeepingValue) {
    ConfigKey text = Str("37.9");
    // NumberRef turns the key into a Number in place by parsing its text. The reference it returns
    // writes straight into the key.
    double& number = text.NumberRef();
    EXPECT_EQ(ConfigKey::Number, text.GetKind());
    EXPECT_EQ(37.9, number);
    number = 12;
    EXPECT_EQ(12, text.ToNumber());

    ConfigKey width = Num(800);
    // StringRef does the reverse: the number becomes its printed text, and edits to the reference
    // edit the key. So 800 with an appended 0 reads back as 8000.
    std::string& str = width.StringRef();
    EXPECT_EQ(ConfigKey::String, width.GetKind());
    EXPECT_EQ("800", str);
    str += "0";
    EXPECT_EQ(8000, width.ToNumber());

    ConfigKey unset_number, unset_text;
    // An unset key converts to 0 or to the empty text, and takes the kind of the ref asked for.
    EXPECT_EQ(0, unset_number.NumberRef());
    EXPECT_EQ(ConfigKey::Number, unset_number.GetKind());
    EXPECT_EQ("", unset_text.StringRef());
    EXPECT_EQ(ConfigKey::String, unset_text.GetKind());

    // A ref of the kind the key already has leaves the value alone.
    ConfigKey exact = Num(0.1 + 0.2);
    EXPECT_EQ(0.1 + 0.2, exact.NumberRef());
    ConfigKey padded = Str(" 7 ");
    EXPECT_EQ(" 7 ", padded.StringRef());

    // Reassigning the other kind drops the old value entirely.
    ConfigKey changed = Str("abc");
    // Switching to a Number replaces the text, and switching back to text keeps no number, so x
    // reads as 0.
    changed.AssignNumber(5);
    EXPECT_EQ("5", changed.ToString());
    changed.AssignString("x");
    EXPECT_EQ(0, changed.ToNumber());
}

TEST(MemoryStore, KeepsSectionsAsSet) {
    // Before Init the memory store reads as empty. It keeps its sections across Quit and Init on
    // the same object.
    std::unique_ptr<Core> store(Vorpane::Backends::NewMemoryConfig());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->GetSection("pelldrift").empty());
    ASSERT_TRUE(store->Init());
    // An unset key is stored as such and must come back unset, not as 0 or as empty text.
    Section first{{"width", Num(800)}, {"title", Str("x")}, {"grid_w", ConfigKey()}};
    store->SetSection("pelldrift_video", first);

    Section copy = store->GetSection("pelldrift_video");
    EXPECT_TRUE(SameSection(first, copy));
    copy["width"].AssignNumber(1);
    EXPECT_EQ(800, store->GetSection("pelldrift_video")["width"].ToNumber()) << "GetSection must give a copy";

    store->SetSection("pelldrift_video", Section{{"height", Num(600)}});
    EXPECT_TRUE(SameSection(Section{{"height", Num(600)}}, store->GetSection("pelldrift_video")))
        << "SetSection replaces the whole section";

    store->Quit();
    ASSERT_TRUE(store->Init());
    EXPECT_TRUE(SameSection(Section{{"height", Num(600)}}, store->GetSection("pelldrift_video")));
    EXPECT_TRUE(store->GetSection("unknown").empty());

    // A second memory store starts empty, so sections belong to the store object and are not
    // shared.
    std::unique_ptr<Core> other(Vorpane::Backends::NewMemoryConfig());
    other->Init();
    EXPECT_TRUE(other->GetSection("pelldrift_video").empty());
}

// Each test runs in a folder of its own, which is the current folder while it runs.
class IniStore : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelldrift-config-XXXXXX";
        // mkdtemp fills in the XXXXXX of a writable, NUL-terminated buffer, hence the vector copy.
        // TMPDIR is used when it is set and not empty; otherwise /tmp.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_TRUE(mkdtemp(buffer.data())) << std::strerror(errno);
        dir = buffer.data();
        previous = fs::current_path();
        // Making the new folder current lets the store's relative default file, pelldrift.ini,
        // land there.
        fs::current_path(dir);
    }

    void TearDown() override {
        // The previous folder is restored before the removal, so later tests start from where the
        // suite began.
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // EXPECT is used rather than ASSERT, since gtest's ASSERT macros only work in functions
    // returning void. On failure the caller gets a null store.
    std::unique_ptr<Core> Open() {
        std::unique_ptr<Core> store(Vorpane::Backends::NewIniConfig());
        EXPECT_TRUE(store);
        if (store) {
            EXPECT_TRUE(store->Init());
        }
        return store;
    }

    // Opens the store as a new start would, and returns what it reported while reading.
    std::string Reopen(std::unique_ptr<Core>& store) {
        ::testing::internal::CaptureStderr();
        // Init runs inside the capture, so any report about damaged lines or a refused file comes
        // back as the returned text. An empty string means a clean read.
        store = Open();
        return ::testing::internal::GetCapturedStderr();
    }

    std::string File() const { return dir + "/pelldrift.ini"; }

    // Binary mode writes the bytes as given, with no line-end translation, so CR, a byte order
    // mark and zero bytes reach the file exactly.
    void WriteFile(const std::string& bytes) const {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string dir;
    fs::path previous;
};

// Texts that collide with the file syntax, numbers that need every digit, and unset keys must all
// survive a save and a fresh read unchanged.
TEST_F(IniStore, ValuesKeepKindAndValueThroughANewStart) {
    std::string control_bytes;
    // All 32 control bytes plus 0x7f go into one value.
    for (int c = 0; c < 32; ++c) control_bytes += char(c);
    control_bytes += '\x7f';
    std::string long_text;
    // About 200 kB of lines, each holding a quote, =, ;, #, both brackets, a backslash and a
    // newline.
    for (int i = 0; long_text.size() < 200000; ++i) long_text += "chunk " + std::to_string(i) + " \"=;#[]\\\n";

    const Section values{
        {"zero", Num(0)},
        {"minus zero", Num(-0.0)},
        {"minus half", Num(-0.5)},
        {"width", Num(800)},
        {"tenth", Num(0.1)},
        {"huge", Num(1e300)},
        {"2^53+2", Num(9007199254740994.0)},
        {"2^53+8", Num(9007199254740992.0 + 8)},
        {"musicvol", Num(37.9)},
        {"max", Num(DBL_MAX)},
        {"tiniest", Num(std::numeric_limits<double>::denorm_min())},
        {"third", Num(1.0 / 3)},
        {"empty", Str("")},
        {"quotes", Str("say \"hi\"")},
        {"backslashes", Str("C:\\dir\\ \\\\ \\")},
        {"equals", Str("a=b=")},
        {"semicolon", Str("keyboard.;")},
        {"hash", Str("#not a comment")},
        {"brackets", Str("[section]")},
        {"newlines", Str("one\ntwo\n\nthree\n")},
        {"carriage return", Str("a\rb\r\n")},
        {"tab", Str("\tx\t")},
        {"control bytes", Str(control_bytes)},
        {"zero byte", Str(std::string("a\0b", 3))},
        {"utf-8", Str("Zo\xc3\xab \xe2\x98\x85 \xf0\x9f\x9a\x80")},
        {"high bytes", Str("\xff\xfe\x80")},
        {"spaces", Str("  padded  ")},
        {"number text", Str("800")},
        {"word unset", Str("unset")},
        {"long", Str(long_text)},
        {"grid_w", ConfigKey()},
        {"grid_h", ConfigKey()},
    };
    {
        // The store is dropped at the end of the block. SetSection alone has already written the
        // file, which QuitSavesAndInitReloads also relies on.
        std::unique_ptr<Core> store = Open();
        store->SetSection("values", values);
    }
    // Every special byte in names and texts must have been escaped, so a naive line reader still
    // sees one = per key line.
    EXPECT_TRUE(PlainLines(ReadFile()));
    std::unique_ptr<Core> store;
    EXPECT_EQ("", Reopen(store));
    EXPECT_TRUE(SameSection(values, store->GetSection("values")));
}

TEST_F(IniStore, HostileNamesRoundTrip) {
    // These names include every syntax byte, an empty name, a zero byte kept by the explicit
    // length 8, and non-ASCII bytes. Each name is used both as a section name and as a key name.
    const std::vector<std::string> names = {"keyboard.;",  "keyboard.=",
                                            "keyboard.#",  "keyboard.[",
                                            "keyboard.]",  "keyboard.\"",
                                            "keyboard.\\", "keyboard.left shift",
                                            "a=b",         "[x]",
                                            "line\nbreak", "cr\rhere",
                                            "tab\there",   "",
                                            " leading",    "trailing ",
                                            "#hash",       ";semi",
                                            "unset",       std::string("nul\0byte", 8),
                                            "\x01",        "Pl\xc3\xa4yer",
                                            "= 5",         "\"quoted\""};
    std::map<std::string, Section> sections;
    for (size_t s = 0; s < names.size(); ++s) {
        Section section;
        // Section s maps name k to the text of name (k + s) mod 24. So every section holds all 24
        // names as keys, and each key's text shifts from one section to the next.
        for (size_t k = 0; k < names.size(); ++k) section[names[k]] = Str(names[(k + s) % names.size()]);
        sections[names[s]] = section;
    }
    {
        std::unique_ptr<Core> store = Open();
        for (const auto& section : sections) store->SetSection(section.first, section.second);
    }
    EXPECT_TRUE(PlainLines(ReadFile()));
    std::unique_ptr<Core> store;
    EXPECT_EQ("", Reopen(store));
    for (const auto& section : sections) {
        SCOPED_TRACE("section \"" + section.first + "\"");
        EXPECT_TRUE(SameSection(section.second, store->GetSection(section.first)));
    }
}

TEST_F(IniStore, SectionsAreReplacedWholeAndReadAsCopies) {
    std::unique_ptr<Core> store = Open();
    // Before any save the file does not exist, so a missing section reads as empty.
    EXPECT_TRUE(store->GetSection("pelldrift").empty());
    store->SetSection("pelldrift", Section{{"ver", Num(6)}, {"ruleset", Str("maze")}});
    store->SetSection("controls.p1", Section{{"bomb", Str("keyboard.space")}});
    // This second SetSection of pelldrift drops ver and ruleset; only glow survives.
    store->SetSection("pelldrift", Section{{"glow", Num(1)}});
    Section copy = store->GetSection("pelldrift");
    // Editing the copy must reach neither the store nor the file.
    copy["ver"].AssignNumber(3);

    // Reopening reads what is on disk, so the checks below hold only if each SetSection wrote the
    // file.
    store = Open();
    EXPECT_TRUE(SameSection(Section{{"glow", Num(1)}}, store->GetSection("pelldrift")));
    EXPECT_TRUE(SameSection(Section{{"bomb", Str("keyboard.space")}}, store->GetSection("controls.p1")));
    EXPECT_TRUE(store->GetSection("highscores.maze").empty());
}

TEST_F(IniStore, QuitSavesAndInitReloads) {
    // Two stores share one file. The reader keeps what it read at its own Init and sees the
    // writer's save only after calling Init again.
    std::unique_ptr<Core> reader = Open();
    std::unique_ptr<Core> writer = Open();
    writer->SetSection("pelldrift", Section{{"ver", Num(6)}});
    EXPECT_TRUE(reader->GetSection("pelldrift").empty());
    ASSERT_TRUE(reader->Init());
    EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, reader->GetSection("pelldrift")));

    // Quit writes the store again, even if the file went missing after the last change.
    fs::remove(File());
    writer->Quit();
    std::unique_ptr<Core> fresh = Open();
    EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, fresh->GetSection("pelldrift")));
}

// Before Init the store works on memory alone: it neither reads the file nor writes it, even on
// Quit.
TEST_F(IniStore, BeforeInitOnlyMemory) {
    WriteFile("[pelldrift]\nver = 6\n");
    std::unique_ptr<Core> store(Vorpane::Backends::NewIniConfig());
    EXPECT_TRUE(store->GetSection("pelldrift").empty());
    store->SetSection("scratch", Section{{"a", Num(1)}});
    EXPECT_TRUE(SameSection(Section{{"a", Num(1)}}, store->GetSection("scratch")));
    store->Quit();
    EXPECT_EQ("[pelldrift]\nver = 6\n", ReadFile()) << "nothing may be written before Init";
    // Init then reads the file as it was written by hand.
    ASSERT_TRUE(store->Init());
    EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, store->GetSection("pelldrift")));
}

TEST_F(IniStore, FileStaysWhereItWasAtInit) {
    // The store gets custom.ini as a relative name, and the current folder changes after Init.
    fs::create_directory("elsewhere");
    std::unique_ptr<Core> store(Vorpane::Backends::NewIniConfig());
    store->settings["file"].AssignString("custom.ini");
    ASSERT_TRUE(store->Init());
    fs::current_path("elsewhere");
    // The save still goes to the folder that was current at Init, so the path is fixed then and
    // not at each save.
    store->SetSection("pelldrift", Section{{"ver", Num(6)}});
    EXPECT_TRUE(fs::exists(dir + "/custom.ini"));
    EXPECT_FALSE(fs::exists(dir + "/elsewhere/custom.ini"));
    EXPECT_FALSE(fs::exists(dir + "/pelldrift.ini"));
}

// Thirteen broken lines each give one report naming the file and line, and the good lines around
// them are kept. A byte order mark, CRLF line ends, comments after a value or a header, the word
// unset, and a last line with no newline are all accepted.
TEST_F(IniStore, DamagedLinesAreSkippedOneReportEach) {
    struct Bad {
        const char* line;
    };
    // Good lines are interleaved with broken ones; each broken one costs itself and nothing else.
    const std::string file = std::string("\xEF\xBB\xBF# written by hand\r\n") +
                             "orphan = 1\n" // 2: before any section
                             "[good]\r\n"
                             "a = 1\n"
                             "this line is junk\n" // 5
                             "b = \"two\" ; a comment\n"
                             "c = \"unterminated\n" // 7
                             "d = 12abc\n"          // 8
                             "e = bare words\n"     // 9
                             "f = unset\n"
                             "g = \"\\q\"\n"                  // 11: unknown escape
                             "h = \"\\x4\"\n"                 // 12: short hex escape
                             "  = 5\n"                        // 13: no name
                             "i = \"x\" junk\n"               // 14
                             + std::string("j\0k = 1\n", 8) + // 15: a zero byte
                             "k = \"raw\x01"
                             "control\"\n" // 16
                             "\n"
                             "   ; indented comment\n"
                             "[broken\n" // 19: and its keys go with it
                             "x = 1\n"
                             "y = 2\n"
                             "[\"good\"] trailing\n" // 22
                             "z = 3\n"
                             "[second] # fine\n"
                             "m = -0.5\n"
                             "last = \"kept\""; // no line end: a cut-off file
    WriteFile(file);
    std::unique_ptr<Core> store;
    std::string report = Reopen(store);
    EXPECT_EQ(13, Lines(report)) << report;
    for (int line : {2, 5, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19, 22})
        EXPECT_NE(std::string::npos, report.find("pelldrift.ini:" + std::to_string(line) + ":"))
            << "line " << line << " in:\n"
            << report;
    // Of section good only a, b and f stay: b loses its trailing comment and f stays unset.
    EXPECT_TRUE(
        SameSection((Section{{"a", Num(1)}, {"b", Str("two")}, {"f", ConfigKey()}}), store->GetSection("good")));
    EXPECT_TRUE(SameSection((Section{{"m", Num(-0.5)}, {"last", Str("kept")}}), store->GetSection("second")));
    EXPECT_TRUE(store->GetSection("broken").empty());

    // The next save leaves a clean file behind.
    store->SetSection("good", store->GetSection("good"));
    EXPECT_EQ("", Reopen(store));
    EXPECT_EQ(3u, store->GetSection("good").size());
}

TEST_F(IniStore, OverlongLineIsSkipped) {
    // One line runs 1000 bytes past longest_line, and the reader must skip to its end and go on.
    WriteFile("[s]\nbefore = 1\nhuge = \"" + std::string(Vorpane::Config::Ini::longest_line + 1000, 'a') +
              "\"\nafter = 2\n");
    std::unique_ptr<Core> store;
    std::string report = Reopen(store);
    EXPECT_EQ(1, Lines(report)) << report;
    EXPECT_NE(std::string::npos, report.find(":3:")) << report;
    EXPECT_TRUE(SameSection((Section{{"before", Num(1)}, {"after", Num(2)}}), store->GetSection("s")));
}

TEST_F(IniStore, KeysUnderAnOverlongHeaderStayOutOfTheSectionBefore) {
    // The overlong header is dropped with one report. Its keys must not merge into
    // pelldrift_video, where width = 20000 would replace 800.
    WriteFile("[pelldrift_video]\nwidth = 800\n[" + std::string(Vorpane::Config::Ini::longest_line + 1000, 'h') +
              "]\nwidth = 20000\nextra = 1\n"
              "[next]\nkept = 1\n");
    std::unique_ptr<Core> store;
    std::string report = Reopen(store);
    EXPECT_EQ(1, Lines(report)) << report.substr(0, 200);
    EXPECT_TRUE(SameSection(Section{{"width", Num(800)}}, store->GetSection("pelldrift_video")));
    // The next valid header ends the skipping.
    EXPECT_TRUE(SameSection(Section{{"kept", Num(1)}}, store->GetSection("next")));
}

TEST_F(IniStore, ValueTooLongToSaveIsReportedAndTheRestSaved) {
    std::unique_ptr<Core> store = Open();
    ::testing::internal::CaptureStderr();
    // 3 << 20 is 3 MiB of text in one value. The save reports it once and writes the rest, and the
    // run still holds the value in memory.
    store->SetSection("s", Section{{"huge", Str(std::string(3 << 20, 'a'))}, {"small", Num(3)}});
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, Lines(report)) << report;
    EXPECT_EQ(2u, store->GetSection("s").size()) << "this run still has the whole section";
    EXPECT_EQ("", Reopen(store));
    // A new start sees only what was written, so huge is absent.
    EXPECT_TRUE(SameSection(Section{{"small", Num(3)}}, store->GetSection("s")));
}

TEST_F(IniStore, RandomBytesNeverCrashAndKeepGoodLines) {
    // A fixed seed makes every failure repeat. Each round has 16 blocks, each up to 3999 random
    // bytes followed by a well-formed header and key.
    std::mt19937 random(20240611);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        for (int block = 0; block < 16; ++block) {
            int length = int(random() % 4000);
            for (int i = 0; i < length; ++i) bytes += char(random() & 0xff);
            // The leading newline ends whatever line the random bytes left open, so the header
            // starts a line of its own and the key beneath it must load.
            bytes += "\n[sec" + std::to_string(block) + "]\nkey = " + std::to_string(block) + "\n";
        }
        // Every other round ends in the middle of a line.
        if (round % 2) bytes += "[sec99]\nkey = \"cut";
        WriteFile(bytes);
        std::unique_ptr<Core> store;
        std::string report = Reopen(store);
        EXPECT_LE(Lines(report), 51);
        for (int block = 0; block < 16; ++block) {
            Section section = store->GetSection("sec" + std::to_string(block));
            // ASSERT ends the round before section["key"] could insert a missing key and compare
            // it.
            ASSERT_TRUE(section.count("key")) << "block " << block;
            // Each block's key must come back as a Number equal to the block index.
            EXPECT_TRUE(SameKey(Num(block), section["key"]));
        }
    }
}

// inf, nan, and numbers that overflow or underflow a double all read as Number 0 with no report.
// Saving HUGE_VAL or NaN also stores 0.
TEST_F(IniStore, NonFiniteNumbersReadAsZero) {
    WriteFile("[s]\na = inf\nb = -inf\nc = nan\nd = 1e999\ne = -nan\nf = infinity\ng = 1e-999\n");
    std::unique_ptr<Core> store;
    EXPECT_EQ("", Reopen(store));
    Section section = store->GetSection("s");
    ASSERT_EQ(7u, section.size());
    // The comparison is bit for bit, so -inf and -nan must give +0, not -0.
    for (const auto& key : section) EXPECT_TRUE(SameKey(Num(0), key.second)) << key.first;

    store->SetSection("t", Section{{"inf", Num(HUGE_VAL)}, {"nan", Num(std::nan(""))}});
    store = Open();
    EXPECT_TRUE(SameSection((Section{{"inf", Num(0)}, {"nan", Num(0)}}), store->GetSection("t")));
}

TEST_F(IniStore, FailedSaveKeepsTheOldFile) {
    // A folder at the temporary path makes the save fail. The old file must stay byte for byte as
    // it was, while memory holds the new value.
    std::unique_ptr<Core> store = Open();
    store->SetSection("pelldrift", Section{{"ver", Num(5)}});
    const std::string saved = ReadFile();

    // A folder where the temporary file belongs makes the save fail.
    fs::create_directory(File() + ".tmp");
    ::testing::internal::CaptureStderr();
    store->SetSection("pelldrift", Section{{"ver", Num(6)}});
    std::string report = ::testing::internal::GetCapturedStderr();
    // The failed save reports exactly once.
    EXPECT_EQ(1, Lines(report)) << report;
    EXPECT_EQ(saved, ReadFile());
    EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, store->GetSection("pelldrift")));

    fs::remove(File() + ".tmp");
    // With the folder gone, Quit saves what memory holds, which is ver 6.
    store->Quit();
    store = Open();
    EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, store->GetSection("pelldrift")));
}

TEST_F(IniStore, AFifoWhereTheTemporaryFileGoesFailsTheSaveWithoutHanging) {
    // A FIFO at the temporary path would block an open for writing until a reader appears, so the
    // save has to fail instead of waiting. The watchdog set up here guards against a hang.
    std::unique_ptr<Core> store = Open();
    store->SetSection("pelldrift", Section{{"ver", Num(5)}});
    const std::string saved = ReadFile();
    ASSERT_EQ(0, mkfifo((File() + ".tmp").c_str(), 0644));
    testkit::Watchdog watchdog(20, "a save beside a FIFO");
    ::testing::internal::CaptureStderr();
    store->SetSection("pelldrift", Section{{"ver", Num(6)}});
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, Lines(report)) << report;
    EXPECT_EQ(saved, ReadFile());
    // The failed save leaves the FIFO where it was.
    EXPECT_TRUE(fs::is_fifo(File() + ".tmp"));
}

TEST_F(IniStore, StaleTemporaryFileIsHarmless) {
    {
        std::ofstream junk(File() + ".tmp", std::ios::binary);
        junk << std::string(100000, 'x');
    }
    std::unique_ptr<Core> store = Open();
    store->SetSection("pelldrift", Section{{"ver", Num(6)}});
    // The save leaves no temporary file behind, and the reread shows none of the old bytes.
    EXPECT_FALSE(fs::exists(File() + ".tmp"));
    EXPECT_EQ("", Reopen(store));
    EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, store->GetSection("pelldrift")));
}

// The store file is a relative symlink into real/, with mode 0600. A save must write through the
// link, keep the link, and keep the target's mode.
TEST_F(IniStore, SaveKeepsPermissionsAndLinks) {
    WriteFile("[a]\nx = 1\n");
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory("real");
    fs::rename(File(), dir + "/real/pelldrift.ini");
    fs::create_symlink("real/pelldrift.ini", File());

    std::unique_ptr<Core> store = Open();
    store->SetSection("a", Section{{"x", Num(2)}});
    EXPECT_TRUE(fs::is_symlink(File()));
    struct stat st;
    ASSERT_EQ(0, stat((dir + "/real/pelldrift.ini").c_str(), &st));
    // Only the permission bits are compared.
    EXPECT_EQ(0600u, st.st_mode & 07777);
    store = Open();
    EXPECT_TRUE(SameSection(Section{{"x", Num(2)}}, store->GetSection("a")));
}

TEST_F(IniStore, UnreadableStoreIsNotOverwritten) {
    // A folder in place of the file cannot be read; the run must not replace it.
    fs::create_directory(File());
    std::unique_ptr<Core> store;
    std::string report = Reopen(store);
    // There is one report for the unreadable path, and nothing is loaded.
    EXPECT_EQ(1, Lines(report)) << report;
    EXPECT_TRUE(store->GetSection("pelldrift").empty());
    // This run's set and Quit stay in memory. The folder survives and no temporary file is left.
    store->SetSection("pelldrift", Section{{"ver", Num(6)}});
    store->Quit();
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_FALSE(fs::exists(File() + ".tmp"));
    EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, store->GetSection("pelldrift")));
}

// The section has 3001 keys: version plus 3000 texts that each name the version. A file mixing two
// saves therefore matches neither.
Section BigSection(int version) {
    Section section;
    section["version"].AssignNumber(version);
    for (int i = 0; i < 3000; ++i)
        section["key." + std::to_string(i)].AssignString("version " + std::to_string(version) + " of key " +
                                                         std::to_string(i) + " with some padding \"=;#\n");
    return section;
}

// A FIFO, a device, a link to either, or a file over 1 MiB is refused at Init with one report
// giving the reason. A later save never replaces it.
TEST_F(IniStore, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> make;
        const char* why;
    };
    // /dev/zero never ends and /dev/null is a character device, so neither counts as a regular
    // file.
    const Case cases[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(0, mkfifo(f.c_str(), 0644)); }, "not a regular file"},
        {"a link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
        {"a link to /dev/null", [](const std::string& f) { fs::create_symlink("/dev/null", f); }, "not a regular file"},
        {"a link to a FIFO",
         [](const std::string& f) {
             // The link points at a FIFO beside the store, which the next case removes first.
             ASSERT_EQ(0, mkfifo((f + ".fifo").c_str(), 0644));
             fs::create_symlink(f + ".fifo", f);
         },
         "not a regular file"},
        {"a file over the size cap",
         [](const std::string& f) {
             // The file is made 2^20 + 1 bytes long, one byte over the 1 MiB cap.
             int fd = open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(0, ftruncate(fd, (off_t(1) << 20) + 1)); // sparse: no disk is filled
             close(fd);
         },
         "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a clean path; fs::remove just returns false for names that do not
        // exist.
        fs::remove(File());
        fs::remove(File() + ".fifo");
        c.make(File());
        struct stat before;
        // lstat describes the path itself, not a link's target, so the checks at the end show
        // whether the path was replaced.
        ASSERT_EQ(0, lstat(File().c_str(), &before));
        testkit::Watchdog watchdog(20, std::string("a settings store that is ") + c.what);
        std::unique_ptr<Core> store;
        std::string report = Reopen(store);
        EXPECT_EQ(1, Lines(report)) << report;
        EXPECT_NE(std::string::npos, report.find(c.why)) << report;
        EXPECT_TRUE(store->GetSection("pelldrift").empty());

        // This run keeps its settings in memory, through a restart of the core too, which says
        // nothing new about the same store.
        store->SetSection("pelldrift", Section{{"ver", Num(6)}});
        store->Quit();
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(store->Init());
        EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(SameSection(Section{{"ver", Num(6)}}, store->GetSection("pelldrift")));
        store->Quit();

        struct stat after;
        ASSERT_EQ(0, lstat(File().c_str(), &after));
        // Mode, inode and size must all be unchanged; renaming a new file into place would give
        // the path a new inode.
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_size, after.st_size);
        EXPECT_FALSE(fs::exists(File() + ".tmp"));
    }
}

TEST_F(IniStore, AStoreOfGoodLinesIsReadUpToTheSizeCapAndRefusedBeyond) {
    // A store hundreds of times larger than a real one is damage: reading it line by line would
    // hold up the start for minutes. Up to the cap it is still read whole.
    const size_t cap = size_t(1) << 20;
    struct Case {
        size_t size;
        bool read;
    };
    const Case cases[] = {{cap, true}, {cap + 1, false}, {cap * 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes = "[pelldrift]\nver = 6\n[filler]\n";
        // Key lines fill the file to within 40 bytes of the target size.
        for (int i = 0; bytes.size() + 40 < c.size; ++i) bytes += "k" + std::to_string(i) + " = 1\n";
        // A comment lands the file on the size exactly.
        bytes += "#" + std::string(c.size - bytes.size() - 2, 'x') + "\n";
        // The comment adds #, size - current - 2 bytes of x, and a newline, which fills the gap
        // exactly: a 36-byte gap gives #, 34 x and the newline.
        ASSERT_EQ(bytes.size(), c.size);
        WriteFile(bytes);
        std::unique_ptr<Core> store;
        std::string report = Reopen(store);
        if (c.read) {
            // Only the first 200 bytes are shown on failure.
            EXPECT_EQ("", report.substr(0, 200));
            EXPECT_EQ(6, store->GetSection("pelldrift")["ver"].ToNumber());
        } else {
            EXPECT_EQ(1, Lines(report)) << report.substr(0, 200);
            EXPECT_NE(std::string::npos, report.find("larger than 1 MiB")) << report.substr(0, 200);
            EXPECT_TRUE(store->GetSection("pelldrift").empty());
            // Refused, it is never replaced, though this run saves.
            store->SetSection("pelldrift", Section{{"ver", Num(7)}});
            store->Quit();
            // The refused file is still byte for byte what was written.
            EXPECT_EQ(bytes, ReadFile());
        }
    }
}

TEST_F(IniStore, RoundTripHoldsAtTheLineBound) {
    // Each line is judged by what it becomes when written back: a line that would grow past the
    // bound is skipped when read (one report), instead of being read and then dropped, with its
    // whole section when it is the header, by the next save.
    const size_t bound = Vorpane::Config::Ini::longest_line;
    auto name = [](size_t n) { return std::string(n, 'n'); };
    auto text = [](size_t n) { return std::string(n, 'x'); };
    struct Case {
        const char* what;
        std::string lines; // after "[s]"
        bool kept;
    };
    // k = "…" with text(bound - 6) is bound bytes exactly. A tab or = inside is written as two
    // bytes, so bound - 7 of text plus one of them writes bound + 1. A name of bound - 4 with =1
    // writes as name = 1, which is bound. 1e9 grows by two to 1e+09. The tab header reads at bound
    // and writes at bound + 1.
    const Case cases[] = {
        {"a text exactly at the bound", "k = \"" + text(bound - 6) + "\"", true},
        {"a text one byte over", "k = \"" + text(bound - 5) + "\"", false},
        {"a raw tab that will be written as two bytes", "k = \"" + text(bound - 7) + "\t\"", false},
        {"a raw = that will be written as two bytes", "k = \"" + text(bound - 7) + "=\"", false},
        {"the same tab one byte shorter", "k = \"" + text(bound - 8) + "\t\"", true},
        {"k=1 written with spaces, at the bound", name(bound - 4) + "=1", true},
        {"k=1 written with spaces, over it", name(bound - 3) + "=1", false},
        {"1e9 written as 1e+09", name(bound - 6) + " = 1e9", false},
        {"1e9 written as 1e+09, at the bound", name(bound - 8) + " = 1e9", true},
        {"a header that would grow", "[\"" + text(bound - 5) + "\t\"]\nk = 1", false},
        {"a header at the bound", "[" + name(bound - 2) + "]\nk = 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("[s]\nbefore = 1\n" + c.lines + "\n[t]\nafter = 2\n");
        std::unique_ptr<Core> store;
        std::string report = Reopen(store);
        // A skipped line gives one report. A skipped header takes its key k with it, with no
        // report of its own.
        EXPECT_EQ(c.kept ? 0 : 1, Lines(report)) << report.substr(0, 200);
        Section s = store->GetSection("s");
        // The line before the tested one always loads.
        EXPECT_EQ(s.count("before"), 1u);

        // Save and load again: everything that was loaded is still there.
        std::map<std::string, Section> loaded;
        for (const char* section : {"s", "t"}) loaded[section] = store->GetSection(section);
        ::testing::internal::CaptureStderr();
        // Quit saves everything that was loaded and must refuse none of it, so the read and the
        // save agree on the bound.
        store->Quit();
        EXPECT_EQ("", ::testing::internal::GetCapturedStderr()) << "the save refused what was read";
        EXPECT_EQ("", Reopen(store));
        for (auto& section : loaded) EXPECT_TRUE(SameSection(section.second, store->GetSection(section.first)));
        EXPECT_TRUE(SameSection(Section{{"after", Num(2)}}, store->GetSection("t")));
        size_t longest = 0;
        std::istringstream in(ReadFile());
        // No line in the saved file may exceed the bound.
        for (std::string line; std::getline(in, line);) longest = std::max(longest, line.size());
        EXPECT_LE(longest, bound);
    }
}

// A value too long to save is held back: the file keeps its last saved value, while the other keys
// of the section are still saved.
TEST_F(IniStore, ValueTooLongToSaveKeepsTheLastSavedOne) {
    std::unique_ptr<Core> store = Open();
    store->SetSection("pelldrift", Section{{"lastname", Str("Alice")}, {"ver", Num(6)}});
    // This text is 1100000 bytes, more than a line may hold.
    const std::string huge(1100000, 'B');
    ::testing::internal::CaptureStderr();
    store->SetSection("pelldrift", Section{{"lastname", Str(huge)}, {"ver", Num(7)}});
    store->SetSection("other", Section{{"a", Num(1)}});
    store->Quit();
    std::string report = ::testing::internal::GetCapturedStderr();
    // Told once, though three saves still held it.
    EXPECT_EQ(1, Lines(report)) << report.substr(0, 300);
    EXPECT_NE(std::string::npos, report.find("keeps its last saved value")) << report.substr(0, 300);
    EXPECT_EQ(huge, store->GetSection("pelldrift")["lastname"].ToString()) << "this run keeps what it was given";

    std::unique_ptr<Core> reread;
    EXPECT_EQ("", Reopen(reread));
    // The file has Alice from the earlier save and ver 7 from the save that held the value back.
    EXPECT_TRUE(SameSection((Section{{"lastname", Str("Alice")}, {"ver", Num(7)}}), reread->GetSection("pelldrift")));

    // A value that fits again is saved, and a later refusal is told again.
    store->SetSection("pelldrift", Section{{"lastname", Str("Bob")}});
    ::testing::internal::CaptureStderr();
    // Once Bob has been saved, the refusal counts as new, so it is reported again.
    store->SetSection("pelldrift", Section{{"lastname", Str(huge)}});
    EXPECT_EQ(1, Lines(::testing::internal::GetCapturedStderr()));
    EXPECT_EQ("", Reopen(reread));
    EXPECT_EQ("Bob", reread->GetSection("pelldrift")["lastname"].ToString());
}

// A child saves the 3001-key section under a 4096-byte file size limit. It must report settings
// not saved and exit normally, and the parent's file must be unchanged with no temporary file
// left.
TEST_F(IniStore, SaveOverAFileSizeLimitFailsAndKeepsTheStore) {
    std::unique_ptr<Core> store = Open();
    store->SetSection("pelldrift", Section{{"ver", Num(6)}});
    const std::string saved = ReadFile();
    std::string log = dir + "/child.log";
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child's stderr goes to child.log so the parent can count its reports.
        dup2(fd, 2);
        // Far below the store about to be written, far above the log's few lines.
        struct rlimit limit = {4096, 4096};
        // Past RLIMIT_FSIZE a write fails, and by default SIGXFSZ ends the process. The WIFEXITED
        // check below requires the child to survive it.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::unique_ptr<Core> limited(Vorpane::Backends::NewIniConfig());
        limited->Init();
        limited->SetSection("big", BigSection(1));
        // _exit skips the test framework's exit handlers in the child. The exit code says whether
        // memory still holds all 3001 keys.
        _exit(limited->GetSection("big").size() == 3001 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status));
    std::string report = testkit::ReadFile(log);
    EXPECT_EQ(1, Lines(report)) << report;
    EXPECT_NE(std::string::npos, report.find("settings not saved")) << report;
    EXPECT_EQ(saved, ReadFile());
    EXPECT_FALSE(fs::exists(File() + ".tmp"));
}

// Runs batches of 100 random inputs through the round-trip check until the time is spent. The
// do-while runs at least one batch, even at 0 seconds.
TEST(IniFormat, RandomFilesRoundTrip) {
    // A few seconds in the suite; PELLDRIFT_FUZZ_SECONDS and PELLDRIFT_FUZZ_SEED make it a long
    // run by hand (scripts/fuzz-settings.sh).
    double seconds = std::atof(testkit::Env("PELLDRIFT_FUZZ_SECONDS", "2").c_str());
    uint64_t seed = std::strtoull(testkit::Env("PELLDRIFT_FUZZ_SEED", "20261215").c_str(), nullptr, 10);
    std::mt19937_64 random(seed);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0;
    do {
        for (int i = 0; i < 100; ++i, ++runs) {
            std::string input = ini_fuzz::RandomInput(random);
            std::string failure = ini_fuzz::Check(reinterpret_cast<const uint8_t*>(input.data()), input.size());
            // Check returns an empty string on success. The failure message carries the seed and
            // run count needed to replay the input.
            ASSERT_EQ("", failure) << "seed " << seed << ", run " << runs << ", input (" << input.size()
                                   << " bytes): " << ::testing::PrintToString(input);
        }
    } while (std::chrono::steady_clock::now() < end);
    std::printf("%ld random settings files checked (seed %llu)\n", runs, static_cast<unsigned long long>(seed));
}

// A child saves big over and over, and the parent kills it after growing delays. After each kill
// the file must read cleanly and keep pelldrift intact. It must also hold one whole version of
// big, never older than the last one seen.
TEST_F(IniStore, KillDuringSavesNeverLosesTheStore) {
    const Section other{{"ver", Num(6)}, {"ruleset", Str("maze")}};
    {
        std::unique_ptr<Core> store = Open();
        store->SetSection("pelldrift", other);
        store->SetSection("big", BigSection(0));
    }
    int newest = 0;
    auto kill_once = [&](int delay_us) {
        SCOPED_TRACE(delay_us);
        pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            alarm(20); // never outlive a parent that failed to kill
            std::unique_ptr<Core> store(Vorpane::Backends::NewIniConfig());
            store->Init();
            // Each child continues from the version on disk, so versions rise from one kill to the
            // next.
            int version = int(store->GetSection("big")["version"].ToNumber());
            for (;;) store->SetSection("big", BigSection(++version));
        }
        usleep(useconds_t(delay_us));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        // Any other end of the child, the alarm included, fails the test.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        std::unique_ptr<Core> store;
        EXPECT_EQ("", Reopen(store));
        EXPECT_TRUE(SameSection(other, store->GetSection("pelldrift")));
        Section big = store->GetSection("big");
        int version = int(big["version"].ToNumber());
        // A version may repeat when no save finished before the kill, but it may never go back.
        EXPECT_GE(version, newest);
        newest = version;
        // Rebuilding BigSection(version) and comparing every key catches a file that mixes two
        // saves.
        EXPECT_TRUE(SameSection(BigSection(version), big)) << "version " << version;
    };
    // Delays run from 0 to 50 ms, given in microseconds.
    for (int delay_us : {0, 300, 1000, 2500, 4000, 6000, 9000, 12000, 18000, 25000, 35000, 50000}) kill_once(delay_us);
    // A slow build (sanitizers, a loaded machine) may not finish one save within those delays:
    // wait longer until one has landed, so the check below is about the store, not the clock.
    for (int delay_us = 100000; newest == 0 && delay_us <= 3200000; delay_us *= 2) kill_once(delay_us);
    // The doubling loop waits 0.1, 0.2, 0.4, 0.8, 1.6 and then 3.2 s at most, stopping once newest
    // rises. Zero here means no save ever finished.
    EXPECT_GT(newest, 0) << "the child never finished a save";
}

} // namespace
