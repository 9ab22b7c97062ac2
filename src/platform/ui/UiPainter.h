#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/ui/RectTransform.h"

struct ImDrawList;
struct ImFont;

namespace furrow {

struct Texture;
class UiDrawCache;
class UiFonts;

// Where text sits in its rect.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class FontStyle { Normal, Bold };

struct TextStyle {
    float fontSize = 40.0f;  // canvas units (reference pixels)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // break lines at the rect's width
    float lineSpacing = 1.0f;  // multiple of the font size
};

// Texture ids as the window backend gives them (a GL texture name); null: none.
using UiTextureId = void*;

// Draws in the local units of one interface element (its rect, the pivot at the origin, y up).
// Everything is turned, scaled and faded with the element and clipped as the element is. The
// interface hands one to every graphic and to every IUiDrawHandler while it builds a frame.
class UiPainter {
public:
    struct Target {
        ImDrawList* list = nullptr;
        const UiFonts* fonts = nullptr;
        float screenHeight = 0.0f;
        UiTextureId fontTexture = nullptr;
        // Texture id of a texture, or null where there is none (headless): drawn as colour.
        const std::function<UiTextureId(const std::shared_ptr<const Texture>&)>* resolve = nullptr;
        // Buffers and last frame's geometry, kept by the interface; null: none kept.
        UiDrawCache* cache = nullptr;
    };
    UiPainter(const Target& target, const UiPlacement& placement, float alpha);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    const UiRect& Rect() const { return placement_.rect; }
    const UiAffine& ToScreen() const { return placement_.toScreen; }
    float Alpha() const { return alpha_; }  // the element's groups' alpha, 0..1

    // A filled rectangle, optionally with round corners (radius in local units).
    void FillRect(const UiRect& local, glm::vec4 color, float cornerRadius = 0.0f);
    // A textured rectangle; uvRect is (u, v, width, height) of the texture, v up. Without a
    // texture id (headless, or not uploaded) it is drawn in the plain colour.
    void FillTexture(const UiRect& local, const std::shared_ptr<const Texture>& texture,
                     glm::vec4 uvRect, glm::vec4 color, float cornerRadius = 0.0f);
    // A convex polygon, counter-clockwise, with one colour per point.
    void FillPolygon(std::span<const glm::vec2> points, std::span<const glm::vec4> colors);
    // A shine sweeping across a (round-cornered) rect: a band of colour leaning `angle` degrees
    // from upright, widthShare of the rect wide, brightest along its middle, at position 0 (left
    // edge) .. 1 (right edge), clipped to the rect.
    void FillShine(const UiRect& local, float cornerRadius, float position, float widthShare,
                   float angle, glm::vec4 color);
    // Text laid out in a local rect.
    void DrawText(const UiRect& local, std::string_view text, const TextStyle& style,
                  glm::vec4 color);

    // ---- a rect drawn whole or in part: the part shown grows from an edge (a bar) or around
    // the centre, starting at an edge (a clock face).
    enum class Fill { Whole, Horizontal, Vertical, Radial360 };
    enum class Edge { Left, Right, Bottom, Top };
    struct Shape {
        UiRect rect;
        float cornerRadius = 0.0f;  // local units
        Fill fill = Fill::Whole;
        Edge origin = Edge::Left;  // Horizontal: Left or Right; Vertical: Bottom or Top
        bool clockwise = true;     // Radial360
        float amount = 1.0f;       // share shown, 0..1
    };
    void FillShape(const Shape& shape, glm::vec4 color,
                   const std::shared_ptr<const Texture>& texture, glm::vec4 uvRect);

private:
    // Starts the key of a drawing call: what it is, where it lands and how faded.
    void StartKey(std::uint8_t kind);
    // Replays the call described by the key, or draws and records it.
    template <class Draw>
    void Cached(Draw&& draw);
    void LayOutText(const UiRect& local, std::string_view text, const TextStyle& style,
                    glm::vec4 color, const ImFont* font, float px, float width, float height);
    // Triangles fanned out from the first point; convex lets a plain colour use the library's
    // anti-aliased fill.
    void Emit(std::span<const glm::vec2> points, std::span<const glm::vec4> colors, bool convex,
              const UiRect& uvFrame, glm::vec4 uvRect, UiTextureId texture);
    unsigned PackColor(glm::vec4 color) const;

    Target target_;
    UiPlacement placement_;
    float alpha_;
    UiDrawCache* cache_;                // the target's, else own_
    std::unique_ptr<UiDrawCache> own_;  // buffers of a painter without a kept cache
};

// A component on an interface object that draws something of its own after the object's
// graphics, in the object's local units (a gauge, a custom widget). It is called while the
// frame's drawing is built and must leave the scene as it is.
class IUiDrawHandler {
public:
    virtual ~IUiDrawHandler() = default;
    virtual void OnDrawUi(UiPainter& painter) = 0;
};

}  // namespace furrow
