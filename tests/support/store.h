// The real settings store of a finished run, opened on its file for a test to read.
#pragma once

#include <memory>
#include <string>

#include "game/state.h"
#include "vorpane/backends.h"

namespace testkit {

struct Store {
    explicit Store(const std::string& file) : core(Vorpane::Backends::NewIniConfig()) {
        core->settings["file"].AssignString(file);
        core->Init();
    }
    ~Store() { core->Quit(); }
    ConfigSection Get(const char* name) { return core->GetSection(name); }
    std::unique_ptr<Vorpane::Config::Base::Core> core;
};

} // namespace testkit
