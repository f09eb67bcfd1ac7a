// Number text shared by the settings value and the "ini" store; private to libvorpane.
#pragma once

#include <string>
#include <string_view>

namespace Vorpane {
namespace Config {

/// Reads the whole of text (surrounding spaces and tabs allowed) as a decimal number.
/// False when it is not one; an infinity, a NaN or an out-of-range value is a number that reads 0.
bool ParseNumber(std::string_view text, double& value);

/// The shortest decimal text that reads back as exactly value ("800", "0.1", "1e+300").
std::string NumberText(double value);

} // namespace Config
} // namespace Vorpane
