// Captures the game core's error reports for the life of the object.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/error.h"

namespace testkit {

class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    std::vector<std::string> lines;

private:
    ErrorSink previous;
};

/// A temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return dir; }
    std::string operator/(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

/// Ends the whole test program with a message on stderr when it lives longer than `seconds`:
/// a step that hangs (a blocking open, a read that never ends) fails at once, named, instead of
/// running into the test's timeout.
class Watchdog {
public:
    Watchdog(double seconds, std::string what);
    ~Watchdog();

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

/// The whole content of a file, or empty.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
/// An environment variable, or fallback.
std::string Env(const char* name, const std::string& fallback = std::string());

} // namespace testkit
