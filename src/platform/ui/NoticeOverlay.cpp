/*
 * Registers a callback that moves the notice clock on, then paints the text still showing as
 * centred words in a rounded box. The callback holds a reference to the world, so the world has to
 * outlive it.
 */
#include "platform/ui/NoticeOverlay.h"

#include "platform/engine/Notices.h"
#include "platform/engine/World.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

void AddNoticeOverlay(UiSystem& ui, World& world) {
    ui.AddOverlay([&world](UiPainter& p) {
        Notices& notices = world.State<Notices>();
        notices.Advance(world.GetTime().UnscaledDeltaTime());
        const std::string* text = notices.Showing();
        if (!text) return;
        const glm::vec2 screen = p.Rect().max;
        const float u = screen.y / 1080.0f;  // reference pixels to screen pixels
        TextStyle style;
        style.fontSize = 40.0f * u;
        style.alignment = TextAnchor::MiddleCenter;
        style.wrap = true;
        // On a 1920 by 1080 screen the box spans x 410 to 1510; on one 600 wide it narrows to 560.
        const glm::vec2 size{std::min(screen.x - 40.0f * u, 1100.0f * u), 110.0f * u};
        const UiRect box{{(screen.x - size.x) * 0.5f, 60.0f * u},
                         {(screen.x + size.x) * 0.5f, 60.0f * u + size.y}};
        p.FillRect(box, {0.10f, 0.09f, 0.08f, 0.9f}, 18.0f * u);
        p.DrawText(box, *text, style, {1.0f, 0.86f, 0.45f, 1.0f});
    });
}

}  // namespace furrow
