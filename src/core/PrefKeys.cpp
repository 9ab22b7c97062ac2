/*
 * Forms the ownership key of a vehicle and range-checks salvaged values, choosing the rule by the
 * stored kind first and by the key second.
 */
#include "core/PrefKeys.h"

#include <bit>
#include <cmath>
#include <string_view>

namespace furrow::PrefKeys {

std::string VehicleOwned(int vehicleIndex) {
    return "Vehicles" + std::to_string(vehicleIndex);
}

}  // namespace furrow::PrefKeys

namespace furrow::PrefKeys {

bool PlausibleSalvage(const std::string& key, Preferences::Value value) {
    using Kind = Preferences::Kind;
    if (value.kind == Kind::Float) {
        const float f = std::bit_cast<float>(value.bits);
        // Without this test infinity would pass as a camera distance, and NaN under a key with no
        // range of its own.
        if (!std::isfinite(f)) return false;
        if (key == BGVolume || key == SFXVolume) return f >= 0.0f && f <= 1.0f;
        return key != CameraFar || f > 0.0f;
    }
    const int v = static_cast<std::int32_t>(value.bits);
    const std::string_view k = key;
    if (k == Controls) return v >= 0 && v <= 3;
    if (k == QualitySetting) return v >= 0 && v <= 2;
    if (k == AntiAliasing) return v == 0 || v == 2 || v == 4 || v == 8;
    // "Vehicles" is 8 characters, so "Vehicles12" is a flag while the bare word falls to the count
    // rule.
    if (k == MusicMute || k == SFXMute || k == MuteAudio || k == Setup ||
        (k.starts_with("Vehicles") && k.size() > 8))
        return v == 0 || v == 1;
    // Coins, the level coins, every mode's progress and the tips counters only count up from 0.
    return v >= 0;
}

}  // namespace furrow::PrefKeys
