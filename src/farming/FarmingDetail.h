#pragma once

// Shared by the farming components; not for other code.
#include "core/ReportOnce.h"
#include "platform/engine/Object.h"

namespace furrow::farming_detail {

inline void Show(const Ref<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

}  // namespace furrow::farming_detail
