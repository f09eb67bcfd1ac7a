#include "vorpane/backends.h"
namespace Vorpane {
namespace Config { namespace Base {
ConfigKey::ConfigKey() : kind(Unset), number(0) {}
ConfigKey::ConfigKey(const ConfigKey& o) : kind(o.kind), number(o.number), text(o.text) {}
ConfigKey& ConfigKey::operator=(const ConfigKey& o) { kind = o.kind; number = o.number; text = o.text; return *this; }
ConfigKey::~ConfigKey() = default;
double ConfigKey::AssignNumber(const double& v) { kind = Number; number = v; return v; }
std::string ConfigKey::AssignString(std::string v) { kind = String; text = v; return text; }
double ConfigKey::ToNumber() const { return kind == Number ? number : 0; }
std::string ConfigKey::ToString() const { return kind == String ? text : ""; }
double& ConfigKey::NumberRef() { kind = Number; return number; }
std::string& ConfigKey::StringRef() { kind = String; return text; }
}}
namespace Backends {
Config::Base::Core* NewIniConfig() { return nullptr; }
Config::Base::Core* NewMemoryConfig() { return nullptr; }
}}
