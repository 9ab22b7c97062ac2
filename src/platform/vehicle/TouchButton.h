#pragma once

#include <vector>

#include "platform/engine/Fields.h"
#include "platform/ui/Pointer.h"
#include "platform/vehicle/VehicleBehaviour.h"

namespace furrow {

void RegisterVehicleTypes();

// An on-screen pedal or key: its value rises towards 1 while a pointer holds it and falls back
// to 0 once none does, at once or at the given rates (real time, so it answers while paused).
// Any number of fingers may hold it; it lets go when disabled.
class TouchButton final : public VehicleBehaviour, public IPointerHandler {
public:
    FURROW_FIELDS(TouchButton);
    TouchButton();

    FURROW_FIELD(float, sensitivity) = 0.0f;  // value per second towards 1 while held; 0: at once
    FURROW_FIELD(float, gravity) = 0.0f;  // value per second back to 0 once released; 0: at once

    float Value() const { return value_; }  // 0..1
    bool IsPressed() const { return !pointers_.empty(); }

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    std::vector<int> pointers_;
    float value_ = 0.0f;
};

}  // namespace furrow
