#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/World.h"

namespace furrow {

class Animator;
class ClipAnimation;
struct TweenState;

// Advances the enabled animators, clip animations and running tweens of one World, in that
// order, at the animation point of the frame (after late update). Add it to the world before
// any scene loads.
class AnimationSystem final : public WorldSystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;

    void Animate(World& world) override;

    std::size_t AnimatorCount() const;
    std::size_t TweenCount() const;

private:
    friend class Animator;
    friend class ClipAnimation;
    friend class Tween;

    // Enabled components in the order they were enabled; a slot emptied during a walk is
    // dropped after it.
    template <class T>
    struct List {
        std::vector<T*> items;
        bool dirty = false;
        void Add(T* t) { items.push_back(t); }
        void Remove(T* t) {
            auto it = std::find(items.begin(), items.end(), t);
            if (it == items.end()) return;
            *it = nullptr;
            dirty = true;
        }
        void Compact() {
            if (dirty) std::erase(items, nullptr);
            dirty = false;
        }
    };

    List<Animator> animators_;
    List<ClipAnimation> clips_;
    std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace furrow
