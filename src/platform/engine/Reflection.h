#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace furrow {

using Json = nlohmann::json;
class Assets;
class Object;

// Where a value being read sits, for error messages, and how to resolve what it names.
struct LoadContext {
    std::string file;        // assets-relative file
    std::string objectPath;  // "Root/Child", empty for data assets
    std::string component;   // component or record type
    std::string field;       // "cutScenes[1].camera"
    std::vector<std::string>* errors = nullptr;
    Assets* assets = nullptr;
    // id -> object or component of the file being read; null where ids are not allowed.
    const std::unordered_map<std::string, EngineObject*>* ids = nullptr;
    // Reference fixes that run once every object of the file exists.
    std::vector<std::function<void()>>* fixups = nullptr;
    // Set while a field of a component is read for the scene loader: false once the field is
    // read again (a prefab instance's override), so fixes queued into the old value are dropped
    // instead of writing into storage the new value replaced.
    std::shared_ptr<const bool> fieldCurrent;
    class FieldTokens* tokens = nullptr;

    // True unless the field this context reads has been read again since.
    bool StillCurrent() const { return !fieldCurrent || *fieldCurrent; }

    // "file: object "A/B": component "C" field "f": expected <expected>, got <what>"
    void Fail(std::string_view expected, const Json& got) const;
    void Error(std::string_view message) const;
    std::string Where() const;
    LoadContext Sub(std::string_view fieldPart) const;
    LoadContext Index(std::size_t i) const;  // "[i]" of a list
};

// The live token of each (object, field) the loader has read; reading a field again retires
// the token of its previous value.
class FieldTokens {
public:
    std::shared_ptr<const bool> Renew(const void* self, const void* field);

private:
    struct KeyHash {
        std::size_t operator()(const std::pair<const void*, const void*>& k) const {
            return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
        }
    };
    std::unordered_map<std::pair<const void*, const void*>, std::shared_ptr<bool>, KeyHash> live_;
};

// Control characters of a file's bytes (a newline in a path, an escape sequence) written as
// \n, \t or \xNN, so that an error message stays one line of plain text.
std::string EscapeControl(std::string_view text);

// Maps originals inside a copied tree to their copies.
struct CopyContext {
    std::unordered_map<const EngineObject*, EngineObject*> map;
    EngineObject* Remap(EngineObject* original) const {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // what a file must give, for messages
    std::function<void(void* self, const Json&, const LoadContext&)> read;
    std::function<void(void* dst, const void* src, const CopyContext&)> copy;
    // The value as one line of text, for furrow-check's listing of the registry.
    std::function<std::string(const void* self)> show;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;  // of an operation taking one argument or none
    std::function<void(void* self, const MessageArg&)> call;
    // An operation taking several arguments: their kinds in order, and the call with one value
    // each (then `arg` and `call` are unused).
    std::vector<ArgKind> args;
    std::function<void(void* self, const std::vector<MessageArg>&)> callWithArgs;
};

// One registered component or record type.
struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    bool isComponent = false;
    std::function<std::unique_ptr<Component>()> makeComponent;
    std::function<std::shared_ptr<void>()> makeRecord;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* FindField(std::string_view field) const;
    // The operation of that name taking one argument or none, or (arguments above 1) the one
    // taking that many: a name may stand for both, as an overloaded member function does.
    const OpInfo* FindOp(std::string_view op, std::size_t arguments = 1) const;
    // Reads {"field": value, ...} into self (a component, or a record of this type).
    void ReadFields(void* self, const Json& fields, const LoadContext& ctx) const;
    void CopyFields(void* dst, const void* src, const CopyContext& ctx) const;
};

