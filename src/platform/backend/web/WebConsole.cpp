/*
 * Passes the log's lines to the browser's console through a small JavaScript function.
 */
#include "platform/backend/web/WebConsole.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <string>

#include "platform/engine/Log.h"

namespace furrow {

// clang-format off
EM_JS(void, furrow_web_console, (int level, const char* line), {
    var text = UTF8ToString(line);
    if (level == 0) console.error(text);
    else if (level == 1) console.warn(text);
    else if (level == 2) console.info(text);
    else console.debug(text);
});
// clang-format on

namespace {

// The level crosses as its plain number, so LogLevel's order matters: 0 error, 1 warning, 2 info,
// anything else debug.
void ToConsole(LogLevel level, const std::string& line) {
    furrow_web_console(static_cast<int>(level), line.c_str());
}

}  // namespace

void SendLogToConsole() {
    Log::SetConsole(&ToConsole);
}

}  // namespace furrow
