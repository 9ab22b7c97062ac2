#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Ref.h"

namespace furrow {

class Object;
class Component;
struct OpInfo;

// What an animation event hands to the operation it names.
struct AnimationEvent {
    std::string functionName;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
    float weight = 1.0f;  // blend weight of the clip that fired it, 0..1
    float time = 0.0f;    // seconds into the clip
};

// The fixed argument kinds a scene-callable operation may take.
enum class ArgKind { None, Int, Float, Bool, Text, Object, AnimationEvent };
using MessageArg =
    std::variant<std::monostate, int, float, bool, std::string, Ref<Object>, AnimationEvent>;
ArgKind KindOf(const MessageArg& arg);
const char* ArgKindName(ArgKind kind);

// Calls the operation on every component of the object that has it; returns how many did. An
// AnimationEvent argument reaches each operation as the parameter of the kind it takes.
int SendMessage(Object& object, std::string_view operation, const MessageArg& arg = {});

// An ordered list of calls a designer sets in a file (target, operation, fixed argument, or one
// value for each argument of an operation that takes several), then the listeners code added
// at run time. Invoke passes `dynamicArg` to calls marked dynamic (a slider's new value, for
// instance).
class CallbackList {
public:
    struct Call {
        Ref<Component> target;
        std::string operation;
        MessageArg arg;
        bool dynamic = false;
        std::vector<MessageArg> args;  // an operation of several arguments: one value each
    };
    using ListenerId = int;

    void Invoke(const MessageArg& dynamicArg = {});
    ListenerId AddListener(std::function<void(const MessageArg&)> fn);
    ListenerId AddListener(std::function<void()> fn);
    void RemoveListener(ListenerId id);
    void RemoveAllListeners() { listeners_.clear(); }
    void AddCall(Call call) { calls_.push_back(std::move(call)); }
    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call>& MutableCalls() { return calls_; }
    std::size_t ListenerCount() const { return listeners_.size(); }

private:
    std::vector<Call> calls_;
    std::vector<std::pair<ListenerId, std::function<void(const MessageArg&)>>> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace furrow
