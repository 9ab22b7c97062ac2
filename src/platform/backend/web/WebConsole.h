#pragma once

namespace furrow {

// Sends the log's shown lines to the browser's console at their own level (console.error,
// warn, info and debug), so the console's level filter reads them as the game means them.
void SendLogToConsole();

}  // namespace furrow
