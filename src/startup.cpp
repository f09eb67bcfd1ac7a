// Start-up and shut-down of the launcher: folders, logs, the three settings sections with their
// defaults and upgrades, the engine with the scaled video layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher.h"
#include "scaled.h"
#include "shared/folders.h"
#include "vorpane/backends.h"

namespace {

const char* const main_source = "../src/main";
const char* const main_function = "int main(int, char**)";
// The report numbers each report names: fixed, so a report reads the same in every build.
constexpr int line_no_framerate = 60;
constexpr int line_no_window = 62;

ConfigSection& Video_Settings() { return game.videoCore->settings; }

// The per-user folder the run works in, once entered; empty when it could not be.
std::string entered_folder;
// Standard error as the program found it (the terminal), kept before the log takes its place,
// for what must be seen even when the log is not; -1 when there was none.
int terminal = -1;

const SettingRow video_defaults[] = {
    {SettingWhen::Zero, "init", 0, "width", 800, nullptr},    {SettingWhen::Zero, "init", 0, "height", 600, nullptr},
    {SettingWhen::Zero, "init", 0, "fullscreen", 0, nullptr}, {SettingWhen::Zero, "init", 0, "quality", 2, nullptr},
    {SettingWhen::Zero, "init", 0, "init", 1, nullptr},
};

const SettingRow game_upgrades[] = {
    {SettingWhen::Below, "ver", 3, "grid_mode", 1, nullptr}, {SettingWhen::Below, "ver", 4, "musicvol", 50, nullptr},
    {SettingWhen::Below, "ver", 4, "soundvol", 50, nullptr}, {SettingWhen::Below, "ver", 5, "splash", 2, nullptr},
    {SettingWhen::Below, "ver", 6, "glow", 1, nullptr},      {SettingWhen::Always, "ver", 0, "ver", 6, nullptr},
};

const SettingRow controls_upgrades[] = {
    {SettingWhen::Below, "ver", 1, "move.0", 0, "keyboard.w"},
    {SettingWhen::Below, "ver", 1, "move.1", 0, "keyboard.s"},
    {SettingWhen::Below, "ver", 1, "move.2", 0, "keyboard.a"},
    {SettingWhen::Below, "ver", 1, "move.3", 0, "keyboard.d"},
    {SettingWhen::Below, "ver", 1, "aim_mode", 0, nullptr},
    {SettingWhen::Below, "ver", 1, "fire", 0, "mouse.b1"},
    {SettingWhen::Below, "ver", 1, "fire.0", 0, "keyboard.up"},
    {SettingWhen::Below, "ver", 1, "fire.1", 0, "keyboard.down"},
    {SettingWhen::Below, "ver", 1, "fire.2", 0, "keyboard.left"},
    {SettingWhen::Below, "ver", 1, "fire.3", 0, "keyboard.right"},
    {SettingWhen::Below, "ver", 1, "ver", 1, nullptr},
    {SettingWhen::ExactlyAndEmpty, "ver", 1, "bomb", 0, "keyboard.space"},
    {SettingWhen::Below, "ver", 2, "menu.0", 0, "keyboard.up"},
    {SettingWhen::Below, "ver", 2, "menu.1", 0, "keyboard.down"},
    {SettingWhen::Below, "ver", 2, "menu.2", 0, "keyboard.left"},
    {SettingWhen::Below, "ver", 2, "menu.3", 0, "keyboard.right"},
    {SettingWhen::Below, "ver", 2, "menu.s", 0, "keyboard.return"},
    {SettingWhen::Below, "ver", 2, "menu.b", 0, "keyboard.escape"},
    {SettingWhen::Below, "ver", 2, "menu.p", 0, "keyboard.escape"},
    {SettingWhen::Below, "ver", 2, "ver", 2, nullptr},
};

// Points descriptor `target` of stream at the log file through open and dup2, so the stream keeps
// its descriptor. Only a regular file is taken, opened without waiting, as the assets are: a FIFO
// in its place would hold the start before any window. A log that cannot be had is told on
// standard error, still the terminal then, and the descriptor stays as it was, or goes to
// /dev/null if it was closed: a free 1 or 2 would be taken by the next file the program opens
// (the display's connection), and every later report would go into that socket.
void Log_Redirect(FILE* stream, int target, const char* name, const char* what) {
    std::fflush(stream);
    std::string why;
    struct stat st;
    int fd = -1;
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if ((fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644)) < 0) {
        why = std::strerror(errno);
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        close(fd);
        fd = -1;
    } else {
        // Emptied only now that it is known to be a file of its own.
        ftruncate(fd, 0);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (!why.empty()) {
        std::vector<char> here(4096);
        std::fprintf(stderr, "cannot log to \"%s/%s\" (%s): %s goes on without it\n",
                     getcwd(here.data(), here.size()) ? here.data() : ".", name, why.c_str(), what);
        std::fflush(stderr);
    }
    if (fd < 0 && fcntl(target, F_GETFD) == -1) fd = open("/dev/null", O_WRONLY);
    if (fd >= 0 && fd != target) {
        dup2(fd, target);
        close(fd);
    }
    std::clearerr(stream);
}

// A line on the terminal the program was started from, which the player sees even when the log
// is never opened or went with its folder.
void Terminal_Say(const std::string& line) {
    std::string text = line + "\n";
    if (terminal < 0 || write(terminal, text.data(), text.size()) < 0) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
}

// The per-user folder, removed while the game ran (by the player, by a cleaning tool), is made
// again before a save, so the run's settings still have a place to go.
void UserFolder_Restore() {
    struct stat st;
    if (entered_folder.empty() || stat(entered_folder.c_str(), &st) == 0 || errno != ENOENT) return;
    if (!folders::Make(entered_folder) || chdir(entered_folder.c_str()) != 0) return;
    Terminal_Say("the folder \"" + entered_folder +
                 "\" was gone: made again for the settings; this run's logs are lost");
}

// A window the video core could not open at the stored size is tried once more at the first-run
// size in a window; false when that fails too (or was what failed).
bool Video_Retry() {
    ConfigSection& video = Video_Settings();
    bool first_run_size =
        video["width"].ToNumber() == 800 && video["height"].ToNumber() == 600 && video["fullscreen"].ToNumber() != 1;
    if (!first_run_size) {
        std::fprintf(stderr, "could not open the window at %s by %s%s: trying 800 by 600 in a window\n",
                     video["width"].ToString().c_str(), video["height"].ToString().c_str(),
                     video["fullscreen"].ToNumber() == 1 ? " full screen" : "");
        std::fflush(stderr);
        video["width"].AssignNumber(800);
        video["height"].AssignNumber(600);
        video["fullscreen"].AssignNumber(0);
        if (game.videoCore->Init()) return true;
    }
    Error_Report(main_source, main_function, line_no_window,
                 "Unable to open the game's window, the game cannot start: see the lines above");
    return false;
}

// The menu keys and the pause key a first run starts with.
ConfigSection First_Menu_Keys() {
    ConfigSection keys;
    for (const SettingRow& row : controls_upgrades)
        if (row.text && std::strncmp(row.key, "menu.", 5) == 0) keys[row.key].AssignString(row.text);
    return keys;
}

void Hangup_As_Termination(int) { raise(SIGTERM); }

} // namespace

