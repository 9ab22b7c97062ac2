/*
 * Turns JSON values into the fields of registered C++ types, copies and prints those fields, and
 * collects readable errors along the way. A type's TypeInfo matches each key to a field, whose
 * reader leads to a codec or, for a nested record, back through the registry. References by id
 * take two steps: reading queues a fixup, and the fixup looks the id up when it runs, so the id
 * table must be filled by then. Bad input is reported through LoadContext, and reading goes on
 * with the next field or entry. FieldTokens links the two steps: reading a field again cancels the
 * fixups of its former value.
 */
#include "platform/engine/Reflection.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace furrow {

// ---------------------------------------------------------------- context

namespace {

std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            std::string s = j.get<std::string>();
            if (s.size() > 40) {
                // The cut moves back while the first byte to be dropped continues a UTF-8
                // character. With a two-byte character at bytes 39 and 40, byte 40 is a
                // continuation, so the cut moves to 39 and the whole character goes.
                std::size_t cut = 40;
                while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xc0) == 0x80) --cut;
                s = s.substr(0, cut) + "...";  // never half a character
            }
            return "the text \"" + EscapeControl(s) + "\"";
        }
        case Json::value_t::array:
            return "an array of " + std::to_string(j.size());
        case Json::value_t::object:
            return "an object";
        default: {
            std::string s = j.dump();
            return "the number " + s;
        }
    }
}

}  // namespace

