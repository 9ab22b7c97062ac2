/*
 * Binds the farming components and their helper types to the text names by which scenes refer to
 * them, and publishes selected methods under names of their own. The strings are therefore part of
 * the data format: a C++ class can be renamed freely as long as its string stays the same.
 */
#include "farming/Farming.h"

#include "farming/AnimationEvents.h"
#include "farming/DrawGizmos.h"
#include "farming/FarmInteraction.h"
#include "farming/FarmableCell.h"
#include "farming/FarmingTool.h"
#include "farming/FieldHighlight.h"
#include "farming/FinishFarming.h"
#include "farming/GridGenerator.h"
#include "farming/Spawner.h"
#include "farming/VehicleEnter.h"
#include "farming/WaterEffects.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

namespace furrow {

void RegisterFarmingTypes() {
    // A new kind of cell needs a pair here as well as a case in the switch of FarmableCell's
    // trigger callback.
    RegisterEnum<FarmCell>({{"Simple", FarmCell::Simple},
                            {"Spawner", FarmCell::Spawner},
                            {"Collectible", FarmCell::Collectible},
                            {"TrailerCollectible", FarmCell::TrailerCollectible}});
    RegisterType<FarmableCell>("FarmableCell");
    RegisterType<FieldHighlight>("FieldHighlight");
    RegisterType<Spawner>("Spawner").Op("InstantiateObject", &Spawner::InstantiateObject);
    using Bundle = TrailerInteraction::Bundle;
    // Nested in TrailerInteraction but registered under its bare name, which must therefore stay
    // unique among the registered types.
    RegisterType<Bundle>("Bundle");
    RegisterType<TrailerInteraction>("TrailerInteraction")
        .Op("LoadBundle01", &TrailerInteraction::LoadBundle01)
        .Op("LoadBundle02", &TrailerInteraction::LoadBundle02);
    using FT = FarmingTool;
    RegisterType<FT>("FarmingTool").Op("PlayAnimation", &FT::PlayAnimation);
    // Covers FarmInteraction and ToolActivator; adding either one here as well would register it
    // twice.
    RegisterFarmInteractionTypes();

    RegisterType<GridGenerator>("GridGenerator").Op("GenerateGrid", &GridGenerator::GenerateGrid);
    RegisterType<GridGeneratorEditor>("GridGeneratorEditor")
        .Op("Recreate", &GridGeneratorEditor::Recreate)
        .Op("Destroy", &GridGeneratorEditor::Destroy);
    RegisterType<FinishFarming>("FinishFarming");
    RegisterType<SimpleLevelWin>("SimpleLevelWin").Op("LevelWin", &SimpleLevelWin::LevelWin);

    RegisterType<VehicleEnter>("VehicleEnter");
    RegisterType<TractorDisabler>("TractorDisabler");
    RegisterType<Reseter>("Reseter");
    RegisterType<OceanEffector>("OceanEffector")
        .Op("OnOceanEnter", &OceanEffector::OnOceanEnter)
        .Op("OnOceanExit", &OceanEffector::OnOceanExit);
    RegisterType<OceanInteractor>("OceanInteractor");
    RegisterType<TyreWaterEffect>("TyreWaterEffect");
    RegisterType<FarmerAnimator>("FarmerAnimator");
    // The spelling "OnAnimatonEvent" is the one animation clips use, here and for
    // SoundOnAnimEvent; correcting it in code alone would cut the clips off from their handlers.
    RegisterType<ScaredOfHorse>("ScaredOfHorse")
        .Op("OnAnimatonEvent", &ScaredOfHorse::OnAnimatonEvent);
    RegisterType<SoundOnAnimEvent>("SoundOnAnimEvent")
        .Op("OnAnimatonEvent", &SoundOnAnimEvent::OnAnimatonEvent);
    // Needs no named method, since the debug overlay calls it through IDrawsGizmos.
    RegisterType<DrawGizmos>("DrawGizmos");
}

}  // namespace furrow
