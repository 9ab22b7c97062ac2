#pragma once

#include <glm/glm.hpp>

namespace furrow {

// What the GL renderer needs of whatever holds its context: an SDL window on the desktop, a
// canvas in the browser.
class GlSurface {
public:
    virtual ~GlSurface() = default;
    // The size of the default framebuffer, in pixels.
    virtual glm::ivec2 DrawableSize() const = 0;
    // A GL entry point of the current context by name; null when it has none.
    virtual void* ProcAddress(const char* name) const = 0;
};

}  // namespace furrow
