// Downloads and whole update runs against a scripted server on loopback: what ends up
// installed, which side files stay for a resume, what is left alone, and how a run ends, for
// whole, resumed, broken, slow and hostile answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

#include "patchling/gui.h"
#include "patchling/http.h"
#include "patchling/md5.h"
#include "patchling/update.h"
#include "support/servers.h"

namespace {

using namespace patchling;
using testkit::Drip;
using testkit::File_Exists;
using testkit::Hang;
using testkit::Pause;
using testkit::ReadFile;
using testkit::Reset;
using testkit::Send;
using testkit::Step;

// Stands for a side file or installed file that does not exist, before or after a case, so the
// table rows read as words rather than bare nulls.
const char* const absent = nullptr;

// One download case: the side files laid down first, the server's answers, and everything expected
// afterwards. The rows of the table list their values in this field order.
struct Scenario {
    const char* name;
    const char* tmp; // side files before the download (absent: none)
    // What f.tag holds before the download. A side file counts for a resume only when both f.tmp
    // and f.tag are there.
    const char* tag;
    std::vector<std::vector<Step>> answers; // one script per connection
    const char* fatal;                      // "" when the download succeeds
    const char* installed;                  // ./f afterwards; it holds "old" before
    // What f.tmp must hold afterwards, or absent when it must be gone. A failure partway through
    // the body keeps the bytes that came, ready for a resume.
    const char* tmp_after;
    // What f.tag must hold afterwards, or absent. A tag is kept only beside a kept f.tmp, and only
    // when the server sent one that could be stored.
    const char* tag_after;
    // The number of requests the server must have seen, one per connection. This shows whether a
    // refused resume was retried once from the start.
    size_t connections;
    const char* first_request_has; // a line the first request must carry ("" for none)
};

// The headers must each end in CRLF; the CRLF added here closes the head. For example, Ok("",
// "new") gives "HTTP/1.1 200 OK\r\n\r\nnew".
std::string Ok(const std::string& headers, const std::string& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body;
}

// A plain substring search for this also matches inside "If-Range:", so finding no match proves
// the request asked for neither a range nor a conditional range.
const std::string range_field = "Range:";

class Download : public testing::Test {
protected:
    // The working directory belongs to the whole process, so it is saved and then moved into this
    // test's own folder. Every relative path below ("f", "f.tmp") then lands there.
    void SetUp() override {
        // getcwd fails when the path does not fit the 4096-byte buffer, and the assert then stops
        // the test before any chdir.
        ASSERT_TRUE(getcwd(previous, sizeof previous));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        Gui_SetWarnPause(0);
    }
    // The directory must be left before the fixture is destroyed. The TempDir member goes with the
    // fixture, after TearDown, so the process never sits in a removed folder.
    void TearDown() override { ASSERT_EQ(chdir(previous), 0); }
    testkit::TempDir dir;
    char previous[4096];
};

TEST_F(Download, ScenarioTable) {
    // A single header of about 40 kB, far past what the client accepts for a head. The "oversized
    // headers" row expects this to be refused.
    const std::string big_header = "X-Pad: " + std::string(40000, 'p') + "\r\n";
    // Worked rows: with "hello " (6 bytes) and tag "v1" on disk, the request asks "Range:
    // bytes=6-" and the 206 for 6-10/11 appends "world". The script list has one entry fewer than
    // the connections in "416 twice", so the last script answers the retry too. In "a 206 whose
    // length disagrees with its range", bytes 6-10 are 5 bytes but Content-Length says 3, so the
    // client starts over. "answer in pieces" splits the head mid-token and across a CRLF, and uses
    // HTTP/1.0 with a lowercase header name.
    const Scenario cases[] = {
        {"whole file",
         absent,
         absent,
         {{Send(Ok("Content-Length: 5\r\nETag: \"v1\"\r\n", "fresh"))}},
         "",
         "fresh",
         absent,
         absent,
         1,
         ""},
        {"resumed with 206",
         "hello ",
         "\"v1\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Length: 5\r\nContent-Range: bytes 6-10/11\r\n"
                "ETag: \"v1\"\r\n\r\nworld")}},
         "",
         "hello world",
         absent,
         absent,
         1,
         "Range: bytes=6-\r\n"},
        {"resume answered by the whole file",
         "stale",
         "\"v0\"",
         {{Send(Ok("Content-Length: 11\r\nETag: \"v1\"\r\n", "hello world"))}},
         "",
         "hello world",
         absent,
         absent,
         1,
         "If-Range: \"v0\"\r\n"},
        {"a .tmp without its tag starts over",
         "stale",
         absent,
         {{Send(Ok("Content-Length: 3\r\n", "new"))}},
         "",
         "new",
         absent,
         absent,
         1,
         ""},
        {"416 once, then the whole file",
         "toolong",
         "\"v1\"",
         {{Send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n")},
          {Send(Ok("Content-Length: 3\r\n", "new"))}},
         "",
         "new",
         absent,
         absent,
         2,
         "Range: bytes=7-\r\n"},
        {"416 twice",
         "toolong",
         "\"v1\"",
         {{Send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n")}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         2,
         ""},
        {"404",
         absent,
         absent,
         {{Send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"206 to a fresh request",
         absent,
         absent,
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-2/3\r\n\r\nnew")}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"close before the status line", absent, absent, {{}}, "Invalid HTTP Response", "old", absent, absent, 1, ""},
        {"close within the status line",
         absent,
         absent,
         {{Send("HTTP/1.1 20")}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"close within the headers",
         absent,
         absent,
         {{Send("HTTP/1.1 200 OK\r\nContent-Len")}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"close within the body keeps what came for a resume",
         absent,
         absent,
         {{Send(Ok("Content-Length: 10\r\nETag: \"v2\"\r\n", "part"))}},
         "Invalid HTTP Response",
         "old",
         "part",
         "\"v2\"",
         1,
         ""},
        {"a resumed part cut short grows the side file",
         "he",
         "\"v2\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2-9/10\r\nETag: \"v2\"\r\n\r\nll")}},
         "Invalid HTTP Response",
         "old",
         "hell",
         "\"v2\"",
         1,
         "Range: bytes=2-\r\n"},
        {"a length longer than the body",
         absent,
         absent,
         {{Send(Ok("Content-Length: 99\r\n", "short"))}},
         "Invalid HTTP Response",
         "old",
         "short",
         absent,
         1,
         ""},
        {"bytes past the length are dropped",
         absent,
         absent,
         {{Send(Ok("Content-Length: 3\r\n", "newEXTRA"))}},
         "",
         "new",
         absent,
         absent,
         1,
         ""},
        {"no length: the close ends the body",
         absent,
         absent,
         {{Send(Ok("", "new"))}},
         "",
         "new",
         absent,
         absent,
         1,
         ""},
        {"a length that is not a number",
         absent,
         absent,
         {{Send(Ok("Content-Length: 3x\r\n", "new"))}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"a length beyond 64 bits",
         absent,
         absent,
         {{Send(Ok("Content-Length: 184467440737095516160\r\n", "new"))}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"oversized headers",
         absent,
         absent,
         {{Send(Ok(big_header, "new"))}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"silence after the request", absent, absent, {{Hang()}}, "Connection Timed Out", "old", absent, absent, 1, ""},
        {"silence within the body",
         absent,
         absent,
         {{Send(Ok("Content-Length: 9\r\nETag: \"s\"\r\n", "abc")), Hang()}},
         "Connection Timed Out",
         "old",
         "abc",
         "\"s\"",
         1,
         ""},
        {"a 206 for another range starts over once",
         "hello ",
         "\"v1\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-10/11\r\nContent-Length: 11\r\n\r\n"
                "hello world")},
          {Send(Ok("Content-Length: 11\r\n", "hello world"))}},
         "",
         "hello world",
         absent,
         absent,
         2,
         "Range: bytes=6-\r\n"},
        {"a 206 whose length disagrees with its range",
         "hello ",
         "\"v1\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 6-10/11\r\nContent-Length: 3\r\n\r\nwor")},
          {Send(Ok("Content-Length: 3\r\n", "new"))}},
         "",
         "new",
         absent,
         absent,
         2,
         ""},
        {"answer in pieces",
         absent,
         absent,
         {{Send("HTTP/1.0 2"), Pause(30), Send("00 OK\r\ncontent-length: 3\r"), Pause(30), Send("\n\r\nn"), Pause(30),
           Send("ew")}},
         "",
         "new",
         absent,
         absent,
         1,
         ""},
        {"a tag with control bytes is not kept",
         absent,
         absent,
         {{Send(Ok("Content-Length: 9\r\nETag: \"a\x01\"\r\n", "abc"))}},
         "Invalid HTTP Response",
         "old",
         "abc",
         absent,
         1,
         ""},
        {"a chunked answer",
         absent,
         absent,
         {{Send(Ok("Transfer-Encoding: chunked\r\n", "3\r\nnew\r\n0\r\n\r\n"))}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"a chunked answer with a length",
         absent,
         absent,
         {{Send(Ok("Content-Length: 3\r\ntransfer-encoding: chunked\r\n", "3\r\nnew\r\n0\r\n\r\n"))}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"any transfer coding",
         absent,
         absent,
         {{Send(Ok("Transfer-Encoding: identity\r\n", "new"))}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"two lengths that differ",
         absent,
         absent,
         {{Send(Ok("Content-Length: 3\r\nContent-Length: 5\r\n", "newer"))}},
         "Invalid HTTP Response",
         "old",
         absent,
         absent,
         1,
         ""},
        {"two lengths that agree",
         absent,
         absent,
         {{Send(Ok("Content-Length: 3\r\nContent-Length: 3\r\n", "new"))}},
         "",
         "new",
         absent,
         absent,
         1,
         ""},
        {"a tag in another case is kept",
         absent,
         absent,
         {{Send(Ok("Content-Length: 9\r\netag: \"lower\"\r\n", "abc"))}},
         "Invalid HTTP Response",
         "old",
         "abc",
         "\"lower\"",
         1,
         ""},
    };
    // Every case starts from the same ground: f holds "old", and the side files are removed
    // (unlink just fails when they are absent). Then only this row's side files are written, so no
    // case leaks into the next.
    for (const Scenario& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::File_Write("f", "old");
        unlink("f.tmp");
        unlink("f.tag");
        if (c.tmp) testkit::File_Write("f.tmp", c.tmp);
        if (c.tag) testkit::File_Write("f.tag", c.tag);
        testkit::ScriptedServer server(c.answers);
        Http_Server peer;
        peer.host = "127.0.0.1";
        peer.port = server.Port();
        // The connect limit is generous because the server is on loopback and already listening
        // once its constructor returns Port().
        peer.connect_ms = 2000;
        // Long enough that a busy machine's late server thread is no silence; the silent cases
        // still end in a second.
        peer.idle_ms = 1000;
        // Timing the call bounds the silent rows. With 1000 ms of idle allowed, a missing timeout
        // shows up as this 15 s check failing instead of the test hanging.
        auto start = std::chrono::steady_clock::now();
        // The remote path keeps its "./" as given, and the request line checked below must carry
        // it unchanged.
        Http_Result r = Http_Download(peer, "/pelldrift/.game_linux/./f", "./f");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the silence never timed out";
        // A download succeeds exactly when the row names no fatal message; *c.fatal == 0 tests for
        // the empty string.
        EXPECT_EQ(r.ok, *c.fatal == 0);
        EXPECT_EQ(r.fatal, c.fatal);
        EXPECT_EQ(testkit::ReadFile("f"), c.installed);
        // The side file must exist exactly when the row gives it contents. Its contents are
        // compared only then, because reading an absent file would say nothing.
        EXPECT_EQ(testkit::File_Exists("f.tmp"), c.tmp_after != nullptr);
        if (c.tmp_after) {
            EXPECT_EQ(testkit::ReadFile("f.tmp"), c.tmp_after);
        }
        EXPECT_EQ(testkit::File_Exists("f.tag"), c.tag_after != nullptr);
        if (c.tag_after) {
            EXPECT_EQ(testkit::ReadFile("f.tag"), c.tag_after);
        }
        std::vector<std::string> requests = server.Requests();
        EXPECT_EQ(requests.size(), c.connections);
        // No request means no head to check. This skips the request assertions below rather than
        // indexing an empty vector.
        if (requests.empty()) continue;
        // The exact opening of every first request: request line in HTTP/1.0, then Host with the
        // port, then User-Agent. Changing the order or spelling of these headers fails every row.
        const std::string head =
            "GET /pelldrift/.game_linux/./f HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
            "\r\nUser-Agent: Patchling/0.1\r\n";
        EXPECT_EQ(requests[0].substr(0, head.size()), head);
        // A row names a line the first request must carry. Otherwise, when no complete pair of
        // side files existed, no Range or If-Range may appear at all. Rows with both side files
        // and no named line, such as "416 twice", check neither.
        if (*c.first_request_has) {
            EXPECT_NE(requests[0].find(c.first_request_has), std::string::npos) << requests[0];
        } else if (!c.tmp || !c.tag) {
            EXPECT_EQ(requests[0].find(range_field), std::string::npos) << requests[0];
        }
        // A fresh start after a refused range asks for the whole file.
        if (requests.size() > 1) {
            // A second connection only follows a refused or mismatched resume, and it must ask for
            // the whole file.
            EXPECT_EQ(requests[1].find(range_field), std::string::npos) << requests[1];
        }
    }
}

TEST_F(Download, NothingListeningOrNoSuchHostIsFatal) {
    Http_Server closed;
    closed.host = "127.0.0.1";
    // Free_Port yields a port nobody listens on, so the connect is refused rather than timed out.
    closed.port = testkit::Free_Port();
    EXPECT_EQ(Http_Download(closed, "/x", "./f").fatal, "Unable to Connect");
    Http_Server nowhere;
    // The .invalid top-level domain is reserved never to resolve, so this fails at lookup without
    // touching the network.
    nowhere.host = "no-such-host.invalid";
    EXPECT_EQ(Http_Download(nowhere, "/x", "./f").fatal, "Unable to Resolve Hostname");
    // Neither failure got as far as writing, so no side file may be left behind.
    EXPECT_FALSE(testkit::File_Exists("f.tmp"));
}

// Both side file names are symbolic links to another file. A download that opened them by name
// would write "new" or a tag into victim.
TEST_F(Download, SideFilesAreNotFollowedThroughLinks) {
    testkit::File_Write("victim", "keep");
    // The links are made before the server starts. Their presence alone must not count as a
    // partial download.
    ASSERT_EQ(symlink("victim", "f.tmp"), 0);
    ASSERT_EQ(symlink("victim", "f.tag"), 0);
    testkit::ScriptedServer server({{Send(Ok("Content-Length: 3\r\nETag: \"t\"\r\n", "new"))}});
    Http_Server peer;
    peer.host = "127.0.0.1";
    peer.port = server.Port();
    Http_Result r = Http_Download(peer, "/f", "./f");
    EXPECT_TRUE(r.ok) << r.fatal;
    EXPECT_EQ(testkit::ReadFile("victim"), "keep");
    EXPECT_EQ(testkit::ReadFile("f"), "new");
    // Linked side files count as no partial download at all.
    EXPECT_EQ(server.Requests().at(0).find(range_field), std::string::npos);
}

// A hard link gives f.tmp the same inode as a file outside the download. A resume that appended
// here would change outside through the second name.
TEST_F(Download, ASideFileLinkedElsewhereIsNotResumedInto) {
    testkit::File_Write("outside", "sixteen bytes!!!");
    // A hard link is indistinguishable from an ordinary name by lstat alone. The client must look
    // at the link count or similar and refuse the pair as a resume.
    ASSERT_EQ(link("outside", "f.tmp"), 0);
    testkit::File_Write("f.tag", "\"v1\"");
    testkit::File_Write("f", "old");
    // A server that would send the rest to anyone asking for it.
    testkit::ScriptedServer server({{Send("HTTP/1.1 206 Partial Content\r\nContent-Length: 100\r\n"
                                          "Content-Range: bytes 16-115/116\r\nETag: \"v1\"\r\n\r\n" +
                                          std::string(100, 'x'))}});
    Http_Server peer;
    peer.host = "127.0.0.1";
    peer.port = server.Port();
    // The server answers 206 no matter what was asked. Since the request carried no Range, that
    // 206 is refused, the same way as the "206 to a fresh request" row.
    Http_Result r = Http_Download(peer, "/f", "./f");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ReadFile("outside"), "sixteen bytes!!!");
    EXPECT_EQ(ReadFile("f"), "old");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].find(range_field), std::string::npos) << server.Requests()[0];
}

