// The settings value: a number, a string or nothing yet, converting between them on request.
#include "vorpane/configkey.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "config_local.h"

namespace Vorpane {
namespace Config {

bool ParseNumber(std::string_view text, double& value) {
    value = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
    // A leading plus is how people write numbers by hand; from_chars does not take it.
    if (end - p >= 2 && *p == '+' && p[1] != '+' && p[1] != '-') ++p;
    if (p == end) return false;
    double parsed = 0;
    // from_chars is locale-independent and refuses hexadecimal in the general format, so a
    // stored "1,5" or "0x10" is not mistaken for a number whatever the process locale says.
    std::from_chars_result r = std::from_chars(p, end, parsed, std::chars_format::general);
    if (r.ptr != end) return false;
    if (r.ec == std::errc::result_out_of_range) return true; // too large or too small: 0
    if (r.ec != std::errc()) return false;
    if (std::isfinite(parsed)) value = parsed;
    return true;
}

std::string NumberText(double value) {
    char buffer[64];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

namespace Base {

ConfigKey::ConfigKey() : kind(Unset), number(0) {}

ConfigKey::ConfigKey(const ConfigKey& other) : kind(other.kind), number(other.number), text(other.text) {}

ConfigKey& ConfigKey::operator=(const ConfigKey& other) {
    kind = other.kind;
    number = other.number;
    text = other.text;
    return *this;
}

ConfigKey::~ConfigKey() = default;

double ConfigKey::AssignNumber(const double& value) {
    kind = Number;
    number = value;
    text.clear();
    return number;
}

std::string ConfigKey::AssignString(std::string value) {
    kind = String;
    text = std::move(value);
    number = 0;
    return text;
}

double ConfigKey::ToNumber() const {
    if (kind == Number) return number;
    if (kind == String) {
        double value = 0;
        ParseNumber(text, value);
        return value;
    }
    return 0;
}

std::string ConfigKey::ToString() const {
    if (kind == String) return text;
    if (kind == Number) return NumberText(number);
    return std::string();
}

double& ConfigKey::NumberRef() {
    if (kind != Number) {
        number = ToNumber();
        text.clear();
        kind = Number;
    }
    return number;
}

std::string& ConfigKey::StringRef() {
    if (kind != String) {
        text = ToString();
        number = 0;
        kind = String;
    }
    return text;
}

} // namespace Base
} // namespace Config
} // namespace Vorpane
