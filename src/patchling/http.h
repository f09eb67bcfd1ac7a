// Resumable HTTP/1.0 downloads from the update server. The server is not trusted: every part of
// its answer is checked, and a download counts only when it arrived whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "patchling/list.h"

namespace patchling {

struct Http_Server {
    std::string host;
    int port = 80;
    int connect_ms = 10000; // to open the connection
    int idle_ms = 20000;    // the longest silence while sending or receiving
};

/// The longest a response may take to bring its status line and headers, and the whole
/// checksum list: one connect timeout and two of silence.
int Http_Deadline(const Http_Server& server);

/// Header values by lower-cased name; a later line of the same name replaces the earlier one.
typedef std::map<std::string, std::string> Http_Headers;

/// "GET path HTTP/1.0", Host and User-Agent lines, the extra lines (each ending in CR LF), and
/// the empty line. The path is sent percent-encoded.
std::string Http_Request(const std::string& host, const std::string& path, const std::string& extra);
/// Every byte outside letters, digits and "-._~/" as %XX.
std::string Http_PathEncode(const std::string& path);
/// Parses a header block (lines split at CR LF). Lines without ':', without a name or without a
/// value are ignored.
Http_Headers Http_ParseHeaders(const std::string& block);
/// A decimal number of 1 to 19 digits and nothing else (spaces around it allowed), into out.
bool Http_ParseLength(const std::string& text, uint64_t& out);
/// "bytes first-last/total" or "bytes first-last/*"; total is 0 when unknown.
bool Http_ParseRange(const std::string& text, uint64_t& first, uint64_t& last, uint64_t& total);
/// An entity tag fit to store and send back: 1 to 256 printable ASCII bytes.
bool Http_TagUsable(const std::string& tag);

/// The response of one request, fed as it arrives.
class Http_Response {
public:
    enum State { StatusLine, Headers, Body, Failed };
    static constexpr size_t max_status_line = 1024;
    static constexpr size_t max_headers = 32 * 1024;

    /// Consumes a chunk and appends the body bytes in it to body.
    State feed(const char* data, size_t size, std::string& body);

    State state = StatusLine;
    int status = 0;
    std::string reason;
    std::string block; // the header block as received
    Http_Headers headers;
    const char* error = nullptr; // why the response failed

private:
    std::string buffer;
};

/// What one download may take beyond the silence rule.
struct Http_Limits {
    uint64_t max_size = 0;    // the most content taken, 0 for no cap; more fails and leaves no side file
    int deadline_ms = 0;      // the longest the whole download may take, 0 for none
    bool whole_lines = false; // content of no stated length must end in a line feed, or it was cut
};

struct Http_Result {
    bool ok = false;
    bool cut = false;          // the body broke off early; what came stays in the side files
    bool too_large = false;    // the content is over the cap; no side file is left
    bool blocked = false;      // a folder holds a name the download needs; nothing was fetched
    std::string fatal;         // the status-line message when not ok (the warning when blocked)
    uint64_t dev = 0, ino = 0; // the side file that was written, when ok
};

/// Fetches remote into the side file local.name + ".tmp" in local.folder, resuming from its
/// size when the ".tag" side file holds the entity tag it belongs to. ok once the whole content
/// is there; otherwise the side files are kept for a later resume. local itself is never touched.
Http_Result Http_Fetch(const Http_Server& server, const std::string& remote, const Path_At& local,
                       const Http_Limits& limits = Http_Limits());
/// The same for a path below the current folder, found without following links.
Http_Result Http_Fetch(const Http_Server& server, const std::string& remote, const std::string& local,
                       const Http_Limits& limits = Http_Limits());
/// Http_Fetch, then the side file renamed into place as local and the tag dropped; the side file
/// is installed only while its name still holds the file written.
Http_Result Http_Download(const Http_Server& server, const std::string& remote, const std::string& local,
                          const Http_Limits& limits = Http_Limits());
/// Frees a name for a file of ours: true when nothing but a file or a link holds it (an empty
/// folder there is removed).
bool Http_ClearWay(int folder, const std::string& name);
/// Removes the ".tmp" and ".tag" side files of local.
void Http_DropSideFiles(const Path_At& local);
void Http_DropSideFiles(const std::string& local);

} // namespace patchling
