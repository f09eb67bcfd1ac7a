// The update procedure: fetch the checksum list, bring every listed file to its digest, leave a
// new copy of the updater as its pending copy. Runs in the installation folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "patchling/http.h"
#include "patchling/list.h"

namespace patchling {

/// The server's folder for this platform.
extern const char base_path[];
/// The updater as the list names it, and its pending copy that the launcher moves into place.
extern const char self_path[];
extern const char pending_path[];
/// The longest checksum list read.
constexpr long max_list_size = 16L << 20;

/// Creates every folder along a '/'-separated path below the current folder, never through a
/// link; existing ones are fine. Those it made are appended to made, outermost first.
Path_Found Dir_CreatePath(const std::string& path, std::vector<std::string>& made);

/// Points of a run where a test may step in, with the listed path: a local file's digest is about
/// to be taken; a fetched file has been digested and is not installed yet.
enum class Update_Point { Digest, Verified };
void Update_SetHook(std::function<void(Update_Point point, const std::string& path)> call);

/// One pass over the list. 0 when done; 1 after a fatal message (nothing more is changed then).
int Update_Run(const Http_Server& server);

} // namespace patchling