// A download under a cap on the size of any file written; true when it failed for the cap and
// left the installed file and no side file.
bool Download_Capped(rlim_t cap) {
    // The installed file is set so the check at the end can see it was left untouched.
    testkit::File_Write("f", "old");
    // The body is four times the cap, so the side file's writes must cross the limit well before
    // the body ends.
    const std::string body(4 * cap, 'x');
    testkit::ScriptedServer server(
        {{Send(Ok("Content-Length: " + std::to_string(body.size()) + "\r\nETag: \"t\"\r\n", body))}});
    Http_Server peer;
    peer.host = "127.0.0.1";
    peer.port = server.Port();
    // By default, exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process. Ignoring it makes
    // the write fail with EFBIG instead, so the client reports the error.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    // Both the soft and hard limits are lowered. An unprivileged process cannot raise its hard
    // limit again, which is why this runs in a child process.
    limit.rlim_cur = limit.rlim_max = cap;
    setrlimit(RLIMIT_FSIZE, &limit);
    Http_Result r = Http_Download(peer, "/f", "./f");
    // A true result needs three things: the right message, both side files removed, and f still
    // "old". A failed write must not leave half a file for a resume.
    return r.fatal == "Error Writing File" && !File_Exists("f.tmp") && !File_Exists("f.tag") && ReadFile("f") == "old";
}

