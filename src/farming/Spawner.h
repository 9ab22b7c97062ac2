#pragma once

#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

// Drops copies of a template at a point; the tool carries one, and cells make it drop.
class Spawner : public Component {
public:
    FURROW_FIELDS(Spawner);
    FURROW_FIELD(ObjectTemplate, spawnObj);    // the template copied (a scene object or a prefab)
    FURROW_FIELD(Ref<Object>, spawnPosition);  // where copies appear, with its rotation

    // A new copy at the spawn point's world position and rotation, at the scene root; nothing
    // (one log line) without a template or a point.
    void InstantiateObject();

private:
    std::uint32_t reported_ = 0;
};

// Shows a trailer's load piece by piece; scenes bind the two operations (an animation event of
// the trailer or an interface callback), one call per piece.
class TrailerInteraction : public Component {
public:
    FURROW_FIELDS(TrailerInteraction);
    struct Bundle {
        FURROW_FIELDS(Bundle);
        static constexpr bool kIsRecord = true;
        FURROW_FIELD(std::vector<Ref<Object>>, bundles);  // load pieces in the order they are shown
        FURROW_FIELD(int, index) = 0;                     // the next piece to show
    };

    FURROW_FIELD(Bundle, bundle01);
    FURROW_FIELD(Bundle, bundle02);

    // Shows the next piece of the bundle; a call beyond its last piece does nothing.
    void LoadBundle01();
    void LoadBundle02();

private:
    void Load(Bundle& bundle, int bit);
    std::uint32_t reported_ = 0;
};

}  // namespace furrow
