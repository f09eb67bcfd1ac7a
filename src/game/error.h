// The error report shared by the game core, the launcher and the plug-ins' callers: one line on
// stderr, and a message box when someone can see it. The program always goes on afterwards.
#pragma once

#include <functional>
#include <string>

#include "game/export.h"

/// Receives every report's text (without the line end) besides stderr; used by tests.
typedef std::function<void(const std::string&)> ErrorSink;

/// Reports "Error:" + source + ":" + function + ":" + line + ":\t" + message. source and function are
/// the literal texts given with each message (a source path without extension, a full signature);
/// line is the message's fixed report number, not a line of any file here (callers name theirs
/// `line_...`), so that a report reads the same in every build.
VEXA_API void Error_Report(const std::string& source, const std::string& function, int line,
                           const std::string& message);
/// Installs a sink (an empty one removes it); returns the previous sink.
VEXA_API ErrorSink Error_SetSink(ErrorSink sink);
/// The text of a report as Error_Report writes it.
VEXA_API std::string Error_Text(const std::string& source, const std::string& function, int line,
                                const std::string& message);
