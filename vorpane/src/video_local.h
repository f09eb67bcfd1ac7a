// Settings readers shared by the video back ends; private to vorpane/src.
#pragma once

#include <climits>
#include <cmath>
#include <string>

#include "vorpane/configkey.h"

namespace Vorpane {
namespace Video {

/// A setting as a number truncated toward zero; absent, NaN or out of range reads as 0 or the
/// nearest int. Looks up without inserting the key.
inline int SettingInt(const Config::Base::Section& settings, const char* key) {
    auto it = settings.find(key);
    if (it == settings.end()) return 0;
    double v = it->second.ToNumber();
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

/// A setting as text; absent reads as "".
inline std::string SettingText(const Config::Base::Section& settings, const char* key) {
    auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second.ToString();
}

} // namespace Video
} // namespace Vorpane
