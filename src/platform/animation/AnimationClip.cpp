/*
 * Reads animation clips from JSON, samples their tracks and writes the blended result to scene
 * objects. ReadAnimationClip builds and checks a clip; the sampling code relies on the key and
 * event order it ensures. For playback, PoseBinding gives each pair of path and property a channel
 * that remembers the target's rest value; Sample fills a value for a channel, Blend mixes two of
 * them and Apply writes one value per channel. Events take a separate way: ForEachEventPassed
 * finds those a time step crossed, and DispatchAnimationEvent calls the operation they name on an
 * object.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace furrow {
namespace {

// On an unknown name out keeps its old value, and the caller reports the error.
bool ReadTrackProperty(const Json& j, TrackProperty& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if (s == "position")
        out = TrackProperty::Position;
    else if (s == "rotation")
        out = TrackProperty::Rotation;
    else if (s == "scale")
        out = TrackProperty::Scale;
    else if (s == "active")
        out = TrackProperty::Active;
    else
        return false;
    return true;
}

// Reports keys of an object that the format does not know: a typo would otherwise be lost.
void CheckKeys(const Json& j, std::initializer_list<const char*> known, const LoadContext& ctx) {
    for (const auto& item : j.items()) {
        const std::string& k = item.key();  // clang 14 cannot capture a structured binding
        if (std::find_if(known.begin(), known.end(), [&](const char* n) { return k == n; }) ==
            known.end())
            ctx.Error("unknown key \"" + k + "\"");
    }
}

bool ReadTime(const Json& j, const LoadContext& ctx, float& out) {
    // The type test must come first, as the conversions after it need a number. On failure out is
    // left untouched, so the caller's default stays.
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0.0) {
        ctx.Fail("a time in seconds, 0 or more", j);
        return false;
    }
    out = j.get<float>();
    return true;
}

}  // namespace

glm::quat EulerDegreesToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Applied to a vector, the product turns about z first, then x, then y. Another order would
    // give a different pose for the same angles.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Needs the keys in time order. Before the first key and after the last the end values hold; in
// between, vectors are mixed linearly: keys 0 at 0 s and 10 at 2 s give 2.5 at 0.5 s.
glm::vec3 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return glm::vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time. The two tests above guarantee that it exists and has a
    // key before it, so next - 1 is valid.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    // An on/off value cannot be mixed, so it holds until the next key is reached.
    if (property == TrackProperty::Active || b.time <= a.time) return a.value;
    return glm::mix(a.value, b.value, (time - a.time) / (b.time - a.time));
}

float AnimationClip::ClipTime(double elapsed) const {
    if (length <= 0.0f) return 0.0f;
    // With a length of 2, 5 s elapsed gives 1 and exactly 2 s gives 0, so a looping clip does not
    // rest on its end time.
    if (loop) return static_cast<float>(std::fmod(std::max(0.0, elapsed), double(length)));
    return static_cast<float>(std::min(elapsed, double(length)));
}

void AnimationClip::ForEachEventPassed(
    double from, double to, bool includeFrom,
    const std::function<void(const AnimationEventKey&)>& fn) const {
    if (events.empty() || to < from) return;
    const double len = length;
    // The step is open at from and closed at to, so consecutive steps that share a boundary fire
    // an event there once. includeFrom takes in the boundary too, without which an event at time 0
    // would be missed by the step that starts there.
    auto passes = [&](double at) { return (at > from || (includeFrom && at == from)) && at <= to; };
    if (!loop || len <= 0.0) {
        // Past the end both bounds become the length, and the step is empty. With length 2, a step
        // from 1.9 to 2.1 still fires an event at 2; the next one, from 2, does not.
        from = std::min(from, len);
        to = std::min(to, len);
        for (const auto& e : events)
            if (passes(e.time)) fn(e);
        return;
    }
    // Each pass over the loop fires its events again; a huge step fires a bounded number.
    const double first = std::floor(from / len);
    // With length 2 and an event at 0.5, a step from 1.9 to 4.6 covers passes 0 to 2 and fires at
    // 2.5 and 4.5. The limit allows at most 65 passes in one call.
    const double last = std::min(std::floor(to / len), first + 64.0);
    for (double cycle = first; cycle <= last; cycle += 1.0)
        for (const auto& e : events)
            if (passes(cycle * len + e.time)) fn(e);
}

std::shared_ptr<AnimationClip> ReadAnimationClip(const Json& j, const LoadContext& ctx,
                                                 std::string name,
                                                 const std::vector<std::string>& extraKeys) {
    if (!j.is_object()) {
        ctx.Fail("a clip: {\"length\", \"loop\", \"tracks\", \"events\"}", j);
        return nullptr;
    }
    // Reading goes on after most errors so that one load can report them all. The count taken here
    // tells errors of this clip from those already in the list.
    const std::size_t before = ctx.errors ? ctx.errors->size() : 0;
    // extraKeys are keys the caller accepts beside the clip's own; they are let through here but
    // not read.
    for (const auto& [k, v] : j.items())
        if (k != "length" && k != "loop" && k != "tracks" && k != "events" &&
            std::find(extraKeys.begin(), extraKeys.end(), k) == extraKeys.end())
            ctx.Error("unknown key \"" + k + "\"");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    float lastTime = 0.0f;
    if (j.contains("loop")) Codec<bool>::Read(clip->loop, j["loop"], ctx.Sub("loop"));
    if (j.contains("tracks")) {
        const Json& tracks = j["tracks"];
        const LoadContext tc = ctx.Sub("tracks");
        if (!tracks.is_array()) tc.Fail("an array of tracks", tracks);
        for (std::size_t i = 0; tracks.is_array() && i < tracks.size(); ++i) {
            const Json& t = tracks[i];
            const LoadContext c = tc.Index(i);
            if (!t.is_object()) {
                c.Fail("a track: {\"path\", \"property\", \"keys\"}", t);
                continue;
            }
            CheckKeys(t, {"path", "property", "keys"}, c);
            AnimationTrack track;
            if (t.contains("path")) Codec<std::string>::Read(track.path, t["path"], c.Sub("path"));
            // A bad property is reported without leaving the track, so its keys are still checked.
            // It must be read before them, since it decides what kind of value they hold.
            if (!t.contains("property") || !ReadTrackProperty(t["property"], track.property))
                c.Sub("property")
                    .Fail("one of position, rotation, scale, active",
                          t.contains("property") ? t["property"] : Json());
            const Json keys = t.contains("keys") ? t["keys"] : Json();
            if (!keys.is_array() || keys.empty()) {
                c.Sub("keys").Fail("a non-empty array of {\"time\", \"value\"}", keys);
                continue;
            }
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const LoadContext kc = c.Sub("keys").Index(k);
                const Json& key = keys[k];
                if (!key.is_object() || !key.contains("time") || !key.contains("value")) {
                    kc.Fail("a key: {\"time\": seconds, \"value\": ...}", key);
                    continue;
                }
                CheckKeys(key, {"time", "value"}, kc);
                Keyframe kf;
                if (!ReadTime(key["time"], kc.Sub("time"), kf.time)) continue;
                // Equal times are allowed and make the value jump at that moment.
                if (!track.keys.empty() && kf.time < track.keys.back().time)
                    kc.Sub("time").Error("keys must be in time order");
                const Json& value = key["value"];
                // On and off are stored as 1 and 0 in x, so that all track kinds can share one
                // keyframe type.
                if (track.property == TrackProperty::Active) {
                    if (value.is_boolean())
                        kf.value.x = value.get<bool>() ? 1.0f : 0.0f;
                    else
                        kc.Sub("value").Fail("true or false", value);
                } else {
                    Codec<glm::vec3>::Read(kf.value, value, kc.Sub("value"));
                }
                lastTime = std::max(lastTime, kf.time);
                track.keys.push_back(kf);
            }
            clip->tracks.push_back(std::move(track));
        }
    }
    if (j.contains("events")) {
        const Json& events = j["events"];
        const LoadContext ec = ctx.Sub("events");
        if (!events.is_array()) ec.Fail("an array of events", events);
        for (std::size_t i = 0; events.is_array() && i < events.size(); ++i) {
            const Json& e = events[i];
            const LoadContext c = ec.Index(i);
            if (!e.is_object() || !e.contains("time") || !e.contains("function")) {
                c.Fail("an event: {\"time\", \"function\", \"float\", \"int\", \"string\"}", e);
                continue;
            }
            CheckKeys(e, {"time", "function", "float", "int", "string"}, c);
            AnimationEventKey key;
            if (!ReadTime(e["time"], c.Sub("time"), key.time)) continue;
            Codec<std::string>::Read(key.functionName, e["function"], c.Sub("function"));
            if (key.functionName.empty()) c.Sub("function").Error("the operation name is empty");
            if (e.contains("float"))
                Codec<float>::Read(key.floatParameter, e["float"], c.Sub("float"));
            if (e.contains("int")) Codec<int>::Read(key.intParameter, e["int"], c.Sub("int"));
            if (e.contains("string"))
                Codec<std::string>::Read(key.stringParameter, e["string"], c.Sub("string"));
            lastTime = std::max(lastTime, key.time);
            clip->events.push_back(std::move(key));
        }
        // Events may stand in the file in any order. The stable sort makes them fire by time and
        // keeps the file's order for those at the same time.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    // Without a "length" the clip ends at its latest key or event; a given one replaces that,
    // whether shorter or longer.
    clip->length = lastTime;
    if (j.contains("length")) ReadTime(j["length"], ctx.Sub("length"), clip->length);
    const std::size_t after = ctx.errors ? ctx.errors->size() : 0;
    // A single new error discards the whole clip, so a partly read one is not handed out.
    return after == before ? clip : nullptr;
}

// ---------------------------------------------------------------- binding

int PoseBinding::ChannelFor(Object& root, const std::string& path, TrackProperty property) {
    // Tracks with the same path and property share a channel, and with it the rest value taken at
    // the first request. That request must come before the target is animated, or a pose in
    // mid-motion would become its rest.
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].path == path && channels_[i].property == property)
            return static_cast<int>(i);
    Channel c;
    c.path = path;
    c.property = property;
    // An empty path means the root itself. If nothing is found the channel is still added, so the
    // returned index is valid and Apply passes over it.
    Object* target = path.empty() ? &root : root.Find(path);
    c.target = target;
    if (target) {
        switch (property) {
            case TrackProperty::Position:
                c.rest = target->LocalPosition();
                break;
            case TrackProperty::Rotation:
                // Rotation keeps both forms: the angles fill v, while blending and applying use
                // the quaternion.
                c.rest = target->LocalEulerAngles();
                c.restRotation = target->LocalRotation();
                break;
            case TrackProperty::Scale:
                c.rest = target->LocalScale();
                break;
            case TrackProperty::Active:
                c.rest.x = target->ActiveSelf() ? 1.0f : 0.0f;
                break;
        }
    }
    channels_.push_back(std::move(c));
    return static_cast<int>(channels_.size() - 1);
}

void PoseBinding::Sample(const AnimationTrack& track, float time, Value& out) {
    out.v = track.Sample(time);
    // Converted here because Blend and Apply read only q for a rotation.
    if (track.property == TrackProperty::Rotation) out.q = EulerDegreesToQuat(out.v);
    out.set = true;
}

PoseBinding::Value PoseBinding::Blend(int channel, const Value& a, const Value& b, float w) const {
    const Channel& c = channels_[static_cast<std::size_t>(channel)];
    Value ra = a, rb = b;
    // A side that does not animate this channel counts as the rest value, so blending fades to or
    // from rest: rest 0 and b = 10 at w = 0.25 give 2.5. Copies are filled in, so the caller's
    // values stay unset.
    for (Value* v : {&ra, &rb})
        if (!v->set) {
            v->v = c.rest;
            v->q = c.restRotation;
        }
    Value out;
    out.set = true;
    switch (c.property) {
        case TrackProperty::Active:
            // Switches over halfway through the blend instead of mixing.
            out.v = w >= 0.5f ? rb.v : ra.v;
            break;
        case TrackProperty::Rotation:
            // Interpolates along the arc between the rotations; v is left unused for this
            // property.
            out.q = glm::slerp(ra.q, rb.q, w);
            break;
        default:
            out.v = glm::mix(ra.v, rb.v, w);
            break;
    }
    return out;
}

void PoseBinding::Apply(const std::vector<Value>& values) const {
    // Channels the playing states leave alone go back to their rest values.
    for (std::size_t i = 0; i < channels_.size() && i < values.size(); ++i) {
        const Channel& c = channels_[i];
        Object* o = c.target.Get();
        // The object was not found when binding or no longer exists; the other channels still
        // apply.
        if (!o) continue;
        const Value& v = values[i];
        switch (c.property) {
            case TrackProperty::Position:
                o->SetLocalPosition(v.set ? v.v : c.rest);
                break;
            case TrackProperty::Rotation:
                o->SetLocalRotation(v.set ? v.q : c.restRotation);
                break;
            case TrackProperty::Scale:
                o->SetLocalScale(v.set ? v.v : c.rest);
                break;
            case TrackProperty::Active:
                o->SetActive((v.set ? v.v.x : c.rest.x) > 0.5f);
                break;
        }
    }
}

// ---------------------------------------------------------------- events

int DispatchAnimationEvent(Object& object, const AnimationEventKey& key, float weight,
                           std::unordered_set<std::string>& reported, const char* what) {
    AnimationEvent record;
    record.functionName = key.functionName;
    record.floatParameter = key.floatParameter;
    record.intParameter = key.intParameter;
    record.stringParameter = key.stringParameter;
    record.weight = weight;
    record.time = key.time;
    // The result is used as the number of components that took the call; 0 means that nobody
    // handles the event.
    const int called = SendMessage(object, key.functionName, record);
    // The name enters the set only when nobody answered, so a looping clip warns once per
    // operation for as long as the caller keeps the same set.
    if (called == 0 && reported.insert(key.functionName).second)
        Log::Warning(std::string(what) + " on \"" + object.Path() + "\": no component of \"" +
                     object.Path() + "\" has the operation \"" + key.functionName +
                     "\" that an animation event calls");
    return called;
}

// ---------------------------------------------------------------- scene field

void Codec<Asset<AnimationClip>>::Read(Asset<AnimationClip>& v, const Json& j,
                                       const LoadContext& ctx) {
    // Cleared first, so null or a failed read leaves the field empty instead of keeping an earlier
    // clip.
    v = {};
    if (j.is_null()) return;
    if (j.is_object()) {
        // A clip written directly in the scene is named after its object, or the file if there is
        // no object path. Its own path stays empty, as it comes from no asset file.
        v.ptr = ReadAnimationClip(j, ctx, ctx.objectPath.empty() ? ctx.file : ctx.objectPath);
        return;
    }
    if (!j.is_string()) return ctx.Fail(Name(), j);
    // The type passed here is what makes the cast from a void pointer below valid; the two must
    // name the same type.
    ReadAssetPath(j, ctx, std::type_index(typeid(AnimationClip)),
                  [&v](std::shared_ptr<void> p, std::string path) {
                      v.ptr = std::static_pointer_cast<AnimationClip>(std::move(p));
                      v.path = std::move(path);
                  });
}

}  // namespace furrow
