#pragma once

#include <memory>
#include <string>

#include "app/Runner.h"

// The surface the game draws into: an SDL window on the desktop, the page's canvas in a browser.
// Either one holds the GL context the renderer draws with and shows each frame with Swap.
#ifdef __EMSCRIPTEN__
#include "platform/backend/web/WebCanvas.h"
#else
#include "platform/backend/sdl_gl/SdlWindow.h"
#endif

namespace furrow {

#ifdef __EMSCRIPTEN__
using GameWindow = WebCanvas;
#else
using GameWindow = SdlWindow;
#endif

// Null with a reason when there is no display (or no WebGL 2).
inline std::unique_ptr<GameWindow> OpenGameWindow(const RunOptions& options, std::string* error) {
#ifdef __EMSCRIPTEN__
    (void)options;
    return WebCanvas::Open(error);
#else
    WindowOptions shape;
    shape.width = options.windowWidth;
    shape.height = options.windowHeight;
    return SdlWindow::Open(shape, error);
#endif
}

}  // namespace furrow