std::string Install_Folder() { return folders::Install(); }

std::string User_Folder() { return folders::User(); }

void Updater_Promote() {
    std::string folder = Install_Folder();
    std::string pending = folder + "/patchling.tmp";
    std::string target = folder + "/patchling";
    if (std::rename(pending.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "unable to rename: %s\n", std::strerror(errno));
        return;
    }
    // The download does not carry the run bit, and an updater that cannot start is lost for good.
    if (chmod(target.c_str(), 0755) != 0)
        std::fprintf(stderr, "unable to make the updater executable: %s\n", std::strerror(errno));
}

void UserFolder_Enter() {
    std::string folder = User_Folder();
    if (!folder.empty()) folders::Make(folder);
    game_datadir = Install_Folder();
    std::string why;
    if (folder.empty())
        why = "neither XDG_DATA_HOME nor HOME names a folder";
    else if (chdir(folder.c_str()) != 0)
        why = "\"" + folder + "\": " + std::strerror(errno);
    if (why.empty()) {
        entered_folder = folder;
        return;
    }
    // Not fatal: the logs and the settings land in the folder the program started in, and the
    // player is told where, since they are not where the next start from elsewhere looks.
    std::vector<char> here(4096);
    std::string start = getcwd(here.data(), here.size()) ? here.data() : ".";
    std::fprintf(stderr, "no usable per-user folder (%s): the settings and logs are kept in \"%s\"\n", why.c_str(),
                 start.c_str());
    std::fflush(stderr);
}

