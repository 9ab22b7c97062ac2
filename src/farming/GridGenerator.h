#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/Gizmos.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

// Why a grid of width × depth copies of cellTemplate may not be built under field, or "": the
// cells are one run-time build, held to the load limits (World::MayBuild), checked before the
// first cell is made. who names the component in the message; madeAhead copies of the cell
// already exist out of the scene and are among the world's objects.
std::string GridRefusal(const Object& field, const ObjectTemplate& cellTemplate, int width,
                        int depth, std::string_view who, std::size_t madeAhead = 0);

// Fills a rectangle with copies of a cell template when the field first runs, row by row
// along +X then +Z from one spacing off the field's position, named "Cell 0", "Cell 1"...
// A few frames later it collects every active object tagged "Grid" in the scene, once.
// A field is hidden from the level's start until the implement is hitched: from its creation it
// makes the copies of a prefab template in the frames between, out of the scene, so the frame
// that shows it only places them.
class GridGenerator : public Component, public IDrawsGizmos {
public:
    FURROW_FIELDS(GridGenerator);
    GridGenerator();

    // The cell: tagged "Grid", a box collider, two children
    FURROW_FIELD(ObjectTemplate, cellTemplate);
    FURROW_FIELD(int, width) = 0;                   // cells along X
    FURROW_FIELD(int, depth) = 0;                   // cells along Z
    FURROW_FIELD(float, width_Space) = 0.83f;       // metres between cells along X
    FURROW_FIELD(float, depth_Space) = 0.83f;       // metres between cells along Z
    FURROW_FIELD(std::vector<Ref<Object>>, grids);  // the cells found by the tag search
    FURROW_FIELD(glm::vec3, Space){0.0f};           // the offset EvaluateGrid computed last
    FURROW_FIELD(bool, gotGrid) = false;            // grids has been filled
    FURROW_FIELD(int, updateRate) = 3;  // the tag search runs on a frame that is a multiple of this

    // Builds the cells; a second call builds a second set over the first.
    void GenerateGrid();
    // The cells found by the tag search; empty until then.
    const std::vector<Ref<Object>>& Grids() const { return grids; }

    // The layout as flat wire boxes, one per cell.
    void OnDrawGizmos(GizmoDraw& draw) const override;

protected:
    void OnCreated() override;
    void OnFirstRun() override;
    void OnFrame() override;

private:
    friend class GridGeneratorEditor;
    glm::vec3 EvaluateGrid(int i);
    // One more copy made ahead; true when no more are wanted.
    bool PrepareCell();
    // A copy of the template that belongs to no scene yet; a prefab is built once and copied.
    std::unique_ptr<Object> CopyOfTemplate();
    // Copies of the cell made so far out of the scene: the master and those ahead.
    std::size_t MadeAhead() const { return prepared_.size() + (master_ ? 1 : 0); }

    std::unique_ptr<Object> master_;                 // the prefab template, built once
    Prefab masterOf_;                                // the prefab of master_ and prepared_
    std::vector<std::unique_ptr<Object>> prepared_;  // copies made ahead, in cell order
    bool generated_ = false;
    std::uint32_t reported_ = 0;
};

// A grid builder for laying fields out: clears its object's children and builds the cells
// again on demand (and when it first runs). It keeps no cell list and searches no tags.
class GridGeneratorEditor : public Component {
public:
    FURROW_FIELDS(GridGeneratorEditor);
    FURROW_FIELD(ObjectTemplate, cellTemplate);
    FURROW_FIELD(int, width) = 0;
    FURROW_FIELD(int, depth) = 0;
    FURROW_FIELD(float, width_Space) = 1.0f;  // metres
    FURROW_FIELD(float, depth_Space) = 1.0f;  // metres
    FURROW_FIELD(glm::vec3, Space){0.0f};

    // Destroys every child at once, then builds the cells unless a spacing is zero or negative
    // or the grid is empty.
    void Recreate();
    // Removes this component at once.
    void Destroy();

protected:
    void OnFirstRun() override;

private:
    glm::vec3 EvaluateGrid(int i);
    std::uint32_t reported_ = 0;
};

}  // namespace furrow
