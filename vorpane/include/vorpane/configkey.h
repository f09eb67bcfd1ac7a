// A settings value and a section of them: what the cores' settings and the configuration store hold.
#pragma once

#include <map>
#include <string>

#include "vorpane/export.h"

namespace Vorpane {
namespace Config {
namespace Base {

/// One settings value: a number, a string, or nothing yet (reads as 0 and "").
/// The kind is the one last assigned, and the store keeps it across save and load.
class VORPANE_API ConfigKey {
public:
    enum Kind : unsigned char { Unset = 0, Number = 1, String = 2 };

    ConfigKey();
    ConfigKey(const ConfigKey& other);
    ConfigKey& operator=(const ConfigKey& other);
    virtual ~ConfigKey();

    /// Makes the key a number; returns the value stored.
    virtual double AssignNumber(const double& value);
    /// Makes the key a string; returns the value stored.
    virtual std::string AssignString(std::string value);
    /// A number as itself, a string parsed as a decimal number (0 when it is none), unset as 0.
    virtual double ToNumber() const;
    /// A string as itself, a number in the shortest form that reads back exactly, unset as "".
    virtual std::string ToString() const;
    /// Makes the key a number (keeping the value ToNumber gives) and returns its storage.
    virtual double& NumberRef();
    /// Makes the key a string (keeping the value ToString gives) and returns its storage.
    virtual std::string& StringRef();

    Kind GetKind() const { return kind; }

private:
    Kind kind;
    double number;
    std::string text;
};

/// A named group of settings. A lookup of an absent key with operator[] inserts an unset key.
typedef std::map<std::string, ConfigKey> Section;

} // namespace Base
} // namespace Config
} // namespace Vorpane
