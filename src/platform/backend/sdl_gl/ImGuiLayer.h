#pragma once

#include <cstdint>
#include <memory>

namespace furrow {

class GlRenderDevice;
class UiSystem;

// Draws the interface's ImGui draw lists over the finished 3D frame with ImGui's GL3 backend.
// Lives as long as the GL context and the UI system it draws; Draw once a frame, before the
// picture is read or swapped.
class ImGuiLayer {
public:
    ImGuiLayer(UiSystem& ui, GlRenderDevice& device);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    void Draw();
    // A fingerprint of what Draw would draw now (vertices, indices, clips, textures): equal
    // fingerprints draw the same picture.
    std::uint64_t Digest() const;

private:
    UiSystem& ui_;
    bool ready_ = false;
};

}  // namespace furrow