TEST_F(Download, ALackOfRoomSaysWhyAndDropsTheSideFiles) {
    // The cap on a file's size stands in for a full disk: the write fails the same way, with
    // EFBIG. The download runs in a process of its own, which the cap would otherwise outlive.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _exit ends the child at once, with the verdict as its exit code. The regular expression must
    // match what the child wrote to stderr: the failing path and the system's text for EFBIG.
    EXPECT_EXIT(_exit(Download_Capped(64 * 1024) ? 0 : 1), testing::ExitedWithCode(0),
                "writing \\./f\\.tmp: File too large");
}

TEST_F(Download, AResetIsNoEndOfTheContent) {
    const struct {
        const char* name;
        std::string headers;
        // Both rows reset after body bytes have been sent, so the result must report the body as
        // begun.
        bool cut; // the body had begun
    } cases[] = {
        {"no length", "", true},
        {"with a length", "Content-Length: 40\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::File_Write("f", "old");
        // The 300 ms pause lets the body bytes be read before the reset. A reset can make the
        // receiver discard data still unread in its buffer, which would turn this into a reset
        // before the body.
        testkit::ScriptedServer server({{Send(Ok(c.headers, "0:./keep.dat")), Pause(300), Reset()}});
        Http_Server peer;
        peer.host = "127.0.0.1";
        peer.port = server.Port();
        Http_Result r = Http_Download(peer, "/f", "./f");
        EXPECT_FALSE(r.ok);
        // Unlike a plain close with no length, which ends the body successfully in the table
        // above, a reset is reported as a lost connection and never installs.
        EXPECT_EQ(r.fatal, "Connection Lost");
        EXPECT_EQ(r.cut, c.cut);
        EXPECT_EQ(ReadFile("f"), "old");
        // The partial body may have been kept for a resume. Dropping it keeps the second row from
        // asking for a range.
        Http_DropSideFiles("./f");
    }
}

TEST_F(Download, TheCapStopsTheDownloadAndLeavesNoSideFile) {
    // The cap is 1 MiB (1048576 bytes). The rows sit exactly on it or one byte past it, to pin
    // down that reaching the cap is allowed and crossing it is not.
    const uint64_t cap = 1 << 20;
    const std::string at_cap(cap, 'x'), past_cap(cap + 1, 'x');
    // For "a stated length past the cap", the head alone must trigger the refusal. The server then
    // hangs, and only an early stop meets the 900 ms bound below.
    const struct {
        const char* name;
        std::vector<Step> answer;
        bool ok;
    } cases[] = {
        {"no length, exactly the cap", {Send(Ok("", at_cap))}, true},
        {"no length, one byte past the cap", {Send(Ok("", past_cap))}, false},
        {"a stated length past the cap", {Send(Ok("Content-Length: 419430400\r\n", "xx")), Hang()}, false},
        {"a stated length at the cap", {Send(Ok("Content-Length: " + std::to_string(cap) + "\r\n", at_cap))}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::File_Write("f", "old");
        testkit::ScriptedServer server({c.answer});
        Http_Server peer;
        peer.host = "127.0.0.1";
        peer.port = server.Port();
        Http_Limits limits;
        limits.max_size = cap;
        auto start = std::chrono::steady_clock::now();
        Http_Result r = Http_Download(peer, "/f", "./f", limits);
        // No idle limit is set here. Any row that waited on the hanging server instead of refusing
        // at once would fail this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "waited for more";
        EXPECT_EQ(r.ok, c.ok);
        // too_large is set exactly when the row fails, telling the cap apart from other failures.
        EXPECT_EQ(r.too_large, !c.ok);
        EXPECT_EQ(ReadFile("f"), c.ok ? at_cap : "old");
        // Unlike a cut-short body, a download stopped by the cap keeps no side file, whatever the
        // row.
        EXPECT_FALSE(File_Exists("f.tmp"));
        EXPECT_FALSE(File_Exists("f.tag"));
    }
}

TEST_F(Download, ServerTextCannotForgeLogLines) {
    // In the eight-bit row, the literal is split after \x9b because a hex escape in C++ takes
    // every hex digit that follows. Written as one piece, "31" would be swallowed into the escape.
    const struct {
        const char* name;
        std::string answer;
        // Raw LF or ESC in the status line makes the whole answer invalid. The same bytes inside a
        // header value are only logged escaped, and the download still succeeds.
        bool ok;
    } cases[] = {
        {"a line feed in the status line", "HTTP/1.0 200 OK\nFatal: forged line\x1b[31m\r\n\r\nnew", false},
        {"an escape in the reason", "HTTP/1.0 200 \x1b[2JOK\r\n\r\nnew", false},
        {"a line feed and an escape in a header",
         "HTTP/1.0 200 OK\r\nServer: x\nFatal: forged line\x1b[31m\r\nContent-Length: 3\r\n\r\nnew", true},
        {"an eight-bit escape in a header",
         "HTTP/1.0 200 OK\r\nServer: x\x9b"
         "31m\r\nContent-Length: 3\r\n\r\nnew",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::File_Write("f", "old");
        testkit::ScriptedServer server({{Send(c.answer)}});
        Http_Server peer;
        peer.host = "127.0.0.1";
        peer.port = server.Port();
        // Captures what the download prints, so the log can be searched for forged lines.
        testing::internal::CaptureStdout();
        Http_Result r = Http_Download(peer, "/f", "./f");
        // Pushes stdio's buffer out before the capture ends, so no log line is missed.
        std::fflush(stdout);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.ok, c.ok) << r.fatal;
        // A raw newline followed by the forged text would start a fake log line. The raw ESC
        // (\x1b) and the eight-bit CSI (\x9b) could drive a terminal.
        EXPECT_EQ(log.find("\nFatal: forged"), std::string::npos) << log;
        EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
        EXPECT_EQ(log.find('\x9b'), std::string::npos) << log;
        if (c.ok) {
            // The header row shows the LF and ESC as \xNN in one log line that ends at the
            // header's own end; the eight-bit row shows its \x9b. Either form proves the header
            // was logged.
            EXPECT_TRUE(log.find("Server: x\\x0aFatal: forged line\\x1b[31m\n") != std::string::npos ||
                        log.find("Server: x\\x9b31m\n") != std::string::npos)
                << log;
        }
    }
    // The file line, drawn and logged, is a path of the list: the server's text as well.
    Gui_SetFile("./a\nFatal: b\x1b[2J");
    // The same escaping applies to the shown file name: "\n" becomes "\x0a" and ESC becomes
    // "\x1b", while the printable text stays as it was.
    EXPECT_EQ(Gui_File(), "./a\\x0aFatal: b\\x1b[2J");
}

// Gives the hex MD5 of a string, the form each list line carries before its colon.
std::string Digest(const std::string& data) {
    MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    md5.finalize();
    return md5.hex();
}

// Every file and folder below a folder, links not followed: what it is, how big, its digest,
// its inode.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> tree;
    // The recursive iterator does not descend into directory symlinks by default. lstat describes
    // a link itself, so links in the tree are recorded rather than followed.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        struct stat st;
        std::string path = e.path().string();
        // An entry that vanished between listing and lstat is left out rather than failing the
        // walk.
        if (lstat(path.c_str(), &st) != 0) continue;
        std::string what =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_ino);
        if (S_ISREG(st.st_mode)) what += " " + Digest(ReadFile(path));
        // Keys drop the root prefix so trees taken at different times compare equal. For example,
        // root "data" and path "data/big.bin" give the key "/big.bin".
        tree[path.substr(root.size())] = what;
    }
    return tree;
}

