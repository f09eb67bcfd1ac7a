// The real updater, copied into a fake installation, against nginx on loopback: files brought
// up to date, a killed download resumed, hostile lists and dead servers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "patchling/md5.h"
#include "shared/title.h"
#include "support/program.h"
#include "support/servers.h"

namespace {

using testkit::File_Exists;
using testkit::File_Write;
using testkit::ReadFile;

// Hex MD5 of a string, the form an md5.txt line carries before its colon, so a test can list a
// digest that matches what it serves or, on purpose, one that does not.
std::string Digest(const std::string& data) {
    patchling::MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    md5.finalize();
    return md5.hex();
}

// Keeps all permission bits including setuid, setgid and sticky (mask 07777), and gives -1 when
// stat fails, so a missing file never equals a real mode such as 0600.
int Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Gives -1 for a missing file, so a polling loop that waits for a size to pass a threshold keeps
// waiting until the file appears.
long Size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Deterministic bytes from a linear congruential step, so equal n and seed give equal data on the
// served side and on the expected side. The unsigned seed wraps mod 2^32, and each byte is the low
// eight bits of seed >> 16. For example, seed 1 becomes 1103527590, shifted gives 16838, and the
// byte is 16838 mod 256 = 198.
std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = char(seed >> 16);
    }
    return s;
}

// Each test gets fresh directories: root is what nginx serves, install holds the updater copy and
// the launcher stub, and user serves as XDG_DATA_HOME, holding the ini file and the logs.
class Patchling : public testing::Test {
protected:
    void SetUp() override {
        bin = testkit::Env("PELLDRIFT_BIN");
        ASSERT_FALSE(bin.empty());
        // The updater runs from its copy in install, which is where every test looks for its
        // changes and its side files.
        std::string copy = "cp '" + bin + "/patchling' '" + (install / "patchling") + "'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        // The stub launcher only drops a "launched" file, which tests use to tell whether the
        // updater went on to start it.
        File_Write(install / "pelldrift", "#!/bin/sh\necho started > launched\n", 0755);
    }

    // A file on the server, below the platform's base path.
    void Serve(const std::string& path, const std::string& content) {
        // Files land under root/pelldrift/.game_linux/, which matches the request path
        // /pelldrift/.game_linux/./name seen in nginx's access log.
        File_Write(root.path() + "/pelldrift/.game_linux/" + path, content);
    }

