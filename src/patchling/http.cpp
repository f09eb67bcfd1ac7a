#include "patchling/http.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "patchling/gui.h"

namespace patchling {
namespace {

const char kUserAgent[] = "Patchling/0.1";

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

// "HTTP/1.x ddd" and an optional reason after one more blank.
bool ParseStatusLine(const std::string& line, int& status) {
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0) return false;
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

// The size of a regular side file; a link or anything else in its place is removed.
uint64_t SideFileSize(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return 0;
    if (!S_ISREG(st.st_mode)) {
        unlink(path.c_str());
        return 0;
    }
    return uint64_t(st.st_size);
}

bool ReadTag(const std::string& path, std::string& tag) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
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
bool WriteTag(const std::string& path, const Http_Headers& headers) {
    unlink(path.c_str());
    auto it = headers.find("etag");
    if (it == headers.end() || !Http_TagUsable(it->second)) return true;
    File f;
    f.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (f.fd < 0) return false;
    return WriteAll(f.fd, it->second.data(), it->second.size()) && f.Close();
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
            setsockopt(sock.fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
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
    if (range == response.headers.end() || !Http_ParseRange(range->second, first, last, total))
        return Answer::Again;
    if (first != offset || (total && last + 1 != total) || (length_known && length != last - first + 1))
        return Answer::Again;
    if (!length_known) {
        length = last - first + 1;
        length_known = true;
    }
    return Answer::Rest;
}

Http_Result Fetch(const Http_Server& server, const std::string& remote, const std::string& local, bool again) {
    const std::string tmp = local + ".tmp", tagfile = local + ".tag";
    Gui_SetStatus("Connecting");
    Gui_SetFile(local);
    Gui_SetProgress(0, 0);

    uint64_t offset = SideFileSize(tmp);
    std::string extra, tag;
    if (offset > 0) {
        if (ReadTag(tagfile, tag)) {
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
    // Big reads: at 2 KiB a read, the system calls alone cost more than the transfer on loopback.
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        ssize_t n = recv(sock.fd, chunk.data(), chunk.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Fatal("Connection Timed Out");
        if (n <= 0) {
            // A close is the end of a body without a length; anywhere else the answer is short,
            // and what arrived stays in the side file for the next run to resume.
            if (response.state == Http_Response::Body && !length_known) break;
            return Fatal("Invalid HTTP Response");
        }
        body.clear();
        Http_Response::State before = response.state;
        if (response.feed(chunk.data(), size_t(n), body) == Http_Response::Failed) {
            std::printf("%s\n", response.error);
            return Fatal("Invalid HTTP Response");
        }
        if (response.state == Http_Response::Body && before != Http_Response::Body) {
            std::printf("%d %s\n%s\n", response.status, response.reason.c_str(), response.block.c_str());
            Answer answer = Judge(response, offset, length_known, length);
            if (answer == Answer::Invalid) return Fatal("Invalid HTTP Response");
            if (answer == Answer::Again) {
                // The server cannot give the rest of what we hold: start over once, from nothing.
                sock.Close();
                Http_DropSideFiles(local);
                if (again) return Fatal("Invalid HTTP Response");
                return Fetch(server, remote, local, true);
            }
            int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
            if (answer == Answer::Rest) {
                Gui_SetStatus("Continuing Download");
                flags |= O_APPEND;
            } else {
                // A fresh file, not whatever else may have taken the name meanwhile.
                unlink(tmp.c_str());
                flags |= O_EXCL;
                offset = 0;
            }
            out.fd = open(tmp.c_str(), flags, 0644);
            struct stat st;
            if (out.fd < 0 || fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fatal("Error Writing File");
            if (!WriteTag(tagfile, response.headers)) return Fatal("Error Writing File");
        }
        if (response.state != Http_Response::Body) continue;
        // Bytes past the stated length are not part of the file.
        size_t take = body.size();
        if (length_known && take > length - received) take = size_t(length - received);
        if (take && !WriteAll(out.fd, body.data(), take)) return Fatal("Error Writing File");
        received += take;
        Gui_SetProgress(received, length_known ? length : 0);
        if (length_known && received == length) break;
    }
    if (!out.Close()) return Fatal("Error Writing File");
    Http_Result r;
    r.ok = true;
    return r;
}

} // namespace

std::string Http_PathEncode(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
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
    return "GET " + Http_PathEncode(path) + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + kUserAgent +
           "\r\n" + extra + "\r\n";
}

Http_Headers Http_ParseHeaders(const std::string& block) {
    Http_Headers headers;
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        start = end + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = Lower(Trim(line.substr(0, colon)));
        std::string value = Trim(line.substr(colon + 1));
        if (name.empty() || value.empty()) continue;
        headers[name] = value;
    }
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
    if (!Http_ParseLength(t.substr(6, dash - 6), first) || !Http_ParseLength(t.substr(dash + 1, slash - dash - 1), last))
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
            if (buffer.size() > kMaxStatusLine) {
                error = "status line too long";
                return state = Failed;
            }
            return state;
        }
        std::string line = buffer.substr(0, end);
        if (end > kMaxStatusLine || !ParseStatusLine(line, status)) {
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
        if (buffer.size() > kMaxHeaders) {
            error = "headers too long";
            return state = Failed;
        }
        return state;
    }
    if (end > kMaxHeaders) {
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

void Http_DropSideFiles(const std::string& local) {
    unlink((local + ".tmp").c_str());
    unlink((local + ".tag").c_str());
}

Http_Result Http_Fetch(const Http_Server& server, const std::string& remote, const std::string& local) {
    return Fetch(server, remote, local, false);
}

Http_Result Http_Download(const Http_Server& server, const std::string& remote, const std::string& local) {
    Http_Result r = Http_Fetch(server, remote, local);
    if (!r.ok) return r;
    if (std::rename((local + ".tmp").c_str(), local.c_str()) != 0) return Fatal("Error Renaming File");
    unlink((local + ".tag").c_str());
    return r;
}

} // namespace patchling
