#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

class Object;
class World;

// An axis-aligned rectangle. Interface space has its origin at the bottom left and y up, in
// screen pixels or in the local units of an element.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    UiRect Intersect(const UiRect& o) const;
    bool operator==(const UiRect&) const = default;
};

// A 2D affine map: linear part (rotation, scale) then offset.
struct UiAffine {
    glm::mat2 linear{1.0f};
    glm::vec2 offset{0.0f};

    glm::vec2 Apply(glm::vec2 p) const { return linear * p + offset; }
    glm::vec2 ApplyVector(glm::vec2 v) const { return linear * v; }
    // False when the map squashes the plane to a line (a scale of 0): nothing maps back.
    bool Invertible() const;
    UiAffine Inverse() const;
    UiAffine operator*(const UiAffine& inner) const {
        return {linear * inner.linear, linear * inner.offset + offset};
    }
    // Bounds of a local rectangle after the map.
    UiRect Bounds(const UiRect& local) const;
};

// Where an element sits: placed inside its parent's rectangle by anchors, pivot, position and
// size, then turned and scaled about its pivot by its object's local rotation and scale. The
// object's local position is not used by the interface. Units are canvas units: pixels of the
// canvas's reference resolution (see Canvas).
class RectTransform : public Component {
public:
    FURROW_FIELDS(RectTransform);
    // Share of the parent's rect, 0..1, (0, 0) bottom left
    FURROW_FIELD(glm::vec2, anchorMin){0.5f};
    FURROW_FIELD(glm::vec2, anchorMax){0.5f};  // share of the parent's rect, 0..1
    // Canvas units: pivot from the anchors' reference point
    FURROW_FIELD(glm::vec2, anchoredPosition){0.0f};
    FURROW_FIELD(glm::vec2, sizeDelta){100.0f};  // canvas units: size minus the span of the anchors
    // 0..1 of the own rect: the point placed and turned about
    FURROW_FIELD(glm::vec2, pivot){0.5f};

    // Corners relative to their anchors (lower left, upper right), canvas units. Setting one
    // keeps the other corner where it is.
    glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (1.0f - pivot); }
    void SetOffsetMin(glm::vec2 offsetMin);
    void SetOffsetMax(glm::vec2 offsetMax);
    // Insets from the anchors, as a layout editor shows them (right and top grow inwards).
    float Left() const { return OffsetMin().x; }
    float Bottom() const { return OffsetMin().y; }
    float Right() const { return -OffsetMax().x; }
    float Top() const { return -OffsetMax().y; }
    void SetLeft(float left);
    void SetBottom(float bottom);
    void SetRight(float right);
    void SetTop(float top);

    // Degrees counter-clockwise about the pivot: the object's local rotation about z.
    float Rotation() const;
    void SetRotation(float degrees);

    // ---- computed from the parents (and the canvas scale) on each call
    // Own rect in local units, the pivot at the origin.
    UiRect Rect() const;
    // Size in local units, with the parent's rect as it is now.
    glm::vec2 Size() const { return Rect().Size(); }
    // Keeps the anchors and the pivot's place; changes sizeDelta to reach the size.
    void SetSize(glm::vec2 size);
    // Bounds on a screen of this size in pixels (the world's screen when not given).
    UiRect ScreenRect(glm::vec2 screenSize) const;
    UiRect ScreenRect() const;
    // The pivot on the screen, in pixels; setting it moves anchoredPosition.
    glm::vec2 ScreenPosition() const;
    void SetScreenPosition(glm::vec2 screenPoint);
    // Local units to screen pixels and back (the back map is empty-safe: a zero scale gives the
    // pivot).
    UiAffine LocalToScreen(glm::vec2 screenSize) const;
    glm::vec2 ScreenToLocal(glm::vec2 screenPoint) const;
};

// Placement of any object of an interface tree. Objects without a RectTransform fill their
// parent; an object outside every canvas is placed on a plain screen of scale 1.
struct UiPlacement {
    UiAffine toScreen;  // local units to screen pixels
    UiRect rect;        // in local units
};
UiPlacement PlaceOnScreen(const Object& object, glm::vec2 screenSize);
// The child's placement inside a parent placed at `parent`.
UiPlacement PlaceChild(const Object& child, const UiPlacement& parent);
// The same with the child's rect transform (null: none) already found.
UiPlacement PlaceChild(const Object& child, const RectTransform* rect, const UiPlacement& parent);

}  // namespace furrow
