/*
 * Builds per-vehicle store keys by appending the index to a fixed prefix.
 */
#include "core/PrefKeys.h"

namespace furrow::PrefKeys {

std::string VehicleOwned(int vehicleIndex) {
    return "Vehicles" + std::to_string(vehicleIndex);
}

}  // namespace furrow::PrefKeys
