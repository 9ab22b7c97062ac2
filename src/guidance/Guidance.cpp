/*
 * Makes the guidance components known to the type registry by name, and offers the mover's
 * UpdateMe as an operation that can be called by name.
 */
#include "guidance/Guidance.h"

#include "guidance/LineRendererPathDrawer.h"
#include "guidance/UM_MovePathScript.h"
#include "platform/engine/Reflection.h"
#include "platform/render/LineRenderer.h"

namespace furrow {

void RegisterGuidanceTypes() {
    using L = LineRendererPathDrawer;
    RegisterType<L>("LineRendererPathDrawer");
    RegisterType<UM_EditorPath>("UM_EditorPath");
    using M = UM_MovePathScript;
    RegisterType<M>("UM_MovePathScript").Op("UpdateMe", &M::UpdateMe);
}

}  // namespace furrow