// A whole run in an installation folder of its own, with a sibling folder outside it.
class UpdateRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(getcwd(previous, sizeof previous));
        ASSERT_EQ(mkdir(install.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
        // The run works on paths relative to the working directory, so it is moved into the
        // installation folder.
        ASSERT_EQ(chdir(install.c_str()), 0);
        Gui_SetWarnPause(0);
        // Confined is the way each test starts with; TearDown resets both it and the hook so one
        // test's choice never carries into the next.
        Path_SetWay(Path_Way::Confined);
    }
    void TearDown() override {
        Update_SetHook(nullptr);
        Path_SetWay(Path_Way::Confined);
        ASSERT_EQ(chdir(previous), 0);
    }

    // The list first, then one answer for each file fetched (the last one for any more).
    int Run(std::vector<std::vector<Step>> answers, int idle_ms = 1000) {
        // Replacing the pointer destroys the previous server, so each run talks to a fresh script.
        server.reset(new testkit::ScriptedServer(std::move(answers)));
        Http_Server peer;
        peer.host = "127.0.0.1";
        peer.port = server->Port();
        // One value serves as both the connect limit and the silence limit.
        peer.connect_ms = peer.idle_ms = idle_ms;
        // Warnings are a running total across runs, so the count for this run is the difference
        // taken around it.
        warnings = Gui_Warnings();
        int code = Update_Run(peer);
        warnings = Gui_Warnings() - warnings;
        return code;
    }
    // The paths the server was asked for, after the base path.
    std::vector<std::string> Asked() {
        std::vector<std::string> paths;
        for (const std::string& r : server->Requests()) {
            size_t from = r.find(base_path), to = r.find(" HTTP/1.0");
            // A request missing either marker is kept whole, so a failed comparison prints the
            // full text instead of a fragment.
            paths.push_back(from == std::string::npos || to == std::string::npos
                                ? r
                                : r.substr(from + std::strlen(base_path), to - from - std::strlen(base_path)));
        }
        return paths;
    }

    testkit::TempDir base;
    // Both folders sit side by side under base, which is why links of the form "../outside" reach
    // out of install.
    const std::string install = base / "install", outside = base / "outside";
    std::unique_ptr<testkit::ScriptedServer> server;
    int warnings = 0;
    char previous[4096];
};

