#pragma once

// Fields a scene file can set, declared once where the class declares them:
//
//     class Spawner : public Component {
//     public:
//         FURROW_FIELDS(Spawner);
//         FURROW_FIELD(Ref<Object>, spawnObj);
//         FURROW_FIELD(glm::vec3, spawnPosition) = glm::vec3(0.0f);  // metres, local
//         FURROW_FIELD_AS(float, rate_, "rate") = 1.0f;  // a file name other than the member's
//         int spawned_ = 0;  // plain members stay out of files
//     };
//
// RegisterType<Spawner>("Spawner") then registers every one of them, in declaration order; no
// list to keep in step. A type with a comma at its top level (a map) needs a `using` first.

#include <type_traits>

namespace furrow {

template <class C>
struct FieldList;

// The place of a field among its class's fields (with gaps where a nested class took numbers).
template <int N>
struct FieldSlot {};

}  // namespace furrow

// Opens a class's field list; once per class, before its first field.
#define FURROW_FIELDS(Class)                                  \
    using FurrowFieldsOf_ = Class;                            \
    static constexpr int kFurrowFieldBase_ = __COUNTER__ + 1; \
    template <class>                                          \
    friend struct ::furrow::FieldList

#define FURROW_FIELD_AS(Type, member, name)                                                        \
    template <class Visit>                                                                         \
    static void FurrowField_(::furrow::FieldSlot<__COUNTER__ - kFurrowFieldBase_>, Visit& visit) { \
        visit(name, &FurrowFieldsOf_::member);                                                     \
    }                                                                                              \
    Type member

#define FURROW_FIELD(Type, member) FURROW_FIELD_AS(Type, member, #member)

namespace furrow {

// Walks the fields a class declared itself, in order.
template <class C>
struct FieldList {
    static constexpr bool kDeclares = requires { typename C::FurrowFieldsOf_; };

    template <class Visit>
    static void Each(Visit& visit) {
        if constexpr (kDeclares) {
            // Only the class's own list: one it inherits is its base's to register.
            if constexpr (std::is_same_v<typename C::FurrowFieldsOf_, C>) Walk<0, 0>(visit);
        }
    }

private:
    // A nested class's fields take numbers too; past this many unused in a row the list ends.
    static constexpr int kMaxGap = 64;

    template <int I, int Gap, class Visit>
    static void Walk(Visit& visit) {
        if constexpr (requires { C::FurrowField_(FieldSlot<I>{}, visit); }) {
            C::FurrowField_(FieldSlot<I>{}, visit);
            Walk<I + 1, 0>(visit);
        } else if constexpr (Gap < kMaxGap) {
            Walk<I + 1, Gap + 1>(visit);
        }
    }
};

}  // namespace furrow
