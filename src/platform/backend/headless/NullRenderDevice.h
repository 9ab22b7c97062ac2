#pragma once

#include <unordered_map>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace furrow {

// Draws nothing: headless runs and tests. Counts the draw calls and bytes a real device would
// make and keeps the quality it was given, so both can be checked without a window. It keeps
// track of the kept buffers (and, when asked, of their bytes, so a test can read back what a
// real device would draw).
class NullRenderDevice : public RenderDevice {
public:
    explicit NullRenderDevice(glm::ivec2 size = {1280, 720}) : size_(size) {}

    glm::ivec2 DrawableSize() const override { return size_; }
    void SetDrawableSize(glm::ivec2 size) { size_ = size; }
    void ApplyQuality(const QualitySettings& quality) override { quality_ = quality; }
    FrameStats Render(const RenderFrame& frame) override;
    std::optional<Image> ReadPixels() override { return std::nullopt; }
    DeviceState State() const override;

    void KeepCopies(bool keep) { copies_ = keep; }
    // What a kept buffer holds (with KeepCopies), or null for a buffer it does not hold.
    const std::vector<unsigned char>* Contents(KeptBuffer buffer) const;
    std::size_t KeptBufferCount() const { return kept_.size(); }
    // Writes that fell outside their buffer (a fault of the renderer's bookkeeping).
    int RejectedWrites() const { return rejected_; }

private:
    struct Kept {
        std::uint32_t size = 0;
        std::vector<unsigned char> bytes;  // with copies_
    };
    glm::ivec2 size_;
    QualitySettings quality_;
    bool copies_ = false;
    std::unordered_map<KeptBuffer, Kept> kept_;
    int rejected_ = 0;
};

}  // namespace furrow
