#pragma once

namespace furrow {

class UiSystem;
class World;

// Draws the world's notice on show (Notices) over every canvas, near the bottom of the screen,
// and moves its clock on in real time, so a paused game still lets it go.
void AddNoticeOverlay(UiSystem& ui, World& world);

}  // namespace furrow
