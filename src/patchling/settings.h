// Where the updater finds its server: the section "patchling" of the game's settings file.
#pragma once

#include <string>

namespace patchling {

/// The host used when the settings name none.
extern const char default_host[];

struct Settings {
    std::string host = default_host; // "host"
    int port = 80;                   // "port"
    int timeout_s = 20;              // "timeout": connect and idle timeout in seconds
    int warn_pause_ms = 5000;        // "warnpause": seconds each of the first warnings stays up
};

/// Reads the section "patchling" of the settings file at path; a missing file, section or key,
/// or a value out of range, leaves the default.
Settings Settings_Load(const std::string& path);

} // namespace patchling
