// The updater's entry: it works in the installation folder, shows its window, brings the files
// up to date and hands over to the launcher.
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "patchling/gui.h"
#include "patchling/settings.h"
#include "patchling/update.h"
#include "shared/folders.h"
#include "shared/report.h"

extern char** environ;

namespace {

void Make_Folders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void Logs_Redirect(const std::string& folder) {
    std::string out = folder + "/stdoutu.log", err = folder + "/stderru.log";
    if (!std::freopen(out.c_str(), "w", stdout)) return;
    if (!std::freopen(err.c_str(), "w", stderr)) return;
    static char buffer[512];
    std::setvbuf(stdout, buffer, _IOLBF, sizeof buffer);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool Launcher_Spawn(const std::string& folder) {
    std::string path = folder + "/pelldrift";
    char name[] = "pelldrift";
    char* argv[] = {name, nullptr};
    pid_t pid;
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
}

} // namespace

int main(int, char**) {
    using namespace patchling;
    const std::string folder = folders::Install();
    if (chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter the installation folder %s\n", folder.c_str());
        return 1;
    }
    const std::string user = folders::User();
    Settings settings;
    if (!user.empty()) {
        Make_Folders(user);
        Logs_Redirect(user);
        settings = Settings_Load(user + "/pelldrift.ini");
    }
    Http_Server server;
    server.host = settings.host;
    server.port = settings.port;
    server.connect_ms = server.idle_ms = settings.timeout_s * 1000;
    Gui_SetWarnPause(settings.warn_pause_ms);

    Gui_Start(report::Display_Present());
    if (Update_Run(server) != 0) {
        // The message stays up until the player closes the window; headless there is nobody to
        // read it but the log.
        while (gui_alive) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Gui_Stop();
        return 1;
    }
    Gui_Stop();
    if (!Launcher_Spawn(folder)) {
        std::fprintf(stderr, "unable to start %s/pelldrift\n", folder.c_str());
        return 1;
    }
    return 0;
}
