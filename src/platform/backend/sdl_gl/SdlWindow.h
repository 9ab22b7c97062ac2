#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "platform/backend/sdl_gl/GlSurface.h"
#include "platform/engine/World.h"

namespace furrow {

struct WindowOptions {
    std::string title = "Furrow";
    int width = 1280;  // points (pixels on a normal-DPI screen)
    int height = 720;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool hidden = false;  // tests draw into a window nobody sees
    bool gles = false;    // a GLES 3.0 context instead of desktop GL 3.3 core (as on phones)
    // Runs once SDL video is up and before the window exists (for window hints).
    std::function<void()> beforeWindow;
};

// The game's SDL window with its OpenGL 3.3 core (or GLES 3.0) context.
class SdlWindow : public GlSurface {
public:
    // Null with a reason when SDL has no display or the context cannot be made.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string* error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Handle() const { return window_; }
    glm::ivec2 Size() const;                   // points
    glm::ivec2 DrawableSize() const override;  // pixels
    void* ProcAddress(const char* name) const override;
    // Shows the frame drawn into the back buffer.
    void Swap();

private:
    SdlWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// Drains SDL's event queue at the start of each frame: the window's close button quits the
// world; every event is handed to the listeners (input devices, interface).
class SdlEvents : public WorldSystem {
public:
    using Listener = std::function<void(const SDL_Event&)>;
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void Input(World& world) override;

private:
    std::vector<Listener> listeners_;
};

}  // namespace furrow
