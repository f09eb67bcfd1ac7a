// HTTP peers for the updater's tests, on loopback only: a real nginx with a temporary root and
// configuration, and a scripted server that answers each connection as a test tells it to.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/reports.h"

namespace testkit {

/// Writes a file with the given mode, creating its folders; replaces a link rather than follow it.
void File_Write(const std::string& path, const std::string& content, int mode = 0644);
/// True when anything (a link too) has that name.
bool File_Exists(const std::string& path);

class Nginx {
public:
    /// Serves the folder root on a free loopback port; rate caps each response in bytes a second
    /// (0: no cap). Check Started().
    explicit Nginx(const std::string& root, long rate = 0);
    /// Stops it by its pid.
    ~Nginx();
    bool Started() const { return port > 0; }
    int Port() const { return port; }
    /// The access log so far: one line a request, "request line" status bytes.
    std::string AccessLog() const;
    void Stop();

private:
    TempDir dir;
    pid_t pid = -1;
    int port = 0;
};

/// One step of a scripted answer.
struct Step {
    enum Kind { Send, Pause, Hang, Close, Reset } kind;
    std::string data; // for Send
    int ms = 0;       // for Pause
};
Step Send(const std::string& data);
Step Pause(int ms);
Step Hang();
/// Ends the connection with a reset instead of an orderly close: the peer's next receive fails.
Step Reset();
/// data sent one byte at a time, ms apart.
std::vector<Step> Drip(const std::string& data, int ms);

class ScriptedServer {
public:
    /// Answers the n-th connection with scripts[n] (the last one again for any further ones); a
    /// script closes the connection at its end, and stops early when the peer has gone.
    explicit ScriptedServer(std::vector<std::vector<Step>> scripts);
    ~ScriptedServer();
    int Port() const { return port; }
    /// The requests received so far, one text each.
    std::vector<std::string> Requests();

private:
    void Serve();
    std::vector<std::vector<Step>> scripts;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::vector<std::string> requests;
    std::thread thread;
};

/// A port on 127.0.0.1 where nothing listens (just closed).
int Free_Port();

} // namespace testkit
