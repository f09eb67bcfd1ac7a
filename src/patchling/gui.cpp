// The progress window: a blue grid, the status and file lines, a bar and the percentage, redrawn
// at 60 frames per second on a thread of its own with its own SDL window and OpenGL context.
#include "patchling/gui.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <bitset>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "shared/font.h"
#include "shared/report.h"
#include "shared/title.h"

namespace patchling {

std::atomic<uint16_t> gui_progress{0};
std::atomic<bool> gui_running{true};
std::atomic<bool> gui_alive{false};
std::atomic<bool> gui_ready{false};

namespace {

const uint32_t grid_colour = 0x0055FFFF;
const uint32_t outline_colour = 0xAAFF00FF;
const uint32_t fill_colour = 0xAAFF0080;
const uint32_t text_colour = 0xAAFF00C0;
// Enough warnings to read; a list full of bad lines must not hold the update for minutes.
const int paused_warnings = 3;
// The report number of a character the font lacks: fixed, so a report reads the same in every build.
constexpr int line_unknown_character = 728;

std::mutex text_lock;
std::string gui_status;
std::string gui_file;
std::thread window_thread;
std::atomic<int> warn_pause_ms{5000};
std::atomic<int> warnings{0};

std::mutex snapshot_lock;
std::condition_variable snapshot_done;
bool snapshot_wanted = false;
bool snapshot_taken = false;
std::vector<unsigned char> snapshot;

void Colour(uint32_t c) { glColor4ub(GLubyte(c >> 24), GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c)); }

// A path from the list may hold any byte; each missing one is reported once, not every frame.
void Report_Unknown(unsigned char c) {
    static std::mutex lock;
    static std::bitset<256> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (reported[c]) return;
        reported[c] = true;
    }
    report::Error("../src/patchling/gui",
                  "void ui_linetext(std::string, short int, short int, short int, short int, int, Color)",
                  line_unknown_character, vecfont::Unknown_Text(c));
}

// The waiting side looks at a flag once a second, and is woken at once when the window thread
// changes one, so that neither the start nor the hand-over to the game waits for the second.
std::mutex flags_lock;
std::condition_variable flags_changed;

void Set_Flag(std::atomic<bool>& flag, bool value) {
    flag = value;
    std::lock_guard<std::mutex> guard(flags_lock);
    flags_changed.notify_all();
}

void Wait_For(const std::atomic<bool>& flag, bool value) {
    std::unique_lock<std::mutex> guard(flags_lock);
    while (flag.load() != value) flags_changed.wait_for(guard, std::chrono::milliseconds(1000));
}

void Take_Snapshot() {
    std::lock_guard<std::mutex> guard(snapshot_lock);
    if (!snapshot_wanted) return;
    snapshot.assign(size_t(gui_width) * gui_height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, gui_width, gui_height, GL_RGBA, GL_UNSIGNED_BYTE, snapshot.data());
    snapshot_wanted = false;
    snapshot_taken = true;
    snapshot_done.notify_all();
}

void Setup_GL() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glViewport(0, 0, gui_width, gui_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, gui_width, gui_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}

void Draw_Frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Gui_DrawGrid();
    Gui_DrawProgress();
    std::string status = Gui_Status(), file = Gui_File();
    Gui_Text(status, 16, 16, 16, 16);
    Gui_Text(file, 16, 48, 12, 12);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d", Gui_Percent(gui_progress.load()));
    Gui_Text(percent, 20, 80, 16, 16);
    glFlush();
}

// The window is made on this thread, which alone pumps its events; one that cannot be made
// leaves a null window behind, ready at once and never alive, and the update goes on.
void Window_Thread() {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // A window's pixel format is fixed when SDL makes it, so the format is asked for first and
    // set by making the window; each step is announced before it runs.
    std::printf("Get DC\n");
    bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (video) {
        std::printf("Set up pixel format\n");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        std::printf("Set pixel format\n");
        window = SDL_CreateWindow(title::tagline, SDL_WINDOWPOS_UNDEFINED, 0, gui_width, gui_height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (window) {
            std::printf("Create RC\n");
            context = SDL_GL_CreateContext(window);
        }
    }
    if (!context) {
        std::printf("No window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Set_Flag(gui_ready, true);
        return;
    }
    Setup_GL();
    gui_alive = true;
    Set_Flag(gui_ready, true);
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    long n = 0;
    for (;;) {
        if (!gui_running) break;
        SDL_Event event;
        bool closed = false;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                closed = true;
        }
        if (closed) {
            // Closing the window does not stop the update; it goes on without one.
            gui_running = false;
            Set_Flag(gui_alive, false);
            break;
        }
        Draw_Frame();
        Take_Snapshot();
        SDL_GL_SwapWindow(window);
        ++n;
        float ahead = float((n / 60.0 - std::chrono::duration<double>(Clock::now() - t0).count()) * 1000000.0);
        if (ahead > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(long(ahead / 1000)));
        else if (n > 100) {
            t0 = Clock::now();
            n = 0;
        }
    }
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    {
        std::lock_guard<std::mutex> guard(snapshot_lock);
        snapshot_done.notify_all();
    }
    Set_Flag(gui_alive, false);
}

} // namespace

void Gui_SetStatus(const std::string& text) {
    std::lock_guard<std::mutex> guard(text_lock);
    gui_status = text;
}

void Gui_SetFile(const std::string& text) {
    // The file line names paths of the list, which come from the server: neither the log nor
    // the font gets a control byte of theirs.
    std::string shown = report::Printable(text);
    std::lock_guard<std::mutex> guard(text_lock);
    gui_file = shown;
}

std::string Gui_Status() {
    std::lock_guard<std::mutex> guard(text_lock);
    return gui_status;
}