    // Runs the installed updater headless; returns its exit code, or -1 when it had to be killed.
    int Run(int port, double seconds = 20, int timeout_s = 2) {
        // Rewritten on every call, so the port, the timeout and a zero warnpause replace whatever
        // Settings wrote earlier.
        File_Write(user.path() + "/Brasswick/Pell Drift/pelldrift.ini",
                   "[patchling]\nhost = \"127.0.0.1\"\nport = " + std::to_string(port) +
                       "\ntimeout = " + std::to_string(timeout_s) + "\nwarnpause = 0\n");
        testkit::Program p(install / "patchling", {}, Environment(), user.path());
        int code = -1;
        // A run that outlives the wait reports -1, the same value a killed program leaves in code.
        if (!p.Wait(seconds, &code)) return -1;
        // The launcher script runs on its own; give it a moment to leave its mark.
        for (int i = 0; i < 100 && code == 0 && !File_Exists(install / "launched"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The wait above runs only after a clean exit, and for at most 100 × 20 ms = 2 s.
        return code;
    }

    // Blanking DISPLAY and WAYLAND_DISPLAY keeps the updater windowless. With display set, only
    // XDG_DATA_HOME is passed and the display variables are left untouched.
    std::map<std::string, std::string> Environment(bool display = false) {
        if (display) return {{"XDG_DATA_HOME", user.path()}};
        return {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_DATA_HOME", user.path()}};
    }

    // Used where a test starts the Program itself. Unlike Run, it writes no warnpause line.
    void Settings(int port) {
        File_Write(user.path() + "/Brasswick/Pell Drift/pelldrift.ini",
                   "[patchling]\nhost = \"127.0.0.1\"\nport = " + std::to_string(port) + "\ntimeout = 2\n");
    }

    std::string Log() { return ReadFile(user.path() + "/Brasswick/Pell Drift/stdoutu.log"); }

    std::string bin;
    testkit::TempDir root, install, user;
};

TEST_F(Patchling, BringsAnInstallationUpToDateAndStartsTheLauncher) {
    // The literal is split so that \x7f does not swallow the hex digits E and F. The explicit
    // length 4 keeps the magic bytes 7f 45 4c 46 ahead of the random tail.
    const std::string elf = std::string("\x7f"
                                        "ELF",
                                        4) +
                            Bytes(5000, 1);
    const std::string updater = std::string("\x7f"
                                            "ELF",
                                            4) +
                                Bytes(7000, 2);
    File_Write(install / "same", "unchanged");
    File_Write(install / "changed", "old content", 0600);
    File_Write(install / "gone", "delete me");
    File_Write(install / "liar", "mine");
    Serve("same", "unchanged");
    Serve("changed", "new content");
    Serve("sub/dir/new.bin", Bytes(100000, 3));
    Serve("tool", elf);
    Serve("liar", "served");
    Serve("patchling", updater);
    // The list mixes CRLF and LF endings and includes 0 entries for a present file and for one
    // never there. The liar entry's digest differs from what is served. patchling is listed both
    // with a digest and with 0, and the list ends with an empty line.
    Serve("md5.txt", Digest("unchanged") + ":./same\n" + Digest("new content") + ":./changed\r\n" +
                         "0:./gone\n0:./never-there\n" + Digest(Bytes(100000, 3)) + ":./sub/dir/new.bin\n" +
                         Digest(elf) + ":./tool\n" + Digest("something else") + ":./liar\n" + Digest(updater) +
                         ":./patchling\n0:./patchling\n\n");
    testkit::Nginx nginx(root.path());
    ASSERT_TRUE(nginx.Started());
    // Snapshot of the running updater, compared after the run to show the binary in use was never
    // overwritten.
    const std::string running = ReadFile(install / "patchling");

    ASSERT_EQ(Run(nginx.Port()), 0) << Log();
    EXPECT_EQ(ReadFile(install / "same"), "unchanged");
    EXPECT_EQ(ReadFile(install / "changed"), "new content");
    // An updated file keeps the 0600 mode it had before the update.
    EXPECT_EQ(Mode(install / "changed"), 0600);
    EXPECT_FALSE(File_Exists(install / "gone"));
    EXPECT_EQ(ReadFile(install / "sub/dir/new.bin"), Bytes(100000, 3));
    // tool starts with the ELF magic and is expected to come out executable, 0755.
    EXPECT_EQ(Mode(install / "tool"), 0755);
    // A download whose digest disagrees with the list leaves the old file in place and logs the
    // failure.
    EXPECT_EQ(ReadFile(install / "liar"), "mine");
    EXPECT_NE(Log().find("Checksum Failed!"), std::string::npos);
    // The running updater stays; its verified new copy waits, executable, for the launcher.
    EXPECT_EQ(ReadFile(install / "patchling"), running);
    EXPECT_EQ(ReadFile(install / "patchling.tmp"), updater);
    EXPECT_EQ(Mode(install / "patchling.tmp"), 0755);
    EXPECT_TRUE(File_Exists(install / "launched"));
    for (const char* side : {"changed.tmp", "changed.tag", "liar.tmp", "liar.tag", "md5.txt.tmp", "patchling.next.tmp"})
        EXPECT_FALSE(File_Exists(install / side)) << side;
    std::string log = nginx.AccessLog();
    // A file whose digest already matches is never requested at all.
    EXPECT_EQ(log.find("./same"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /pelldrift/.game_linux/./changed HTTP/1.0\" 200"), std::string::npos) << log;
}

TEST_F(Patchling, AKilledDownloadResumesByteExact) {
    const std::string big = Bytes(1200000, 4);
    File_Write(install / "big", "old");
    Serve("big", big);
    Serve("md5.txt", Digest(big) + ":./big\n");
    {
        testkit::Nginx slow(root.path(), 400000);
        ASSERT_TRUE(slow.Started());
        Settings(slow.Port());
        testkit::Program p(install / "patchling", {}, Environment(), user.path());
        // Polls for up to 500 × 10 ms = 5 s until 200000 bytes of the partial file exist. SIGKILL
        // then ends the process without any cleanup.
        for (int i = 0; i < 500 && Size(install / "big.tmp") < 200000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(p.Pid(), SIGKILL);
        int code;
        p.Wait(5, &code);
    }
    long part = Size(install / "big.tmp");
    ASSERT_GT(part, 0);
    ASSERT_LT(part, long(big.size()));
    // What survived the kill must be an exact prefix of the served file, with its tag beside it
    // and the old file untouched.
    EXPECT_EQ(ReadFile(install / "big.tmp"), big.substr(0, size_t(part)));
    EXPECT_TRUE(File_Exists(install / "big.tag"));
    EXPECT_EQ(ReadFile(install / "big"), "old");

    testkit::Nginx nginx(root.path());
    ASSERT_TRUE(nginx.Started());
    ASSERT_EQ(Run(nginx.Port()), 0) << Log();
    EXPECT_EQ(ReadFile(install / "big"), big);
    EXPECT_FALSE(File_Exists(install / "big.tmp"));
    EXPECT_FALSE(File_Exists(install / "big.tag"));
    std::string log = nginx.AccessLog();
    // The resume must be a 206 whose body is exactly the missing tail. For example, 300000 bytes
    // kept out of 1200000 means the log should read "206 900000".
    EXPECT_NE(log.find("./big HTTP/1.0\" 206 " + std::to_string(big.size() - size_t(part))), std::string::npos) << log;
}

TEST_F(Patchling, AFileChangedOnTheServerBetweenRunsIsFetchedWhole) {
    const std::string first = Bytes(300000, 5), second = Bytes(300000, 6);
    Serve("f", first);
    Serve("md5.txt", Digest(second) + ":./f\n");
    // What an interrupted run left: part of the first version with its tag.
    File_Write(install / "f.tmp", first.substr(0, 1000));
    {
        testkit::Nginx nginx(root.path());
        ASSERT_TRUE(nginx.Started());
        // A HEAD request reads nginx's real ETag for the first version, so the leftover tag looks
        // exactly like one an interrupted run would store.
        std::string head = testkit::Shell("curl -sI http://127.0.0.1:" + std::to_string(nginx.Port()) +
                                          "/pelldrift/.game_linux/f | tr -d '\\r' | sed -n 's/^ETag: //p'");
        ASSERT_FALSE(head.empty());
        File_Write(install / "f.tag", head.substr(0, head.find('\n')));
    }
    // nginx's tags carry the modification time, so the new version has a new tag.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Serve("f", second);
    testkit::Nginx nginx(root.path());
    ASSERT_TRUE(nginx.Started());
    ASSERT_EQ(Run(nginx.Port()), 0) << Log();
    EXPECT_EQ(ReadFile(install / "f"), second);
    // Because the stored tag no longer matches, the whole 300000 bytes come with a 200 instead of
    // a ranged reply.
    EXPECT_NE(nginx.AccessLog().find("./f HTTP/1.0\" 200 300000"), std::string::npos) << nginx.AccessLog();
}

TEST_F(Patchling, AHostileListTouchesNothingOutside) {
    testkit::TempDir outside;
    File_Write(outside / "victim", "precious");
    File_Write(install / "inside", "old");
    const std::string evil = "evil";
    Serve("inside", "new");
    // The server's folder holds the payload wherever the paths would lead it.
    Serve("../../victim", evil);
    // Eight ".." steps then the absolute path. Extra steps stop at /, so this reaches outside from
    // any install up to eight levels deep.
    std::string rel = "../../../../../../../.." + outside.path();
    std::string list;
    for (const std::string& path : std::vector<std::string>{rel + "/victim", "./" + rel + "/victim", outside / "victim",
                                                            "./a/../../victim", ".\\..\\victim", "./x:y", "../victim"})
        list += Digest(evil) + ":" + path + "\n" + "0:" + path + "\n";
    list += Digest("new") + ":./inside\n";
    // The escape byte in this path checks that the log shows it as the text \x1b rather than the
    // raw byte.
    list += "0:./escape\x1b[2J\n";
    Serve("md5.txt", list);
    testkit::Nginx nginx(root.path());
    ASSERT_TRUE(nginx.Started());
    ASSERT_EQ(Run(nginx.Port()), 0) << Log();
    EXPECT_EQ(ReadFile(outside / "victim"), "precious");
    EXPECT_EQ(ReadFile(install / "inside"), "new");
    EXPECT_FALSE(File_Exists(install.path() + "/../victim"));
    EXPECT_NE(Log().find("Unsafe Path Skipped"), std::string::npos);
    // The log names the skipped path without letting its control bytes through.
    EXPECT_NE(Log().find("./escape\\x1b[2J"), std::string::npos) << Log();
    EXPECT_EQ(Log().find('\x1b'), std::string::npos);
    // No request mentions victim, so unsafe paths are dropped before any download starts.
    EXPECT_EQ(nginx.AccessLog().find("victim"), std::string::npos);
}

TEST_F(Patchling, ADeadOrSilentServerIsFatalAndChangesNothing) {
    File_Write(install / "f", "old");
    File_Write(install / "md5.txt", "stale list");
    // Nothing listens on a free port, so the connection is refused.
    EXPECT_EQ(Run(testkit::Free_Port()), 1);
    EXPECT_NE(Log().find("Unable to Connect"), std::string::npos) << Log();

    testkit::ScriptedServer silent({{testkit::Hang()}});
    auto start = std::chrono::steady_clock::now();
    // A one-second timeout against a server that never answers must end the run well inside the 10
    // s checked below.
    EXPECT_EQ(Run(silent.Port(), 20, 1), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(Log().find("Connection Timed Out"), std::string::npos) << Log();

    testkit::ScriptedServer missing({{testkit::Send("HTTP/1.1 404 Not Found\r\n\r\n")}});
    EXPECT_EQ(Run(missing.Port()), 1);
    EXPECT_EQ(ReadFile(install / "f"), "old");
    // When the list itself is missing on the server, the old files and the installed md5.txt stay
    // as they were, and the launcher never runs.
    EXPECT_EQ(ReadFile(install / "md5.txt"), "stale list");
    EXPECT_FALSE(File_Exists(install / "launched"));
}

TEST_F(Patchling, WithAWindowAFatalMessageStaysUntilTheWindowIsClosed) {
    if (testkit::Env("DISPLAY").empty()) GTEST_SKIP() << "needs a display";
    Settings(testkit::Free_Port());
    testkit::Program p(install / "patchling", {}, Environment(true), user.path());
    unsigned long window = testkit::FindWindow(title::tagline, 20);
    ASSERT_NE(window, 0u);
    int code = -1;
    // With a window, a fatal error does not end the process: it is still running a second later.
    EXPECT_FALSE(p.Wait(1.0, &code));
    EXPECT_NE(Log().find("Unable to Connect"), std::string::npos) << Log();
    ASSERT_TRUE(testkit::CloseWindow(window));
    ASSERT_TRUE(p.Wait(10, &code));
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(File_Exists(install / "launched"));
}

TEST_F(Patchling, ClosingTheWindowLetsTheUpdateFinish) {
    if (testkit::Env("DISPLAY").empty()) GTEST_SKIP() << "needs a display";
    const std::string data = Bytes(600000, 7);
    Serve("f", data);
    Serve("md5.txt", Digest(data) + ":./f\n");
    testkit::Nginx slow(root.path(), 300000);
    ASSERT_TRUE(slow.Started());
    Settings(slow.Port());
    testkit::Program p(install / "patchling", {}, Environment(true), user.path());
    unsigned long window = testkit::FindWindow(title::tagline, 20);
    ASSERT_NE(window, 0u);
    // Closing the window at once must neither cancel the download nor keep the launcher from
    // starting.
    ASSERT_TRUE(testkit::CloseWindow(window));
    int code = -1;
    ASSERT_TRUE(p.Wait(20, &code));
    EXPECT_EQ(code, 0) << Log();
    EXPECT_EQ(ReadFile(install / "f"), data);
    for (int i = 0; i < 100 && !File_Exists(install / "launched"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(File_Exists(install / "launched"));
}

TEST_F(Patchling, ASignalWithTheWindowOpenEndsTheUpdater) {
    if (testkit::Env("DISPLAY").empty()) GTEST_SKIP() << "needs a display";
    const std::string data = Bytes(100000, 8);
    const std::string list = Digest(data) + ":./f\n";
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        File_Write(install / "f", "old");
        unlink((install / "f.tmp").c_str());
        unlink((install / "f.tag").c_str());
        // The rest of the file comes soon after the signal: an updater that lives on installs it.
        testkit::ScriptedServer server(
            {{testkit::Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(list.size()) + "\r\n\r\n" + list)},
             {testkit::Send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\nETag: \"f\"\r\n\r\n" + data.substr(0, 1000)),
              testkit::Pause(1500), testkit::Send(data.substr(1000))}});
        Settings(server.Port());
        // A test run in the background inherits an ignored SIGINT; the updater is to see the default.
        struct sigaction plain {
        }, before{};
        plain.sa_handler = SIG_DFL;
        // Dispositions set to ignore survive exec, so the default is set just for the spawn and
        // restored right after, leaving the test process as it was.
        sigaction(SIGINT, &plain, &before);
        testkit::Program p(install / "patchling", {}, Environment(true), user.path());
        sigaction(SIGINT, &before, nullptr);
        ASSERT_NE(testkit::FindWindow(title::tagline, 20), 0u);
        for (int i = 0; i < 500 && Size(install / "f.tmp") < 1000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Exactly 1000 bytes must be on disk, which shows the updater is sitting in the server's
        // pause.
        ASSERT_EQ(Size(install / "f.tmp"), 1000) << Log();
        kill(p.Pid(), sig);
        int code = -1;
        ASSERT_TRUE(p.Wait(10, &code));
        // Exit status follows the 128 + signal convention: 130 for SIGINT and 143 for SIGTERM.
        EXPECT_EQ(code, 128 + sig) << Log();
        EXPECT_EQ(ReadFile(install / "f"), "old");
        // The partial data and its tag are left in place for a later resume.
        EXPECT_EQ(ReadFile(install / "f.tmp"), data.substr(0, 1000));
        EXPECT_EQ(ReadFile(install / "f.tag"), "\"f\"");
        // A short grace period makes sure a launcher start that was already under way would have
        // left its mark.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(File_Exists(install / "launched"));
    }
}

} // namespace
