#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

class FarmingTool;
class GameManager;
class GridGenerator;

// Finishes a field when the bar is full: on each field-complete event every cell of the field's
// grid gets its worked look (simple fields) or goes away (collectible fields), and each finished
// cell calls the field's win; the session pays and shows the win once.
class FinishFarming : public Component {
public:
    FURROW_FIELDS(FinishFarming);
    FURROW_FIELD(std::vector<Ref<Object>>, cell);     // the cells being finished, copied from Grids
    FURROW_FIELD(Ref<GridGenerator>, gridGenerator);  // the field's, looked up on use

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    Subscription onFarmable_, onFarmCollectible_;

    void FarmingSimpleComplete();
    void FarmingCollectibleComplete();
    bool TakeCells();
};

// Wins the level: stops the vehicle and hands over to the session's win. On its own (without a
// FinishFarming beside it) it is a delivery point: an implement entering its trigger plays its
// animation, and the win follows once the animation has played.
class SimpleLevelWin : public Component {
public:
    FURROW_FIELDS(SimpleLevelWin);
    FURROW_FIELD(Ref<GameManager>, gameManager);  // looked up on use

    void LevelWin();

protected:
    void OnTriggerEnter(Collider* other) override;

private:
    Sequence AnimationDisableDelay(float seconds);
    std::uint32_t reported_ = 0;
};

}  // namespace furrow
