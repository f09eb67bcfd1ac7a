// Where an installation and its player's files live; shared by the launcher and the updater.
#pragma once

#include <string>

namespace folders {

/// The folder of the running executable (no trailing '/'); "." if it cannot be found.
std::string Install();

/// The account's home folder from the password database, for a start without HOME; empty if none.
std::string Account_Home();

/// Creates every missing folder of path, its parents first; true when path is a folder at the end.
bool Make(const std::string& path);

/// $XDG_DATA_HOME/Brasswick/Pell Drift, else ~/.local/share/Brasswick/Pell Drift, with the home
/// folder from the password database when HOME is unset; empty if there is none.
std::string User();

} // namespace folders
