#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"

namespace furrow {

class Object;

// What a track moves. Rotation keys are Euler angles in degrees, interpolated per angle (so a
// key of 360 spins once); Active keys are true/false and switch at each key.
enum class TrackProperty : std::uint8_t { Position, Rotation, Scale, Active };

struct Keyframe {
    float time = 0.0f;      // seconds into the clip
    glm::vec3 value{0.0f};  // Active: x is 1 or 0
};

// Keyframes of one property of one object below the animated one.
struct AnimationTrack {
    std::string path;  // "Arm/Hand" below the animated object; "" for the object itself
    TrackProperty property = TrackProperty::Position;
    std::vector<Keyframe> keys;  // by time, at least one

    // Linear between keys (step for Active), held before the first and after the last.
    glm::vec3 Sample(float time) const;
};

// A call of an operation by name on the animated object when the clip passes a time.
struct AnimationEventKey {
    float time = 0.0f;  // seconds into the clip
    std::string functionName;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
};

// Keyframe tracks and events over a length of time. Written as JSON:
//   {"length": 1, "loop": true,
//    "tracks": [{"path": "Arm", "property": "rotation",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}],
//    "events": [{"time": 0.5, "function": "OnStep", "float": 0, "int": 0, "string": ""}]}
// "length" defaults to the last key or event time; "property" is position, rotation, scale or
// active.
struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEventKey> events;  // by time

    // The clip time for seconds played so far: wrapped when looping, else held at the end.
    float ClipTime(double elapsed) const;
    // Calls fn for each event passed while the clip played from `from` to `to` seconds
    // (unwrapped), in order; an event exactly at `from` counts only when includeFrom.
    void ForEachEventPassed(double from, double to, bool includeFrom,
                            const std::function<void(const AnimationEventKey&)>& fn) const;
};

// Reads a clip from its JSON form; null with errors that name the file and field.
// Keys beyond the clip's own are errors unless listed in extraKeys.
std::shared_ptr<AnimationClip> ReadAnimationClip(const Json& j, const LoadContext& ctx,
                                                 std::string name,
                                                 const std::vector<std::string>& extraKeys = {});

// Same Euler order as the transform's (Z, then X, then Y).
glm::quat EulerDegreesToQuat(const glm::vec3& degrees);

// The objects a set of tracks animates below one root, with the values they had when bound.
class PoseBinding {
public:
    struct Channel {
        Ref<Object> target;  // empty when the path names nothing
        std::string path;
        TrackProperty property = TrackProperty::Position;
        glm::vec3 rest{0.0f};  // position, scale, Euler angles or active (x)
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    // A value on its way to a channel: v, or q for rotations.
    struct Value {
        glm::vec3 v{0.0f};
        glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
        bool set = false;
    };

    void Clear() { channels_.clear(); }
    // The channel for a path and property (made and bound on first use).
    int ChannelFor(Object& root, const std::string& path, TrackProperty property);
    const std::vector<Channel>& Channels() const { return channels_; }
    // Values that start every evaluation: nothing set.
    std::vector<Value> Blank() const { return std::vector<Value>(channels_.size()); }
    // The same, into values kept from frame to frame (no allocation once they have grown).
    void Blank(std::vector<Value>& into) const { into.assign(channels_.size(), Value{}); }
    // Writes the sample of a track at a time into its channel's value.
    static void Sample(const AnimationTrack& track, float time, Value& out);
    // Blends two values of a channel: w = 0 gives a, 1 gives b; an unset side is the rest value.
    Value Blend(int channel, const Value& a, const Value& b, float w) const;
    // Moves every channel's target to its value.
    void Apply(const std::vector<Value>& values) const;

private:
    std::vector<Channel> channels_;
};

// Calls the event's operation on every component of the object that has it, passing what the
// operation takes: the event record, or its float, int, text or (int != 0) bool. Returns how
// many were called; reports a name nobody has once per `reported` set, as what ("Animator")
// on the object.
int DispatchAnimationEvent(Object& object, const AnimationEventKey& key, float weight,
                           std::unordered_set<std::string>& reported, const char* what);

// A clip field in a scene: the path of a *.clip.json file, or the clip itself inline.
template <>
struct Codec<Asset<AnimationClip>> {
    static std::string Name() { return "the path of a .clip.json file, an inline clip, or null"; }
    static void Read(Asset<AnimationClip>& v, const Json& j, const LoadContext& ctx);
    static void Copy(Asset<AnimationClip>& dst, const Asset<AnimationClip>& src,
                     const CopyContext&) {
        dst = src;
    }
};

}  // namespace furrow
