#include "platform/backend/headless/NullRenderDevice.h"

#include <cmath>

namespace furrow {

DeviceState NullRenderDevice::State() const {
    DeviceState s;
    s.shadowMapSize = quality_.shadows ? quality_.shadowMapSize : 0;
    s.samples = quality_.antiAliasing;
    s.drawableSize = size_;
    s.sceneSize =
        glm::max(glm::ivec2(glm::round(glm::vec2(size_) * quality_.renderScale)), glm::ivec2(1));
    return s;
}

}  // namespace furrow
