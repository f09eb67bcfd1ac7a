/*
 * Starts child processes for end-to-end tests and reaches their windows through X11. Program
 * builds the child's environment from the parent's plus overrides, forks, and in the child changes
 * folder and redirects output before execve. Wait polls waitpid without blocking and Kill sends
 * SIGKILL and reaps; both set pid to -1, so the destructor's Kill does nothing afterwards.
 * Run_Self reruns the running test binary through /proc/self/exe with a gtest filter and reads its
 * log back. Each window helper opens its own display connection and closes it before returning,
 * with an error handler installed before the first connection.
 */
#include "support/program.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/reports.h"

extern char** environ;

namespace testkit {

Program::Program(const std::string& path, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& cwd, const std::string& out) {
    // The parent's variables go into a map keyed by name, skipping entries without '='. Being a
    // std::map, the child's environment comes out sorted by name, with a repeated name keeping its
    // last value.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    // An empty value removes the variable: {"DISPLAY", ""} drops DISPLAY even when the parent has
    // it set.
    for (auto& kv : env) {
        if (kv.second.empty())
            vars.erase(kv.first);
        else
            vars[kv.first] = kv.second;
    }
    std::vector<std::string> env_text;
    for (auto& kv : vars) env_text.push_back(kv.first + "=" + kv.second);
    // envp and argv point into env_text and argv_text, which must stay alive until execve; they
    // do, because the child execs before this constructor returns. Both end with the null pointer
    // execve needs.
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    // argv[0] is the path itself, followed by args in order.
    std::vector<std::string> argv_text{path};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_text) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);

    // fork rather than posix_spawn: the child has to change folder first.
    pid = fork();
    // Child side. A failed chdir exits with 126 and a failed execve with 127, and Wait reports
    // these as ordinary exit codes. _exit keeps the child from running the parent's atexit
    // handlers or flushing stdio buffers copied at fork. A failed fork leaves pid at -1, so
    // Started is false.
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        // Standard output and error share one truncated file; if it cannot be opened, the child
        // keeps the parent's streams.
        if (!out.empty()) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
                close(fd);
            }
        }
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

Program::~Program() { Kill(); }

// Polls every 20 ms. Returns false when nothing was started, the child was already reaped, or time
// ran out; a timeout keeps pid, so a later Kill or the destructor still ends the child.
bool Program::Wait(double seconds, int* exit_code) {
    if (pid <= 0) return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            pid = -1;
            if (WIFEXITED(status)) {
                if (exit_code) *exit_code = WEXITSTATUS(status);
                return true;
            }
            // A signal death gives 128 plus the signal, e.g. SIGKILL (9) gives 137.
            if (exit_code) *exit_code = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return true;
        }
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Program::Kill() {
    if (pid <= 0) return;
    // The blocking waitpid reaps the killed child so no zombie stays behind. Setting pid to -1
    // makes repeated calls harmless.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

int Run_Self(const std::string& filter, const std::map<std::string, std::string>& env, std::string* output,
             double seconds) {
    TempDir dir;
    const std::string log = dir / "child.log";
    int code = -1;
    {
        // The inner scope ends the child before the log is read: after a timeout the destructor
        // kills and reaps it. The code stays -1 when the child did not start or did not end in
        // time.
        Program child("/proc/self/exe", {"--gtest_filter=" + filter}, env, std::string(), log);
        if (!child.Started() || !child.Wait(seconds, &code)) code = -1;
    }
    if (output) *output = ReadFile(log);
    return code;
}

// Reads everything the command prints in 4096-byte chunks until end of file. pclose waits for it,
// and its exit status is ignored. Gives an empty string when popen fails.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

namespace {

// A program under test closes or re-creates its window whenever it likes: a request about a
// window that is already gone must fail quietly, not end the test (Xlib's own handler exits).
int Ignore_X_Error(Display*, XErrorEvent*) { return 0; }

Display* Open_Display() {
    // The static initializer runs XSetErrorHandler once, on the first call, and the handler then
    // stays for the whole process.
    static const bool quiet = (XSetErrorHandler(Ignore_X_Error), true);
    (void)quiet;
    return XOpenDisplay(nullptr);
}

} // namespace

unsigned long FindWindow(const std::string& name, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A do-while, so at least one search runs even when seconds is 0. strtoul takes the first
    // decimal id in xdotool's line-per-window output; output it cannot parse gives 0, and the
    // search repeats every 100 ms.
    do {
        std::string ids = Shell("xdotool search --name '" + name + "' 2>/dev/null");
        unsigned long id = std::strtoul(ids.c_str(), nullptr, 10);
        if (id) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

// Builds a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. XSync flushes it before the
// display closes. The result says only whether XSendEvent succeeded, not whether the window
// closed.
bool CloseWindow(unsigned long window) {
    Display* d = Open_Display();
    if (!d) return false;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    Status s = XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return s != 0;
}

// Gives {0, 0} when no display opens or the attributes cannot be read, e.g. for a window that is
// already gone.
std::pair<int, int> WindowSize(unsigned long window) {
    Display* d = Open_Display();
    if (!d) return {0, 0};
    XWindowAttributes a;
    std::pair<int, int> size{0, 0};
    if (XGetWindowAttributes(d, window, &a)) size = {a.width, a.height};
    XCloseDisplay(d);
    return size;
}

// width and height are zeroed first, so they read 0 whenever the result is empty.
std::vector<unsigned char> WindowPixels(unsigned long window, int* width, int* height) {
    std::vector<unsigned char> rgb;
    *width = *height = 0;
    Display* d = Open_Display();
    if (!d) return rgb;
    XWindowAttributes a;
    if (XGetWindowAttributes(d, window, &a)) {
        XImage* image = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (image) {
            rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    unsigned long p = XGetPixel(image, x, y);
                    unsigned char* out = &rgb[(static_cast<size_t>(y) * a.width + x) * 3];
                    // Each channel is masked and shifted down by the trailing zeros of its mask,
                    // e.g. red_mask 0xFF0000 shifts by 16.
                    out[0] = static_cast<unsigned char>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
                    out[1] = static_cast<unsigned char>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
                    out[2] = static_cast<unsigned char>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
                }
            *width = a.width;
            *height = a.height;
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return rgb;
}

} // namespace testkit
