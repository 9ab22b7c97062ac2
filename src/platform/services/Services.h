#pragma once

#include <filesystem>

namespace furrow {

class World;

// Registers the component types of this folder with their fields and operations
// (CameraShaker, VirtualCamera, CameraBlendRig, ButtonShine), once per process.
void RegisterServiceTypes();

// Gives a world the offline services it lacks: Network, Advertising (house placeholders;
// interstitials stay up for a moment when uiPresent, else close on the next frame),
// Analytics (JSON lines in dataDir/analytics.jsonl) and CameraEffects. Call it at start-up,
// outside a frame; services a test added before are kept.
void AddDefaultServices(World& world, const std::filesystem::path& dataDir, bool uiPresent);

}  // namespace furrow
