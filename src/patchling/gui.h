// The updater's progress window and the state that the work thread shares with it. Every call
// here except the drawing ones is made on the work thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace patchling {

extern std::atomic<uint16_t> gui_progress; // 0 to 65535 over the current step
extern std::atomic<bool> gui_running;      // false asks the window thread to end
extern std::atomic<bool> gui_alive;        // the window is up; false once closed or ended
extern std::atomic<bool> gui_ready;        // the window thread finished its set-up; never cleared

void Gui_SetStatus(const std::string& text);
void Gui_SetFile(const std::string& text);
std::string Gui_Status();
std::string Gui_File();
/// Progress as done of total, rounded; 0 when the total is unknown.
void Gui_SetProgress(uint64_t done, uint64_t total);

/// Starts the window thread and waits until it is set up. Without a display (or when the window
/// cannot be made) the window is a null one: ready at once, never alive.
void Gui_Start(bool display);
/// Asks the window thread to end and waits until it has.
void Gui_Stop();
/// Shows a warning in the status line and on stdout; the first few pause the work thread so they
/// stay readable, the rest go by at once.
void Gui_Warn(const std::string& text);
/// Writes to stderr why an operation on a file failed: what was done, and the system's reason.
void Gui_Reason(const std::string& what, int error);
/// Shows a message that ends the update for good; the caller does no further work.
void Gui_Fatal(const std::string& text);
/// How long each of the first warnings pauses, in milliseconds (5000 unless set).
void Gui_SetWarnPause(int milliseconds);
/// The number of warnings shown so far.
int Gui_Warnings();

/// A copy of the next frame as it is drawn, 480 by 120 RGBA rows bottom-up as OpenGL reads them;
/// false when no window is alive or no frame came within the time.
bool Gui_Snapshot(std::vector<unsigned char>& rgba, int timeout_ms);

/// The window's drawing, in window pixels, on the window thread's context.
void Gui_DrawRect(int x1, int y1, int x2, int y2, uint32_t colour, int width);
void Gui_DrawSegments(const std::vector<short>& xs, const std::vector<short>& ys, uint32_t colour, int width);
void Gui_Text(const std::string& text, short x, short y, short w, short h);
void Gui_DrawGrid();
void Gui_DrawProgress();
/// The fill width of the progress bar for a counter value: 0 to 448 pixels.
int Gui_ProgressWidth(uint16_t progress);
/// The percentage shown for a counter value: 0 to 100.
int Gui_Percent(uint16_t progress);

constexpr int gui_width = 480;
constexpr int gui_height = 120;

} // namespace patchling
