// The text format of the "ini" settings store on its own: what the bytes of a file read as, and
// the bytes written for a set of sections. The store is built on it; tools and tests use it to
// check that what one save writes reads back as what was loaded.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "vorpane/configkey.h"
#include "vorpane/export.h"

namespace Vorpane {
namespace Config {
namespace Ini {

/// Sections by name.
typedef std::map<std::string, Base::Section> Store;

/// The longest line, without its line end, that the store writes and takes back; well within
/// the largest store file that is read.
constexpr size_t longest_line = size_t(384) << 10;

/// Told of each line that is skipped: its number (from 1) and why.
typedef std::function<void(long line, const char* why)> SkipReport;
/// Told of each entry that cannot be written: its section, its key (null for the section's
/// header) and whether the entry's previous line was written in its place.
typedef std::function<void(const std::string& section, const std::string* key, bool kept)> RefuseReport;

/// Adds what the bytes of a settings file hold to store. A line that does not read, or whose
/// entry would be written back longer than max_line, is skipped and reported; the keys under a
/// section header that is skipped go with it. So everything read can be written again as is.
VORPANE_API void Read(std::string_view bytes, Store& store, const SkipReport& skipped, size_t max_line = longest_line);

/// The bytes of a settings file holding store. An entry whose line would be longer than max_line
/// is reported; it is written as `saved` (what the file held before, may be null) has it when
/// that has it, else left out.
VORPANE_API std::string Write(const Store& store, const Store* saved, const RefuseReport& refused,
                              size_t max_line = longest_line);

/// A section or key name as the file writes it: bare, or quoted and escaped.
VORPANE_API std::string NameText(const std::string& name);

} // namespace Ini
} // namespace Config
} // namespace Vorpane