// The one table of reflected types behind loading, copying, checking and messages.
class TypeRegistry {
public:
    static TypeRegistry& Global();
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // A name or type registered already is refused with a log line; the first one stays.
    TypeInfo& Add(TypeInfo info);
    std::vector<const TypeInfo*> All() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<std::unique_ptr<TypeInfo>> refused_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- value codecs: how each field type is read from a file and copied.

template <class T, class = void>
struct Codec;

template <class T>
struct CodecBase {
    static void Copy(T& dst, const T& src, const CopyContext&) { dst = src; }
};

template <>
struct Codec<bool> : CodecBase<bool> {
    static constexpr const char* Name() { return "true or false"; }
    static void Read(bool& v, const Json& j, const LoadContext& ctx);
};
template <>
struct Codec<int> : CodecBase<int> {
    static constexpr const char* Name() { return "a whole number"; }
    static void Read(int& v, const Json& j, const LoadContext& ctx);
};
template <>
struct Codec<float> : CodecBase<float> {
    static constexpr const char* Name() { return "a number"; }
    static void Read(float& v, const Json& j, const LoadContext& ctx);
};
template <>
struct Codec<std::string> : CodecBase<std::string> {
    static constexpr const char* Name() { return "a text"; }
    static void Read(std::string& v, const Json& j, const LoadContext& ctx);
};
template <>
struct Codec<glm::vec2> : CodecBase<glm::vec2> {
    static constexpr const char* Name() { return "an array of 2 numbers"; }
    static void Read(glm::vec2& v, const Json& j, const LoadContext& ctx);
};
template <>
struct Codec<glm::vec3> : CodecBase<glm::vec3> {
    static constexpr const char* Name() { return "an array of 3 numbers"; }
    static void Read(glm::vec3& v, const Json& j, const LoadContext& ctx);
};
template <>
struct Codec<glm::vec4> : CodecBase<glm::vec4> {
    static constexpr const char* Name() { return "an array of 4 numbers (or 3, alpha 1)"; }
    static void Read(glm::vec4& v, const Json& j, const LoadContext& ctx);
};
template <>
struct Codec<glm::quat> : CodecBase<glm::quat> {
    static constexpr const char* Name() { return "Euler angles in degrees [x, y, z]"; }
    static void Read(glm::quat& v, const Json& j, const LoadContext& ctx);
};

// Enums read their value names, or the number of one of them; any other number is refused, so
// no code ever switches on a value the enum does not have. Flag sets (RegisterFlags) also take
// a number made of their values' bits.
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> table;
        return table;
    }
    static bool& Flags() {
        static bool flags = false;
        return flags;
    }
};
template <class E>
void RegisterEnum(std::vector<std::pair<std::string, E>> names) {
    EnumNames<E>::Table() = std::move(names);
}
template <class E>
void RegisterFlags(std::vector<std::pair<std::string, E>> names) {
    RegisterEnum<E>(std::move(names));
    EnumNames<E>::Flags() = true;
}
template <class E>
std::string EnumName(E value) {
    for (const auto& [n, v] : EnumNames<E>::Table())
        if (v == value) return n;
    return std::to_string(static_cast<long long>(value));
}
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : CodecBase<E> {
    static std::string Name() {
        std::string s = EnumNames<E>::Flags() ? "a sum of" : "one of";
        for (const auto& [n, v] : EnumNames<E>::Table()) s += " " + n;
        return s;
    }
    static void Read(E& v, const Json& j, const LoadContext& ctx) {
        if (j.is_string()) {
            for (const auto& [n, value] : EnumNames<E>::Table())
                if (n == j.get<std::string>()) {
                    v = value;
                    return;
                }
        } else if (j.is_number_integer()) {
            // Compared as a wide number: a 300 must not wrap onto a byte-sized enum's 44.
            const bool fits =
                !j.is_number_unsigned() ||
                j.get<unsigned long long>() <=
                    static_cast<unsigned long long>(std::numeric_limits<long long>::max());
            const long long wide = fits ? j.get<long long>() : 0;
            long long bits = 0;
            for (const auto& [n, value] : EnumNames<E>::Table()) {
                const auto number = static_cast<long long>(value);
                bits |= number;
                if (fits && number == wide) {
                    v = value;
                    return;
                }
            }
            if (EnumNames<E>::Flags() && fits && wide >= 0 && (wide & ~bits) == 0) {
                v = static_cast<E>(wide);
                return;
            }
        }
        ctx.Fail(Name(), j);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string Name() { return std::string("an array of ") + Codec<T>::Name(); }
    static void Read(std::vector<T>& v, const Json& j, const LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail(Name(), j);
        v.clear();
        v.resize(j.size());  // sized before elements are read: fixups hold element addresses
        for (std::size_t i = 0; i < j.size(); ++i) Codec<T>::Read(v[i], j[i], ctx.Index(i));
    }
    static void Copy(std::vector<T>& dst, const std::vector<T>& src, const CopyContext& cc) {
        dst.resize(src.size());
        for (std::size_t i = 0; i < src.size(); ++i) Codec<T>::Copy(dst[i], src[i], cc);
    }
};

// Resolves an id of the file being read, after the whole file exists.
void ReadReference(const Json& j, const LoadContext& ctx, std::string expected,
                   std::function<bool(EngineObject*)> assign, std::function<void()> clear);
EngineObject* AsObjectOrComponent(EngineObject* target, bool wantObject);

template <class T>
struct Codec<Ref<T>> {
    static std::string Name() { return "the id of an object or component, or null"; }
    static void Read(Ref<T>& v, const Json& j, const LoadContext& ctx) {
        ReadReference(
            j, ctx, Name(),
            [&v](EngineObject* target) {
                if constexpr (std::is_same_v<T, Object>) {
                    v = static_cast<Object*>(AsObjectOrComponent(target, true));
                    return true;
                } else {
                    T* t = dynamic_cast<T*>(target);
                    if (!t)
                        if (auto* o = dynamic_cast<Object*>(target))
                            t = o->template GetComponent<T>();
                    v = t;
                    return t != nullptr;
                }
            },
            [&v] { v.Reset(); });
    }
    static void Copy(Ref<T>& dst, const Ref<T>& src, const CopyContext& cc) {
        dst = static_cast<T*>(cc.Remap(src.Get()));
    }
};

template <>
struct Codec<CallbackList> {
    static constexpr const char* Name() {
        return "an array of {\"target\": id, \"op\": name, \"arg\": value, \"dynamic\": bool}";
    }
    static void Read(CallbackList& v, const Json& j, const LoadContext& ctx);
    static void Copy(CallbackList& dst, const CallbackList& src, const CopyContext& cc);
};

// A plain record registered with the type registry (nested in components and assets).
void ReadRecord(std::type_index type, void* self, const Json& j, const LoadContext& ctx);
void CopyRecord(std::type_index type, void* dst, const void* src, const CopyContext& cc);

template <class T>
struct Codec<T, std::enable_if_t<std::is_class_v<T> && std::is_default_constructible_v<T> &&
                                 !std::is_base_of_v<EngineObject, T> && T::kIsRecord>> {
    static std::string Name() { return "an object of fields"; }
    static void Read(T& v, const Json& j, const LoadContext& ctx) {
        ReadRecord(std::type_index(typeid(T)), &v, j, ctx);
    }
    static void Copy(T& dst, const T& src, const CopyContext& cc) {
        CopyRecord(std::type_index(typeid(T)), &dst, &src, cc);
    }
};

// ---- a value as text, for listings (what a fresh instance holds, not a file format)

std::string ShowRecord(std::type_index type, const void* self);
std::string ShowNumber(double v);

template <class T>
std::string ShowValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return EnumName(v);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return ShowNumber(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Json(v).dump();
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        return "quat(" + ShowNumber(v.w) + " " + ShowNumber(v.x) + " " + ShowNumber(v.y) + " " +
               ShowNumber(v.z) + ")";
    } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                         std::is_same_v<T, glm::vec4>) {
        std::string s = "(";
        for (int i = 0; i < T::length(); ++i) s += (i ? " " : "") + ShowNumber(v[i]);
        return s + ")";
    } else if constexpr (requires {
                             v.size();
                             v.begin();
                         }) {
        std::string s = "[";
        for (const auto& e : v) s += (s.size() > 1 ? ", " : "") + ShowValue(e);
        return s + "]";
    } else if constexpr (requires { v.Get(); }) {
        return v.Get() ? "set" : "null";
    } else if constexpr (requires { T::kIsRecord; }) {
        return ShowRecord(std::type_index(typeid(T)), &v);
    } else {
        return "?";
    }
}

