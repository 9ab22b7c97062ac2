#pragma once

#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Text;

// What the game holds in memory by kind, in bytes: the meshes (built-in and the static scene's
// copies), the textures' pixels (the interface's font atlas too), the sounds (clips and the audio
// device's copies) and the physics (Bullet and the colliders' records).
struct MemoryByKind {
    std::size_t meshes = 0;
    std::size_t textures = 0;
    std::size_t sounds = 0;
    std::size_t physics = 0;
};
MemoryByKind MeasureMemory(const World& world);
// "Meshes : 5.2mb  Textures : 3.6mb  Sounds : 1.4mb  Physics : 0.9mb"
std::string MemoryByKindText(const MemoryByKind& memory);

// A diagnostic overlay: once a second of real time it writes the frame time, the current and
// average frame rate, the processor, quality level, system, memory and graphics device into a
// text. One lives in the process and survives scene loads; once it has run the screen does not
// go to sleep.
class ProfileReader : public Component {
public:
    FURROW_FIELDS(ProfileReader);
    ProfileReader() : Component(TickFrame) {}

    std::string SB;                // the overlay text, rebuilt in place once per refresh
    FURROW_FIELD(Ref<Text>, txt);  // where it shows; made on the first refresh when not set
    FURROW_FIELD(float, updateInterval) = 1.0f;  // seconds of real time between refreshes
    FURROW_FIELD(float, lastInterval) = 0.0f;    // real time of the last refresh
    FURROW_FIELD(float, frames) = 0.0f;          // frames since the last refresh
    FURROW_FIELD(float, framesavtick) = 0.0f;    // refreshes so far
    FURROW_FIELD(float, framesav) = 0.0f;        // sum of their frame rates

    // The world's reader: the first one enabled; later ones remove themselves.
    static ProfileReader* Instance(World& world);

protected:
    void OnFirstRun() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    void MakeText();
    void MakeMemoryText();

    double lastIntervalExact_ = 0.0;  // lastInterval without a float's rounding
    Ref<Text> memoryTxt_;             // the memory by kind, under the overlay
    double countedFrom_ = 0.0;        // real time at the start of the first frame counted
    Ref<Object> display_;             // the "FPS Display" made for txt
};

void RegisterProfileReaderTypes();

}  // namespace furrow
