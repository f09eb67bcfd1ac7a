// The error report's form and box, shared by the game core and the updater: one line on stderr,
// and a message box when someone can see it.
#pragma once

#include <string>

namespace report {

/// "Error:" + source + ":" + function + ":" + line + ":\t" + message. source and function are the
/// literal texts given with each message; line is the message's fixed report number.
std::string Text(const std::string& source, const std::string& function, int line, const std::string& message);
/// Writes text and a line end to stderr, flushed.
void Print(const std::string& text);
/// Shows text in the error box when Dialogs_Allowed(); blocks until someone closes it.
void Show(const std::string& text);
/// Print and Show of the text of one report.
void Error(const std::string& source, const std::string& function, int line, const std::string& message);
/// True when a display exists and PELLDRIFT_NO_DIALOGS is unset or "0".
bool Dialogs_Allowed();
/// True when an X or Wayland display is named in the environment.
bool Display_Present();
/// The text with every control byte written as \xHH, so that text from a peer can neither
/// start a log line of its own nor send a terminal an escape sequence: C0 controls, DEL, the C1
/// controls U+0080 to U+009F written in UTF-8, and bytes 0x80 to 0x9f outside a well-formed
/// UTF-8 character. Every other UTF-8 character stays as it is.
std::string Printable(const std::string& text);

} // namespace report
