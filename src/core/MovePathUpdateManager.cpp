#include "core/MovePathUpdateManager.h"

#include "core/GameData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace furrow {

void MovePathUpdateManager::OnFrame() {
    if (interval <= 0) return;  // a designer's 0 would divide by zero: no tick at all
    if (GetTime().FrameCount() % interval == 0 && OnUpdate.HasSubscribers()) OnUpdate.Raise();
}

void RegisterCoreTypes() {
    RegisterGameDataTypes();
    RegisterType<MovePathUpdateManager>("MovePathUpdateManager");
}

}  // namespace furrow
