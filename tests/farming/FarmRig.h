#pragma once

// A headless world that loads the farming test level (tests/data/farming/farm_level.scene.json):
// the session controller with its screens, a tractor carrying a plough (with a spawner) and a
// trailer (with an animator), the farmer, and three levels: a 3 x 2 field from a cell prefab, a
// delivery point, and two fields side by side. Real physics, recording services and a sound
// manager whose clips are named after the sounds.
#include <gtest/gtest.h>

#include <string>

#include "farming/FarmInteraction.h"
#include "farming/FarmableCell.h"
#include "farming/FarmingTool.h"
#include "farming/FinishFarming.h"
#include "farming/GridGenerator.h"
#include "gameplay/GameplayRig.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Slider.h"
#include "presentation/TypeWriterUI.h"

namespace furrow::test {

struct FarmRig : GameplayRig {
    enum Level { kField = 0, kDelivery = 1, kTwoFields = 2 };

    FarmRig() : GameplayRig("farming", "farm_level.scene.json", false) {}

    GameManager* Load(int level = kField) { return GameplayRig::Load(0, level, 0); }

    Object* Tractor() const { return gm->Vehicle(); }
    FarmingTool* Tool(int index) const {
        Object* o = gm->farmInteraction->farmingTools[static_cast<std::size_t>(index)].Get();
        return o ? o->GetComponent<FarmingTool>() : nullptr;
    }
    // Mounts the implement and shows the level's field as the pick-up does, without driving.
    FarmingTool* Mount(int index) {
        Frames(1);  // the level's start hides the field first
        FarmingTool* tool = Tool(index);
        tool->GetObject().SetActive(true);
        if (Object* area = gm->levelInfo->farmingArea.Get()) area->SetActive(true);
        Frames(4);  // first runs and the tag search
        return tool;
    }
    // Puts an object (and its body) at a place and heading; physics takes it at the next step.
    static void Teleport(Object* o, const glm::vec3& position, float yaw = 0.0f) {
        o->SetPosition(position);
        o->SetEulerAngles({0.0f, yaw, 0.0f});
        if (auto* body = o->GetComponent<RigidBody>()) {
            body->SetVelocity(glm::vec3(0.0f));
            body->SetAngularVelocity(glm::vec3(0.0f));
        }
    }
    // The farmer steps into the tractor's entry trigger; true once he is in and carried.
    bool EnterTractor() { return GetIn() && !gm->Character()->ActiveInHierarchy(); }
    // The objective box's OK button.
    void OkDialogue() { gm->OnObjectiveOKButton(); }
    // The line the objective box shows (or types) now.
    std::string Objective() const {
        return Find("UI/DialogueCanvas/ObjectiveContainer/ObjectiveText")
            ->GetComponent<TypeWriterUI>()
            ->writer;
    }
    // The engine start button, then its 1.5 s sequence.
    void StartEngine() {
        Find("UI/InGameScreen/EngineStart")->GetComponent<Button>()->Press();
        Seconds(1.6);
    }
    static void Working(FarmingTool* tool, bool on) {
        tool->GetObject().GetComponent<BoxCollider>()->SetEnabled(on);
    }
    Slider& Bar() const { return *gm->farmingProgress; }
    // The active cells of the level's fields, in hierarchy order.
    std::vector<FarmableCell*> Cells() const {
        std::vector<FarmableCell*> out;
        for (Object* o : world.FindObjectsWithTag("Grid"))
            out.push_back(o->GetComponent<FarmableCell>());
        return out;
    }
    int Copies(const std::string& name) const {
        int n = 0;
        world.ForEachObject([&](Object& o) { n += o.Name() == name && !o.Parent(); });
        return n;
    }
};

}  // namespace furrow::test
