#include "platform/backend/sdl_gl/SdlWindow.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "platform/engine/Log.h"

namespace furrow {
namespace {

// SDL unloads GL when its video stops, and the GL loader unloads the driver with it. Drivers
// (and the LLVM inside software ones) are not all safe to load again in the same process,
// which a second window does; pinning them also keeps their allocations attributable.
void PinGlDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlWindow> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail("cannot start SDL video");
    // SDL falls back to drawing off screen when there is no display; nobody would see that
    // window, so it counts as none unless asked for by name (SDL_VIDEODRIVER=offscreen).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        if (error) *error = "no display to open a window on (DISPLAY is not set)";
        return nullptr;
    }
    Log::Info("Window: video driver " + driver);
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    if (options.beforeWindow) options.beforeWindow();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The 3D scene has its own multisampled target; the window's buffer stays plain.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w->window_) return fail("cannot open a window");
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_)
        return fail(options.gles ? "cannot create a GLES 3.0 context"
                                 : "cannot create an OpenGL 3.3 core context");
    PinGlDrivers();
    if (SDL_GL_MakeCurrent(w->window_, w->context_) != 0) return fail("cannot use the GL context");
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0)
        Log::Info(std::string("Window: no vsync: ") + SDL_GetError());
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last one out frees what SDL keeps besides its subsystems (its D-Bus link, hints).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

glm::ivec2 SdlWindow::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 SdlWindow::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void* SdlWindow::ProcAddress(const char* name) const {
    return SDL_GL_GetProcAddress(name);
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

void SdlEvents::Input(World& world) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        for (auto& listener : listeners_) listener(e);
        if (e.type == SDL_QUIT && !world.QuitRequested()) world.Quit();
    }
}

}  // namespace furrow