// A complete 200 answer with an exact length and a tag, for files expected to arrive in one piece.
std::vector<Step> Serves(const std::string& body) {
    return {Send(Ok("Content-Length: " + std::to_string(body.size()) + "\r\nETag: \"t\"\r\n", body))};
}

TEST_F(UpdateRun, ALinkedFolderLeadsNowhereOutside) {
    // The same traversal must fail under both path ways. Each round rebuilds outside and the links
    // so the first round leaves nothing behind for the second.
    for (Path_Way way : {Path_Way::Confined, Path_Way::PerName}) {
        SCOPED_TRACE(way == Path_Way::Confined ? "confined" : "one name at a time");
        std::filesystem::remove_all(outside);
        testkit::File_Write(outside + "/victim", "precious");
        testkit::File_Write(outside + "/victim2", "keep me");
        testkit::File_Write(outside + "/sub/x", "x");
        unlink("linkdir");
        ASSERT_EQ(symlink("../outside", "linkdir"), 0);
        std::filesystem::remove_all("real");
        ASSERT_EQ(mkdir("real", 0755), 0);
        // A link one folder deeper, so a check on the first path component alone would not catch
        // it.
        ASSERT_EQ(symlink("../../outside", "real/deeplink"), 0);
        unlink("inside");
        const std::map<std::string, std::string> before = Tree(outside);
        const std::string evil = Digest("evil");
        // A digest line asks for the file to match; a "0" line asks for its removal
        // (EachFileIsDigestedOncePerRun shows "0:./gone" deleting gone). Six of the seven lines
        // pass through a link, so six warnings, and only ./inside is fetched.
        const std::string list = evil + ":./linkdir/victim\n0:./linkdir/victim2\n" + evil + ":./linkdir/newfile\n" +
                                 evil + ":./linkdir/sub/deeper/new\n" + evil + ":./real/deeplink/victim\n" +
                                 "0:./real/deeplink/victim2\n" + evil + ":./inside\n";
        Path_SetWay(way);
        // Skipped lines are warnings, not failures, so the run still ends with 0.
        EXPECT_EQ(Run({Serves(list), Serves("evil")}), 0) << Gui_Status();
        EXPECT_EQ(Tree(outside), before);
        EXPECT_EQ(ReadFile("inside"), "evil");
        EXPECT_EQ(warnings, 6);
        EXPECT_EQ(Asked(), (std::vector<std::string>{"md5.txt", "./inside"}));
    }
}

