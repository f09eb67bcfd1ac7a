// The updater's parsers (the checksum list, the response headers, its settings section) and how
// it finds a listed path in the installation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "patchling/http.h"
#include "patchling/list.h"
#include "patchling/settings.h"
#include "shared/report.h"
#include "support/servers.h"

namespace {

using namespace patchling;

// A path must start with "./" followed by something; a component of "." or "..", an empty
// component, a trailing slash, a backslash, a colon, tab or DEL is refused. "a..b" passes because
// only whole components count. 32 components after "./" are accepted, 33 are not.
TEST(ChecksumList, OnlyPathsThatStayInsideAreTaken) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"./pelldrift", true},
        {"./gfx/high/player.png", true},
        {"./a..b/.hidden", true},
        {"./", false},
        {".", false},
        {"pelldrift", false},
        {"/etc/passwd", false},
        {"../outside", false},
        {"./../outside", false},
        {"./gfx/../../outside", false},
        {"./gfx/./x", false},
        {"./gfx//x", false},
        {"./gfx/", false},
        {".//etc/passwd", false},
        {"./gfx\\..\\x", false},
        {"./c:x", false},
        {"./a\tb", false},
        {"./a\x7f", false},
        {"./a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/1/2/3/4/5/6", true},
        {"./a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/1/2/3/4/5/6/7", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Path_Safe(c.path), c.safe) << c.path;
}

// The hash is the text before the first colon and the path the rest, so "./b:c" keeps its colon
// and is refused.
TEST(ChecksumList, LinesSplitAtTheFirstColonAndLoseATrailingCr) {
    std::string text = "d41d8cd98f00b204e9800998ecf8427e:./a\r\n"
                       "0:./gone\n"
                       "\n"
                       ":./nohash\n"
                       "0:\n"
                       "garbage\n"
                       "0:../up\n"
                       "900150983cd24fb0d6963f7d28e17f72:./b:c\n"
                       "900150983cd24fb0d6963f7d28e17f72:./last";
    List list = List_Parse(text);
    // Blank lines and lines with an empty hash or empty path (":./nohash", "0:") vanish without a
    // record; a line with no colon goes to unsafe whole, a refused path goes there alone; the last
    // line needs no newline.
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].hash, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(list.entries[0].path, "./a");
    EXPECT_EQ(list.entries[1].hash, "0");
    EXPECT_EQ(list.entries[1].path, "./gone");
    EXPECT_EQ(list.entries[2].path, "./last");
    EXPECT_EQ(list.unsafe, (std::vector<std::string>{"garbage", "../up", "./b:c"}));
    EXPECT_TRUE(List_Parse("").entries.empty());
    EXPECT_TRUE(List_Parse("\n\n\r\n").entries.empty());
    EXPECT_TRUE(List_Parse("\n\n\r\n").unsafe.empty());
}

// Names are limited to 251 bytes and folder names to 255, and the whole path to 4091 bytes.
TEST(ChecksumList, PathsMustLeaveRoomForTheSideFiles) {
    const std::string name251(251, 'n'), name252(252, 'n'), folder255(255, 'd'), folder256(256, 'd');
    // Sixteen folders of 250 bytes and a name make a path of exactly the given size.
    auto sized = [](size_t size) {
        std::string path = ".";
        for (int i = 0; i < 16; ++i) path += "/" + std::string(250, 'd');
        // "." plus sixteen "/" and 250-byte folders is 4017 bytes; for 4091 the name gets 4091 -
        // 4017 - 1 = 73 bytes.
        return path + "/" + std::string(size - path.size() - 1, 'f');
    };
    const struct {
        std::string path;
        bool fits;
    } cases[] = {
        {"./" + name251, true},
        {"./" + name252, false},
        {"./" + folder255 + "/f", true},
        {"./" + folder256 + "/f", false},
        {"./a/" + name251, true},
        {"./a/" + name252, false},
        {sized(4091), true},
        {sized(4092), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Path_Fits(c.path), c.fits) << c.path.size() << " " << c.path.substr(0, 40);
    // "../" plus a 252-byte name lands in unsafe, not too_long, so the safety check comes before
    // the length check.
    List list = List_Parse("0:./" + name252 + "\n0:./" + name251 + "\n0:../" + name252 + "\n");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].path, "./" + name251);
    EXPECT_EQ(list.too_long, (std::vector<std::string>{"./" + name252}));
    EXPECT_EQ(list.unsafe, (std::vector<std::string>{"../" + name252}));
}

