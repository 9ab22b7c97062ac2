#pragma once

#include "platform/render/RenderDevice.h"

namespace furrow {

// Draws nothing: headless runs and tests. Counts the draw calls a real device would make and
// keeps the quality it was given, so both can be checked without a window.
class NullRenderDevice : public RenderDevice {
public:
    explicit NullRenderDevice(glm::ivec2 size = {1280, 720}) : size_(size) {}

    glm::ivec2 DrawableSize() const override { return size_; }
    void SetDrawableSize(glm::ivec2 size) { size_ = size; }
    void ApplyQuality(const QualitySettings& quality) override { quality_ = quality; }
    FrameStats Render(const RenderFrame& frame) override { return CountFrame(frame); }
    std::optional<Image> ReadPixels() override { return std::nullopt; }
    DeviceState State() const override;

private:
    glm::ivec2 size_;
    QualitySettings quality_;
};

}  // namespace furrow
