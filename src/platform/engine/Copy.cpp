// Copies of object trees: the template copier behind World::Instantiate.
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"

namespace furrow {

// Parent link and transform flags are set while child still owns the object; push_back leaves
// child empty, so it has to come last. Only pointers move, so addresses already recorded for the
// child stay valid.
void World::AdoptDetached(Object& parent, std::unique_ptr<Object> child) {
    child->parent_ = &parent;
    child->worldDirty_ = false;
    child->MarkTransformDirty();
    parent.children_.push_back(std::move(child));
}

// An empty why means the build fits. The live total is tested first, so a build that breaks both
// limits is reported against that one. A total exactly at either limit is accepted.
bool World::MayBuild(std::size_t objects, std::string_view who) const {
    std::string why;
    if (objectCount_ + objects > kMaxLiveObjects)
        why = "would build " + std::to_string(objects) + " objects over the " +
              std::to_string(objectCount_) + " there are; the world holds at most " +
              std::to_string(kMaxLiveObjects);
    else if (objects > kMaxObjectsPerLoad)
        why = "would build " + std::to_string(objects) + " objects; one build makes at most " +
              std::to_string(kMaxObjectsPerLoad);
    if (why.empty()) return true;
    Log::Warning(std::string(who) + ": refused: it " + why);
    return false;
}

// A refused copy comes back from InstantiateDetached as null, which AttachDetached passes on, so
// the caller gets null and the world is unchanged.
Object* World::Instantiate(const Object& original, Object* parent) {
    return AttachDetached(InstantiateDetached(original), parent);
}

// Takes ownership in every case: a tree refused here is destroyed on return. The raw pointer is
// taken before the move, since tree is empty afterwards.
Object* World::AttachDetached(std::unique_ptr<Object> tree, Object* parent) {
    if (!tree) return nullptr;
    if (tree->world_ != this || tree->live_ || tree->parent_) {
        Log::Warning("AttachDetached: \"" + tree->name_ +
                     "\" is not a detached tree of this world");
        return nullptr;
    }
    Object* raw = tree.get();
    Attach(std::move(tree), parent);
    return raw;
}

std::unique_ptr<Object> World::InstantiateDetached(const Object& original) {
    // Counted before a byte is copied: a copy of a copy of a field doubles each time.
    std::size_t objects = 0;
    std::vector<const Object*> walk{&original};
    // Stops one object past the limit, which is enough for MayBuild to refuse, so a huge tree is
    // not walked to its end. Dying children are skipped here just as in clone, so the count
    // matches what gets built.
    while (!walk.empty() && objects <= kMaxObjectsPerLoad) {
        const Object* o = walk.back();
        walk.pop_back();
        ++objects;
        for (const auto& child : o->children_)
            if (!child->dying_) walk.push_back(child.get());
    }
    if (!MayBuild(objects, "Instantiate \"" + original.Path() + "\"")) return nullptr;
    CopyContext cc;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::string error;

    // Structure first, so that fields copied afterwards can be remapped into the copy.
    std::function<std::unique_ptr<Object>(const Object&)> clone =
        [&](const Object& src) -> std::unique_ptr<Object> {
        auto o = NewDetachedObject(src.name_);
        o->tag_ = src.tag_;
        o->activeSelf_ = src.activeSelf_;
        o->localPosition_ = src.localPosition_;
        o->localRotation_ = src.localRotation_;
        o->localScale_ = src.localScale_;
        // Objects and components both enter the map, original to copy. It is complete only when
        // the outermost clone returns.
        cc.map[&src] = o.get();
        for (const auto& c : src.components_) {
            if (c->destroyed_) continue;
            const TypeInfo* type = c->Type();
            if (!type || !type->makeComponent) {
                if (error.empty())
                    error = "Instantiate: \"" + src.Path() + "\" has a component of a type " +
                            "that cannot be copied";
                continue;
            }
            std::unique_ptr<Component> copy = type->makeComponent();
            copy->enabled_ = c->enabled_;
            copy->object_ = o.get();
            cc.map[c.get()] = copy.get();
            // The raw pointers in pairs outlast the moves below, because moving a unique_ptr
            // leaves the component where it is.
            pairs.emplace_back(c.get(), copy.get());
            o->components_.push_back(std::move(copy));
        }
        for (const auto& child : src.children_) {
            if (child->dying_) continue;
            AdoptDetached(*o, clone(*child));
        }
        return o;
    };
    std::unique_ptr<Object> root = clone(original);
    // One component that cannot be copied fails the whole copy; only the first is reported.
    // Returning here frees the partial tree before any field is copied.
    if (!error.empty()) {
        Log::Error(error);
        return nullptr;
    }
    // If component A on the root refers to child B, B's copy is in cc.map by now, whichever of
    // them was cloned first.
    for (auto& [src, dst] : pairs)
        src->Type()->CopyFields(static_cast<Component*>(dst), static_cast<const Component*>(src),
                                cc);
    return root;
}

}  // namespace furrow
