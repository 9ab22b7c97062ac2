/*
 * Turns controller JSON into layers of named states, then plays those layers on one object and
 * what lies below it. Reading resolves state names to indexes, so playback follows "next" without
 * looking names up. Binding gives each track a channel number stored per layer, state and track,
 * in the order of the clip's tracks. Advance then steps the playbacks, samples through those
 * numbers into one set of values, writes the pose once and sends events last. The bound controller
 * and the per-layer runs must stay in step, so code that indexes the runs calls EnsureBound first
 * or checks its range.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace furrow {
namespace {

// Passed as the extra keys when a state holds its clip inline, since the state's own fields then
// sit in the same JSON object as the clip's and would be reported as unknown. A new state field
// has to be added here too.
const std::vector<std::string> kStateKeys = {"name", "clip", "speed", "next", "nextFade"};

// On failure the error is recorded and out keeps the value it had, so a state with a bad "speed"
// stays at 1. The type is tested first because the other two conditions read the number.
bool ReadNonNegative(const Json& j, const LoadContext& ctx, float& out) {
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0.0) {
        ctx.Fail("a number, 0 or more", j);
        return false;
    }
    out = j.get<float>();
    return true;
}

// Errors are recorded and reading goes on where it can, so one load reports several mistakes.
// ReadAnimatorController decides afterwards whether the result may be used.
void ReadLayer(const Json& j, const LoadContext& ctx, AnimatorLayer& layer) {
    const Json states = j.contains("states") ? j["states"] : Json();
    if (!states.is_array() || states.empty()) {
        ctx.Sub("states").Fail("a non-empty array of states", states);
        return;
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        const Json& s = states[i];
        const LoadContext c = ctx.Sub("states").Index(i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            s["name"].get<std::string>().empty()) {
            c.Fail("a state with a \"name\"", s);
            continue;
        }
        AnimatorState state;
        state.name = s["name"].get<std::string>();
        // Find returns the first match, so a second state of the same name could never be reached
        // by name.
        if (layer.Find(state.name) >= 0)
            c.Sub("name").Error("a second state named \"" + state.name + "\"");
        if (s.contains("speed")) ReadNonNegative(s["speed"], c.Sub("speed"), state.speed);
        if (s.contains("next")) Codec<std::string>::Read(state.next, s["next"], c.Sub("next"));
        if (s.contains("nextFade"))
            ReadNonNegative(s["nextFade"], c.Sub("nextFade"), state.nextFade);
        if (s.contains("clip")) {
            for (const char* k : {"length", "loop", "tracks", "events"})
                if (s.contains(k))
                    c.Sub(k).Error("a state names a clip file or holds its clip, not both");
            const Json& clip = s["clip"];
            if (!clip.is_string()) {
                c.Sub("clip").Fail("the path of a .clip.json file", clip);
            } else if (!ctx.assets) {
                c.Sub("clip").Error("clip files cannot be loaded here");
            } else {
                std::vector<std::string> errors;
                auto loaded = ctx.assets->Load<AnimationClip>(clip.get<std::string>(), errors);
                for (const auto& e : errors) c.Sub("clip").Error(e);
                state.clip = loaded.ptr;
            }
        } else {
            state.clip = ReadAnimationClip(s, c, state.name, kStateKeys);
        }
        layer.states.push_back(std::move(state));
    }
    // A second pass, because "next" may name a state further down the list: with states Wave (next
    // Idle) and Idle, Wave's nextIndex can become 1 only once Idle has been added. States without
    // a "next" keep -1, which Advance reads as staying put.
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
        AnimatorState& s = layer.states[i];
        if (s.next.empty()) continue;
        s.nextIndex = layer.Find(s.next);
        if (s.nextIndex < 0)
            ctx.Sub("states").Index(i).Sub("next").Error("no state named \"" + s.next + "\"");
    }
    // Without "defaultState" the layer keeps index 0, its first state.
    if (j.contains("defaultState")) {
        const Json& d = j["defaultState"];
        const LoadContext c = ctx.Sub("defaultState");
        if (!d.is_string())
            c.Fail("a state name", d);
        else if ((layer.defaultState = layer.Find(d.get<std::string>())) < 0)
            c.Error("no state named \"" + d.get<std::string>() + "\"");
    }
}

}  // namespace

int AnimatorLayer::Find(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> ReadAnimatorController(const Json& j, const LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("a controller: {\"defaultState\", \"states\"} or {\"layers\"}", j);
        return nullptr;
    }
    // The error list is shared with the caller and may already hold entries, so success means that
    // it did not grow here: 3 before and 3 after returns the controller, 3 before and 4 after
    // returns null.
    const std::size_t before = ctx.errors ? ctx.errors->size() : 0;
    auto controller = std::make_shared<AnimatorController>();
    controller->path = ctx.file;
    auto checkKeys = [&](const Json& o, std::initializer_list<const char*> known,
                         const LoadContext& c) {
        for (const auto& item : o.items()) {
            const std::string& k = item.key();  // clang 14 cannot capture a structured binding
            if (std::none_of(known.begin(), known.end(), [&](const char* n) { return k == n; }))
                c.Error("unknown key \"" + k + "\"");
        }
    };
    if (j.contains("layers")) {
        checkKeys(j, {"layers"}, ctx);
        const Json& layers = j["layers"];
        if (!layers.is_array() || layers.empty())
            ctx.Sub("layers").Fail("a non-empty array of layers", layers);
        // The array test is repeated in the condition because the error above does not leave the
        // function.
        for (std::size_t i = 0; layers.is_array() && i < layers.size(); ++i) {
            const LoadContext c = ctx.Sub("layers").Index(i);
            if (!layers[i].is_object()) {
                c.Fail("a layer: {\"name\", \"defaultState\", \"states\"}", layers[i]);
                continue;
            }
            checkKeys(layers[i], {"name", "defaultState", "states"}, c);
            AnimatorLayer layer;
            layer.name = "Layer " + std::to_string(i);
            if (layers[i].contains("name"))
                Codec<std::string>::Read(layer.name, layers[i]["name"], c.Sub("name"));
            ReadLayer(layers[i], c, layer);
            controller->layers.push_back(std::move(layer));
        }
    } else {
        checkKeys(j, {"defaultState", "states"}, ctx);
        AnimatorLayer layer;
        layer.name = "Base";
        ReadLayer(j, ctx, layer);
        controller->layers.push_back(std::move(layer));
    }
    const std::size_t after = ctx.errors ? ctx.errors->size() : 0;
    return after == before ? controller : nullptr;
}

// ---------------------------------------------------------------- animator

void Animator::OnEnabled() {
    // The order matters: Rebind makes the layer runs, ResetLayers puts the default states into
    // them, and only then can kept requests replace those defaults. Without an AnimationSystem the
    // binding is still made, but nothing registers this animator to be advanced.
    system_ = GetWorld().GetSystem<AnimationSystem>();
    if (system_) system_->animators_.Add(this);
    Rebind();
    ResetLayers();
    // Requests made before the animator ran, the last one per layer.
    auto requests = std::move(pending_);
    // The requests were moved to a local first, so a Play that defers again during the loop adds
    // to pending_ without disturbing the walk.
    pending_.clear();
    for (const Request& r : requests) {
        if (r.fade > 0.0f)
            CrossFade(r.state, r.fade, r.layer);
        else
            Play(r.state, r.layer, r.normalizedTime);
    }
}

// The pose, binding and layer runs are left as they are. The next OnEnabled restores the bound
// values through Rebind and starts again from the default states.
void Animator::OnDisabled() {
    if (system_) system_->animators_.Remove(this);
    system_ = nullptr;
}

// The old pose is undone before the channels are cleared because new channels take the objects'
// present values as their rest values; otherwise a half-played pose would become the rest pose.
// The new runs have no current state, so OnEnabled and EnsureBound both call ResetLayers right
// after this.
void Animator::Rebind() {
    binding_.Apply(binding_.Blank());  // back to the values found when last bound
    binding_.Clear();
    bound_ = controller.ptr;
    layers_.clear();
    if (!bound_) return;
    layers_.resize(bound_->layers.size());
    for (std::size_t li = 0; li < bound_->layers.size(); ++li) {
        const AnimatorLayer& layer = bound_->layers[li];
        auto& channels = layers_[li].channels;
        channels.resize(layer.states.size());
        for (std::size_t si = 0; si < layer.states.size(); ++si) {
            const auto& clip = layer.states[si].clip;
            if (!clip) continue;
            for (const AnimationTrack& track : clip->tracks) {
                const int ch = binding_.ChannelFor(GetObject(), track.path, track.property);
                // Added even when the path names nothing, because Advance pairs track k with
                // channels[si][k] and a gap would shift the later tracks. The warning appears once
                // per path for the life of the animator; its "path:" prefix keeps it apart from
                // the event names reported through the same set.
                channels[si].push_back(ch);
                if (!binding_.Channels()[static_cast<std::size_t>(ch)].target &&
                    reported_.insert("path:" + track.path).second)
                    Log::Warning("Animator on \"" + GetObject().Path() + "\": state \"" +
                                 layer.states[si].name + "\" animates \"" + track.path +
                                 "\", which is not below the animator");
            }
        }
    }
}

void Animator::ResetLayers() {
    if (!bound_) return;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        LayerRun& run = layers_[li];
        // started is false, so the first step also fires events placed exactly at time 0.
        run.current = Playback{bound_->layers[li].defaultState, 0.0, false};
        run.previous = Playback{};
        run.fadeLength = run.fadeElapsed = 0.0f;
    }
}

// A negative layer searches from layer 0 up and takes the first that has the state; any other
// value looks in that layer alone, and one past the last layer finds nothing. The outputs are
// written only on success.
bool Animator::Resolve(const std::string& state, int layer, int& outLayer, int& outState) const {
    if (!bound_) return false;
    const int count = static_cast<int>(bound_->layers.size());
    for (int li = layer < 0 ? 0 : layer; li < count && (layer < 0 || li == layer); ++li) {
        const int si = bound_->layers[static_cast<std::size_t>(li)].Find(state);
        if (si >= 0) {
            outLayer = li;
            outState = si;
            return true;
        }
    }
    return false;
}

const AnimatorState* Animator::StateOf(int layer, const Playback& p) const {
    if (!bound_ || layer < 0 || layer >= static_cast<int>(bound_->layers.size()) || p.state < 0)
        return nullptr;
    const auto& states = bound_->layers[static_cast<std::size_t>(layer)].states;
    return p.state < static_cast<int>(states.size()) ? &states[static_cast<std::size_t>(p.state)]
                                                     : nullptr;
}

void Animator::Play(const std::string& state) {
    // The -1 time means "from the start, unless already playing", whereas an explicit 0 restarts a
    // state that is current.
    Play(state, -1, -1.0f);
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    if (!IsActiveAndEnabled()) return Defer(Request{state, layer, normalizedTime, 0.0f});
    // Binding comes before the lookup, so a controller assigned just before this call is the one
    // searched, and layers_ has an entry for the layer Resolve returns.
    EnsureBound();
    int li = 0, si = 0;
    if (!Resolve(state, layer, li, si)) {
        Log::Warning("Animator on \"" + GetObject().Path() + "\": " +
                     (bound_ ? "no state \"" + state + "\"" +
                                   (layer >= 0 ? " in layer " + std::to_string(layer) : "")
                             : "no controller to play \"" + state + "\""));
        return;
    }
    const LayerRun& run = layers_[static_cast<std::size_t>(li)];
    // During a fade this test fails, so playing the state being faded into restarts it at 0 and
    // ends the fade at once.
    if (normalizedTime < 0.0f && run.current.state == si && run.fadeLength <= 0.0f) return;
    Start(li, si, std::max(0.0f, normalizedTime), 0.0f);
}

void Animator::CrossFade(const std::string& state, float seconds, int layer) {
    // Written as a negated comparison so that NaN also ends up in Play.
    if (!(seconds > 0.0f)) return Play(state, layer, -1.0f);
    if (!IsActiveAndEnabled()) return Defer(Request{state, layer, -1.0f, seconds});
    EnsureBound();
    int li = 0, si = 0;
    if (!Resolve(state, layer, li, si)) {
        Log::Warning("Animator on \"" + GetObject().Path() + "\": no state \"" + state +
                     "\" to fade into");
        return;
    }
    const LayerRun& run = layers_[static_cast<std::size_t>(li)];
    if (run.current.state == si && run.fadeLength <= 0.0f) return;
    Start(li, si, 0.0f, seconds);
}

void Animator::Start(int layer, int state, float normalizedTime, float fade) {
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    // Without a current state there is nothing to fade from, so the switch is immediate even when
    // a fade was asked for.
    if (fade > 0.0f && run.current.state >= 0) {
        // Fading again mid-fade: the side that is heard most fades out.
        const bool currentLeads =
            run.fadeLength <= 0.0f || run.fadeElapsed >= 0.5f * run.fadeLength;
        // Example: A fades to B over 1 s and C is requested. At 0.3 s A still leads, so previous
        // stays A and B is dropped; from 0.5 s on, B becomes previous and fades out. The copy must
        // precede the assignment to run.current below.
        if (currentLeads) run.previous = run.current;
        run.fadeLength = fade;
        run.fadeElapsed = 0.0f;
    } else {
        run.previous = Playback{};
        run.fadeLength = run.fadeElapsed = 0.0f;
    }
    const auto& s =
        bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const double length = s.clip ? s.clip->length : 0.0;
    // A normalized time of 0.5 in a 2 s clip starts at 1.0 s. A state without a clip has length 0
    // and so starts at 0.
    run.current = Playback{state, normalizedTime * length, false};
}

// Moves one playback on and queues the events it passes; nothing is called here. The dt passed in
// already includes the animator's speed, so 0.02 s in a state of speed 2 moves 0.04 s. Time
// advances without a clip too.
void Animator::Step(const AnimatorLayer& layer, Playback& p, float dt, float weight,
                    std::vector<PendingEvent>& events) {
    if (p.state < 0) return;
    const AnimatorState& s = layer.states[static_cast<std::size_t>(p.state)];
    const double from = p.elapsed;
    const double to = from + static_cast<double>(dt) * std::max(0.0f, s.speed);
    // An event exactly at the start counts only on the first step. Later steps begin where the
    // last one ended, where such an event has already fired.
    if (s.clip)
        s.clip->ForEachEventPassed(from, to, !p.started, [&](const AnimationEventKey& e) {
            events.push_back(PendingEvent{e, weight});
        });
    p.elapsed = to;
    p.started = true;
}

void Animator::Defer(Request request) {
    // Only a request with the same layer number is replaced. One for layer -1 and one for layer 0
    // are both kept and replayed in the order they were made, even if they end up in the same
    // layer.
    std::erase_if(pending_, [&](const Request& r) { return r.layer == request.layer; });
    pending_.push_back(std::move(request));
}

// Compares pointers, so an unchanged controller costs nothing per frame. Setting the controller to
// null also counts as a change: Rebind then restores the pose and leaves no layers.
void Animator::EnsureBound() {
    // A controller set at run time takes over at once, from its default states.
    if (controller.ptr == bound_) return;
    Rebind();
    ResetLayers();
    events_.reserve(4);  // room for the events of a frame, ahead of the first
}

// Layers are stepped and sampled first, the pose is written, follow-up states are started, and
// events go out last. Handlers may call Play, swap the controller or disable the animator, which
// would change layers_ beneath the loops if events were sent earlier; they also find the pose of
// this frame in place.
void Animator::Advance(float dt) {
    EnsureBound();
    if (!bound_) return;
    dt *= std::max(0.0f, speed);
    std::vector<PendingEvent>& events = events_;
    events.clear();
    std::vector<PoseBinding::Value>& values = values_;
    binding_.Blank(values);
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayer& layer = bound_->layers[li];
        LayerRun& run = layers_[li];
        if (run.current.state < 0) continue;
        float w = 1.0f;
        const bool fading = run.fadeLength > 0.0f;
        if (fading) {
            // The fade runs on time scaled by the animator's speed but not by a state's: at speed
            // 0 it stands still. With a 0.5 s fade and 0.1 s elapsed, w is 0.2 and the outgoing
            // state's events carry 0.8. In the last frame w is 1, so they are still queued, with
            // weight 0.
            run.fadeElapsed += dt;
            w = std::min(1.0f, run.fadeElapsed / run.fadeLength);
            Step(layer, run.previous, dt, 1.0f - w, events);
        }
        Step(layer, run.current, dt, w, events);

        // Overwrites only the channels this state has tracks for, so what earlier layers wrote
        // elsewhere shows through.
        auto sample = [&](const Playback& p, std::vector<PoseBinding::Value>& into) {
            const AnimatorState* s = StateOf(static_cast<int>(li), p);
            if (!s || !s->clip) return;
            const float t = s->clip->ClipTime(p.elapsed);
            const auto& channels = run.channels[static_cast<std::size_t>(p.state)];
            for (std::size_t k = 0; k < s->clip->tracks.size(); ++k)
                PoseBinding::Sample(s->clip->tracks[k], t,
                                    into[static_cast<std::size_t>(channels[k])]);
        };
        if (fading) {
            std::vector<PoseBinding::Value>&a = fadeFrom_, &b = fadeTo_;
            // Both sides start from what the earlier layers produced. A property that only one of
            // the two states animates therefore fades to or from the earlier layer's value, or the
            // rest value if no layer set it. These are copies into kept vectors, so their storage
            // is reused.
            a = values;
            b = values;
            sample(run.previous, a);
            sample(run.current, b);
            // A channel used by both states is blended twice with the same result, because Blend
            // reads a and b and never the values being written.
            for (const Playback* p : {&run.previous, &run.current})
                if (p->state >= 0)
                    for (int ch : run.channels[static_cast<std::size_t>(p->state)])
                        values[static_cast<std::size_t>(ch)] =
                            binding_.Blend(ch, a[static_cast<std::size_t>(ch)],
                                           b[static_cast<std::size_t>(ch)], w);
            // Cleared only after the final blend; from the next frame on the layer takes the plain
            // branch below.
            if (w >= 1.0f) {
                run.previous = Playback{};
                run.fadeLength = run.fadeElapsed = 0.0f;
            }
        } else {
            sample(run.current, values);
        }
    }
    binding_.Apply(values);

    // Follows "next" for states that have run their length; loops and layers in a fade wait.
    // elapsed counts clip seconds, so a 1 s clip at speed 2 moves on after 0.5 s. A state without
    // a clip has length 0 and moves on after one step. The follower starts at 0 without the
    // overshoot (1.03 s into a 1 s clip loses 0.03 s) and first shows in the next frame's pose, so
    // a layer makes at most one such move per frame.
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const LayerRun& run = layers_[li];
        const AnimatorState* s = StateOf(static_cast<int>(li), run.current);
        if (!s || s->nextIndex < 0 || run.fadeLength > 0.0f || (s->clip && s->clip->loop)) continue;
        if (run.current.elapsed >= (s->clip ? s->clip->length : 0.0f))
            Start(static_cast<int>(li), s->nextIndex, 0.0f, s->nextFade);
    }

    if (events.empty()) return;
    // A handler can end or disable this animator, so both are tested before each dispatch, and the
    // frame's remaining events are then dropped.
    const Ref<Animator> self(this);
    for (const PendingEvent& e : events) {
        if (!self || !IsActiveAndEnabled()) return;  // an event turned the animator off
        DispatchAnimationEvent(GetObject(), e.key, e.weight, reported_, "Animator");
    }
}

float Animator::CurrentStateLength(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    const AnimatorState* s = StateOf(layer, layers_[static_cast<std::size_t>(layer)].current);
    if (!s || !s->clip) return 0.0f;
    // A 3 s clip at state speed 2 gives 1.5. At speed 0 the plain clip length is returned, which
    // avoids a division by zero. The animator's own speed is not counted.
    return s->speed > 0.0f ? s->clip->length / s->speed : s->clip->length;
}

const std::string& Animator::CurrentStateName(int layer) const {
    // The result is a reference, so the empty name needs storage that outlives the call. Other
    // results refer into the bound controller and should be copied if kept across a controller
    // change.
    static const std::string none;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return none;
    const AnimatorState* s = StateOf(layer, layers_[static_cast<std::size_t>(layer)].current);
    return s ? s->name : none;
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    const Playback& p = layers_[static_cast<std::size_t>(layer)].current;
    const AnimatorState* s = StateOf(layer, p);
    if (!s || !s->clip) return 0.0f;
    // A clip of no length has no ratio, so it counts as finished once it has been stepped.
    // Otherwise 2.5 s into a 2 s clip gives 1.25.
    if (s->clip->length <= 0.0f) return p.started ? 1.0f : 0.0f;
    return static_cast<float>(p.elapsed / s->clip->length);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[static_cast<std::size_t>(layer)].fadeLength > 0.0f;
}

bool Animator::HasState(std::string_view state) const {
    // Asks the controller field and not the bound one, so it can answer before the animator has
    // been enabled.
    const AnimatorController* c = controller.Get();
    if (!c) return false;
    for (const auto& layer : c->layers)
        if (layer.Find(state) >= 0) return true;
    return false;
}

}  // namespace furrow