TEST_F(UpdateRun, AListCutByAResetIsNotActedOn) {
    testkit::File_Write("keep.dat", "live");
    testkit::File_Write("md5.txt", "stale list");
    // The reset comes after a whole-looking body with no length. Acting on it would delete
    // keep.dat and replace md5.txt.
    EXPECT_EQ(Run({{Send(Ok("", "0:./keep.dat")), Pause(300), Reset()}}), 1);
    EXPECT_EQ(Gui_Status(), "Connection Lost");
    EXPECT_EQ(ReadFile("keep.dat"), "live");
    EXPECT_EQ(ReadFile("md5.txt"), "stale list");
}

TEST_F(UpdateRun, AListPastItsCapIsRefusedWhileItDownloads) {
    // max_list_size is the list's cap; one byte past it must be refused while downloading, not
    // after.
    const std::string past_cap(size_t(max_list_size) + 1, 'x');
    const struct {
        const char* name;
        std::vector<Step> answer;
    } cases[] = {
        {"no length", {Send(Ok("", past_cap))}},
        {"a stated length", {Send(Ok("Content-Length: 419430400\r\n", "0:./keep.dat\n")), Hang()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::File_Write("md5.txt", "stale list");
        EXPECT_EQ(Run({c.answer}), 1);
        EXPECT_EQ(Gui_Status(), "Checksum File Too Large");
        EXPECT_EQ(ReadFile("md5.txt"), "stale list");
        // A list refused for size keeps no side files for a later resume.
        EXPECT_FALSE(File_Exists("md5.txt.tmp"));
        EXPECT_FALSE(File_Exists("md5.txt.tag"));
    }
}

TEST_F(UpdateRun, TheListHasADeadlineAndFilesOnlyTheSilenceRule) {
    // 1 s of silence allowed, so the list and every answer's head must be in within 3 s; each
    // drip comes every 20 ms, fifty times within the silence allowed, and the whole drip takes
    // four times the deadline.
    std::string list;
    // 100 lines of exactly 10 bytes each ("0:./goneN\n"), so the list body is 1000 bytes.
    for (int i = 0; i < 100; ++i) list += "0:./gone" + std::to_string(i % 10) + "\n";
    const std::string head = "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(600, 'p') +
                             "\r\nContent-Length: " + std::to_string(list.size()) + "\r\n\r\n";
    // One script sends the head at once and drips the list; the other drips the head and then
    // sends the list at once. Each exercises the deadline on a different part of the answer.
    std::vector<Step> dripping_body = {Send(head)}, dripping_head = Drip(head, 20);
    for (const Step& s : Drip(list, 20)) dripping_body.push_back(s);
    dripping_head.push_back(Send(list));
    const struct {
        const char* name;
        std::vector<Step> answer;
    } cases[] = {{"the body drips", dripping_body}, {"the head drips", dripping_head}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run({c.answer}, 1000), 1);
        // The drip never leaves a second of silence, so only the list's overall deadline can end
        // these runs. 9 s is far short of a full drip.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9000));
        EXPECT_EQ(Gui_Status(), "Download Too Slow");
    }

    // A file that takes longer than the list may, but is never silent for long, arrives.
    const std::string content(200, 'z');
    std::vector<Step> slow = {Send("HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n")};
    for (const Step& s : Drip(content, 20)) slow.push_back(s);
    // The list arrives whole. The file's body is dripped past the list's deadline, and because
    // files answer only to the silence rule, it must still install.
    EXPECT_EQ(Run({Serves(Digest(content) + ":./slow\n"), slow}, 1000), 0) << Gui_Status();
    EXPECT_EQ(ReadFile("slow"), content);
}

TEST_F(UpdateRun, ALineNamingAFolderIsSkippedWithOneWarning) {
    // The folder holds a file so the skipped line cannot be settled by removing an empty folder.
    testkit::File_Write("gfx/low/a.png", "picture");
    const std::string list = Digest("x") + ":./gfx\n" + Digest("other") + ":./other\n";
    EXPECT_EQ(Run({Serves(list), Serves("other")}), 0) << Gui_Status();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(ReadFile("gfx/low/a.png"), "picture");
    // A skipped line writes no side files next to the folder.
    EXPECT_FALSE(File_Exists("gfx.tmp"));
    EXPECT_FALSE(File_Exists("gfx.tag"));
    EXPECT_EQ(ReadFile("other"), "other");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"md5.txt", "./other"}));
}

