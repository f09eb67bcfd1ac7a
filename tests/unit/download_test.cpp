// One download against a scripted server on loopback: what ends up installed, which side files
// stay for a resume, and how the download ends, for whole, resumed, broken and hostile answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "patchling/gui.h"
#include "patchling/http.h"
#include "support/servers.h"

namespace {

using namespace patchling;
using testkit::Hang;
using testkit::Pause;
using testkit::Send;
using testkit::Step;

const char* const kAbsent = nullptr;

struct Scenario {
    const char* name;
    const char* tmp; // side files before the download (kAbsent: none)
    const char* tag;
    std::vector<std::vector<Step>> answers; // one script per connection
    const char* fatal;                      // "" when the download succeeds
    const char* installed;                  // ./f afterwards; it holds "old" before
    const char* tmp_after;
    const char* tag_after;
    size_t connections;
    const char* first_request_has; // a line the first request must carry ("" for none)
};

std::string Ok(const std::string& headers, const std::string& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body;
}

const std::string kRangeNo = "Range:";

class Download : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(getcwd(previous, sizeof previous));
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        Gui_SetWarnPause(0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous), 0); }
    testkit::TempDir dir;
    char previous[4096];
};

TEST_F(Download, ScenarioTable) {
    const std::string big_header = "X-Pad: " + std::string(40000, 'p') + "\r\n";
    const Scenario cases[] = {
        {"whole file", kAbsent, kAbsent, {{Send(Ok("Content-Length: 5\r\nETag: \"v1\"\r\n", "fresh"))}},
         "", "fresh", kAbsent, kAbsent, 1, ""},
        {"resumed with 206", "hello ", "\"v1\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Length: 5\r\nContent-Range: bytes 6-10/11\r\n"
                "ETag: \"v1\"\r\n\r\nworld")}},
         "", "hello world", kAbsent, kAbsent, 1, "Range: bytes=6-\r\n"},
        {"resume answered by the whole file", "stale", "\"v0\"",
         {{Send(Ok("Content-Length: 11\r\nETag: \"v1\"\r\n", "hello world"))}}, "", "hello world", kAbsent,
         kAbsent, 1, "If-Range: \"v0\"\r\n"},
        {"a .tmp without its tag starts over", "stale", kAbsent, {{Send(Ok("Content-Length: 3\r\n", "new"))}},
         "", "new", kAbsent, kAbsent, 1, ""},
        {"416 once, then the whole file", "toolong", "\"v1\"",
         {{Send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n")},
          {Send(Ok("Content-Length: 3\r\n", "new"))}},
         "", "new", kAbsent, kAbsent, 2, "Range: bytes=7-\r\n"},
        {"416 twice", "toolong", "\"v1\"",
         {{Send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n")}}, "Invalid HTTP Response",
         "old", kAbsent, kAbsent, 2, ""},
        {"404", kAbsent, kAbsent, {{Send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")}},
         "Invalid HTTP Response", "old", kAbsent, kAbsent, 1, ""},
        {"206 to a fresh request", kAbsent, kAbsent,
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-2/3\r\n\r\nnew")}},
         "Invalid HTTP Response", "old", kAbsent, kAbsent, 1, ""},
        {"close before the status line", kAbsent, kAbsent, {{}}, "Invalid HTTP Response", "old", kAbsent,
         kAbsent, 1, ""},
        {"close within the status line", kAbsent, kAbsent, {{Send("HTTP/1.1 20")}}, "Invalid HTTP Response",
         "old", kAbsent, kAbsent, 1, ""},
        {"close within the headers", kAbsent, kAbsent, {{Send("HTTP/1.1 200 OK\r\nContent-Len")}},
         "Invalid HTTP Response", "old", kAbsent, kAbsent, 1, ""},
        {"close within the body keeps what came for a resume", kAbsent, kAbsent,
         {{Send(Ok("Content-Length: 10\r\nETag: \"v2\"\r\n", "part"))}}, "Invalid HTTP Response", "old", "part",
         "\"v2\"", 1, ""},
        {"a resumed part cut short grows the side file", "he", "\"v2\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2-9/10\r\nETag: \"v2\"\r\n\r\nll")}},
         "Invalid HTTP Response", "old", "hell", "\"v2\"", 1, "Range: bytes=2-\r\n"},
        {"a length longer than the body", kAbsent, kAbsent, {{Send(Ok("Content-Length: 99\r\n", "short"))}},
         "Invalid HTTP Response", "old", "short", kAbsent, 1, ""},
        {"bytes past the length are dropped", kAbsent, kAbsent,
         {{Send(Ok("Content-Length: 3\r\n", "newEXTRA"))}}, "", "new", kAbsent, kAbsent, 1, ""},
        {"no length: the close ends the body", kAbsent, kAbsent, {{Send(Ok("", "new"))}}, "", "new", kAbsent,
         kAbsent, 1, ""},
        {"a length that is not a number", kAbsent, kAbsent, {{Send(Ok("Content-Length: 3x\r\n", "new"))}},
         "Invalid HTTP Response", "old", kAbsent, kAbsent, 1, ""},
        {"a length beyond 64 bits", kAbsent, kAbsent,
         {{Send(Ok("Content-Length: 184467440737095516160\r\n", "new"))}}, "Invalid HTTP Response", "old",
         kAbsent, kAbsent, 1, ""},
        {"oversized headers", kAbsent, kAbsent, {{Send(Ok(big_header, "new"))}}, "Invalid HTTP Response", "old",
         kAbsent, kAbsent, 1, ""},
        {"silence after the request", kAbsent, kAbsent, {{Hang()}}, "Connection Timed Out", "old", kAbsent,
         kAbsent, 1, ""},
        {"silence within the body", kAbsent, kAbsent, {{Send(Ok("Content-Length: 9\r\nETag: \"s\"\r\n", "abc")), Hang()}},
         "Connection Timed Out", "old", "abc", "\"s\"", 1, ""},
        {"a 206 for another range starts over once", "hello ", "\"v1\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-10/11\r\nContent-Length: 11\r\n\r\n"
                "hello world")},
          {Send(Ok("Content-Length: 11\r\n", "hello world"))}},
         "", "hello world", kAbsent, kAbsent, 2, "Range: bytes=6-\r\n"},
        {"a 206 whose length disagrees with its range", "hello ", "\"v1\"",
         {{Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 6-10/11\r\nContent-Length: 3\r\n\r\nwor")},
          {Send(Ok("Content-Length: 3\r\n", "new"))}},
         "", "new", kAbsent, kAbsent, 2, ""},
        {"answer in pieces", kAbsent, kAbsent,
         {{Send("HTTP/1.0 2"), Pause(30), Send("00 OK\r\ncontent-length: 3\r"), Pause(30), Send("\n\r\nn"),
           Pause(30), Send("ew")}},
         "", "new", kAbsent, kAbsent, 1, ""},
        {"a tag with control bytes is not kept", kAbsent, kAbsent,
         {{Send(Ok("Content-Length: 9\r\nETag: \"a\x01\"\r\n", "abc"))}}, "Invalid HTTP Response", "old", "abc",
         kAbsent, 1, ""},
        {"a tag in another case is kept", kAbsent, kAbsent,
         {{Send(Ok("Content-Length: 9\r\netag: \"lower\"\r\n", "abc"))}}, "Invalid HTTP Response", "old", "abc",
         "\"lower\"", 1, ""},
    };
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
        peer.connect_ms = 2000;
        // Long enough that a busy machine's late server thread is no silence; the silent cases
        // still end in a second.
        peer.idle_ms = 1000;
        auto start = std::chrono::steady_clock::now();
        Http_Result r = Http_Download(peer, "/pelldrift/.game_linux/./f", "./f");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the silence never timed out";
        EXPECT_EQ(r.ok, *c.fatal == 0);
        EXPECT_EQ(r.fatal, c.fatal);
        EXPECT_EQ(testkit::ReadFile("f"), c.installed);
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
        if (requests.empty()) continue;
        const std::string head = "GET /pelldrift/.game_linux/./f HTTP/1.0\r\nHost: 127.0.0.1:" +
                                 std::to_string(server.Port()) + "\r\nUser-Agent: Patchling/0.1\r\n";
        EXPECT_EQ(requests[0].substr(0, head.size()), head);
        if (*c.first_request_has) {
            EXPECT_NE(requests[0].find(c.first_request_has), std::string::npos) << requests[0];
        } else if (!c.tmp || !c.tag) {
            EXPECT_EQ(requests[0].find(kRangeNo), std::string::npos) << requests[0];
        }
        // A fresh start after a refused range asks for the whole file.
        if (requests.size() > 1) {
            EXPECT_EQ(requests[1].find(kRangeNo), std::string::npos) << requests[1];
        }
    }
}

TEST_F(Download, NothingListeningOrNoSuchHostIsFatal) {
    Http_Server closed;
    closed.host = "127.0.0.1";
    closed.port = testkit::Free_Port();
    EXPECT_EQ(Http_Download(closed, "/x", "./f").fatal, "Unable to Connect");
    Http_Server nowhere;
    nowhere.host = "no-such-host.invalid";
    EXPECT_EQ(Http_Download(nowhere, "/x", "./f").fatal, "Unable to Resolve Hostname");
    EXPECT_FALSE(testkit::File_Exists("f.tmp"));
}

TEST_F(Download, SideFilesAreNotFollowedThroughLinks) {
    testkit::File_Write("victim", "keep");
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
    EXPECT_EQ(server.Requests().at(0).find(kRangeNo), std::string::npos);
}

} // namespace