std::string Gui_File() {
    std::lock_guard<std::mutex> guard(text_lock);
    return gui_file;
}

void Gui_SetProgress(uint64_t done, uint64_t total) {
    if (total == 0) {
        gui_progress = 0;
        return;
    }
    if (done > total) done = total;
    gui_progress = uint16_t(std::floor(double(done) / double(total) * 65535.0 + 0.5));
}

int Gui_ProgressWidth(uint16_t progress) { return int(std::floor(progress * 448.0 / 65535.0 + 0.5)); }

int Gui_Percent(uint16_t progress) { return int(std::floor(progress / 65535.0 * 100.0 + 0.5)); }

void Gui_Start(bool display) {
    // SDL would turn Ctrl+C and SIGTERM into a quit event, which reads as the window being
    // closed, and the update would go on. Left alone they end the updater as they end any
    // program: every file is installed by one rename, so nothing is left half done, and the
    // side files stay for the next run to resume.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    gui_running = true;
    gui_alive = false;
    gui_ready = false;
    if (!display) {
        gui_ready = true;
        return;
    }
    window_thread = std::thread(Window_Thread);
    Wait_For(gui_ready, true);
}

void Gui_Stop() {
    gui_running = false;
    std::printf("Quitting\n");
    Wait_For(gui_alive, false);
    if (window_thread.joinable()) window_thread.join();
}

void Gui_Warn(const std::string& text) {
    Gui_SetStatus(text);
    std::printf("Warning: %s (%s)\n", text.c_str(), Gui_File().c_str());
    if (warnings++ < paused_warnings) std::this_thread::sleep_for(std::chrono::milliseconds(warn_pause_ms.load()));
}

void Gui_Reason(const std::string& what, int error) {
    std::fprintf(stderr, "%s: %s\n", report::Printable(what).c_str(), std::strerror(error));
}

void Gui_Fatal(const std::string& text) {
    Gui_SetStatus(text);
    std::printf("Fatal: %s (%s)\n", text.c_str(), Gui_File().c_str());
    std::fflush(stdout);
}

void Gui_SetWarnPause(int milliseconds) { warn_pause_ms = milliseconds < 0 ? 0 : milliseconds; }

int Gui_Warnings() { return warnings.load(); }

bool Gui_Snapshot(std::vector<unsigned char>& rgba, int timeout_ms) {
    std::unique_lock<std::mutex> guard(snapshot_lock);
    if (!gui_alive) return false;
    snapshot_wanted = true;
    snapshot_taken = false;
    bool got = snapshot_done.wait_for(guard, std::chrono::milliseconds(timeout_ms), [] {
        return snapshot_taken || !gui_alive;
    }) && snapshot_taken;
    snapshot_wanted = false;
    if (got) rgba = snapshot;
    return got;
}

void Gui_DrawRect(int x1, int y1, int x2, int y2, uint32_t colour, int width) {
    Colour(colour);
    if (width > 0) {
        glLineWidth(float(width));
        glBegin(GL_LINE_LOOP);
    } else {
        glBegin(GL_QUADS);
    }
    glVertex2i(x1, y1);
    glVertex2i(x2, y1);
    glVertex2i(x2, y2);
    glVertex2i(x1, y2);
    glEnd();
}

void Gui_DrawSegments(const std::vector<short>& xs, const std::vector<short>& ys, uint32_t colour, int width) {
    size_t n = std::min(xs.size(), ys.size()) / 2 * 2;
    if (n < 2) return;
    Colour(colour);
    if (width == 1) {
        glLineWidth(1);
        glBegin(GL_LINES);
        for (size_t i = 0; i < n; ++i) glVertex2i(xs[i], ys[i]);
        glEnd();
        return;
    }
    // Each segment as a quadrilateral of the line width, reaching half the width past both ends
    // so that the joints of a glyph close.
    const double half = width / 2.0;
    double a = 0;
    glBegin(GL_QUADS);
    for (size_t i = 0; i < n; i += 2) {
        double x1 = xs[i], y1 = ys[i], x2 = xs[i + 1], y2 = ys[i + 1];
        double dx = x2 - x1, dy = y2 - y1;
        if (dy != 0)
            a = M_PI / 2 - std::atan(dx / dy);
        else if (dx != 0)
            a = std::atan(dy / dx);
        if ((dx <= 0 && dy <= 0) || (dx > 0 && dy < 0)) a += M_PI;
        double u = std::cos(a) * half, v = std::sin(a) * half;
        glVertex2d(x1 - u - v, y1 - v + u);
        glVertex2d(x1 - u + v, y1 - v - u);
        glVertex2d(x2 + u + v, y2 + v - u);
        glVertex2d(x2 + u - v, y2 + v + u);
    }
    glEnd();
}

void Gui_Text(const std::string& text, short x, short y, short w, short h) {
    std::vector<short> xs, ys;
    vecfont::Layout(text, x, y, w, h, xs, ys, Report_Unknown, "()+");
    Gui_DrawSegments(xs, ys, text_colour, 2);
}

void Gui_DrawGrid() {
    Colour(grid_colour);
    glLineWidth(1);
    glBegin(GL_LINES);
    for (int y = 0; y < gui_height; y += 16) {
        glVertex2i(0, y);
        glVertex2i(gui_width, y);
    }
    for (int x = 0; x < gui_width; x += 16) {
        glVertex2i(x, 0);
        glVertex2i(x, gui_height);
    }
    glEnd();
}

void Gui_DrawProgress() {
    int f = Gui_ProgressWidth(gui_progress.load());
    Gui_DrawRect(16, 72, 464, 104, outline_colour, 2);
    Gui_DrawRect(16, 72, 16 + f, 104, fill_colour, 0);
}

} // namespace patchling
