#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/render/GraphicsComponent.h"

namespace furrow {

// Emits camera-facing round billboards (dust, smoke, sparks) from its object along the
// object's +Y, within `spread` of it. Particles live in world space and are simulated every
// frame in scaled time, windowed or headless.
class ParticleSystem : public GraphicsComponent {
public:
    FURROW_FIELDS(ParticleSystem);
    ParticleSystem() : GraphicsComponent(Kind::ParticleSystem, TickFrame) {}

    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;       // seconds
        float lifetime = 1.0f;  // seconds
    };

    FURROW_FIELD(bool, playOnAwake) = true;  // starts emitting each time it is enabled
    FURROW_FIELD(bool, looping) = true;      // emits until stopped; otherwise for `duration`
    FURROW_FIELD(float, duration) = 5.0f;    // seconds of emission when not looping
    FURROW_FIELD(float, rate) = 10.0f;       // particles per second, 0..10000
    FURROW_FIELD(float, lifetime) = 2.0f;    // seconds each particle lives, above 0
    FURROW_FIELD(float, speed) = 1.0f;       // metres per second at birth
    FURROW_FIELD(float, size) = 0.3f;        // metres across
    FURROW_FIELD(float, endSize) = -1.0f;    // metres across at death; below 0: same as size
    FURROW_FIELD(glm::vec4, color){1.0f};    // at birth
    FURROW_FIELD(glm::vec4, endColor){1.0f, 1.0f, 1.0f, 0.0f};  // at death (fading out by default)
    FURROW_FIELD(float, spread) = 20.0f;                        // degrees around +Y, 0..180
    FURROW_FIELD(float, gravity) = 0.0f;     // metres per second squared, downward (negative rises)
    FURROW_FIELD(int, maxParticles) = 1000;  // alive at once, 1..100000
    FURROW_FIELD(int, seed) = 1;             // the same seed gives the same particles

    void Play();
    void Stop();  // stops emitting; particles already out live on
    bool IsPlaying() const { return playing_; }
    void Clear();
    void Emit(int count);
    // Advances the particles by dt seconds (the frame does this itself).
    void Simulate(float dt);

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    glm::vec4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Spawn();

    bool playing_ = false;
    float emitted_ = 0.0f;  // fractional particles owed by the rate
    float playTime_ = 0.0f;
    std::vector<Particle> particles_;
    std::minstd_rand random_;
};

}  // namespace furrow
