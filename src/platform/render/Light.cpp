/*
 * Puts lights and render settings on the world's Graphics system when they are enabled and takes
 * them off when disabled; without that system, nothing happens.
 */
#include "platform/render/Light.h"

#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {

void Light::OnEnabled() {
    if (auto* g = GetWorld().GetSystem<Graphics>()) g->Add(this);
}

void Light::OnDisabled() {
    if (auto* g = GetWorld().GetSystem<Graphics>()) g->Remove(this);
}

void RenderSettings::OnEnabled() {
    if (auto* g = GetWorld().GetSystem<Graphics>()) g->Add(this);
}

void RenderSettings::OnDisabled() {
    if (auto* g = GetWorld().GetSystem<Graphics>()) g->Remove(this);
}

}  // namespace furrow
