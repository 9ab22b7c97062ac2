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
    RegisterEnum<FarmCell>({{"Simple", FarmCell::Simple},
                            {"Spawner", FarmCell::Spawner},
                            {"Collectible", FarmCell::Collectible},
                            {"TrailerCollectible", FarmCell::TrailerCollectible}});
    RegisterType<FarmableCell>("FarmableCell")
        .Field("cellType", &FarmableCell::cellType)
        .Field("bCollider", &FarmableCell::bCollider)
        .Field("upperObj", &FarmableCell::upperObj)
        .Field("belowObj", &FarmableCell::belowObj)
        .Field("animName", &FarmableCell::animName)
        .Field("spawnTotal", &FarmableCell::spawnTotal)
        .Field("cropProgress", &FarmableCell::cropProgress);
    RegisterType<FieldHighlight>("FieldHighlight")
        .Field("marker", &FieldHighlight::marker)
        .Field("fromProgress", &FieldHighlight::fromProgress);
    RegisterType<Spawner>("Spawner")
        .Field("spawnObj", &Spawner::spawnObj)
        .Field("spawnPosition", &Spawner::spawnPosition)
        .Op("InstantiateObject", &Spawner::InstantiateObject);
    using Bundle = TrailerInteraction::Bundle;
    RegisterType<Bundle>("Bundle")
        .Field("bundles", &Bundle::bundles)
        .Field("index", &Bundle::index);
    RegisterType<TrailerInteraction>("TrailerInteraction")
        .Field("bundle01", &TrailerInteraction::bundle01)
        .Field("bundle02", &TrailerInteraction::bundle02)
        .Op("LoadBundle01", &TrailerInteraction::LoadBundle01)
        .Op("LoadBundle02", &TrailerInteraction::LoadBundle02);
    using FT = FarmingTool;
    RegisterType<FT>("FarmingTool")
        .Field("_engineCameraSO", &FT::_engineCameraSO)
        .Field("_particleSystem", &FT::_particleSystem)
        .Field("_particlesContainer", &FT::_particlesContainer)
        .Field("_lineRenderers", &FT::_lineRenderers)
        .Field("_audioSource", &FT::_audioSource)
        .Field("_animator", &FT::_animator)
        .Field("_animation", &FT::_animation)
        .Field("playAnimatorAnimationInFarm", &FT::playAnimatorAnimationInFarm)
        .Field("animationName", &FT::animationName)
        .Field("spawner", &FT::spawner)
        .Field("spawnedIndex", &FT::spawnedIndex)
        .Field("gameManager", &FT::gameManager)
        .Op("PlayAnimation", &FT::PlayAnimation);
    RegisterFarmInteractionTypes();

    RegisterType<GridGenerator>("GridGenerator")
        .Field("cellTemplate", &GridGenerator::cellTemplate)
        .Field("width", &GridGenerator::width)
        .Field("depth", &GridGenerator::depth)
        .Field("width_Space", &GridGenerator::width_Space)
        .Field("depth_Space", &GridGenerator::depth_Space)
        .Field("grids", &GridGenerator::grids)
        .Field("Space", &GridGenerator::Space)
        .Field("gotGrid", &GridGenerator::gotGrid)
        .Field("updateRate", &GridGenerator::updateRate)
        .Op("GenerateGrid", &GridGenerator::GenerateGrid);
    RegisterType<GridGeneratorEditor>("GridGeneratorEditor")
        .Field("cellTemplate", &GridGeneratorEditor::cellTemplate)
        .Field("width", &GridGeneratorEditor::width)
        .Field("depth", &GridGeneratorEditor::depth)
        .Field("width_Space", &GridGeneratorEditor::width_Space)
        .Field("depth_Space", &GridGeneratorEditor::depth_Space)
        .Field("Space", &GridGeneratorEditor::Space)
        .Op("Recreate", &GridGeneratorEditor::Recreate)
        .Op("Destroy", &GridGeneratorEditor::Destroy);
    RegisterType<FinishFarming>("FinishFarming")
        .Field("cell", &FinishFarming::cell)
        .Field("gridGenerator", &FinishFarming::gridGenerator);
    RegisterType<SimpleLevelWin>("SimpleLevelWin")
        .Field("gameManager", &SimpleLevelWin::gameManager)
        .Op("LevelWin", &SimpleLevelWin::LevelWin);

    RegisterType<VehicleEnter>("VehicleEnter").Field("driver", &VehicleEnter::driver);
    RegisterType<TractorDisabler>("TractorDisabler")
        .Field("m_Animator", &TractorDisabler::m_Animator);
    RegisterType<Reseter>("Reseter").Field("target", &Reseter::target);
    RegisterType<OceanEffector>("OceanEffector")
        .Field("oceanParticles", &OceanEffector::oceanParticles)
        .Op("OnOceanEnter", &OceanEffector::OnOceanEnter)
        .Op("OnOceanExit", &OceanEffector::OnOceanExit);
    RegisterType<OceanInteractor>("OceanInteractor");
    RegisterType<TyreWaterEffect>("TyreWaterEffect")
        .Field("waterParticlesGO", &TyreWaterEffect::waterParticlesGO)
        .Field("offroadParticlesGO", &TyreWaterEffect::offroadParticlesGO);
    RegisterType<FarmerAnimator>("FarmerAnimator")
        .Field("_animator", &FarmerAnimator::_animator)
        .Field("totalClips", &FarmerAnimator::totalClips)
        .Field("randNum", &FarmerAnimator::randNum);
    RegisterType<ScaredOfHorse>("ScaredOfHorse")
        .Field("scaredAnimator", &ScaredOfHorse::scaredAnimator)
        .Op("OnAnimatonEvent", &ScaredOfHorse::OnAnimatonEvent);
    RegisterType<SoundOnAnimEvent>("SoundOnAnimEvent")
        .Op("OnAnimatonEvent", &SoundOnAnimEvent::OnAnimatonEvent);
    RegisterType<DrawGizmos>("DrawGizmos")
        .Field("g_Color", &DrawGizmos::g_Color)
        .Field("g_Radius", &DrawGizmos::g_Radius);
}

}  // namespace furrow
