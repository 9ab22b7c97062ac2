/*
 * Delivers calls by name to components: the operation is looked up in the component's TypeInfo at
 * the moment of the call, and the OpInfo found there makes it. SendMessage goes to one object's
 * components and fits an animation event to each operation, while CallbackList runs its stored
 * calls in order and then its listeners. Both walk over copies, since the code they call may
 * change the originals.
 */
#include "platform/engine/Messages.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Snapshot.h"

namespace furrow {

// The case numbers are positions in MessageArg's variant, so a text, at index 4, gives Text;
// reordering the variant means changing them here. An empty argument, index 0, falls to the
// default.
ArgKind KindOf(const MessageArg& arg) {
    switch (arg.index()) {
        case 1:
            return ArgKind::Int;
        case 2:
            return ArgKind::Float;
        case 3:
            return ArgKind::Bool;
        case 4:
            return ArgKind::Text;
        case 5:
            return ArgKind::Object;
        case 6:
            return ArgKind::AnimationEvent;
        default:
            return ArgKind::None;
    }
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::Text:
            return "a text";
        case ArgKind::Object:
            return "an object id";
        case ArgKind::AnimationEvent:
            return "an animation event";
    }
    return "?";
}

namespace {

// An animation event hands each operation the parameter of its kind, like the designer's
// event record: its int, float, int as bool, text, or the whole record.
MessageArg ArgFor(const OpInfo& op, const MessageArg& arg) {
    const auto* ev = std::get_if<AnimationEvent>(&arg);
    if (!ev) return arg;
    switch (op.arg) {
        case ArgKind::Int:
            return ev->intParameter;
        case ArgKind::Float:
            return ev->floatParameter;
        case ArgKind::Bool:
            return ev->intParameter != 0;
        case ArgKind::Text:
            return ev->stringParameter;
        case ArgKind::AnimationEvent:
            return arg;
        default:
            // An operation that takes nothing, or an object id, gets the empty argument.
            return {};
    }
}

}  // namespace

int SendMessage(Object& object, std::string_view operation, const MessageArg& arg) {
    int called = 0;
    // Collect first: an operation may add or remove components of this object.
    const ComponentSnapshot targets(object);
    for (const Ref<Component>& r : targets) {
        Component* c = r.Get();
        // An operation called earlier in this loop may have destroyed this component.
        if (!c) continue;
        const TypeInfo* type = c->Type();
        if (const OpInfo* op = type ? type->FindOp(operation) : nullptr) {
            op->call(c, ArgFor(*op, arg));
            ++called;
        }
    }
    return called;
}

void CallbackList::Invoke(const MessageArg& dynamicArg) {
    // Copies: a callback may edit this list.
    const auto calls = calls_;
    for (const Call& call : calls) {
        Component* c = call.target.Get();
        if (!c) continue;  // its target died since the scene was loaded
        const TypeInfo* type = c->Type();
        const OpInfo* op = type ? type->FindOp(call.operation, call.args.size()) : nullptr;
        if (!op) {
            Log::Warning("Callback: \"" + c->GetObject().Path() + "\" has no operation \"" +
                         call.operation + "\"");
            continue;
        }
        // An operation with callWithArgs gets the stored values; dynamicArg does not reach it,
        // even when the call is marked dynamic.
        if (op->callWithArgs)
            op->callWithArgs(c, call.args);
        else
            op->call(c, call.dynamic ? dynamicArg : call.arg);
    }
    // Copied only after the calls have run, so a listener that a call adds still runs in this
    // Invoke; one added by a listener waits for the next.
    const auto listeners = listeners_;
    for (const auto& [id, fn] : listeners) fn(dynamicArg);
}

CallbackList::ListenerId CallbackList::AddListener(std::function<void(const MessageArg&)> fn) {
    listeners_.emplace_back(nextId_, std::move(fn));
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // listener.
    return nextId_++;
}

CallbackList::ListenerId CallbackList::AddListener(std::function<void()> fn) {
    return AddListener([fn = std::move(fn)](const MessageArg&) { fn(); });
}

void CallbackList::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace furrow