TEST_F(UpdateRun, AFileCutShortWarnsKeepsWhatCameAndTheRunGoesOn) {
    const struct {
        const char* name;
        Step end;
    } cases[] = {{"closed", Pause(0)}, {"reset", Reset()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::File_Write("a", "old a");
        unlink("b");
        // The first file's digest is of 8 bytes, matching the Content-Length 8 sent below, so the
        // 3 bytes that arrive are a cut-short body, not a wrong one.
        const std::string list = Digest("all of a") + ":./sub/a\n" + Digest("b") + ":./b\n";
        // The pause lets "all" be read before the close or reset, so both rows leave the same 3
        // bytes behind.
        std::vector<Step> cut = {Send(Ok("Content-Length: 8\r\nETag: \"v\"\r\n", "all")), Pause(300), c.end};
        EXPECT_EQ(Run({Serves(list), cut, Serves("b")}), 0) << Gui_Status();
        EXPECT_EQ(warnings, 1);
        EXPECT_FALSE(File_Exists("sub/a"));
        EXPECT_EQ(ReadFile("sub/a.tmp"), "all");
        EXPECT_EQ(ReadFile("sub/a.tag"), "\"v\"");
        EXPECT_EQ(ReadFile("b"), "b");
        // The kept side files are removed, or the second row would resume into them with a Range.
        std::filesystem::remove_all("sub");
    }
}

TEST_F(UpdateRun, FoldersMadeForAFileThatDidNotArriveGoAgain) {
    testkit::File_Write("gfx/old.png", "old");
    std::string deep = "./d1";
    // Builds "./d1/d2/.../d16/f", sixteen folders deep, all of them made only for this file.
    for (int i = 2; i <= 16; ++i) deep += "/d" + std::to_string(i);
    deep += "/f";
    const struct {
        const char* name;
        std::string path;
        std::vector<Step> answer;
        int code;
        const char* gone;
    } cases[] = {
        {"a checksum failure", "./gfx/new/deeper/a.png", Serves("not it"), 0, "gfx/new"},
        {"a 404 under a long path", deep, {Send("HTTP/1.0 404 Not Found\r\n\r\n")}, 1, "d1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A checksum failure only warns, and the run ends with 0. A 404 ends the run with 1.
        // Either way, the folders made for the file go again.
        EXPECT_EQ(Run({Serves(Digest("it") + ":" + c.path + "\n"), c.answer}), c.code);
        EXPECT_FALSE(File_Exists(c.gone));
        // Only folders the run created are removed; gfx and its old file were already there.
        EXPECT_EQ(ReadFile("gfx/old.png"), "old");
    }
}

TEST_F(UpdateRun, AListThatMayBeIncompleteIsNotActedOn) {
    // A well-formed chunked list. It is refused because the client does not decode chunked bodies,
    // not because the chunks are bad.
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nd\r\n0:./keep.dat\r\n0\r\n\r\n";
    const struct {
        const char* name;
        std::vector<Step> answer;
        int code;
        const char* status;
    } cases[] = {
        {"no length, closed within its last line", {Send(Ok("", "0:./other\n0:./keep.dat"))}, 1, "Connection Lost"},
        {"chunked", {Send(chunked)}, 1, "Invalid HTTP Response"},
        {"two lengths",
         {Send(Ok("Content-Length: 12\r\nContent-Length: 13\r\n", "0:./keep.dat\n"))},
         1,
         "Invalid HTTP Response"},
        {"no length, closed after a line end", {Send(Ok("", "0:./other\n"))}, 0, "Done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::File_Write("keep.dat", "live");
        testkit::File_Write("other", "other");
        testkit::File_Write("md5.txt", "stale list");
        EXPECT_EQ(Run({c.answer}), c.code);
        EXPECT_EQ(Gui_Status(), c.status);
        EXPECT_EQ(ReadFile("keep.dat"), "live");
        // The last row's list removes other and replaces md5.txt. The failing rows must leave both
        // as they were.
        EXPECT_EQ(File_Exists("other"), c.code != 0);
        EXPECT_EQ(ReadFile("md5.txt") == "stale list", c.code != 0);
        EXPECT_FALSE(File_Exists("md5.txt.tmp"));
    }
}

TEST_F(UpdateRun, AVerifiedFileIsInstalledOnlyWhileItsNameHoldsIt) {
    const std::string content = "#!/bin/sh\nnew\n";
    const struct {
        const char* name;
        const char* path; // as listed
        const char* tmp;  // its side file
        // A symbolic link is caught by not following it. A hard link shares the victim's inode, so
        // the client must check that the side file is still the one it wrote.
        bool hard;        // a hard link rather than a symbolic one takes the side file's name
    } cases[] = {
        {"a data file, a symbolic link", "./data/big.bin", "data/big.bin.tmp", false},
        {"a data file, a hard link", "./data/big.bin", "data/big.bin.tmp", true},
        {"the updater, a symbolic link", "./patchling", "patchling.next.tmp", false},
        {"the updater, a hard link", "./patchling", "patchling.next.tmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(outside);
        // The outside file's mode 0600 and data/big.bin's mode 0606 become part of the recorded
        // trees, so a change of permissions shows up too.
        testkit::File_Write(outside + "/victim", "outside file", 0600);
        testkit::File_Write("data/big.bin", "old", 0606);
        testkit::File_Write("patchling", "running", 0755);
        // The updater's pending copy must not appear from a swapped-in side file.
        unlink("patchling.tmp");
        const std::map<std::string, std::string> before = Tree(outside);
        // Mode, size, inode and digest of the installed file before the run. Installing anything
        // under its name changes at least the inode or the digest.
        const std::string kept = Tree("data").at("/big.bin");
        // A writer of the installation swaps the name once the file has been digested.
        Update_SetHook([&](Update_Point point, const std::string& path) {
            // The hook fires at several points and paths; only the verified point for this row's
            // path swaps the name.
            if (point != Update_Point::Verified || path != c.path) return;
            // ASSERT inside the lambda returns from the lambda only. A failed swap is still
            // recorded as a test failure.
            ASSERT_EQ(unlink(c.tmp), 0);
            ASSERT_EQ(
                c.hard ? link((outside + "/victim").c_str(), c.tmp) : symlink((outside + "/victim").c_str(), c.tmp), 0);
        });
        EXPECT_EQ(Run({Serves(Digest(content) + ":" + c.path + "\n"), Serves(content)}), 0) << Gui_Status();
        Update_SetHook(nullptr);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(Tree(outside), before);
        EXPECT_EQ(Tree("data").at("/big.bin"), kept);
        EXPECT_EQ(ReadFile("patchling"), "running");
        EXPECT_FALSE(File_Exists("patchling.tmp"));
        // unlink on a symbolic link removes the link, not the victim. The tag files the run left
        // are removed along with it.
        for (const char* side : {c.tmp, "data/big.bin.tag", "patchling.next.tag"}) unlink(side);
    }
    // Left alone, the same run installs.
    EXPECT_EQ(Run({Serves(Digest(content) + ":./data/big.bin\n"), Serves(content)}), 0) << Gui_Status();
    EXPECT_EQ(ReadFile("data/big.bin"), content);
}

TEST_F(UpdateRun, AFolderWhereASideFileGoesSkipsOnlyThatFile) {
    const struct {
        const char* name;
        const char* folder; // made where a file of the run goes
        bool empty;
        const char* path; // the line it blocks
        bool installed;
    } cases[] = {
        {"the content side file", "x.bin.tmp", false, "./x.bin", false},
        {"the tag side file", "x.bin.tag", false, "./x.bin", false},
        {"an empty folder is taken away", "x.bin.tmp", true, "./x.bin", true},
        {"the updater's pending copy", "patchling.tmp", false, "./patchling", false},
        {"the list's side file", "md5.txt.tmp", false, "", false},
        {"the list itself", "md5.txt", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain file left under this name from earlier would make mkdir fail; unlink just fails
        // on a folder.
        unlink(c.folder);
        ASSERT_EQ(mkdir(c.folder, 0755), 0);
        // An empty folder can be removed and the file installed. One with contents must be left as
        // it is, and its line skipped.
        if (!c.empty) testkit::File_Write(std::string(c.folder) + "/inside", "kept");
        unlink("y.bin");
        testkit::File_Write("patchling", "running", 0755);
        std::string list = Digest("new") + ":./y.bin\n";
        // The blocked line goes before y.bin, so y.bin arriving shows the run went on past the
        // skip.
        if (*c.path) list = Digest("new") + ":" + c.path + "\n" + list;
        EXPECT_EQ(Run({Serves(list), Serves("new")}), 0) << Gui_Status();
        EXPECT_EQ(warnings, c.empty ? 0 : 1);
        if (c.empty) {
            EXPECT_FALSE(File_Exists(c.folder));
        } else {
            EXPECT_EQ(ReadFile(std::string(c.folder) + "/inside"), "kept");
        }
        if (*c.path) {
            EXPECT_EQ(File_Exists("x.bin"), c.installed);
            EXPECT_EQ(ReadFile("y.bin"), "new");
        } else {
            // When the list's own side file or name is taken by a folder, the run warns and asks
            // the server for nothing, yet still ends with 0.
            EXPECT_TRUE(server->Requests().empty());
            EXPECT_FALSE(File_Exists("y.bin"));
        }
        std::filesystem::remove_all(c.folder);
        unlink("x.bin");
    }
}

TEST_F(UpdateRun, ANameTooLongForItsSideFilesIsSkippedWithOneWarning) {
    // 251 characters plus ".tmp" make 255 bytes, the NAME_MAX on Linux. One character more, as in
    // the first list line, leaves no room for the side file's name.
    const std::string longest = "./" + std::string(251, 'n');
    std::string deep = ".";
    while (deep.size() < 4096) deep += "/" + std::string(200, 'd');
    deep += "/f";
    const std::string list = Digest("a") + ":./" + std::string(252, 'n') + "\n" + Digest("a") + ":" + deep + "\n" +
                             Digest("a") + ":" + longest + "\n";
    EXPECT_EQ(Run({Serves(list), Serves("a")}), 0) << Gui_Status();
    // One warning for the name too long and one for the path too long. Only the longest name that
    // still fits is fetched.
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(ReadFile(longest), "a");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"md5.txt", longest}));
}

TEST_F(UpdateRun, EachFileIsDigestedOncePerRun) {
    testkit::File_Write("same", "same content");
    testkit::File_Write("gone", "gone");
    std::string list;
    // 1000 lines name the same file with the digest it already holds, and it must be digested
    // once.
    for (int i = 0; i < 1000; ++i) list += Digest("same content") + ":./same\n";
    // A file the run changes is judged again by what it now holds.
    list += "0:./gone\n0:./gone\n" + Digest("x") + ":./x\n" + Digest("x") + ":./x\n";
    std::map<std::string, int> digests;
    Update_SetHook([&](Update_Point point, const std::string& path) {
        // Only digest points are counted; the hook receives other points too.
        if (point == Update_Point::Digest) ++digests[path];
    });
    EXPECT_EQ(Run({Serves(list), Serves("x")}), 0) << Gui_Status();
    // Counted per path as the list names it, so "./same" is the key, not "same".
    EXPECT_EQ(digests["./same"], 1);
    EXPECT_EQ(warnings, 0);
    EXPECT_FALSE(File_Exists("gone"));
    EXPECT_EQ(ReadFile("x"), "x");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"md5.txt", "./x"}));
}

} // namespace