// Printable turns C0 bytes, DEL and C1 controls into lowercase \xNN. A C1 control is escaped
// whether it stands as a lone byte or as its two-byte UTF-8 form. Valid multibyte characters are
// kept even when their later bytes fall in 0x80 to 0x9f. In a cut-short or overlong sequence the
// lead byte stays and the stray later bytes are escaped. A lone 0xe9 stays as it is.
TEST(LogText, ControlBytesAreEscapedAndWholeCharactersKept) {
    const struct {
        const char* name;
        std::string text, logged;
    } cases[] = {
        {"plain", "./gfx/a b.png", "./gfx/a b.png"},
        {"C0 and DEL", "a\nb\x1b[2J\x7f", "a\\x0ab\\x1b[2J\\x7f"},
        {"an eight-bit CSI",
         "\x9b"
         "31m",
         "\\x9b31m"},
        {"every lone C1 byte", "\x80\x85\x9f", "\\x80\\x85\\x9f"},
        {"a C1 control in UTF-8",
         "\xc2\x9b"
         "31m\xc2\x85",
         "\\xc2\\x9b31m\\xc2\\x85"},
        {"characters whose later bytes lie in 0x80 to 0x9f", "\xc4\x80 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\xc4\x80 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"the first printable characters past the C1 range", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        {"a character cut short", "\xe2\x82", "\xe2\\x82"},
        {"an overlong form", "\xe0\x82\x9b", "\xe0\\x82\\x9b"},
        {"a lone Latin-1 letter", "caf\xe9", "caf\xe9"},
    };
    for (const auto& c : cases) EXPECT_EQ(report::Printable(c.text), c.logged) << c.name;
}

// Names are lowercased and values trimmed of spaces; a later duplicate replaces an earlier one
// ("server" ends as "b"); lines with no colon, an empty name or an empty value are dropped; colons
// after the first stay in the value; the unterminated last line still counts.
TEST(HttpHeaders, NamesIgnoreCaseAndBrokenLinesAreIgnored) {
    Http_Headers h =
        Http_ParseHeaders("Content-Length: 12\r\nETAG:  \"x\"  \r\nno colon here\r\n: novalue-name\r\nEmpty:\r\n"
                          "Server: a\r\nserver: b\r\nX-Odd:value:with:colons");
    EXPECT_EQ(h["content-length"], "12");
    EXPECT_EQ(h["etag"], "\"x\"");
    EXPECT_EQ(h["server"], "b");
    EXPECT_EQ(h["x-odd"], "value:with:colons");
    EXPECT_EQ(h.count("empty"), 0u);
    EXPECT_EQ(h.count(""), 0u);
    EXPECT_EQ(h.size(), 4u);
}

// Surrounding spaces are allowed, but a sign, hex or embedded space is not. Anything up to the
// full unsigned 64-bit range is accepted, 2^64 is refused. v starts at 7 and is compared only on
// success.
TEST(HttpHeaders, LengthsAreParsedStrictlyInto64Bits) {
    const struct {
        const char* text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {" 42 ", true, 42},
        {"9223372036854775807", true, 9223372036854775807ull},
        {"9999999999999999999", true, 9999999999999999999ull},
        {"18446744073709551616", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        uint64_t v = 7;
        EXPECT_EQ(Http_ParseLength(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    uint64_t first, last, total;
    // Format is "bytes first-last/total"; a total of "*" yields 0, and last below first or not
    // below total, another unit, an open end or "*" as the range fail.
    EXPECT_TRUE(Http_ParseRange("bytes 6-10/11", first, last, total));
    EXPECT_EQ(first, 6u);
    EXPECT_EQ(last, 10u);
    EXPECT_EQ(total, 11u);
    EXPECT_TRUE(Http_ParseRange("bytes 6-10/*", first, last, total));
    EXPECT_EQ(total, 0u);
    for (const char* bad : {"bytes 10-6/11", "bytes 6-10/10", "items 6-10/11", "bytes 6-/11", "bytes */11"})
        EXPECT_FALSE(Http_ParseRange(bad, first, last, total)) << bad;
}

// An HTTP/1.0 GET with Host and User-Agent; the extra header text is copied as given before the
// closing blank line. Space and % are percent-encoded while "./" stays.
TEST(HttpRequest, CarriesTheRangeAndAnEncodedPath) {
    EXPECT_EQ(Http_Request("h", "/pelldrift/.game_linux/./a b%.png", "Range: bytes=5-\r\n"),
              "GET /pelldrift/.game_linux/./a%20b%25.png HTTP/1.0\r\nHost: h\r\nUser-Agent: Patchling/0.1\r\n"
              "Range: bytes=5-\r\n\r\n");
    // Bytes outside ASCII, "?" and "#" are percent-encoded in uppercase hex.
    EXPECT_EQ(Http_PathEncode("/x/\xc3\xa9?#"), "/x/%C3%A9%3F%23");
    // An entity tag is refused when empty, when it holds CR, LF or another control byte, or at 300
    // bytes; a weak tag with a space passes.
    EXPECT_TRUE(Http_TagUsable("\"5f-1a2b\""));
    EXPECT_TRUE(Http_TagUsable("W/\"x y\""));
    EXPECT_FALSE(Http_TagUsable(""));
    EXPECT_FALSE(Http_TagUsable("\"a\"\r\nX: y"));
    EXPECT_FALSE(Http_TagUsable("\"\x01\""));
    EXPECT_FALSE(Http_TagUsable(std::string(300, 'a')));
}

TEST(HttpResponse, ChunksInAnySplitGiveTheSameParts) {
    const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nETag: \"t\"\r\n\r\nhello";
    // Splitting at every cut checks that the parser keeps partial lines across feed calls and
    // appends the body to the same string.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        Http_Response r;
        std::string body;
        r.feed(whole.data(), cut, body);
        r.feed(whole.data() + cut, whole.size() - cut, body);
        ASSERT_EQ(r.state, Http_Response::Body) << cut;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.reason, "OK");
        EXPECT_EQ(r.headers["etag"], "\"t\"");
        EXPECT_EQ(body, "hello") << cut;
    }
    Http_Response bare;
    std::string body;
    EXPECT_EQ(bare.feed("HTTP/1.0 200 OK\r\n\r\nx", 20, body), Http_Response::Body);
    EXPECT_EQ(body, "x");
}

// Fails on a version other than 1.0 or 1.1, a status not of three digits, a non-HTTP greeting, an
// unterminated 2000-byte status line, or a 40000-byte header line whether terminated or not; no
// body bytes come out.
TEST(HttpResponse, MalformedAndOversizedAnswersFail) {
    const std::string cases[] = {
        "HTTP/2 200 OK\r\n\r\n",
        "HTTP/1.1 20 OK\r\n\r\n",
        "HTTP/1.1 2000 OK\r\n\r\n",
        "SMTP ready\r\n\r\n",
        "HTTP/1.1 200 OK" + std::string(2000, 'x'),
        "HTTP/1.1 200 OK\r\nX: " + std::string(40000, 'x'),
        "HTTP/1.1 200 OK\r\nX: " + std::string(40000, 'x') + "\r\n\r\n",
    };
    for (const std::string& c : cases) {
        Http_Response r;
        std::string body;
        EXPECT_EQ(r.feed(c.data(), c.size(), body), Http_Response::Failed) << c.substr(0, 30);
        EXPECT_TRUE(body.empty());
    }
}

// Only the [patchling] section counts: the host under [pelldrift] and the port under [other] are
// ignored, the quotes and the trailing # comment are stripped, and warnpause fills warn_pause_ms.
TEST(PatchlingSettings, HostAndPortComeFromTheirSection) {
    testkit::TempDir dir;
    testkit::File_Write(dir / "pelldrift.ini",
                        "[pelldrift]\nhost = \"wrong\"\n\n[patchling]\nhost = \"127.0.0.1\" # local\nport = 8080\n"
                        "timeout = 3\nwarnpause = 0\n[other]\nport = 1\n");
    Settings s = Settings_Load(dir.path() + "/pelldrift.ini");
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.port, 8080);
    EXPECT_EQ(s.timeout_s, 3);
    EXPECT_EQ(s.warn_pause_ms, 0);

    // An out-of-range port, an unclosed quote and a nan timeout each leave the default, as does a
    // missing file.
    testkit::File_Write(dir / "bad.ini", "[patchling]\nport = 70000\nhost = \"unclosed\ntimeout = nan\n");
    Settings d = Settings_Load(dir.path() + "/bad.ini");
    EXPECT_EQ(d.host, default_host);
    EXPECT_EQ(d.port, 80);
    EXPECT_EQ(d.timeout_s, 20);
    EXPECT_EQ(Settings_Load(dir.path() + "/missing.ini").host, default_host);
}

TEST(ListedPaths, AreFoundWithoutFollowingALinkAtAnyStep) {
    testkit::TempDir dir;
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    // Path_Find resolves from the working directory, so the test moves into the temporary folder
    // and returns at the end.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testkit::File_Write("a/b/f", "f");
    testkit::File_Write("a/file", "file");
    // link points to a at the top level and a/blink points to b inside a.
    ASSERT_EQ(symlink("a", "link"), 0);
    ASSERT_EQ(symlink("b", "a/blink"), 0);
    const struct {
        const char* path;
        Path_Found found;
        const char* name;
    } cases[] = {
        {"./a/b/f", Path_Found::Found, "f"},
        {"a/b/f", Path_Found::Found, "f"},
        {"./f", Path_Found::Found, "f"},
        {"./link", Path_Found::Found, "link"},
        {"./a/missing/f", Path_Found::Missing, ""},
        {"./link/b/f", Path_Found::Crossed, ""},
        {"./a/blink/f", Path_Found::Crossed, ""},
        {"./a/file/f", Path_Found::Crossed, ""},
        {"/etc/passwd", Path_Found::Crossed, ""},
        {"./../f", Path_Found::Crossed, ""},
        {"./a/./b/f", Path_Found::Crossed, ""},
        {"./a//f", Path_Found::Crossed, ""},
        {"./", Path_Found::Crossed, ""},
    };
    // Both ways must give the same answers; Path_SetWay is global, so it is reset to Confined
    // afterwards.
    for (Path_Way way : {Path_Way::Confined, Path_Way::PerName}) {
        Path_SetWay(way);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            Path_At at;
            EXPECT_EQ(Path_Find(c.path, at), c.found);
            if (c.found != Path_Found::Found) continue;
            EXPECT_EQ(at.name, c.name);
            struct stat st;
            // Found means the folder was reached; the last name need not exist ("./f" fails
            // fstatat), and a link as the last name is not followed, so "./link" names the link
            // itself.
            EXPECT_EQ(fstatat(at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0, std::string(c.path) != "./f");
        }

        std::vector<std::string> made;
        // Created folders are recorded outermost first; a repeat creates nothing, and a path
        // through a link is refused before anything is made.
        EXPECT_EQ(Path_MakeFolders("./n1/n2", made), Path_Found::Found);
        EXPECT_EQ(made, (std::vector<std::string>{"n1", "n1/n2"}));
        std::vector<std::string> again;
        EXPECT_EQ(Path_MakeFolders("./n1/n2", again), Path_Found::Found);
        EXPECT_TRUE(again.empty());
        std::vector<std::string> through;
        EXPECT_EQ(Path_MakeFolders("./link/new", through), Path_Found::Crossed);
        EXPECT_TRUE(through.empty());
        EXPECT_FALSE(testkit::File_Exists("a/new"));
        testkit::File_Write("n1/kept", "k");
        // Only empty folders are removed: n1 survives while it holds a file and goes on the second
        // call.
        Path_RemoveEmpty(made);
        EXPECT_FALSE(testkit::File_Exists("n1/n2"));
        EXPECT_TRUE(testkit::File_Exists("n1/kept"));
        unlink("n1/kept");
        Path_RemoveEmpty(made);
        EXPECT_FALSE(testkit::File_Exists("n1"));
    }
    Path_SetWay(Path_Way::Confined);
    ASSERT_EQ(chdir(previous), 0);
}

} // namespace
