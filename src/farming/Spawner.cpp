/*
 * Places copies of a template at a point in the scene and, separately, switches on a trailer's
 * load pieces one per call. The two trailer operations share one step that reads and advances the
 * given bundle's own index, so the bundles progress independently.
 */
#include "farming/Spawner.h"

#include "farming/FarmingDetail.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

namespace furrow {

void Spawner::InstantiateObject() {
    Object* point = spawnPosition.Get();
    if (!spawnObj || !point) {
        ReportOnce(reported_, 0, *this, "Spawner: spawnObj or spawnPosition is not set");
        return;
    }
    const glm::vec3 position = point->Position();
    const glm::quat rotation = point->Rotation();
    if (Object* copy = Instantiate(GetWorld(), spawnObj, nullptr))
        copy->SetPositionAndRotation(position, rotation);
}

void TrailerInteraction::LoadBundle01() {
    Load(bundle01, 0);
}

void TrailerInteraction::LoadBundle02() {
    Load(bundle02, 1);
}

void TrailerInteraction::Load(Bundle& bundle, int bit) {
    if (bundle.index < 0 || bundle.index >= static_cast<int>(bundle.bundles.size())) {
        ReportOnce(reported_, bit, *this,
                   "TrailerInteraction: bundle0" + std::to_string(bit + 1) + " has no piece " +
                       std::to_string(bundle.index) + " (" + std::to_string(bundle.bundles.size()) +
                       " pieces)");
        return;
    }
    // The range check above keeps the cast to an unsigned type from wrapping. With 3 pieces, calls
    // show 0, 1 and 2; a fourth finds index 3 and only reports.
    farming_detail::Show(bundle.bundles[static_cast<std::size_t>(bundle.index)], true);
    bundle.index += 1;
}

}  // namespace furrow
