#pragma once

#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Text;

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

    static ProfileReader* Instance() { return profileReader.Get(); }

protected:
    void OnFirstRun() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    void MakeText();

    double lastIntervalExact_ = 0.0;  // lastInterval without a float's rounding
    double countedFrom_ = 0.0;        // real time at the start of the first frame counted
    Ref<Object> display_;             // the "FPS Display" made for txt

    static inline Ref<ProfileReader> profileReader;
};

void RegisterProfileReaderTypes();

}  // namespace furrow