void Logs_Redirect() {
    Log_Redirect(stdout, STDOUT_FILENO, "stdout.log", "standard output");
    if (terminal < 0 && fcntl(STDERR_FILENO, F_GETFD) != -1) terminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    Log_Redirect(stderr, STDERR_FILENO, "stderr.log", "standard error");
    static char out_buffer[512];
    std::setvbuf(stdout, out_buffer, _IOLBF, sizeof out_buffer);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void Settings_Apply(ConfigSection& section, const SettingRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const SettingRow& row = rows[i];
        double v = section[row.test].ToNumber();
        bool apply = false;
        switch (row.when) {
        case SettingWhen::Always: apply = true; break;
        case SettingWhen::Zero: apply = v == 0; break;
        case SettingWhen::Below: apply = v < row.threshold; break;
        case SettingWhen::ExactlyAndEmpty: apply = v == row.threshold && section[row.key].ToString().empty(); break;
        }
        if (!apply) continue;
        if (row.text)
            section[row.key].AssignString(row.text);
        else
            section[row.key].AssignNumber(row.number);
    }
}

void Settings_Video_Defaults(ConfigSection& video) {
    Settings_Apply(video, video_defaults, sizeof video_defaults / sizeof video_defaults[0]);
}

void Settings_Game_Upgrade(ConfigSection& game_settings) {
    Settings_Apply(game_settings, game_upgrades, sizeof game_upgrades / sizeof game_upgrades[0]);
}

void Settings_Controls_Upgrade(ConfigSection& bindings) {
    Settings_Apply(bindings, controls_upgrades, sizeof controls_upgrades / sizeof controls_upgrades[0]);
}

bool Settings_Controls_Bound(ConfigSection& bindings) {
    int cut = 0;
    for (auto& binding : bindings) {
        if (binding.second.GetKind() != Vorpane::Config::Base::ConfigKey::String ||
            binding.second.ToString().size() <= binding_limit)
            continue;
        ++cut;
        // No control has such a name: the binding goes back to the control it had at first.
        const char* first = "";
        for (const SettingRow& row : controls_upgrades)
            if (row.text && binding.first == row.key) first = row.text;
        binding.second.AssignString(first);
    }
    if (cut == 0) return false;
    std::fprintf(stderr, "%d key binding%s in the settings longer than %zu characters: reset to the first-run keys\n",
                 cut, cut == 1 ? "" : "s", binding_limit);
    std::fflush(stderr);
    return true;
}

bool Settings_Menu_Keys_Usable(ConfigSection& bindings) {
    const char* fault = Menu_Keys_Fault(bindings);
    if (!fault) return false;
    for (auto& key : First_Menu_Keys()) bindings[key.first] = key.second;
    std::fprintf(stderr, "the menu keys in the settings would lock the menus (%s): reset to the first-run keys\n",
                 fault);
    std::fflush(stderr);
    return true;
}

bool Settings_Menu_Keys_Present(ConfigSection& bindings,
                                const std::vector<Vorpane::Input::Base::InputDevice>& devices) {
    return Menu_Keys_Stand_In(bindings, First_Menu_Keys(), devices);
}

bool Settings_Video_Sanitise(ConfigSection& video) {
    double w = video["width"].ToNumber();
    double h = video["height"].ToNumber();
    // No smaller than the menus can be read in, no larger than the video core opens.
    const double most = Vorpane::Video::Base::max_window_side;
    bool good = std::isfinite(w) && std::isfinite(h) && std::trunc(w) >= 320 && std::trunc(h) >= 240 &&
                std::trunc(w) <= most && std::trunc(h) <= most;
    // The arena is the drawing-space width plus a border of one grid spacing on each side, and
    // it must fit a 16-bit coordinate.
    if (good) good = std::trunc(w) * 1020.0 / std::trunc(h) + 2.0 * grid_s <= 32767.0;
    if (good) return false;
    std::fprintf(stderr, "unusable window size %s by %s in the settings: using 800 by 600\n",
                 video["width"].ToString().c_str(), video["height"].ToString().c_str());
    video["width"].AssignNumber(800);
    video["height"].AssignNumber(600);
    return true;
}

bool Settings_Video_Quality(ConfigSection& video) {
    double q = video["quality"].ToNumber();
    if (q >= 0 && q <= 2) return false;
    // A quality of 1000 bursts thousands of particles at every death.
    double clamped = q > 2 ? 2 : 0;
    std::fprintf(stderr, "unusable graphics quality %s in the settings: using %g\n",
                 video["quality"].ToString().c_str(), clamped);
    video["quality"].AssignNumber(clamped);
    return true;
}

