#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace furrow {

void RegisterCharacterTypes();

// The on-foot camera: follows the farmer from behind and above at a heading of its own that
// does not turn with the farmer, so a push of the stick keeps meaning the same way on screen.
// It eases after the farmer in late update.
class CharacterCamera final : public Component {
public:
    FURROW_FIELDS(CharacterCamera);
    CharacterCamera();

    FURROW_FIELD(Ref<Object>, target);       // the farmer
    FURROW_FIELD(float, distance) = 7.0f;    // metres behind the farmer, along the heading
    FURROW_FIELD(float, height) = 4.5f;      // metres above the farmer
    FURROW_FIELD(float, lookHeight) = 1.0f;  // metres above the farmer the camera looks at
    FURROW_FIELD(float, heading) = 0.0f;     // degrees about +Y the camera looks towards
    // Take the farmer's heading when the camera first runs
    FURROW_FIELD(bool, headingFromTarget) = true;
    FURROW_FIELD(float, followSpeed) = 6.0f;  // per second: how fast it catches up; 0 sticks

protected:
    void OnFirstRun() override;
    void OnLateFrame() override;

private:
    friend void RegisterCharacterTypes();
    void Place(float share);
};

}  // namespace furrow
