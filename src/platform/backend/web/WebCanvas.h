#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/backend/sdl_gl/GlSurface.h"

namespace furrow {

// The page's canvas (the element with id "canvas") with its WebGL 2 context. The canvas's
// backing store follows its size on the page times the device-pixel ratio, so the game draws
// one pixel per physical pixel; Fit checks that once a frame.
class WebCanvas : public GlSurface {
public:
    // Null with a reason when the browser gives no WebGL 2 context.
    static std::unique_ptr<WebCanvas> Open(std::string* error);
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    glm::ivec2 DrawableSize() const override { return pixels_; }
    void* ProcAddress(const char* name) const override;
    // Resizes the backing store to the canvas's page size times the pixel ratio; true when
    // the size changed.
    bool Fit();
    // Physical pixels per CSS pixel.
    float PixelRatio() const { return ratio_; }
    // The browser shows the frame when the frame callback returns; nothing to do.
    void Swap() {}

private:
    WebCanvas() = default;
    std::intptr_t context_ = 0;
    glm::ivec2 pixels_{0};
    float ratio_ = 1.0f;
};

}  // namespace furrow
