/*
 * Simulates particles on the CPU. Each frame's time step goes to Simulate, which ages and moves
 * the live particles, removes the expired ones and, while playing, turns the rate into whole Spawn
 * calls. Emit calls Spawn directly, so it works while stopped too.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/engine/World.h"
#include "platform/render/Graphics.h"

namespace furrow {

void ParticleSystem::Play() {
    // Calling Play while already playing only restarts the duration clock; the random sequence
    // runs on.
    if (!playing_) {
        random_.seed(static_cast<std::uint_fast32_t>(seed) + 0x9e3779b9u);
        emitted_ = 0.0f;
    }
    playing_ = true;
    playTime_ = 0.0f;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    emitted_ = 0.0f;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // At the limit the particle is dropped before any random number is drawn.
    if (static_cast<int>(particles_.size()) >= std::clamp(maxParticles, 1, 100000)) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A direction inside the cone of `spread` around the object's up axis, evenly spread.
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    // Picking the cosine evenly spreads directions evenly over the cone's area; picking the angle
    // evenly would crowd them at the axis.
    const float cosTheta = 1.0f - unit(random_) * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = unit(random_) * glm::two_pi<float>();
    const glm::vec3 local(std::cos(phi) * sinTheta, cosTheta, std::sin(phi) * sinTheta);
    Particle p;
    p.position = GetObject().Position();
    p.velocity = GetObject().TransformDirection(local) * speed;
    // Kept above zero because ColorOf and SizeOf divide by it.
    p.lifetime = std::max(lifetime, 1e-3f);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    playTime_ += dt;
    // The fraction carries over: rate 10 and dt 0.25 owe 2.5, so two spawn and 0.5 waits.
    emitted_ += std::clamp(rate, 0.0f, 10000.0f) * dt;
    while (emitted_ >= 1.0f) {
        emitted_ -= 1.0f;
        Spawn();
    }
    if (!looping && playTime_ >= duration) playing_ = false;
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
    return glm::mix(color, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float end = endSize < 0.0f ? size : endSize;
    return glm::mix(size, end, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

void ParticleSystem::OnEnabled() {
    GraphicsComponent::OnEnabled();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisabled() {
    GraphicsComponent::OnDisabled();
    // Must be false here, or Play on the next enable would skip reseeding.
    playing_ = false;
    Clear();
}

void ParticleSystem::OnFrame() {
    Simulate(GetTime().DeltaTime());
}

}  // namespace furrow
