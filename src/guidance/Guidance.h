#pragma once

namespace furrow {

// Registers the guidance line and the waypoint movers, once.
void RegisterGuidanceTypes();

}  // namespace furrow
