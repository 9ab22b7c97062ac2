#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

class AnimationSystem;

// Which clock drives an animation: the game's scaled time, or real time (menus animate while
// the game is paused at time scale 0).
enum class AnimatorUpdateMode : std::uint8_t { Normal, UnscaledTime };

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;     // playback rate of this state, 0 or more
    std::string next;       // a state played when this one (not looping) has run its length
    float nextFade = 0.0f;  // seconds of cross-fade into next; 0 switches at once
    int nextIndex = -1;
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    int defaultState = 0;
    int Find(std::string_view state) const;  // -1 when absent
};

// Named states in layers, read once from a *.controller.json file:
//   {"defaultState": "Idle",
//    "states": [{"name": "Idle", "length": 1, "loop": true, "tracks": [...], "events": [...]},
//               {"name": "Wave", "clip": "anim/wave.clip.json", "speed": 2, "next": "Idle"}]}
// A state holds its clip inline (the keys of a clip file) or names a clip file. Several layers:
// {"layers": [{"name": "Base", "defaultState": ..., "states": [...]}, ...]}; a later layer
// overrides what an earlier one animates.
struct AnimatorController {
    std::string path;
    std::vector<AnimatorLayer> layers;
};

// Reads a controller; null with errors that name the file and field.
std::shared_ptr<AnimatorController> ReadAnimatorController(const Json& j, const LoadContext& ctx);

// Plays the states of a controller on its object and the object's descendants. When enabled it
// binds its tracks and starts every layer's default state; each frame (after late update) the
// states advance by the frame's time × speed, the pose is written and the events passed are
// sent to the object's components. During a cross-fade both states play and fire their events,
// with weights that sum to 1. Without an AnimationSystem in the world nothing moves.
class Animator final : public Component {
public:
    FURROW_FIELDS(Animator);
    FURROW_FIELD(Asset<AnimatorController>, controller);
    FURROW_FIELD(float, speed) = 1.0f;  // playback rate of every layer, 0 or more
    FURROW_FIELD(AnimatorUpdateMode, updateMode) = AnimatorUpdateMode::Normal;

    // Plays the state from its start, at once. A state that is already current (and not in a
    // cross-fade) keeps playing. layer -1: the first layer that has the state. An unknown state
    // changes nothing and writes one log line. Before the animator is enabled, the request is
    // kept and takes effect when it is.
    void Play(const std::string& state);
    void Play(const std::string& state, int layer, float normalizedTime = -1.0f);
    // Fades from the current state into this one over seconds (0: as Play).
    void CrossFade(const std::string& state, float seconds, int layer = -1);

    // The current state is the one played or faded into last.
    // Seconds the current state of the layer takes to play once (its length over its speed);
    // 0 without a state.
    float CurrentStateLength(int layer = 0) const;
    const std::string& CurrentStateName(int layer = 0) const;
    // Time into the current state over its length; counts on past 1 (loops, finished states).
    float NormalizedTime(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    bool HasState(std::string_view state) const;
    // Binds the tracks again (objects added or renamed below the animator).
    void Rebind();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class AnimationSystem;

    struct Playback {
        int state = -1;
        double elapsed = 0.0;  // seconds into the state, unwrapped
        bool started = false;  // the first step fires the events at its start too
    };
    struct LayerRun {
        Playback current;
        Playback previous;        // fading out while fadeLength > 0
        float fadeLength = 0.0f;  // seconds
        float fadeElapsed = 0.0f;
        std::vector<std::vector<int>> channels;  // per state, per track
    };
    struct PendingEvent {
        AnimationEventKey key;
        float weight;
    };

    void Advance(float dt);
    void Start(int layer, int state, float normalizedTime, float fade);
    void Step(const AnimatorLayer& layer, Playback& p, float dt, float weight,
              std::vector<PendingEvent>& events);
    bool Resolve(const std::string& state, int layer, int& outLayer, int& outState) const;
    const AnimatorState* StateOf(int layer, const Playback& p) const;
    void ResetLayers();
    void EnsureBound();
    struct Request;
    void Defer(Request request);

    AnimationSystem* system_ = nullptr;
    std::shared_ptr<const AnimatorController> bound_;
    std::vector<LayerRun> layers_;
    PoseBinding binding_;
    struct Request {
        std::string state;
        int layer;
        float normalizedTime;
        float fade;
    };
    std::vector<Request> pending_;  // made before the animator was enabled
    std::unordered_set<std::string> reported_;
    // Kept from frame to frame so that a frame allocates nothing.
    std::vector<PoseBinding::Value> values_, fadeFrom_, fadeTo_;
    std::vector<PendingEvent> events_;
};

}  // namespace furrow
