#pragma once

#include <unordered_set>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

class AnimationSystem;

// Plays one clip on its object while enabled: from the start each time it is enabled, looping
// if the clip does, its events sent to the object's components with weight 1. Disabling it
// leaves the pose where it is.
class ClipAnimation final : public Component {
public:
    FURROW_FIELDS(ClipAnimation);
    FURROW_FIELD(Asset<AnimationClip>, clip);  // a *.clip.json path or an inline clip
    FURROW_FIELD(float, speed) = 1.0f;         // playback rate, 0 or more
    FURROW_FIELD(AnimatorUpdateMode, updateMode) = AnimatorUpdateMode::Normal;

    // Starts the clip again from its start.
    void Play();
    // Holds the clip where it is until Play or the next enable.
    void Stop();
    // Enabled, playing, and (not looping) not yet at its end.
    bool IsPlaying() const;
    float PlaybackTime() const;  // seconds into the clip

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class AnimationSystem;
    void Advance(float dt);
    void Bind();

    AnimationSystem* system_ = nullptr;
    std::shared_ptr<const AnimationClip> bound_;
    PoseBinding binding_;
    std::vector<int> channels_;  // per track
    double elapsed_ = 0.0;
    bool started_ = false;
    bool playing_ = false;
    std::unordered_set<std::string> reported_;
    // Kept from frame to frame so that a frame allocates nothing.
    std::vector<PoseBinding::Value> values_;
    std::vector<AnimationEventKey> events_;
};

}  // namespace furrow
