#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace furrow {

// The root of an interface tree, drawn over the 3D frame across the whole screen. Its rect is
// the screen divided by the scale factor, so a layout made for the reference resolution keeps
// its proportions: with matchWidthOrHeight 1 every size follows the screen height, which keeps
// touch targets as large on a wide phone as on a 16:9 window. A canvas inside another canvas
// is drawn as part of the outer one.
class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    int sortOrder = 0;  // higher canvases are drawn over lower ones and take touches first
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};  // pixels the layout was made for
    float matchWidthOrHeight = 1.0f;  // 0 follows the width, 1 the height, between: blend
    float scaleFactor = 1.0f;         // screen pixels per canvas unit, ConstantPixelSize only

    // Screen pixels per canvas unit on a screen of this size.
    float ScaleFor(glm::vec2 screenSize) const;
    // The outermost enabled canvas at or above the object, or null.
    static Canvas* RootOf(const Object& object);

protected:
    void OnEnabled() override;
};

// Fades and switches a whole subtree: alpha multiplies every graphic below it, interactable off
// makes the buttons and sliders below it ignore the player, blocksRaycasts off lets touches
// pass through everything below it.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;  // groups above this one have no say below it

    // Alpha, interactable and blocking of an object, from every enabled group at and above it.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect Of(const Object& object);
};

}  // namespace furrow
