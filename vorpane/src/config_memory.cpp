// The "memory" configuration back end: sections kept for the life of the core object only.
#include <map>
#include <string>

#include "vorpane/backends.h"

namespace Vorpane {
namespace {

class MemoryConfig : public Config::Base::Core {
public:
    // Sections outlive Quit and Init, as a file would; only the object's end forgets them.
    bool Init() override { return true; }
    void Loop() override {}
    void Quit() override {}

    Config::Base::Section GetSection(std::string name) override {
        auto it = sections.find(name);
        return it == sections.end() ? Config::Base::Section() : it->second;
    }

    void SetSection(std::string name, const Config::Base::Section& section) override { sections[name] = section; }

private:
    std::map<std::string, Config::Base::Section> sections;
};

} // namespace

namespace Backends {

Config::Base::Core* NewMemoryConfig() { return new MemoryConfig; }

} // namespace Backends
} // namespace Vorpane
