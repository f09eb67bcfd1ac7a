// Watching the X display under the OpenGL video back end. Xlib's own answers end the game: to a
// broken connection with exit() (whose teardown then talks to the dead connection and may
// crash), to any refused request with exit() too, even for a window that a window manager has
// just replaced. The GL driver talks to the display without Xlib, and on a broken connection it
// faults. Xlib is reached through the library SDL uses; the engine itself does not link it, so a
// system without X still runs.
#include "display_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace Vorpane {
namespace Video {
namespace GL {

namespace {

std::atomic<bool> display_lost{false};
std::atomic<void (*)()> display_lost_handler{nullptr};

struct Xlib {
    XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
    XIOErrorHandler (*set_io_error_handler)(XIOErrorHandler) = nullptr;
    Display* (*open_display)(const char*) = nullptr;
    int (*connection_number)(Display*) = nullptr;
    int (*get_error_text)(Display*, int, char*, int) = nullptr;
    int (*get_error_database_text)(Display*, const char*, const char*, const char*, char*, int) = nullptr;
    int (*get_window_attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*move_window)(Display*, Window, int, int) = nullptr;
    int (*flush)(Display*) = nullptr;
    bool usable = false;
};

// Loaded once and kept: the handlers must outlive every caller.
const Xlib& X() {
    static const Xlib x = [] {
        Xlib l;
        void* lib = dlopen("libX11.so.6", RTLD_NOW);
        if (!lib) return l;
        auto get = [lib](auto& f, const char* name) {
            f = reinterpret_cast<std::decay_t<decltype(f)>>(dlsym(lib, name));
        };
        get(l.set_error_handler, "XSetErrorHandler");
        get(l.set_io_error_handler, "XSetIOErrorHandler");
        get(l.open_display, "XOpenDisplay");
        get(l.connection_number, "XConnectionNumber");
        get(l.get_error_text, "XGetErrorText");
        get(l.get_error_database_text, "XGetErrorDatabaseText");
        get(l.get_window_attributes, "XGetWindowAttributes");
        get(l.move_window, "XMoveWindow");
        get(l.flush, "XFlush");
        l.usable = l.set_error_handler && l.set_io_error_handler && l.open_display && l.connection_number &&
                   l.get_error_text && l.get_error_database_text && l.get_window_attributes && l.move_window && l.flush;
        return l;
    }();
    return x;
}

int Lost(Display*) { Display_End(); }

// A request about a window that is gone (a window manager replacing frames, a window closed
// while its events were still queued) spoils nothing that the next frame needs.
int Refused(Display* display, XErrorEvent* e) {
    // Once for each kind: a window manager at work can cause one for every event.
    static std::set<std::pair<int, int>> told;
    if (!told.insert({e->error_code, e->request_code}).second) return 0;
    char error[160] = "", request[160] = "", code[16];
    X().get_error_text(display, e->error_code, error, sizeof error);
    std::snprintf(code, sizeof code, "%d", e->request_code);
    X().get_error_database_text(display, "XRequest", code, code, request, sizeof request);
    std::fprintf(stderr, "The display refused a request (%s, request %s, resource 0x%lx): the game goes on\n", error,
                 request, e->resourceid);
    std::fflush(stderr);
    return 0;
}

// A connection of the watch's own, never used for anything else: the driver's connection may be
// out of reach when it faults, and this one breaks with it.
std::atomic<int> watch_fd{-1};

} // namespace

bool Display_Watch_Broken() {
    int fd = watch_fd.load();
    if (fd < 0) return false;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

namespace {

const int faults[] = {SIGSEGV, SIGBUS, SIGABRT};
struct sigaction previous_actions[sizeof faults / sizeof faults[0]];

void Fault(int sig, siginfo_t* info, void*) {
    if (display_lost.load()) _exit(1); // a fault while ending: nothing more to keep
    if (Display_Watch_Broken()) {
        // Saving from here is not what a signal handler should do; should it hang, the alarm ends it.
        alarm(10);
        Display_End();
    }
    // The program's own fault: it ends as it would have without the watch.
    for (size_t i = 0; i < sizeof faults / sizeof faults[0]; ++i)
        if (faults[i] == sig) sigaction(sig, &previous_actions[i], nullptr);
    if (info->si_code <= 0) raise(sig); // sent, not caused: returning would not repeat it
}

void Watch_Faults() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = Fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof faults / sizeof faults[0]; ++i) sigaction(faults[i], &action, &previous_actions[i]);
}

bool X_In_Use() {
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (wanted && *wanted && std::strcmp(wanted, "x11") != 0) return false;
    const char* display = SDL_getenv("DISPLAY");
    return display && *display && X().usable;
}

} // namespace

void Display_Watch_Begin() {
    if (!X_In_Use()) return;
    // Before the video system starts, so that the handler it saves and calls on (SDL's own
    // chains to it) is this one.
    X().set_io_error_handler(Lost);
    X().set_error_handler(Refused);
    if (watch_fd.load() < 0) {
        // Kept open for the run: between two windows it also keeps the server from resetting.
        // A server that is resetting refuses it; the caller asks again once connected.
        if (Display* watch = X().open_display(nullptr)) watch_fd = X().connection_number(watch);
    }
    Watch_Faults();
}

void Display_Watch_Window(SDL_Window* window, bool fullscreen) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0 || !X().usable) return;
    // The video system puts a handler of its own in place, which after a refused request puts
    // the display's mode back behind the game's full-screen window before ending the game.
    X().set_io_error_handler(Lost);
    X().set_error_handler(Refused);
    if (!fullscreen) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    XWindowAttributes root;
    if (!X().get_window_attributes(display, DefaultRootWindow(display), &root)) return;
    // A window manager is the one client that redirects the root's children; without one, nobody
    // moves the full-screen window from where it was made.
    if (root.all_event_masks & SubstructureRedirectMask) return;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
    X().move_window(display, info.info.x11.window, bounds.x, bounds.y);
    X().flush(display);
}

bool Display_Lost() { return display_lost.load(); }

void Display_End() {
    if (display_lost.exchange(true)) _exit(1);
    std::fprintf(stderr, "The connection to the display was lost: the game ends\n");
    std::fflush(stderr);
    if (void (*handler)() = display_lost_handler.load()) handler();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

void Display_Lost_Handler(void (*handler)()) { display_lost_handler = handler; }

} // namespace GL
} // namespace Video
} // namespace Vorpane
