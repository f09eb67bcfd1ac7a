// Starting the real programs and driving their windows as a person would, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

/// Polls cond every poll_ms until it holds; false once `seconds` have gone by without it.
template <class Cond>
bool Within(double seconds, Cond cond, int poll_ms = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
}

class Program {
public:
    /// Starts path with args, the current environment plus `env` (an empty value removes a
    /// variable), in folder cwd (empty: the current one). Standard output and error go to the
    /// given files when not empty.
    Program(const std::string& path, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::string& cwd = std::string(),
            const std::string& out = std::string());
    /// Kills the program if it still runs.
    ~Program();
    bool Started() const { return pid > 0; }
    /// Waits up to seconds for the end; true with the exit code when it ended by itself.
    bool Wait(double seconds, int* exit_code);
    void Kill();
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
};

/// Runs this test program again in a child process with the current environment plus `env` (as
/// Program takes it) and only the tests of the gtest filter; waits up to seconds. Gives the exit
/// code (128 + the signal that ended it; -1 when it did not start or did not end in time) and, in
/// output, what it wrote to standard output and error.
int Run_Self(const std::string& filter, const std::map<std::string, std::string>& env, std::string* output,
             double seconds = 100);
/// Runs a shell command and returns its standard output.
std::string Shell(const std::string& command);
/// The first window whose name contains `name` (xdotool search), polling up to seconds; 0 if none.
unsigned long FindWindow(const std::string& name, double seconds);
/// Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool CloseWindow(unsigned long window);
/// Width and height of a window, or {0, 0}.
std::pair<int, int> WindowSize(unsigned long window);
/// What the window shows, 3 bytes (RGB) a pixel, rows top first; empty when it cannot be read.
std::vector<unsigned char> WindowPixels(unsigned long window, int* width, int* height);

} // namespace testkit
