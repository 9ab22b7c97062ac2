/*
 * Registers the Material record with the reflection system by name.
 */
#include "platform/render/Material.h"

#include "platform/engine/Reflection.h"

namespace furrow {

void RegisterMaterialTypes() {
    RegisterType<Material>("Material");
}

}  // namespace furrow
