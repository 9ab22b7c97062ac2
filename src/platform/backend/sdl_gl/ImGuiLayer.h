#pragma once

#include <cstdint>

#include "platform/render/RenderDevice.h"

namespace furrow {

class GlRenderDevice;
class UiSystem;

// Draws the interface's draw lists over the finished 3D frame, through the renderer (which
// knows its GL state), and gives the interface its font atlas. Lives as long as the GL context
// and the UI system it draws; Draw once a frame, before the picture is read or swapped.
class ImGuiLayer {
public:
    ImGuiLayer(UiSystem& ui, GlRenderDevice& device);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // What drawing the interface cost.
    FrameStats Draw();
    // A fingerprint of what Draw would draw now (vertices, indices, clips, textures): equal
    // fingerprints draw the same picture.
    std::uint64_t Digest() const;

private:
    UiSystem& ui_;
    GlRenderDevice& device_;
};

}  // namespace furrow