// Makes text printable on one line: an escape byte becomes \x1b, for instance. Backslashes pass
// unchanged, so a second pass over the result changes nothing, which Error relies on for text that
// Describe has escaped already.
std::string EscapeControl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, the bytes of UTF-8 characters are negative and would count as
        // control characters below 0x20. As unsigned values they are 0x80 or more and pass through
        // whole.
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u != 0x7f) {
            out.push_back(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\r') {
            out += "\\r";
        } else {
            static const char* kHex = "0123456789abcdef";
            out += "\\x";
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

// Marks the previous token of this field of this instance false and hands out a new true one.
// Holders share the old flag, so they see the change, and the flag lives as long as any of them
// keeps it.
std::shared_ptr<const bool> FieldTokens::Renew(const void* self, const void* field) {
    auto& slot = live_[{self, field}];
    if (slot) *slot = false;
    slot = std::make_shared<bool>(true);
    return slot;
}

// Builds the place of an error from the parts that are set, such as: file: object "A/B": component
// "Door" field "speed". Without an object path the component name stands alone in its quotes,
// without the word before it.
std::string LoadContext::Where() const {
    std::string w = file;
    if (!objectPath.empty()) w += ": object \"" + objectPath + "\"";
    if (!component.empty())
        w += ": " + std::string(objectPath.empty() ? "" : "component ") + "\"" + component + "\"";
    if (!field.empty()) w += " field \"" + field + "\"";
    return w;
}

void LoadContext::Fail(std::string_view expected, const Json& got) const {
    Error("expected " + std::string(expected) + ", got " + Describe(got));
}

void LoadContext::Error(std::string_view message) const {
    // A context without an error list reads silently; the reader still refuses the bad value.
    if (!errors) return;
    // One bad name repeated by every object that uses it must not fill the memory: a load lists
    // its first errors, each with its quoted values cut short.
    constexpr std::size_t kMaxErrors = 200;
    // The notice below is entry 201, so from then on the size exceeds the limit and nothing more
    // is added. Testing only for equality would let the list grow again after the notice.
    if (errors->size() > kMaxErrors) return;
    if (errors->size() == kMaxErrors) {
        errors->push_back(EscapeControl(file) + ": more than " + std::to_string(kMaxErrors) +
                          " errors; the rest are not listed");
        return;
    }
    // Escaping comes after joining, so keys, paths and ids taken from the file are covered as well
    // as the message.
    errors->push_back(ClipQuoted(EscapeControl(Where() + ": " + std::string(message))));
}

// Works on a copy, so siblings do not see each other's path. From "items", Index(2) gives
// "items[2]" and Sub("name") then gives "items[2].name"; a part that starts with a bracket gets no
// dot.
LoadContext LoadContext::Sub(std::string_view fieldPart) const {
    LoadContext c = *this;
    if (!fieldPart.starts_with('[') && !c.field.empty()) c.field.push_back('.');
    c.field.append(fieldPart.data(), fieldPart.size());
    return c;
}

LoadContext LoadContext::Index(std::size_t i) const {
    LoadContext c = *this;
    c.field.push_back('[');
    c.field.append(std::to_string(i));
    c.field.push_back(']');
    return c;
}

// ---------------------------------------------------------------- registry

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

// Operations may share a name and differ in their number of arguments. A count of 0 or 1 finds the
// form with an empty args list, whose single kind is in arg; a count of 3 finds only a form that
// lists three.
const OpInfo* TypeInfo::FindOp(std::string_view op, std::size_t arguments) const {
    for (const auto& o : ops)
        if (o.name == op && (arguments <= 1 ? o.args.empty() : o.args.size() == arguments))
            return &o;
    return nullptr;
}

// Only keys present in the JSON are read, so a field the file leaves out keeps its value. This
// lets a later, partial object override an earlier one. self must point at an instance of this
// very type, as nothing here can check it.
void TypeInfo::ReadFields(void* self, const Json& j, const LoadContext& ctx) const {
    if (!j.is_object()) return ctx.Fail("an object of fields", j);
    for (const auto& [key, value] : j.items()) {
        const FieldInfo* f = FindField(key);
        LoadContext fc = ctx.Sub(key);
        if (!f) {
            fc.Error("no such field on " + name);
            continue;
        }
        // Only the outermost field gets a token: a record nested in it lives in its storage.
        if (ctx.tokens && !ctx.fieldCurrent) fc.fieldCurrent = ctx.tokens->Renew(self, f);
        f->read(self, value, fc);
    }
}

// Both pointers must be instances of this type. The context goes to each field's copier so that
// references can be redirected on the way.
void TypeInfo::CopyFields(void* dst, const void* src, const CopyContext& cc) const {
    for (const auto& f : fields) f.copy(dst, src, cc);
}

TypeRegistry& TypeRegistry::Global() {
    // Built on first use, so registrations that run during static start-up find it ready whatever
    // their order.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    // Each folder registers its types once; a second registration of a name or of a type is a
    // mistake (two folders claiming one name, or start-up code run twice). The first stays; the
    // second goes to an entry that nothing finds, so the builder chain still runs.
    const TypeInfo* byName = Find(info.name);
    const TypeInfo* byType = Find(info.type);
    if (byName || byType) {
        // When both the name and the type clash, the message speaks of the name and shows the
        // entry that holds it.
        Log::Error("Type registry: \"" + info.name +
                   "\" refused: " + (byName ? "the name" : "the type") +
                   " is registered already, as \"" + (byName ? byName : byType)->name + "\"");
        refused_.push_back(std::make_unique<TypeInfo>(std::move(info)));
        return *refused_.back();
    }
    // Each entry has its own heap allocation, so the reference returned here and the pointers in
    // both maps stay valid while the list grows.
    types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
    TypeInfo* t = types_.back().get();
    byName_[t->name] = t;
    byType_.emplace(t->type, t);
    return *t;
}

// In order of registration, without the refused entries.
std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

// ---------------------------------------------------------------- codecs

void Codec<bool>::Read(bool& v, const Json& j, const LoadContext& ctx) {
    // No conversion from 0, 1 or "true". As in the other scalar and vector codecs, a refused value
    // leaves v as it was.
    if (!j.is_boolean()) return ctx.Fail(Name(), j);
    v = j.get<bool>();
}

void Codec<int>::Read(int& v, const Json& j, const LoadContext& ctx) {
    if (j.is_number_integer()) {
        const auto x = j.get<long long>();
        if (x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max()) {
            v = static_cast<int>(x);
            return;
        }
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // A whole number written with a fraction part is accepted: 3.0 gives 3, while 3.5 fails
        // the floor test. The bound is tested before the cast because converting a double outside
        // the range of int is undefined.
        if (std::floor(d) == d && std::abs(d) < 2147483647.0) {
            v = static_cast<int>(d);
            return;
        }
    }
    ctx.Fail(Name(), j);
}

namespace {

// A number of a file that fits a 32-bit float (1e39 and beyond do not).
bool FloatOf(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Checked as a double first, since casting a value beyond float's range is undefined. out is
    // written only on success.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

void Codec<float>::Read(float& v, const Json& j, const LoadContext& ctx) {
    float f = 0.0f;
    if (!FloatOf(j, f)) return ctx.Fail(Name(), j);
    v = f;
}

void Codec<std::string>::Read(std::string& v, const Json& j, const LoadContext& ctx) {
    if (!j.is_string()) return ctx.Fail(Name(), j);
    v = j.get<std::string>();
}

namespace {

// Accepts minCount to N numbers. Elements past the end of a shorter array keep what the caller put
// there, and a failure midway leaves the earlier ones written, so callers pass a local array and
// copy it only on success.
template <int N>
bool ReadNumbers(const Json& j, float* out, int minCount = N) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N)
        return false;
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!FloatOf(j[i], out[i])) return false;
    return true;
}

}  // namespace

void Codec<glm::vec2>::Read(glm::vec2& v, const Json& j, const LoadContext& ctx) {
    float f[2];
    if (!ReadNumbers<2>(j, f)) return ctx.Fail(Name(), j);
    v = {f[0], f[1]};
}

void Codec<glm::vec3>::Read(glm::vec3& v, const Json& j, const LoadContext& ctx) {
    float f[3];
    if (!ReadNumbers<3>(j, f)) return ctx.Fail(Name(), j);
    v = {f[0], f[1], f[2]};
}

void Codec<glm::vec4>::Read(glm::vec4& v, const Json& j, const LoadContext& ctx) {
    // The fourth number is optional and defaults to 1: [0.2, 0.4, 0.6] reads as (0.2, 0.4, 0.6,
    // 1).
    float f[4] = {0, 0, 0, 1};
    if (!ReadNumbers<4>(j, f, 3)) return ctx.Fail(Name(), j);
    v = {f[0], f[1], f[2], f[3]};
}

void Codec<glm::quat>::Read(glm::quat& v, const Json& j, const LoadContext& ctx) {
    float f[3];
    if (!ReadNumbers<3>(j, f)) return ctx.Fail(Name(), j);
    // The file holds angles in degrees about X, Y and Z. The product turns a vector about Z first,
    // then X, then Y, and the order matters: [90, 90, 0] takes (0, 0, 1) to (0, -1, 0), while Y
    // before X would give (1, 0, 0).
    const glm::vec3 r = glm::radians(glm::vec3(f[0], f[1], f[2]));
    v = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
        glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

EngineObject* AsObjectOrComponent(EngineObject* target, bool wantObject) {
    // Without wantObject the target comes back as it is, whatever its kind, so the caller still
    // has to check it. A null target stays null either way.
    if (!wantObject) return target;
    if (auto* c = dynamic_cast<Component*>(target)) return &c->GetObject();
    return target;
}

void ReadReference(const Json& j, const LoadContext& ctx, std::string expected,
                   std::function<bool(EngineObject*)> assign, std::function<void()> clear) {
    // A null takes effect at once, with no lookup to wait for.
    if (j.is_null()) {
        clear();
        return;
    }
    if (!j.is_string()) return ctx.Fail(expected, j);
    if (!ctx.ids || !ctx.fixups) {
        ctx.Error("a data asset cannot refer to scene objects (got id \"" + j.get<std::string>() +
                  "\")");
        return;
    }
    const std::string id = j.get<std::string>();
    // The context and the id are copied into the fixup, as it runs after this call has returned.
    // The id table is held by pointer and must outlive the queue.
    ctx.fixups->push_back([ctx, id, assign = std::move(assign)] {
        if (!ctx.StillCurrent()) return;  // an override replaced the value: assign would dangle
        auto it = ctx.ids->find(id);
        if (it == ctx.ids->end()) {
            ctx.Error("no object or component has the id \"" + id + "\"");
            return;
        }
        if (!assign(it->second)) ctx.Error("the id \"" + id + "\" names the wrong kind of thing");
    });
}

namespace {

// One fixed value of a file's call, read as the operation's argument of that kind.
bool ReadCallArg(ArgKind kind, const Json& arg, const LoadContext& ec, MessageArg& value) {
    // Returns false without reporting, so that the caller can word one message naming the
    // operation. A missing "arg" arrives here as null, the only thing the kinds without a fixed
    // value accept.
    switch (kind) {
        case ArgKind::None:
        case ArgKind::AnimationEvent:
            return arg.is_null();
        case ArgKind::Int: {
            int i = 0;
            // The codec supplies the range check, and its error goes to a throwaway list to become
            // a plain false. The integer test below is stricter than the codec, which would take
            // 3.0.
            LoadContext quiet = ec;
            std::vector<std::string> ignored;
            quiet.errors = &ignored;
            if (!arg.is_number_integer()) return false;
            Codec<int>::Read(i, arg, quiet);
            if (!ignored.empty()) return false;  // a whole number that fits 32 bits
            value = i;
            return true;
        }
        case ArgKind::Float: {
            float f = 0.0f;
            if (!FloatOf(arg, f)) return false;
            value = f;
            return true;
        }
        case ArgKind::Bool:
            if (!arg.is_boolean()) return false;
            value = arg.get<bool>();
            return true;
        case ArgKind::Text:
            if (!arg.is_string()) return false;
            value = arg.get<std::string>();
            return true;
        case ArgKind::Object:
            // Null is a valid empty reference and leaves value untouched. Otherwise the id must be
            // known already, which is why arguments are read inside a fixup; a component's id
            // stands for its object.
            if (arg.is_null()) return true;
            if (!arg.is_string() || !ec.ids->count(arg.get<std::string>())) return false;
            value = Ref<Object>(static_cast<Object*>(
                AsObjectOrComponent(ec.ids->at(arg.get<std::string>()), true)));
            return true;
    }
    return false;
}

// What an operation takes, for messages: "a text", or "3 arguments: a text, a number, ...".
std::string Takes(const OpInfo& op) {
    if (op.args.empty()) return ArgKindName(op.arg);
    std::string s = std::to_string(op.args.size()) + " arguments:";
    for (std::size_t i = 0; i < op.args.size(); ++i)
        s += (i ? ", " : " ") + std::string(ArgKindName(op.args[i]));
    return s;
}

}  // namespace

void Codec<CallbackList>::Read(CallbackList& v, const Json& j, const LoadContext& ctx) {
    if (!j.is_array()) return ctx.Fail(Name(), j);
    v = CallbackList{};
    // All slots are made before the loop because each fixup keeps a pointer to its slot, and
    // growing the list later could move them. An entry refused below keeps its default slot, so
    // positions still match the file.
    v.MutableCalls().resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        LoadContext ec = ctx.Index(i);
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() ||
            !e.contains("op") || !e["op"].is_string()) {
            ec.Fail(Name(), e);
            continue;
        }
        // An unknown key is reported, but the entry is still read.
        for (const auto& [key, value] : e.items())
            if (key != "target" && key != "op" && key != "arg" && key != "dynamic")
                ec.Error("unknown key \"" + key + "\"");
        if (e.contains("dynamic") && !e["dynamic"].is_boolean()) {
            ec.Sub("dynamic").Fail("true or false", e["dynamic"]);
            continue;
        }
        const bool dynamic = e.value("dynamic", false);
        const Json arg = e.contains("arg") ? e["arg"] : Json();
        const std::string op = e["op"].get<std::string>();
        // An array gives the values of an operation that takes several, one each.
        const std::size_t arguments = arg.is_array() && arg.size() >= 2 ? arg.size() : 1;
        // Name and mode are known now; the target and its arguments wait for the fixup.
        CallbackList::Call* call = &v.MutableCalls()[i];
        call->operation = op;
        call->dynamic = dynamic;
        if (!ctx.ids || !ctx.fixups) {
            ec.Error("a data asset cannot refer to scene objects");
            continue;
        }
        const std::string id = e["target"].get<std::string>();
        ctx.fixups->push_back([ec, id, op, arg, arguments, call, dynamic] {
            if (!ec.StillCurrent()) return;  // an override replaced the list: call would dangle
            auto it = ec.ids->find(id);
            if (it == ec.ids->end()) {
                ec.Error("no object or component has the id \"" + id + "\"");
                return;
            }
            // A component id picks that component; an object id picks its first component
            // that has the operation.
            Component* target = dynamic_cast<Component*>(it->second);
            const OpInfo* info = nullptr;
            const OpInfo* named = nullptr;  // the name with another number of arguments
            auto look = [&](const TypeInfo* t) {
                if (!t) return;
                // Searching with the count lets an object's components be told apart: given three
                // values, a component whose operation takes one is passed over for a later one
                // that takes three. The same-name operation seen first is kept only to explain a
                // failure.
                info = t->FindOp(op, arguments);
                for (const OpInfo& o : t->ops)
                    if (!named && o.name == op) named = &o;
            };
            if (target) {
                look(target->Type());
            } else if (auto* o = dynamic_cast<Object*>(it->second)) {
                for (const auto& c : o->Components()) {
                    look(c->Type());
                    if (info) {
                        target = c.get();
                        break;
                    }
                }
            }
            if (!info && named) {
                ec.Sub("arg").Error("operation \"" + op + "\" takes " + Takes(*named) + ", got " +
                                    Describe(arg));
                return;
            }
            if (!info) {
                ec.Error("\"" + id + "\" has no operation \"" + op + "\"");
                return;
            }
            // Set only once the operation is found; the returns above leave the slot without this
            // target.
            call->target = target;
            if (!info->args.empty()) {
                if (dynamic) {
                    ec.Sub("dynamic").Error("operation \"" + op + "\" takes " + Takes(*info) +
                                            ", not the caller's one value");
                    return;
                }
                // FindOp matched the count, and a count of two or more comes only from an array of
                // that length, so arg[k] is in range for every k. Each bad value is reported under
                // its own index.
                call->args.resize(info->args.size());
                for (std::size_t k = 0; k < info->args.size(); ++k)
                    if (!ReadCallArg(info->args[k], arg[k], ec, call->args[k]))
                        ec.Sub("arg").Index(k).Error("operation \"" + op + "\" takes " +
                                                     ArgKindName(info->args[k]) + " here, got " +
                                                     Describe(arg[k]));
                return;
            }
            // The value comes from the caller at the time of the call, so one given in the file is
            // not read.
            if (dynamic) return;
            MessageArg value;
            if (!ReadCallArg(info->arg, arg, ec, value))
                ec.Sub("arg").Error("operation \"" + op + "\" takes " + Takes(*info) + ", got " +
                                    Describe(arg));
            call->arg = std::move(value);
        });
    }
}

