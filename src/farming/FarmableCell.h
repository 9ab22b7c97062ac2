#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

class BoxCollider;
class FarmingTool;
class Slider;

// How a field cell reacts to the tool that passes through it.
enum class FarmCell : std::int32_t {
    Simple = 0,              // changes its look
    Spawner = 1,             // changes its look; makes the tool drop at set points of progress
    Collectible = 2,         // counts towards a drop
    TrailerCollectible = 3,  // plays the tool's loading animation
};

// The four reactions of a cell, in the order of FarmCell; each takes the tool that touched it.
class IFarmable {
public:
    virtual ~IFarmable() = default;
    virtual void SimpleFarmCell(FarmingTool* ft) = 0;
    virtual void FarmCellSpawner(FarmingTool* ft) = 0;
    virtual void FarmCellCollectible(FarmingTool* ft) = 0;
    virtual void FarmTrailerCollectible(FarmingTool* ft) = 0;
};

// One cell of a field. When a farming tool's working collider enters the cell's trigger, the
// cell reacts once as its kind says and adds its step to the session's progress bar; a
// reaction that leaves the bar full raises one of the two field-complete events, again on
// every later reaction.
class FarmableCell : public Component, public IFarmable {
public:
    FURROW_FIELDS(FarmableCell);
    FURROW_FIELD(FarmCell, cellType) = FarmCell::Simple;
    // Required: the cell's own trigger, off once it has reacted
    FURROW_FIELD(Ref<BoxCollider>, bCollider);
    FURROW_FIELD(Ref<Object>, upperObj);  // optional: the unworked look
    FURROW_FIELD(Ref<Object>, belowObj);  // optional: the worked look
    FURROW_FIELD(std::string, animName);  // tool animator state a trailer cell plays
    FURROW_FIELD(int, spawnTotal) = 3;    // collectible cells: tool touches that make one drop
    // Step added to the progress bar (0..1 of the bar)
    FURROW_FIELD(float, cropProgress) = 0.0015f;

    // Raised when a Simple or Spawner reaction leaves the bar full.
    static inline StaticEvent OnFarmable;
    // Raised when a Collectible or TrailerCollectible reaction leaves the bar full.
    static inline StaticEvent OnFarmCollectible;

    // Each starts with the gate: the tool's object must carry an enabled box collider.
    void SimpleFarmCell(FarmingTool* ft) override;
    void FarmCellSpawner(FarmingTool* ft) override;
    void FarmCellCollectible(FarmingTool* ft) override;
    void FarmTrailerCollectible(FarmingTool* ft) override;

    // The cell has reacted to a tool, or been finished with its field: it needs no more work.
    bool Worked() const;

    // Whether a bar value lies strictly inside one of the six drop windows.
    static bool InSpawnWindow(float value);

protected:
    void OnTriggerEnter(Collider* other) override;

private:
    bool Gate(const FarmingTool* ft) const;
    Slider* Bar();
    void AddStep();
    bool BarFull();
    void Work();  // the Simple look change and collider switch
    void Drop(FarmingTool& ft);
    void DisableCollider();
    Sequence AnimationDisableDelay(Ref<FarmingTool> tool);
    Sequence AnimationEventDelay(Ref<FarmingTool> tool);

    bool reacted_ = false;
    std::uint32_t reported_ = 0;
};

}  // namespace furrow
