// The configuration core of the engine layer: named sections kept between runs.
#pragma once

#include <string>

#include "vorpane/configkey.h"
#include "vorpane/core.h"
#include "vorpane/export.h"

namespace Vorpane {
namespace Config {
namespace Base {

/// The configuration core: a store of named sections that outlives the program.
class VORPANE_API Core : public Vorpane::Core {
public:
    /// A copy of a section; empty when it was never stored.
    virtual Section GetSection(std::string name) = 0;
    /// Replaces a section; a persistent back end writes the store before returning.
    virtual void SetSection(std::string name, const Section& section) = 0;
    /// Why the last write of the store did not reach it (said on stderr as well); empty when it
    /// did or nothing was written yet. A store kept in memory never fails.
    virtual std::string SaveFailure() { return std::string(); }
};

} // namespace Base
} // namespace Config
} // namespace Vorpane
