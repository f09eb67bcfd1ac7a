// The updater's HTTP client: requests, a guarded parser of the answers, and resumable downloads
// that keep a part file and its tag beside the target.
#include "patchling/http.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "patchling/gui.h"
#include "shared/report.h"

namespace patchling {
namespace {

// A side file's path as it is shown.
std::string Side(const Path_At& local, const std::string& name) {
    size_t slash = local.path.rfind('/');
    return (slash == std::string::npos ? std::string() : local.path.substr(0, slash + 1)) + name;
}

const char user_agent[] = "Patchling/0.1";

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// "HTTP/1.x ddd" and an optional reason after one more blank. No control byte anywhere: the
// line goes into the log, and a line end inside it would start a line of the server's making.
bool ParseStatusLine(const std::string& line, int& status) {
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0) return false;
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7f) return false;
    if (line[7] < '0' || line[7] > '9' || line[8] != ' ') return false;
    for (int i = 9; i < 12; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    if (line.size() > 12 && line[12] != ' ') return false;
    status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    return true;
}

class Socket {
public:
    ~Socket() { Close(); }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int fd = -1;
};

class File {
public:
    ~File() { Close(); }
    bool Close() {
        if (fd < 0) return true;
        bool ok = close(fd) == 0;
        fd = -1;
        return ok;
    }
    int fd = -1;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool Room_Lacking(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// A file the download may append to: regular and linked from nowhere else, so that the bytes
// can reach no other file.
bool Own_File(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

// The size of a side file of ours, and which file it is; anything else in its place is removed.
uint64_t SideFileSize(int folder, const std::string& name, struct stat& st) {
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (!Own_File(st)) {
        if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) Gui_Reason("deleting " + name, errno);
        return 0;
    }
    return uint64_t(st.st_size);
}

// Calls each(name, value) for every line of a header block that has a ':', the name lower-cased
// and both trimmed.
template <class Each>
void Header_Lines(const std::string& block, Each each) {
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        start = end + 2;
        size_t colon = line.find(':');
        if (colon != std::string::npos) each(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
    }
}

// Every value of the header name (lower case) in a block, in order, empty ones too.
std::vector<std::string> HeaderValues(const std::string& block, const std::string& name) {
    std::vector<std::string> values;
    Header_Lines(block, [&](const std::string& n, const std::string& value) {
        if (n == name) values.push_back(value);
    });
    return values;
}

bool ReadTag(int folder, const std::string& name, std::string& tag) {
    int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    char text[512];
    ssize_t n = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = read(fd, text, sizeof text);
    close(fd);
    if (n <= 0) return false;
    tag.assign(text, size_t(n));
    return Http_TagUsable(tag);
}

// The tag file says which content the .tmp holds; without a usable tag it must not exist, or a
// later run would resume onto a different version of the file.
bool WriteTag(int folder, const std::string& name, const Http_Headers& headers) {
    unlinkat(folder, name.c_str(), 0);
    auto it = headers.find("etag");
    if (it == headers.end() || !Http_TagUsable(it->second)) return true;
    File f;
    f.fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (f.fd < 0) return false;
    return WriteAll(f.fd, it->second.data(), it->second.size()) && f.Close();
}

// The status line and headers as they came, one log line each, control bytes escaped.
void Log_Head(const Http_Response& response) {
    std::printf("%d %s\n", response.status, report::Printable(response.reason).c_str());
    size_t start = 0;
    while (start <= response.block.size()) {
        size_t end = response.block.find("\r\n", start);
        if (end == std::string::npos) end = response.block.size();
        std::printf("%s\n", report::Printable(response.block.substr(start, end - start)).c_str());
        start = end + 2;
    }
}

const char* Connect(const Http_Server& server, Socket& sock) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(server.port);
    if (server.host.empty() || getaddrinfo(server.host.c_str(), port.c_str(), &hints, &found) != 0)
        return "Unable to Resolve Hostname";
    const char* failure = "Unable to Connect";
    for (addrinfo* a = found; a; a = a->ai_next) {
        sock.fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (sock.fd < 0) continue;
        int rc = connect(sock.fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{sock.fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            if (poll(&p, 1, server.connect_ms) == 1 &&
                getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                rc = 0;
        }
        if (rc == 0) {
            int flags = fcntl(sock.fd, F_GETFL);
            fcntl(sock.fd, F_SETFL, flags & ~O_NONBLOCK);
            timeval idle{server.idle_ms / 1000, (server.idle_ms % 1000) * 1000};
            setsockopt(sock.fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
            failure = nullptr;
            break;
        }
        sock.Close();
    }
    freeaddrinfo(found);
    return failure;
}

Http_Result Fatal(const char* text) {
    Http_Result r;
    r.fatal = text;
    return r;
}

// What a response of this status means for the transfer.
enum class Answer { Whole, Rest, Again, Invalid };

Answer Judge(const Http_Response& response, uint64_t offset, bool& length_known, uint64_t& length) {
    length_known = false;
    length = 0;
    // The request is HTTP/1.0: a coded body would be taken for the content itself, and of two
    // lengths that disagree neither can be trusted.
    if (!HeaderValues(response.block, "transfer-encoding").empty()) return Answer::Invalid;
    std::vector<std::string> lengths = HeaderValues(response.block, "content-length");
    for (const std::string& value : lengths) {
        uint64_t a, b;
        if (!Http_ParseLength(value, a) || !Http_ParseLength(lengths[0], b) || a != b) return Answer::Invalid;
    }
    auto cl = response.headers.find("content-length");
    if (cl != response.headers.end()) {
        if (!Http_ParseLength(cl->second, length)) return Answer::Invalid;
        length_known = true;
    }
    if (response.status == 416) return Answer::Again;
    if (response.status == 200) return Answer::Whole;
    if (response.status != 206 || offset == 0) return Answer::Invalid;
    // A part that does not start where ours ends cannot be appended to it.
    auto range = response.headers.find("content-range");
    uint64_t first, last, total;
    if (range == response.headers.end() || !Http_ParseRange(range->second, first, last, total)) return Answer::Again;
    if (first != offset || (total && last + 1 != total) || (length_known && length != last - first + 1))
        return Answer::Again;
    if (!length_known) {
        length = last - first + 1;
        length_known = true;
    }
    return Answer::Rest;
}

typedef std::chrono::steady_clock Clock;

// How long to wait for the next bytes: the silence allowed, or less when a deadline is nearer
// (then by_deadline is set).
int Wait_Ms(int idle_ms, const Clock::time_point* deadline, bool& by_deadline) {
    by_deadline = false;
    if (!deadline) return idle_ms;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left > idle_ms) return idle_ms;
    by_deadline = true;
    return left > 0 ? int(left) : 0;
}

Http_Result Fetch(const Http_Server& server, const std::string& remote, const Path_At& local, const Http_Limits& limits,
                  Clock::time_point start, bool again) {
    const int folder = local.folder;
    const std::string tmp = local.name + ".tmp", tagfile = local.name + ".tag";
    if (!Http_ClearWay(folder, tmp) || !Http_ClearWay(folder, tagfile)) {
        Http_Result r = Fatal("Not a File, Skipped");
        r.blocked = true;
        return r;
    }
    Gui_SetStatus("Connecting");
    Gui_SetFile(local.path);
    Gui_SetProgress(0, 0);
    // The head of an answer is small: a server that drips it is stalling, not on a slow line.
    // The body keeps the silence rule alone unless the caller set a deadline for the whole.
    const Clock::time_point head_deadline = start + std::chrono::milliseconds(Http_Deadline(server));
    const Clock::time_point whole_deadline = start + std::chrono::milliseconds(limits.deadline_ms);
    const Clock::time_point earlier_deadline = std::min(head_deadline, whole_deadline);

    struct stat measured;
    uint64_t offset = SideFileSize(folder, tmp, measured);
    std::string extra, tag;
    if (offset > 0) {
        if (ReadTag(folder, tagfile, tag)) {
            extra = "If-Range: " + tag + "\r\nRange: bytes=" + std::to_string(offset) + "-\r\n";
        } else {
            Http_DropSideFiles(local);
            offset = 0;
        }
    }
    // A server on another port than 80 is named with it, as virtual hosts expect.
    std::string host = server.port == 80 ? server.host : server.host + ":" + std::to_string(server.port);
    std::string request = Http_Request(host, remote, extra);

    Socket sock;
    if (const char* failure = Connect(server, sock)) return Fatal(failure);

    Gui_SetStatus("Sending Request");
    std::printf("%s\n", request.c_str());
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(sock.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fatal("Unable to Send Request");
        sent += size_t(n);
        Gui_SetProgress(sent, request.size());
    }

    Gui_SetStatus("Downloading");
    Http_Response response;
    File out;
    bool length_known = false;
    uint64_t length = 0, received = 0;
    std::string body;
    auto too_large = [&]() {
        std::printf("more than %llu bytes: not taken\n", static_cast<unsigned long long>(limits.max_size));
        sock.Close();
        out.Close();
        Http_DropSideFiles(local);
        Http_Result r = Fatal("File Too Large");
        r.too_large = true;
        return r;
    };
    // Big reads: at 2 KiB a read, the system calls alone cost more than the transfer on loopback.
    std::vector<char> chunk(64 * 1024);
    char last = '\n';
    // A write that fails for lack of room drops what it wrote, or the next run starts on a disk
    // still full of it.
    auto write_failed = [&](const std::string& name) {
        int error = errno;
        Gui_Reason("writing " + Side(local, name), error);
        if (Room_Lacking(error)) {
            out.Close();
            Http_DropSideFiles(local);
        }
        return Fatal("Error Writing File");
    };
    struct stat written {};
    for (;;) {
        const Clock::time_point* deadline = nullptr;
        if (response.state != Http_Response::Body)
            deadline = limits.deadline_ms > 0 ? &earlier_deadline : &head_deadline;
        else if (limits.deadline_ms > 0)
            deadline = &whole_deadline;
        bool by_deadline;
        pollfd p{sock.fd, POLLIN, 0};
        int ready = poll(&p, 1, Wait_Ms(server.idle_ms, deadline, by_deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (!by_deadline) return Fatal("Connection Timed Out");
            std::printf("not done in %d ms: given up\n",
                        int(std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - start).count()));
            return Fatal("Download Too Slow");
        }
        ssize_t n = recv(sock.fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n < 0) {
            // A reset is no end of the content, even of one without a length: nothing tells
            // how much of it is missing.
            std::printf("receiving failed: %s\n", std::strerror(errno));
            Http_Result r = Fatal("Connection Lost");
            r.cut = response.state == Http_Response::Body;
            return r;
        }
        if (n == 0) {
            // A close is the end of a body without a length; anywhere else the answer is short,
            // and what arrived stays in the side file for the next run to resume.
            if (response.state == Http_Response::Body && !length_known) {
                // Lines that arrive without a length are whole only up to their last line feed.
                if (!limits.whole_lines || last == '\n') break;
                std::fprintf(stderr, "%s: the last line came without its end, not taken\n",
                             report::Printable(local.path).c_str());
                out.Close();
                Http_DropSideFiles(local);
                return Fatal("Connection Lost");
            }
            Http_Result r = Fatal("Invalid HTTP Response");
            if (response.state == Http_Response::Body) {
                std::printf("cut short after %llu of %llu bytes\n", static_cast<unsigned long long>(received),
                            static_cast<unsigned long long>(length));
                r.cut = true;
            }
            return r;
        }
        body.clear();
        Http_Response::State before = response.state;
        if (response.feed(chunk.data(), size_t(n), body) == Http_Response::Failed) {
            std::printf("%s\n", response.error);
            return Fatal("Invalid HTTP Response");
        }
        if (response.state == Http_Response::Body && before != Http_Response::Body) {
            Log_Head(response);
            Answer answer = Judge(response, offset, length_known, length);
            if (answer == Answer::Invalid) return Fatal("Invalid HTTP Response");
            if (answer == Answer::Again) {
                // The server cannot give the rest of what we hold: start over once, from nothing.
                sock.Close();
                Http_DropSideFiles(local);
                if (again) return Fatal("Invalid HTTP Response");
                return Fetch(server, remote, local, limits, start, true);
            }
            if (answer == Answer::Whole) offset = 0;
            if (limits.max_size && length_known && length > limits.max_size - std::min(offset, limits.max_size))
                return too_large();
            int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
            if (answer == Answer::Rest) {
                Gui_SetStatus("Continuing Download");
                flags |= O_APPEND;
            } else {
                // A fresh file, not whatever else may have taken the name meanwhile.
                if (unlinkat(folder, tmp.c_str(), 0) != 0 && errno != ENOENT)
                    Gui_Reason("deleting " + Side(local, tmp), errno);
                flags |= O_EXCL;
            }
            out.fd = openat(folder, tmp.c_str(), flags, 0644);
            if (out.fd < 0) return write_failed(tmp);
            if (fstat(out.fd, &written) != 0 || !Own_File(written)) return Fatal("Error Writing File");
            if (answer == Answer::Rest && (written.st_dev != measured.st_dev || written.st_ino != measured.st_ino)) {
                // The part measured is not the file opened: its rest belongs to nothing here.
                sock.Close();
                out.Close();
                Http_DropSideFiles(local);
                if (again) return Fatal("Invalid HTTP Response");
                return Fetch(server, remote, local, limits, start, true);
            }
            if (!WriteTag(folder, tagfile, response.headers)) return write_failed(tagfile);
        }
        if (response.state != Http_Response::Body) continue;
        // Bytes past the stated length are not part of the file.
        size_t take = body.size();
        if (length_known && take > length - received) take = size_t(length - received);
        if (limits.max_size && offset + received + take > limits.max_size) return too_large();
        if (take && !WriteAll(out.fd, body.data(), take)) return write_failed(tmp);
        if (take) last = body[take - 1];
        received += take;
        Gui_SetProgress(received, length_known ? length : 0);
        if (length_known && received == length) break;
    }
    if (!out.Close()) return write_failed(tmp);
    Http_Result r;
    r.ok = true;
    r.dev = uint64_t(written.st_dev);
    r.ino = uint64_t(written.st_ino);
    return r;
}

// A path below the current folder, found for the calls that take one as text.
bool Find_Local(const std::string& local, Path_At& at) {
    if (Path_Find(local, at) == Path_Found::Found) return true;
    Gui_SetFile(local);
    return false;
}

} // namespace

std::string Http_PathEncode(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Http_Request(const std::string& host, const std::string& path, const std::string& extra) {
    return "GET " + Http_PathEncode(path) + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + user_agent + "\r\n" +
           extra + "\r\n";
}

Http_Headers Http_ParseHeaders(const std::string& block) {
    Http_Headers headers;
    Header_Lines(block, [&](const std::string& name, const std::string& value) {
        if (!name.empty() && !value.empty()) headers[name] = value;
    });
    return headers;
}

bool Http_ParseLength(const std::string& text, uint64_t& out) {
    std::string digits = Trim(text);
    if (digits.empty() || digits.size() > 19) return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    out = value;
    return true;
}

bool Http_ParseRange(const std::string& text, uint64_t& first, uint64_t& last, uint64_t& total) {
    std::string t = Trim(text);
    if (t.compare(0, 6, "bytes ") != 0) return false;
    size_t dash = t.find('-', 6), slash = t.find('/', 6);
    if (dash == std::string::npos || slash == std::string::npos || dash > slash) return false;
    if (!Http_ParseLength(t.substr(6, dash - 6), first) ||
        !Http_ParseLength(t.substr(dash + 1, slash - dash - 1), last))
        return false;
    if (last < first) return false;
    std::string rest = t.substr(slash + 1);
    total = 0;
    if (rest == "*") return true;
    return Http_ParseLength(rest, total) && total > last;
}

bool Http_TagUsable(const std::string& tag) {
    if (tag.empty() || tag.size() > 256) return false;
    for (unsigned char c : tag)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

Http_Response::State Http_Response::feed(const char* data, size_t size, std::string& body) {
    if (state == Failed) return state;
    if (state == Body) {
        body.append(data, size);
        return state;
    }
    buffer.append(data, size);
    if (state == StatusLine) {
        size_t end = buffer.find("\r\n");
        if (end == std::string::npos) {
            if (buffer.size() > max_status_line) {
                error = "status line too long";
                return state = Failed;
            }
            return state;
        }
        std::string line = buffer.substr(0, end);
        if (end > max_status_line || !ParseStatusLine(line, status)) {
            error = "not an HTTP status line";
            return state = Failed;
        }
        reason = line.size() > 13 ? line.substr(13) : std::string();
        buffer.erase(0, end + 2);
        state = Headers;
    }
    // The block may be empty: the status line is then followed at once by the empty line.
    size_t end = buffer.compare(0, 2, "\r\n") == 0 ? 0 : buffer.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (buffer.size() > max_headers) {
            error = "headers too long";
            return state = Failed;
        }
        return state;
    }
    if (end > max_headers) {
        error = "headers too long";
        return state = Failed;
    }
    block = buffer.substr(0, end);
    headers = Http_ParseHeaders(block);
    body.append(buffer, end == 0 ? 2 : end + 4, std::string::npos);
    buffer.clear();
    buffer.shrink_to_fit();
    return state = Body;
}

int Http_Deadline(const Http_Server& server) { return server.connect_ms + 2 * server.idle_ms; }

bool Http_ClearWay(int folder, const std::string& name) {
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return true;
    return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

void Http_DropSideFiles(const Path_At& local) {
    for (const char* side : {".tmp", ".tag"}) {
        std::string name = local.name + side;
        if (unlinkat(local.folder, name.c_str(), 0) != 0 && errno != ENOENT)
            Gui_Reason("deleting " + Side(local, name), errno);
    }
}

void Http_DropSideFiles(const std::string& local) {
    Path_At at;
    if (Path_Find(local, at) == Path_Found::Found) Http_DropSideFiles(at);
}

Http_Result Http_Fetch(const Http_Server& server, const std::string& remote, const Path_At& local,
                       const Http_Limits& limits) {
    return Fetch(server, remote, local, limits, Clock::now(), false);
}

Http_Result Http_Fetch(const Http_Server& server, const std::string& remote, const std::string& local,
                       const Http_Limits& limits) {
    Path_At at;
    if (!Find_Local(local, at)) return Fatal("Error Writing File");
    return Http_Fetch(server, remote, at, limits);
}

Http_Result Http_Download(const Http_Server& server, const std::string& remote, const std::string& local,
                          const Http_Limits& limits) {
    Path_At at;
    if (!Find_Local(local, at)) return Fatal("Error Writing File");
    if (!Http_ClearWay(at.folder, at.name)) {
        Http_Result r = Fatal("Not a File, Skipped");
        r.blocked = true;
        return r;
    }
    Http_Result r = Http_Fetch(server, remote, at, limits);
    if (!r.ok) return r;
    const std::string tmp = at.name + ".tmp";
    struct stat st;
    if (fstatat(at.folder, tmp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || uint64_t(st.st_dev) != r.dev ||
        uint64_t(st.st_ino) != r.ino)
        return Fatal("Error Renaming File");
    if (renameat(at.folder, tmp.c_str(), at.folder, at.name.c_str()) != 0) {
        Gui_Reason("renaming " + Side(at, tmp), errno);
        return Fatal("Error Renaming File");
    }
    Http_DropSideFiles(at);
    return r;
}

} // namespace patchling
