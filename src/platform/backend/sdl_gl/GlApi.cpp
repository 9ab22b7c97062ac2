/*
 * Gives every listed GL pointer its storage, null at first, and fills them from the loader in list
 * order, stopping at the first required one that comes back null.
 */
#include "platform/backend/sdl_gl/GlApi.h"

namespace furrow::gl {

#define FURROW_GL_DEFINE(type, name) type name = nullptr;
FURROW_GL_FUNCTIONS(FURROW_GL_DEFINE)
FURROW_GL_OPTIONAL_FUNCTIONS(FURROW_GL_DEFINE)
#undef FURROW_GL_DEFINE

bool Load(const std::function<void*(const char*)>& loader, const char** missing) {
// #name makes the string handed to loader; pointers set before a failure stay set.
#define FURROW_GL_LOAD(type, name)                \
    name = reinterpret_cast<type>(loader(#name)); \
    if (!name) {                                  \
        if (missing) *missing = #name;            \
        return false;                             \
    }
    FURROW_GL_FUNCTIONS(FURROW_GL_LOAD)
#undef FURROW_GL_LOAD
#define FURROW_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(loader(#name));
    FURROW_GL_OPTIONAL_FUNCTIONS(FURROW_GL_LOAD_OPTIONAL)
#undef FURROW_GL_LOAD_OPTIONAL
    return true;
}

}  // namespace furrow::gl
