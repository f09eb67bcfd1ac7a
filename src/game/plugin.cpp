// The plug-in loader: finds the libraries of the installation's plugins folder, loads them, and
// files the records they hand over in the core's registries.
#include "game/plugin.h"

#include <SDL.h>
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/error.h"
#include "game/state.h"

namespace {

const char* const plugin_source = "../src/game/plugin";
const char* const process_function = "void Plugin_Process(plugin_def*)";

bool Plugin_Is_Library(const std::string& name) {
    static const std::string suffix = ".so";
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Plugin_Duplicate_Text(const std::string& name) {
    return "Plugin " + name +
           " autoloaded or duplicate name. If autoloading, plugin should not provide a plugin_info symbol.";
}

// Files entry under name, replacing an earlier one. A slot the map holds but that was never filled
// (someone read it with []) is no duplicate. The replaced entry is freed: the registries fill
// before anything looks entries up, so nobody can still hold it.
template <typename Entry>
void Plugin_File(std::map<std::string, Entry*>& registry, const std::string& name, int line, Entry* entry) {
    Entry*& slot = registry[name];
    if (slot) {
        Error_Report(plugin_source, process_function, line, Plugin_Duplicate_Text(name));
        delete slot;
    }
    slot = entry;
}

} // namespace

std::string plugin_fname(std::string file) {
    return game_datadir + "/plugins/" + file;
}

void Plugin_Process(plugin_def* def) {
    // A plug-in handing over nothing has nothing to file.
    if (!def) return;
    switch (def->kind) {
    case plugin_kind_ruleset:
        Plugin_File(rs_plugins, def->name, 21,
                    new RulesetEntry{def->name, def->title, def->description, def->createRuleset});
        break;
    case plugin_kind_object:
        // The texts are copied: a plug-in may build or change its record's strings after filing it.
        Plugin_File(obj_plugins, def->name, 29,
                    new ObjectKindEntry{def->name, def->title, def->createObject, def->preload,
                                        def->resetGraphics});
        break;
    case plugin_kind_game:
        Plugin_File(game_plugins, def->name, 41, new GamePluginEntry{def->hook, def->frameHook});
        break;
    default:
        Error_Report(plugin_source, process_function, 49,
                     "Unknown plugin type " + std::to_string(static_cast<unsigned>(def->kind)));
        break;
    }
}

void Plugin_Load(std::string file) {
    std::string path = plugin_fname(file);
    // Loading runs the library's static initialisers: a self-registering plug-in has filed its
    // records by the time this returns. Libraries are never unloaded: the registries point into them.
    void* handle = SDL_LoadObject(path.c_str());
    if (!handle) {
        Error_Report(plugin_source, "void Plugin_Load(std::string)", 61,
                     file + "/" + path + ": Unable to load plugin");
        const char* why = SDL_GetError();
        Error_Report(plugin_source, "void Plugin_Load(std::string)", 61, why ? why : "");
        return;
    }
    void* info = SDL_LoadFunction(handle, "plugin_info");
    if (info) Plugin_Process(static_cast<plugin_def*>(info));
    // Most plug-ins export no record: the failed look-up's error is expected, not news.
    SDL_ClearError();
}

void Plugin_Read_Dir() {
    std::string dir = game_datadir + "/plugins/";
    DIR* listing = opendir(dir.c_str());
    if (!listing) {
        Error_Report(plugin_source, "void Plugin_Read_Dir()", 80, "Unable to open plugin dir " + dir);
        return;
    }
    std::vector<std::string> files;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (Plugin_Is_Library(name)) files.push_back(name);
    }
    closedir(listing);
    // Byte-wise name order, not the listing's: which of two duplicates wins must not depend on
    // the file system.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) Plugin_Load(file);
}
