/*
 * Implements the helpers declared in reports.h. ReportCapture swaps in a sink that collects report
 * lines, and restores the previous sink when destroyed. TempDir makes a unique folder with
 * mkdtemp. Watchdog runs a thread that ends the process unless the destructor signals first.
 */
#include "support/reports.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testkit {

ReportCapture::ReportCapture() {
    // Error_SetSink hands back the sink it replaces, which the destructor puts back. The lambda
    // holds this, so the capture must outlive any report sent while it is installed.
    previous = Error_SetSink([this](const std::string& text) { lines.push_back(text); });
}

ReportCapture::~ReportCapture() { Error_SetSink(previous); }

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelldrift-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy of the
    // pattern; the filled-in buffer becomes the folder name.
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    dir = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(dir, ec);
}

Watchdog::Watchdog(double seconds, std::string what) {
    thread = std::thread([this, seconds, what] {
        std::unique_lock<std::mutex> lock(mutex);
        // With a predicate, wait_for returns false only when the time runs out and finished is
        // still unset. _Exit then ends the process with code 3 and runs no destructors or exit
        // handlers.
        if (!done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished; })) {
            std::fprintf(stderr, "%s did not finish within %g s\n", what.c_str(), seconds);
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // finished is set under the mutex, so the waiting thread cannot test it and then miss the
        // notify.
        finished = true;
    }
    done.notify_all();
    thread.join();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string Env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

} // namespace testkit