bool Launcher_Start() {
    Launcher_Prepare();
    return Launcher_Open();
}

void Launcher_Prepare() {
    // The logs and the settings are files: beyond a file-size limit (ulimit -f) a write fails
    // and is reported instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    // A closed terminal or session ends the game as a termination request does, which SDL
    // turns into a regular, saving shut-down. A hang-up someone chose to ignore stays ignored.
    struct sigaction hangup;
    if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_DFL && !(hangup.sa_flags & SA_SIGINFO))
        std::signal(SIGHUP, Hangup_As_Termination);
    Updater_Promote();
    UserFolder_Enter();
    Logs_Redirect();
    game_srand(static_cast<unsigned int>(microtime()));
}

bool Launcher_Open() {
    game.configCore->Init();
    Video_Settings() = game.configCore->GetSection("pelldrift_video");
    Video_Settings()["title"].AssignString(game_tagline);
    Video_Settings()["fps"].AssignNumber(60);
    Settings_Video_Defaults(Video_Settings());
    Settings_Video_Sanitise(Video_Settings());
    Settings_Video_Quality(Video_Settings());
    game.configCore->Quit();

    if (!game.LoadUtility("framerate", "vell"))
        Error_Report(main_source, main_function, line_no_framerate, "No framerate manager, cannot ensure a stable FPS");
    // Nothing is stored when no window opens: the run ends here, before any section is set.
    if (!game.Init() && !game.Started(game.videoCore) && !Video_Retry()) return false;

    // From here on every drawing call of every deliverable goes through the layer, and its copy of
    // the settings is the live video section. It lives until the process ends.
    game.videoCore = new Vorpane::Video::Scaled::Core(game.videoCore);
    // Only the pause's snapshot reads a frame back; no other frame pays for the copy.
    game.videoCore->KeepEveryFrame(false);

    game.audioCore->settings["musicdir"].AssignString(game_datadir + "/audio/music/");
    game.audioCore->settings["sounddir"].AssignString(game_datadir + "/audio/");

    config = game.configCore->GetSection("pelldrift");
    Settings_Game_Upgrade(config);
    game.audioCore->SetMusicVolume(to_int(config["musicvol"].ToNumber()));
    game.audioCore->SetSoundVolume(to_int(config["soundvol"].ToNumber()));

    Plugin_Read_Dir();
    Stars_Init();

    controls[0] = game.configCore->GetSection("controls.p1");
    Settings_Controls_Upgrade(controls[0]);
    Settings_Controls_Bound(controls[0]);
    Settings_Menu_Keys_Usable(controls[0]);
    Settings_Menu_Keys_Present(controls[0], game.inputCore->GetDevices());
    // Every section is loaded now, so losing the display can still keep them; earlier, saving
    // would put sections not yet read in place of the stored ones.
    Vorpane::Backends::SetDisplayLostHandler(Launcher_Save);

    game.videoCore->SetBlendMode(2);
    Effects_Init();
    Intro_Play();

    double w = Video_Settings()["width"].ToNumber();
    double h = Video_Settings()["height"].ToNumber();
    grid_w = to_short(w * 1020.0 / h);
    return true;
}

void Launcher_Save() {
    UserFolder_Restore();
    // A run that ends while a new high score's name is typed keeps the score.
    Menu_Highscores_Commit();
    Video_Settings().erase("fps");
    Video_Settings().erase("title");
    game.audioCore->settings.erase("musicdir");
    game.audioCore->settings.erase("sounddir");
    game.configCore->SetSection("pelldrift", config);
    game.configCore->SetSection("pelldrift_video", Video_Settings());
    game.configCore->SetSection("controls.p1", Menu_Keys_Stored(controls[0]));
    // The store said why in the log, which the player may never open, or which went with its
    // folder.
    std::string failure = game.configCore->SaveFailure();
    if (!failure.empty()) Terminal_Say("the settings of this run were not saved: " + failure);
}

void Launcher_Stop() {
    Effects_Quit();
    Stars_Quit();
    Launcher_Save();
    Vorpane::Backends::SetDisplayLostHandler(nullptr);
    game.Quit();
}

int Launcher_Main() {
    if (!Launcher_Start()) return 1;
    while (Launcher_Frame()) {
    }
    Launcher_Stop();
    return 0;
}
