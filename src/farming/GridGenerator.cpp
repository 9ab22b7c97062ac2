#include "farming/GridGenerator.h"

#include <limits>

#include "farming/FarmingDetail.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

namespace furrow {

namespace {

enum Problem { kNoTemplate, kBadRate, kCopyFailed };

// Cell i sits one spacing off the field's origin along both axes, rows along +X. Offsets are
// along the world axes: the field's rotation and scale do not turn or stretch the layout.
glm::vec3 Offset(int i, int width, float widthSpace, float depthSpace) {
    return {widthSpace + widthSpace * static_cast<float>(i % width), 0.0f,
            depthSpace + depthSpace * static_cast<float>(i / width)};
}

// The cell count, or 0 when the product does not fit (a typing slip in a scene, not a field).
int CellCount(int width, int depth) {
    if (width <= 0 || depth <= 0) return 0;
    const long long n = static_cast<long long>(width) * depth;
    return n > std::numeric_limits<int>::max() ? 0 : static_cast<int>(n);
}

}  // namespace

// A copy of the template, not yet in the scene; null (with a log line) when it cannot be made.
std::unique_ptr<Object> DetachedCopy(World& world, const ObjectTemplate& cellTemplate) {
    if (Object* o = cellTemplate.object.Get()) return world.InstantiateDetached(*o);
    if (!cellTemplate.prefab) return nullptr;
    std::vector<std::string> errors;
    auto tree = BuildPrefabTree(world, *cellTemplate.prefab, errors);
    for (const auto& e : errors) Log::Debug(e);
    return tree;
}

// One copy of the template at the field's position plus the offset, with the template's own
// rotation, parented to the field keeping its placement and named "Cell i"; null when the
// template cannot be copied.
Object* PlaceCell(Object& field, std::unique_ptr<Object> copy, int i, const glm::vec3& offset) {
    Object* cell = field.GetWorld().AttachDetached(std::move(copy), nullptr);
    if (!cell) return nullptr;
    cell->SetPosition(field.Position() + offset);
    cell->SetParent(&field, true);
    cell->SetName("Cell " + std::to_string(i));
    return cell;
}

// ---------------------------------------------------------------- GridGenerator

GridGenerator::GridGenerator() : Component(TickFrame) {}

glm::vec3 GridGenerator::EvaluateGrid(int i) {
    Space = Offset(i, width, width_Space, depth_Space);
    return Space;
}

std::unique_ptr<Object> GridGenerator::CopyOfTemplate() {
    if (!cellTemplate.prefab || cellTemplate.object) return DetachedCopy(GetWorld(), cellTemplate);
    // Copying a built cell costs a fraction of building one from the prefab's text.
    if (masterOf_ != cellTemplate.prefab) {
        master_.reset();
        prepared_.clear();
        masterOf_ = cellTemplate.prefab;
    }
    if (!master_) master_ = DetachedCopy(GetWorld(), cellTemplate);
    return master_ ? GetWorld().InstantiateDetached(*master_) : nullptr;
}

void GridGenerator::GenerateGrid() {
    const int count = CellCount(width, depth);
    if (count > 0 && !cellTemplate)
        return ReportOnce(reported_, kNoTemplate, *this, "GridGenerator: cellTemplate is not set");
    // Copies made ahead stand for a prefab that has since been replaced: they go.
    if (masterOf_ != cellTemplate.prefab || cellTemplate.object) prepared_.clear();
    std::vector<std::unique_ptr<Object>> ready = std::move(prepared_);
    prepared_.clear();
    generated_ = true;
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        auto copy = at < ready.size() ? std::move(ready[at]) : CopyOfTemplate();
        if (!copy || !PlaceCell(GetObject(), std::move(copy), i, EvaluateGrid(i)))
            return ReportOnce(reported_, kCopyFailed, *this,
                              "GridGenerator: the cell template cannot be copied");
    }
}

void GridGenerator::OnCreated() {
    if (cellTemplate.prefab && !cellTemplate.object)
        GetWorld().AddIdleWork(*this, [this] { return PrepareCell(); });
}

bool GridGenerator::PrepareCell() {
    if (generated_ || !cellTemplate.prefab || cellTemplate.object) return true;
    if (prepared_.size() >= static_cast<std::size_t>(CellCount(width, depth))) return true;
    auto copy = CopyOfTemplate();
    if (!copy) return true;  // GenerateGrid says why, when it runs
    prepared_.push_back(std::move(copy));
    return false;
}

void GridGenerator::OnFirstRun() {
    GenerateGrid();
}

// Once, a few frames after the cells exist; it finds the cells of every active field.
void GridGenerator::OnFrame() {
    if (gotGrid) return;
    int rate = updateRate;
    if (rate <= 0) {
        ReportOnce(reported_, kBadRate, *this,
                   "GridGenerator: updateRate " + std::to_string(updateRate) +
                       " is not a frame count; searching every frame");
        rate = 1;
    }
    if (GetTime().FrameCount() % rate != 0) return;
    grids.clear();
    for (Object* o : GetWorld().FindObjectsWithTag("Grid")) grids.emplace_back(o);
    gotGrid = true;
}

void GridGenerator::OnDrawGizmos(GizmoDraw& draw) const {
    const int count = CellCount(width, depth);
    const glm::vec3 origin = GetObject().Position();
    for (int i = 0; i < count; ++i)
        draw.WireBox(origin + Offset(i, width, width_Space, depth_Space), {1.0f, 0.0f, 1.0f},
                     glm::vec4(1.0f));
}

// ---------------------------------------------------------------- GridGeneratorEditor

glm::vec3 GridGeneratorEditor::EvaluateGrid(int i) {
    Space = Offset(i, width, width_Space, depth_Space);
    return Space;
}

void GridGeneratorEditor::Recreate() {
    Object& field = GetObject();
    // Bounded: a child already being destroyed stays in the list until its turn ends.
    for (std::size_t n = field.ChildCount(); n > 0 && field.Child(0); --n)
        GetWorld().DestroyImmediate(field.Child(0));
    if (width_Space < std::numeric_limits<float>::min() ||
        depth_Space < std::numeric_limits<float>::min())
        return;
    const int count = CellCount(width, depth);
    if (count > 0 && !cellTemplate)
        return ReportOnce(reported_, kNoTemplate, *this,
                          "GridGeneratorEditor: cellTemplate is not set");
    for (int i = 0; i < count; ++i)
        if (!PlaceCell(field, DetachedCopy(GetWorld(), cellTemplate), i, EvaluateGrid(i)))
            return ReportOnce(reported_, kCopyFailed, *this,
                              "GridGeneratorEditor: the cell template cannot be copied");
}

void GridGeneratorEditor::Destroy() {
    GetWorld().DestroyImmediate(this);
}

void GridGeneratorEditor::OnFirstRun() {
    Recreate();
}

}  // namespace furrow
