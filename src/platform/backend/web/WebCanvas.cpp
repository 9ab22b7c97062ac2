/*
 * Creates the WebGL 2 context on the page's canvas and keeps the canvas's pixel size in step with
 * its layout size. Open is the way in: it makes the context current, then runs Fit once, so a
 * returned object normally knows its size already. Later calls of Fit pick up changes of layout or
 * pixel ratio, and the destructor gives the context back.
 */
#include "platform/backend/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <cmath>

#include "platform/engine/Log.h"

namespace furrow {
namespace {

constexpr const char* kCanvas = "#canvas";

}  // namespace

std::unique_ptr<WebCanvas> WebCanvas::Open(std::string* error) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.stencil = EM_TRUE;
    // The 3D scene has its own multisampled target; the page's buffer stays plain.
    a.antialias = EM_FALSE;
    a.premultipliedAlpha = EM_TRUE;
    a.preserveDrawingBuffer = EM_FALSE;
    a.enableExtensionsByDefault = EM_TRUE;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &a);
    // Emscripten reports failure as zero or a negative code, so only a positive handle is a
    // context.
    if (context <= 0) {
        if (error)
            *error = "the browser gives no WebGL 2 context (error " +
                     std::to_string(static_cast<long>(context)) + ")";
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        // No WebCanvas owns the handle yet, so it has to be destroyed by hand here.
        emscripten_webgl_destroy_context(context);
        if (error) *error = "cannot use the WebGL 2 context";
        return nullptr;
    }
    std::unique_ptr<WebCanvas> canvas(new WebCanvas());
    canvas->context_ = context;
    canvas->Fit();
    return canvas;
}

WebCanvas::~WebCanvas() {
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void* WebCanvas::ProcAddress(const char* name) const {
    return emscripten_webgl_get_proc_address(name);
}

bool WebCanvas::Fit() {
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) !=
        EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    const double ratio = emscripten_get_device_pixel_ratio();
    // Stored before the checks below, so PixelRatio is current even when Fit returns false. A
    // layout of 800 by 450 at ratio 1.5 gives 1200 by 675 pixels.
    ratio_ = ratio > 0.0 ? static_cast<float>(ratio) : 1.0f;
    // A canvas hidden by the page's layout keeps its last size rather than dropping to nothing.
    const glm::ivec2 pixels{std::max(1, static_cast<int>(std::lround(cssWidth * ratio_))),
                            std::max(1, static_cast<int>(std::lround(cssHeight * ratio_)))};
    if (cssWidth <= 0.0 || cssHeight <= 0.0 || pixels == pixels_) return false;
    pixels_ = pixels;
    emscripten_set_canvas_element_size(kCanvas, pixels.x, pixels.y);
    Log::Info("Canvas: " + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) +
              " pixels at " + std::to_string(ratio_) + " pixels per CSS pixel");
    return true;
}

}  // namespace furrow
