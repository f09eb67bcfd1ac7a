// Captures the game core's error reports for the life of the object.
#pragma once

#include <string>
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

/// The whole content of a file, or empty.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
/// An environment variable, or fallback.
std::string Env(const char* name, const std::string& fallback = std::string());

} // namespace testkit
