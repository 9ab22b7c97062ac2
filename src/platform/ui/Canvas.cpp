/*
 * Answers questions about an object by walking up its ancestors: which canvas is its root and what
 * the canvas groups make of it. Nothing is cached, so each call sees the current tree and costs a
 * walk.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/ui/UiRoles.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

float Canvas::ScaleFor(glm::vec2 screenSize) const {
    // The floor keeps the scale above 0, since placement divides the screen by it.
    if (scaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return 1.0f;
    const glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.0f));
    // Blending the logarithms keeps a screen twice as wide and half as high at scale 1.
    const float w = std::log2(screenSize.x / ref.x);
    const float h = std::log2(screenSize.y / ref.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // A 2560x720 screen with the default settings gives 720 / 1080, about 0.667, and so a canvas
    // of 3840x1080 units.
    return std::exp2(w + (h - w) * m);
}

// Each match overwrites the one before, so the walk must reach the top to find the outermost.
Canvas* Canvas::RootOf(const Object& object) {
    Canvas* root = nullptr;
    for (const Object* o = &object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if ((UiRoles::Of(*c) & UiRoles::kCanvas) && !c->IsDestroyed() && c->Enabled())
                root = static_cast<Canvas*>(c.get());
    return root;
}

void Canvas::OnEnabled() {
    if (auto* ui = GetWorld().GetSystem<UiSystem>()) ui->AddCanvas(this);
}

CanvasGroup::Effect CanvasGroup::Of(const Object& object) {
    Effect e;
    for (const Object* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (const auto& c : o->Components()) {
            if (!(UiRoles::Of(*c) & UiRoles::kCanvasGroup) || c->IsDestroyed() || !c->Enabled())
                continue;
            const auto* g = static_cast<const CanvasGroup*>(c.get());
            // Nested groups of alpha 0.5 and 0.5 give 0.25.
            e.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked after the whole object, so every enabled group on it counts before the walk
        // ends.
        if (stop) break;
    }
    return e;
}

}  // namespace furrow
