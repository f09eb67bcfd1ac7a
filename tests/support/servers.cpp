/*
 * Runs HTTP peers on loopback for tests, plus small file helpers. Nginx writes a configuration
 * into its own TempDir, then forks and execs nginx in the foreground. It polls until the chosen
 * port accepts a connection, and stops the child with SIGTERM and then SIGKILL. ScriptedServer
 * binds an ephemeral port and runs Serve on its own thread. Each accepted connection has its
 * request headers stored under the mutex for Requests(), and is then answered by the Step list
 * picked by how many connections came before it. The atomic stopping flag, checked on every short
 * poll, lets the destructor end the thread before the listener is closed.
 */
#include "support/servers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace testkit {
namespace {

void Make_Parents(const std::string& path) {
    // Creates every folder prefix that ends at a slash, shortest first, ignoring mkdir failures
    // such as an existing folder. For "/a/b/c.txt" it makes "/a", then "/a/b"; starting at 1 skips
    // the leading root slash.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// A successful connect means something already listens on the port; the probe socket is closed at
// once either way.
bool Can_Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

} // namespace

void File_Write(const std::string& path, const std::string& content, int mode) {
    Make_Parents(path);
    // Unlinking first means a symbolic link at that name is removed rather than written through,
    // and the stream then creates a fresh regular file.
    unlink(path.c_str());
    std::ofstream(path, std::ios::binary) << content;
    // The mode is set after writing, so the final permissions do not depend on the umask applied
    // at creation.
    chmod(path.c_str(), mode_t(mode));
}

bool File_Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

int Free_Port() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; if
    // either call fails the result stays 0.
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

Nginx::Nginx(const std::string& root, long rate) {
    const std::string d = dir.path();
    // All of nginx's temporary paths point under this tmp folder, so it writes nothing outside the
    // TempDir.
    mkdir((d + "/tmp").c_str(), 0700);
    // As root the workers would switch to an account that cannot read our folders.
    const passwd* me = getpwuid(getuid());
    std::string user = me ? std::string("user ") + me->pw_name + ";\n" : std::string();
    // Each attempt takes a fresh port from Free_Port and rewrites the configuration. The loop ends
    // as soon as one attempt has set port, or after five attempts.
    for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
        int candidate = Free_Port();
        std::ostringstream conf;
        conf << (getuid() == 0 ? user : std::string()) << "worker_processes 1;\n"
             << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
             << "events { worker_connections 64; }\nhttp {\n"
             << "  log_format plain '\"$request\" $status $body_bytes_sent';\n"
             << "  access_log " << d << "/access.log plain;\n"
             << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d << "/tmp/proxy;\n"
             << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
             << "  scgi_temp_path " << d << "/tmp/scgi;\n  default_type application/octet-stream;\n"
             << "  server {\n    listen 127.0.0.1:" << candidate << ";\n    root " << root << ";\n"
             << "    location / { limit_rate " << rate << "; }\n  }\n}\n";
        File_Write(d + "/nginx.conf", conf.str());
        pid = fork();
        // In the child, stdin comes from /dev/null and stdout and stderr are appended to
        // stderr.log, which the parent prints if nginx never starts.
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            int log = open((d + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(log, 1);
            dup2(log, 2);
            // "daemon off;" keeps nginx in the forked process, so this pid is the one Stop signals
            // and reaps.
            execlp("nginx", "nginx", "-p", d.c_str(), "-c", (d + "/nginx.conf").c_str(), "-e",
                   (d + "/error.log").c_str(), "-g", "daemon off;", static_cast<char*>(nullptr));
            // _exit skips the parent's atexit handlers and the stdio buffers the child inherited
            // when exec fails; 127 is the conventional code for a command that could not be run.
            _exit(127);
        }
        // Up to 100 checks 50 ms apart, about 5 s in all. A connect marks success. A reaped child
        // means nginx exited, and pid becomes -1 so Stop will not signal it.
        for (int i = 0; i < 100; ++i) {
            if (Can_Connect(candidate)) {
                port = candidate;
                break;
            }
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            usleep(50000);
        }
        // A child that is still alive but never accepted a connection is stopped before the next
        // attempt reuses pid.
        if (port == 0 && pid > 0) Stop();
    }
    if (port == 0) std::fprintf(stderr, "nginx did not start:\n%s\n", ReadFile(d + "/stderr.log").c_str());
}

Nginx::~Nginx() { Stop(); }

std::string Nginx::AccessLog() const { return ReadFile(dir.path() + "/access.log"); }

void Nginx::Stop() {
    // A pid of 0 or less means nginx never started or was already reaped, so a Stop followed by
    // the destructor is harmless.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // SIGTERM gets up to 100 checks 20 ms apart, about 2 s. After that, SIGKILL and a blocking
    // waitpid make sure the child is reaped.
    for (int i = 0; i < 100; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

Step Send(const std::string& data) { return Step{Step::Send, data, 0}; }

Step Pause(int ms) { return Step{Step::Pause, std::string(), ms}; }

Step Hang() { return Step{Step::Hang, std::string(), 0}; }

Step Reset() { return Step{Step::Reset, std::string(), 0}; }

// For "ab" with 5 ms this gives Send "a", Pause 5, Send "b", Pause 5; a pause follows the last
// byte too.
std::vector<Step> Drip(const std::string& data, int ms) {
    std::vector<Step> steps;
    for (char c : data) {
        steps.push_back(Send(std::string(1, c)));
        steps.push_back(Pause(ms));
    }
    return steps;
}

ScriptedServer::ScriptedServer(std::vector<std::vector<Step>> s) : scripts(std::move(s)) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    // SO_REUSEADDR is set before bind. Binding to port 0 picks a free port, and if any of bind,
    // listen or getsockname fails, port stays 0.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener, 8) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    // The thread starts only after listener and port are set, since Serve reads listener from its
    // first loop.
    thread = std::thread(&ScriptedServer::Serve, this);
}

ScriptedServer::~ScriptedServer() {
    // Serve sees the flag within one short poll, even during a pause. Joining before close keeps
    // the thread from polling a closed descriptor.
    stopping = true;
    thread.join();
    close(listener);
}

std::vector<std::string> ScriptedServer::Requests() {
    std::lock_guard<std::mutex> guard(lock);
    return requests;
}

void ScriptedServer::Serve() {
    size_t served = 0;
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // The 20 ms timeout bounds how long the loop takes to notice stopping when no client
        // connects.
        if (poll(&p, 1, 20) != 1) continue;
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string request;
        auto start = std::chrono::steady_clock::now();
        // Reads until the blank line that ends the headers, or until stopping is set, 3 s have
        // passed, or the peer closes or errors. Whatever arrived by then is stored, even a partial
        // request.
        while (request.find("\r\n\r\n") == std::string::npos && !stopping &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 20) != 1) continue;
            char chunk[4096];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request.append(chunk, size_t(n));
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            requests.push_back(request);
        }
        // Connection n uses scripts[n], clamped to the last script. For example, with two scripts
        // the third connection uses index min(2, 1) = 1. With no scripts the connection is closed
        // right after its request is stored.
        const std::vector<Step>& script =
            scripts.empty() ? std::vector<Step>() : scripts[std::min(served, scripts.size() - 1)];
        ++served;
        // A pause ends early when the server stops or the peer has closed its end, so that a
        // long script does not outlive the download it answers.
        auto wait = [&](int ms) {
            // A negative ms means no deadline, which Hang uses. The lambda returns false when the
            // peer has closed or errored, or when the server is stopping.
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!stopping && (ms < 0 || std::chrono::steady_clock::now() < end)) {
                pollfd q{fd, POLLIN, 0};
                char byte;
                // MSG_PEEK leaves any extra bytes from the client unread. Only a zero or failing
                // peek, meaning close or error, ends the wait early.
                if (poll(&q, 1, 10) == 1 && recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return false;
            }
            return !stopping;
        };
        for (const Step& step : script) {
            if (step.kind == Step::Send) {
                // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; the
                // error ends this script.
                if (send(fd, step.data.data(), step.data.size(), MSG_NOSIGNAL) < 0) break;
            } else if (step.kind == Step::Pause) {
                if (!wait(step.ms)) break;
            } else if (step.kind == Step::Hang) {
                // Hang keeps the connection open until the peer closes it or the server stops, and
                // never runs later steps.
                wait(-1);
                break;
            } else if (step.kind == Step::Reset) {
                // Linger switched on with a zero timeout makes the close below send a reset
                // instead of the normal shutdown.
                linger hard{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                break;
            }
        }
        close(fd);
    }
}

} // namespace testkit