// ---- registration

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class Owner, class M>
    TypeBuilder& Field(std::string name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, C>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec<M>::Name();
        f.read = [member](void* self, const Json& j, const LoadContext& ctx) {
            Codec<M>::Read(Self(self)->*member, j, ctx);
        };
        f.copy = [member](void* dst, const void* src, const CopyContext& cc) {
            Codec<M>::Copy(Self(dst)->*member, Self(const_cast<void*>(src))->*member, cc);
        };
        f.show = [member](const void* self) {
            return ShowValue(Self(const_cast<void*>(self))->*member);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Copies the fields and operations of an already registered base type.
    template <class Base>
    TypeBuilder& Inherits() {
        static_assert(std::is_base_of_v<Base, C>);
        const TypeInfo* base = TypeRegistry::Global().Find(std::type_index(typeid(Base)));
        if (!base) {
            MissingBase(info_.name);
            return *this;
        }
        // The base's fields come first, before those the class declares itself.
        info_.fields.insert(info_.fields.begin(), base->fields.begin(), base->fields.end());
        for (const OpInfo& o : base->ops) info_.ops.push_back(o);
        return *this;
    }

    // A scene-callable operation: a member function taking nothing, int, float, bool, a text,
    // an object or an animation event; or several of these but the animation event (a file
    // gives one value each).
    template <class Owner, class... A>
    TypeBuilder& Op(std::string name, void (Owner::*fn)(A...)) {
        OpInfo op;
        op.name = std::move(name);
        if constexpr (sizeof...(A) == 0) {
            op.arg = ArgKind::None;
            op.call = [fn](void* self, const MessageArg&) { (Self(self)->*fn)(); };
        } else if constexpr (sizeof...(A) == 1) {
            using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            op.arg = KindFor<Arg>();
            op.call = [fn](void* self, const MessageArg& a) { (Self(self)->*fn)(Extract<Arg>(a)); };
        } else {
            static_assert(((!std::is_same_v<std::remove_cvref_t<A>, AnimationEvent>)&&...));
            op.args = {KindFor<std::remove_cvref_t<A>>()...};
            op.callWithArgs = [fn](void* self, const std::vector<MessageArg>& a) {
                [&]<std::size_t... I>(std::index_sequence<I...>) {
                    (Self(self)->*fn)(
                        Extract<std::remove_cvref_t<A>>(I < a.size() ? a[I] : MessageArg{})...);
                }
                (std::index_sequence_for<A...>{});
            };
        }
        info_.ops.push_back(std::move(op));
        return *this;
    }

private:
    static void MissingBase(const std::string& type) {
        Log::Error("Type registry: \"" + type + "\" names a base registered after it");
    }
    static C* Self(void* self) {
        if constexpr (std::is_base_of_v<Component, C>)
            return static_cast<C*>(static_cast<Component*>(self));
        else
            return static_cast<C*>(self);
    }
    template <class Arg>
    static constexpr ArgKind KindFor() {
        if constexpr (std::is_same_v<Arg, int>)
            return ArgKind::Int;
        else if constexpr (std::is_same_v<Arg, float>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<Arg, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_same_v<Arg, std::string>)
            return ArgKind::Text;
        else if constexpr (std::is_same_v<Arg, Object*>)
            return ArgKind::Object;
        else if constexpr (std::is_same_v<Arg, AnimationEvent>)
            return ArgKind::AnimationEvent;
        else
            static_assert(sizeof(Arg) == 0, "unsupported operation argument");
    }
    template <class Arg>
    static Arg Extract(const MessageArg& a) {
        if constexpr (std::is_same_v<Arg, Object*>) {
            if (auto* r = std::get_if<Ref<Object>>(&a)) return r->Get();
            return nullptr;
        } else if constexpr (std::is_same_v<Arg, float>) {
            if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
            if (auto* f = std::get_if<float>(&a)) return *f;
            return 0.0f;
        } else {
            if (auto* v = std::get_if<Arg>(&a)) return *v;
            return Arg{};
        }
    }
    TypeInfo& info_;
};

// Registers a component or record type under its name, with the fields it declares
// (FURROW_FIELD, see Fields.h): RegisterType<FarmableCell>("FarmableCell").Op(...)
template <class C>
TypeBuilder<C> RegisterType(std::string name) {
    TypeInfo info;
    info.name = std::move(name);
    info.type = std::type_index(typeid(C));
    if constexpr (std::is_base_of_v<Component, C>) {
        info.isComponent = true;
        if constexpr (!std::is_abstract_v<C>)
            info.makeComponent = [] { return std::unique_ptr<Component>(new C()); };
    } else {
        info.makeRecord = [] { return std::shared_ptr<void>(std::make_shared<C>()); };
    }
    TypeBuilder<C> builder(TypeRegistry::Global().Add(std::move(info)));
    // Every field the class declares with FURROW_FIELD, in declaration order.
    auto field = [&builder](auto name, auto member) { builder.Field(name, member); };
    FieldList<C>::Each(field);
    return builder;
}

}  // namespace furrow
