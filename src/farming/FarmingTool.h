#pragma once

#include <cstdint>
#include <string>

#include "core/GameData.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

class Animator;
class AudioSource;
class ClipAnimation;
class GameManager;
class ParticleSystem;
class Spawner;

// An implement mounted on a vehicle: takes its engine and camera values when it first runs,
// works (sound, particles, animation) while it is inside a "Farm" volume, and stops working
// when the field is complete. Field cells read its spawner, counter, animator and effects.
class FarmingTool : public Component {
public:
    FURROW_FIELDS(FarmingTool);
    // Applied to the vehicle when the tool first runs
    FURROW_FIELD(Asset<EngineCameraSO>, _engineCameraSO);
    FURROW_FIELD(Ref<ParticleSystem>, _particleSystem);  // optional working effect
    FURROW_FIELD(Ref<Object>, _particlesContainer);      // optional further effects
    FURROW_FIELD(Ref<Object>, _lineRenderers);           // optional line effects
    FURROW_FIELD(Ref<AudioSource>, _audioSource);        // optional working sound
    FURROW_FIELD(Ref<furrow::Animator>, _animator);      // optional; receives PlayAnimation
    FURROW_FIELD(Ref<ClipAnimation>, _animation);        // optional; enabled inside the field
    FURROW_FIELD(bool, playAnimatorAnimationInFarm) = false;
    // Played on entering the field (if the flag is set) and delivering
    FURROW_FIELD(std::string, animationName);
    FURROW_FIELD(Ref<Spawner>, spawner);  // where Spawner and Collectible cells make the tool drop
    FURROW_FIELD(int, spawnedIndex) = 0;  // collectible touches so far, across cells and fields
    FURROW_FIELD(Ref<GameManager>, gameManager);  // looked up when the tool first runs

    furrow::Animator* Animator() const;
    Object* ParticlesContainer() const { return _particlesContainer.Get(); }
    const std::string& Animation() const { return animationName; }

    // Plays the state on the tool's animator, if it has one.
    void PlayAnimation(std::string state);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstRun() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerLeave(Collider* other) override;

private:
    void DisableEffects();

    Subscription onFarmable_, onFarmCollectible_;

    std::uint32_t reported_ = 0;
};

}  // namespace furrow
