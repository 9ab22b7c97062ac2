#include "farming/GridGenerator.h"

#include <algorithm>
#include <limits>

#include "farming/FarmingDetail.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

namespace furrow {

namespace {

enum Problem { kNoTemplate, kBadRate, kCopyFailed, kTooLarge };

// Cell i sits one spacing off the field's origin along both axes, rows along +X. Offsets are
// along the world axes: the field's rotation and scale do not turn or stretch the layout.
glm::vec3 Offset(int i, int width, float widthSpace, float depthSpace) {
    return {widthSpace + widthSpace * static_cast<float>(i % width), 0.0f,
            depthSpace + depthSpace * static_cast<float>(i / width)};
}

// The cell count, or 0 when a side is 0 or negative. Past what an int holds the count is
// refused by GridRefusal before anything is built.
long long CellCount(int width, int depth) {
    if (width <= 0 || depth <= 0) return 0;
    return static_cast<long long>(width) * depth;
}

// Objects one copy of the template makes: the template object's tree, or the objects a prefab
// file spells out (a prefab inside it counts once; each copy is held to the limits again).
std::size_t ObjectsPerCell(const ObjectTemplate& t) {
    std::size_t n = 0;
    if (const Object* o = t.object.Get()) {
        std::vector<const Object*> walk{o};
        while (!walk.empty() && n <= World::kMaxObjectsPerLoad) {
            const Object* at = walk.back();
            walk.pop_back();
            ++n;
            for (std::size_t i = 0; i < at->ChildCount(); ++i) walk.push_back(at->Child(i));
        }
    } else if (t.prefab) {
        std::vector<const Json*> walk{&t.prefab->tree};
        while (!walk.empty() && n <= World::kMaxObjectsPerLoad) {
            const Json* j = walk.back();
            walk.pop_back();
            if (!j->is_object()) continue;
            if (j->contains("root")) {
                walk.push_back(&(*j)["root"]);
                continue;
            }
            ++n;
            if (auto c = j->find("children"); c != j->end() && c->is_array())
                for (const Json& child : *c) walk.push_back(&child);
        }
    }
    return std::max<std::size_t>(n, 1);
}

}  // namespace

// A copy of the template, not yet in the scene; null (with a log line) when it cannot be made.
std::unique_ptr<Object> DetachedCopy(World& world, const ObjectTemplate& cellTemplate) {
    if (Object* o = cellTemplate.object.Get()) return world.InstantiateDetached(*o);
    if (!cellTemplate.prefab) return nullptr;
    std::vector<std::string> errors;
    auto tree = BuildPrefabTree(world, *cellTemplate.prefab, errors);
    for (const auto& e : errors) Log::Error(e);
    return tree;
}

std::string GridRefusal(const Object& field, const ObjectTemplate& cellTemplate, int width,
                        int depth, std::string_view who, std::size_t madeAhead) {
    const long long cells = CellCount(width, depth);
    if (cells == 0) return {};
    const std::size_t per = ObjectsPerCell(cellTemplate);
    const long long limit = static_cast<long long>(World::kMaxObjectsPerLoad);
    const std::string size = std::to_string(width) + " x " + std::to_string(depth);
    if (cells > limit || cells * static_cast<long long>(per) > limit)
        return std::string(who) + ": " + size + " cells of " + std::to_string(per) +
               " object(s) each are more than the " + std::to_string(limit) +
               " objects one build may make; nothing was built";
    const World& world = field.GetWorld();
    const auto objects = static_cast<std::size_t>(cells) * per;
    // Copies made ahead are counted among the world's objects already.
    const std::size_t there = world.ObjectCount() - std::min(world.ObjectCount(), madeAhead * per);
    if (there + objects > World::kMaxLiveObjects)
        return std::string(who) + ": " + size + " cells would take the world past the " +
               std::to_string(World::kMaxLiveObjects) + " objects it holds; nothing was built";
    return {};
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
    const long long count = CellCount(width, depth);
    if (count > 0 && !cellTemplate)
        return ReportOnce(reported_, kNoTemplate, *this, "GridGenerator: cellTemplate is not set");
    // Copies made ahead stand for a prefab that has since been replaced: they go.
    if (masterOf_ != cellTemplate.prefab || cellTemplate.object) prepared_.clear();
    generated_ = true;
    if (std::string why =
            GridRefusal(GetObject(), cellTemplate, width, depth, "GridGenerator", MadeAhead());
        !why.empty()) {
        prepared_.clear();
        return ReportOnce(reported_, kTooLarge, *this, why);
    }
    std::vector<std::unique_ptr<Object>> ready = std::move(prepared_);
    prepared_.clear();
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
    // A grid that will be refused is not made ahead either (GenerateGrid says why).
    if (prepared_.empty() &&
        !GridRefusal(GetObject(), cellTemplate, width, depth, "GridGenerator", MadeAhead()).empty())
        return true;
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
    // The designers' view draws what the game would build, nothing past its limit.
    const long long count = std::min<long long>(CellCount(width, depth), World::kMaxObjectsPerLoad);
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
    const long long count = CellCount(width, depth);
    if (count > 0 && !cellTemplate)
        return ReportOnce(reported_, kNoTemplate, *this,
                          "GridGeneratorEditor: cellTemplate is not set");
    if (std::string why = GridRefusal(field, cellTemplate, width, depth, "GridGeneratorEditor");
        !why.empty())
        return ReportOnce(reported_, kTooLarge, *this, why);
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
