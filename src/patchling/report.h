// The updater's error report, in the same form and box as the game's.
#pragma once

#include <string>

namespace patchling {

/// "Error:" + source + ":" + function + ":" + line + ":\t" + message.
std::string Report_Text(const std::string& source, const std::string& function, int line,
                        const std::string& message);
/// Writes the text to stderr (flushed) and shows it in a box when someone can see one.
void Report_Error(const std::string& source, const std::string& function, int line, const std::string& message);
/// True when a display exists and PELLDRIFT_NO_DIALOGS is unset or "0".
bool Report_DialogsAllowed();
/// The text with every control byte written as \xHH, so that text from the server can neither
/// start a log line of its own nor send a terminal an escape sequence.
std::string Report_Printable(const std::string& text);
/// True when an X or Wayland display is named in the environment.
bool Display_Present();

} // namespace patchling
