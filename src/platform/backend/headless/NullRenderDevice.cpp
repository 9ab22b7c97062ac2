/*
 * Applies a frame's buffer writes and releases to a table in memory, then leaves the statistics to
 * CountFrame; State derives its target sizes from the stored quality.
 */
#include "platform/backend/headless/NullRenderDevice.h"

#include <cmath>
#include <cstring>

namespace furrow {

DeviceState NullRenderDevice::State() const {
    DeviceState s;
    s.shadowMapSize = quality_.shadows ? quality_.shadowMapSize : 0;
    s.samples = quality_.antiAliasing;
    s.drawableSize = size_;
    // 1280x720 at scale 0.5 gives 640x360; the lower bound keeps a tiny scale from rounding to 0.
    s.sceneSize =
        glm::max(glm::ivec2(glm::round(glm::vec2(size_) * quality_.renderScale)), glm::ivec2(1));
    s.sceneTarget = s.samples > 0 || s.sceneSize != size_;
    return s;
}

FrameStats NullRenderDevice::Render(const RenderFrame& frame) {
    for (const KeptBufferWrite& w : frame.writes) {
        if (!w.buffer) {
            ++rejected_;
            continue;
        }
        Kept& k = kept_[w.buffer];
        if (k.size != w.size) {
            k.size = w.size;
            k.bytes.assign(copies_ ? w.size : 0, 0);  // a new size keeps nothing
        }
        // Summed in 64 bits so that a large offset cannot wrap around and pass. A write ending
        // exactly at the size is accepted.
        if (static_cast<std::uint64_t>(w.offset) + w.length > k.size || (w.length && !w.data)) {
            ++rejected_;
            continue;
        }
        if (copies_ && w.length) std::memcpy(k.bytes.data() + w.offset, w.data, w.length);
    }
    // Comes after the writes, so a buffer written and released in one frame ends up gone.
    for (KeptBuffer b : frame.released) kept_.erase(b);
    return CountFrame(frame);
}

const std::vector<unsigned char>* NullRenderDevice::Contents(KeptBuffer buffer) const {
    auto it = kept_.find(buffer);
    return it == kept_.end() || !copies_ ? nullptr : &it->second.bytes;
}

}  // namespace furrow
