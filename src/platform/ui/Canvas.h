#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

// The root of an interface tree, drawn over the 3D frame across the whole screen. Its rect is
// the screen divided by the scale factor, so a layout made for the reference resolution keeps
// its proportions: with matchWidthOrHeight 1 every size follows the screen height, which keeps
// touch targets as large on a wide phone as on a 16:9 window. A canvas inside another canvas
// is drawn as part of the outer one.
class Canvas : public Component {
public:
    FURROW_FIELDS(Canvas);
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    // Higher canvases are drawn over lower ones and take touches first
    FURROW_FIELD(int, sortOrder) = 0;
    FURROW_FIELD(ScaleMode, scaleMode) = ScaleMode::ScaleWithScreenSize;
    // Pixels the layout was made for
    FURROW_FIELD(glm::vec2, referenceResolution){1920.0f, 1080.0f};
    // 0 follows the width, 1 the height, between: blend
    FURROW_FIELD(float, matchWidthOrHeight) = 1.0f;
    // Screen pixels per canvas unit, ConstantPixelSize only
    FURROW_FIELD(float, scaleFactor) = 1.0f;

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
    FURROW_FIELDS(CanvasGroup);
    FURROW_FIELD(float, alpha) = 1.0f;  // 0..1
    FURROW_FIELD(bool, interactable) = true;
    FURROW_FIELD(bool, blocksRaycasts) = true;
    FURROW_FIELD(bool, ignoreParentGroups) = false;  // groups above this one have no say below it

    // Alpha, interactable and blocking of an object, from every enabled group at and above it.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect Of(const Object& object);
};

}  // namespace furrow
