// Procedural texture parameters come from files: every value is refused by name or drawn.
#include <gtest/gtest.h>

#include <limits>

#include "platform/render/Texture.h"

namespace furrow::test {
namespace {

// Runs Texture::Generate on extreme and malformed parameters and checks both its result and its
// error text. A table pairs scale and seed with a texture kind, a loop then tries bad shares on
// stripes, and a last case puts NaN in a colour channel. Each texture is fresh, so one refusal
// cannot affect the next.
TEST(TextureParams, OutOfRangeValuesAreRefusedByName) {
    struct Case {
        Texture::Kind kind;
        float scale;
        int seed;
        const char* error;  // null: generates
    } cases[] = {
        {Texture::Kind::Stripes, 4294967296.0f, 1, "scale 4294967296"},
        {Texture::Kind::Checker, 1e30f, 1, "outside 0 (excluded)..4096"},
        {Texture::Kind::Noise, 4294967296.0f, 1, "scale"},
        {Texture::Kind::Noise, -1.0f, 1, "scale"},
        {Texture::Kind::Noise, std::numeric_limits<float>::quiet_NaN(), 1, "scale"},
        {Texture::Kind::Stripes, std::numeric_limits<float>::infinity(), 1, "scale"},
        {Texture::Kind::Noise, 4096.0f, std::numeric_limits<int>::max(), nullptr},
        {Texture::Kind::Noise, 3.0f, std::numeric_limits<int>::min(), nullptr},
        {Texture::Kind::Solid, 1e30f, 1, nullptr},  // a solid colour has no scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " seed " + std::to_string(c.seed));
        Texture t;
        t.kind = c.kind;
        t.width = t.height = 8;
        t.scale = c.scale;
        t.seed = c.seed;
        std::string error;
        // A null error expects true, a text expects false. Scale 4096 with the largest seed must
        // generate, so the upper limit itself is allowed.
        EXPECT_EQ(t.Generate(&error), c.error == nullptr) << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // NaN compares false with everything, so a test like share < low || share > high would let it
    // through; it needs its own case beside the two out-of-range numbers.
    for (float share : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
        Texture stripes;
        stripes.kind = Texture::Kind::Stripes;
        stripes.share = share;
        std::string error;
        EXPECT_FALSE(stripes.Generate(&error));
        EXPECT_NE(error.find("share"), std::string::npos) << error;
    }
    Texture t;
    t.colorA.r = std::numeric_limits<float>::quiet_NaN();
    std::string error;
    EXPECT_FALSE(t.Generate(&error));
    EXPECT_NE(error.find("colours must be finite"), std::string::npos) << error;
}

}  // namespace
}  // namespace furrow::test
