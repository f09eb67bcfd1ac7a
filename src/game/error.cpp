// The game's error report: the shared report's line and box, and a sink for tests between them.
#include "game/error.h"

#include "shared/report.h"

namespace {

ErrorSink& sink() {
    static ErrorSink s;
    return s;
}

} // namespace

std::string Error_Text(const std::string& source, const std::string& function, int line, const std::string& message) {
    return report::Text(source, function, line, message);
}

void Error_Report(const std::string& source, const std::string& function, int line, const std::string& message) {
    std::string text = Error_Text(source, function, line, message);
    report::Print(text);
    if (sink()) sink()(text);
    report::Show(text);
}

ErrorSink Error_SetSink(ErrorSink s) {
    ErrorSink old = sink();
    sink() = std::move(s);
    return old;
}