void Codec<CallbackList>::Copy(CallbackList& dst, const CallbackList& src, const CopyContext& cc) {
    // dst is emptied before src is read, so the two must be different lists.
    dst = CallbackList{};
    // Each call is taken by value, so redirecting its references leaves src alone. References sit
    // in three places: the target, the single argument and the list of arguments.
    for (CallbackList::Call call : src.Calls()) {
        call.target = static_cast<Component*>(cc.Remap(call.target.Get()));
        if (auto* o = std::get_if<Ref<Object>>(&call.arg))
            *o = static_cast<Object*>(cc.Remap(o->Get()));
        for (MessageArg& a : call.args)
            if (auto* o = std::get_if<Ref<Object>>(&a))
                *o = static_cast<Object*>(cc.Remap(o->Get()));
        dst.AddCall(std::move(call));
    }
}

void ReadRecord(std::type_index type, void* self, const Json& j, const LoadContext& ctx) {
    // Records find their fields through the registry, so a record's type must be registered before
    // data that uses it is read. The context passes on unchanged, keeping the path and the token
    // of the outermost field.
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info) return ctx.Error("record type is not registered");
    info->ReadFields(self, j, ctx);
}

std::string ShowRecord(std::type_index type, const void* self) {
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info) return "?";
    std::string s = "{";
    // A size above 1 means something follows the opening brace, so a comma is due. A field without
    // a show function prints as a question mark, giving for instance {speed: 3, target: ?}.
    for (const FieldInfo& f : info->fields)
        s += (s.size() > 1 ? ", " : "") + f.name + ": " + (f.show ? f.show(self) : "?");
    return s + "}";
}

std::string ShowNumber(double v) {
    char buffer[32];
    // Nine significant digits are enough to tell any two different floats apart: 0.5 prints as
    // 0.5, and the float nearest 0.1 as 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

void CopyRecord(std::type_index type, void* dst, const void* src, const CopyContext& cc) {
    // A type that is not registered leaves dst unchanged and reports nothing, as there is no error
    // list here.
    if (const TypeInfo* info = TypeRegistry::Global().Find(type)) info->CopyFields(dst, src, cc);
}

}  // namespace furrow
