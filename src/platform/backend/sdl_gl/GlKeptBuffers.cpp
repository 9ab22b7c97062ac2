/*
 * Keeps a table from the frames' buffer numbers to GL buffers, filled and emptied by Apply and
 * read by the draw code. A number's first write creates its buffer and fixes its kind, and later
 * writes update parts of it. MergedArray adds a vertex array to a vertex buffer's entry on first
 * use, and Release removes whatever depended on the buffer that goes.
 */
#include "platform/backend/sdl_gl/GlKeptBuffers.h"

#include <cstddef>

#include "platform/backend/sdl_gl/GlApi.h"

namespace furrow {
using namespace gl;

GlKeptBuffers::~GlKeptBuffers() {
    while (!entries_.empty()) Release(entries_.begin()->first);
    if (uploadArray_) glDeleteVertexArrays(1, &uploadArray_);
}

long long GlKeptBuffers::Apply(const RenderFrame& frame) {
    long long sent = 0;
    for (const KeptBufferWrite& w : frame.writes) {
        if (!w.buffer) {
            ++rejected_;
            continue;
        }
        // A number not seen before gets an empty entry here, with a GL name of 0.
        Entry& e = entries_[w.buffer];
        if (!e.name) {
            glGenBuffers(1, &e.name);
            e.indices = w.indices;
        }
        // A buffer keeps its kind: WebGL refuses index data in another buffer's binding.
        if (e.indices != w.indices) {
            ++rejected_;
            continue;
        }
        const GLenum target = e.indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        if (e.indices) {
            // The index buffer binding is part of the bound vertex array, so uploads use one of
            // their own and leave the drawing arrays alone.
            if (!uploadArray_) glGenVertexArrays(1, &uploadArray_);
            glBindVertexArray(uploadArray_);
        }
        glBindBuffer(target, e.name);
        if (e.size != w.size) {
            // New storage drops the old contents, so after a size change the writer must send
            // everything again.
            glBufferData(target, static_cast<GLsizeiptr>(w.size), nullptr, GL_DYNAMIC_DRAW);
            e.size = w.size;
        }
        // The sum is taken in 64 bits; in 32, an offset of 4294967290 plus 10 would wrap to 4 and
        // pass. A write of length 0 only sets the size.
        if (static_cast<std::uint64_t>(w.offset) + w.length > e.size || (w.length && !w.data)) {
            ++rejected_;
        } else if (w.length) {
            glBufferSubData(target, static_cast<GLintptr>(w.offset),
                            static_cast<GLsizeiptr>(w.length), w.data);
            sent += w.length;
        }
        if (e.indices) glBindVertexArray(0);
    }
    for (KeptBuffer b : frame.released) Release(b);
    return sent;
}

void GlKeptBuffers::Release(KeptBuffer buffer) {
    auto it = entries_.find(buffer);
    if (it == entries_.end()) return;
    // Vertex arrays set up with this index buffer go with it.
    for (auto& [key, e] : entries_)
        if (e.array && e.arrayIndices == buffer) {
            // If the number were reused, arrayIndices would still match it and MergedArray would
            // not bind the new buffer.
            glDeleteVertexArrays(1, &e.array);
            e.array = 0;
            e.arrayIndices = 0;
        }
    if (it->second.array) glDeleteVertexArrays(1, &it->second.array);
    glDeleteBuffers(1, &it->second.name);
    entries_.erase(it);
}

unsigned GlKeptBuffers::Name(KeptBuffer buffer) const {
    auto it = entries_.find(buffer);
    return it == entries_.end() ? 0 : it->second.name;
}

// Leaves the array bound, which the draw code relies on. A buffer of the wrong kind also gives 0.
unsigned GlKeptBuffers::MergedArray(KeptBuffer vertices, KeptBuffer indices) {
    auto v = entries_.find(vertices);
    auto i = entries_.find(indices);
    if (v == entries_.end() || i == entries_.end() || v->second.indices || !i->second.indices)
        return 0;
    Entry& e = v->second;
    if (!e.array) {
        glGenVertexArrays(1, &e.array);
        glBindVertexArray(e.array);
        glBindBuffer(GL_ARRAY_BUFFER, e.name);
        // The lit and depth shaders' inputs, every one of them from the vertex.
        constexpr GLsizei stride = sizeof(MergedVertex);
        constexpr std::size_t vertex = offsetof(MergedVertex, vertex);
        constexpr std::size_t instance = offsetof(MergedVertex, instance);
        auto attribute = [](GLuint loc, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offset));
        };
        attribute(0, 3, vertex + offsetof(MeshVertex, position));
        attribute(1, 3, vertex + offsetof(MeshVertex, normal));
        attribute(2, 2, vertex + offsetof(MeshVertex, uv));
        for (GLuint c = 0; c < 4; ++c)
            attribute(3 + c, 4, instance + offsetof(InstanceData, model) + c * sizeof(glm::vec4));
        attribute(7, 4, instance + offsetof(InstanceData, color));
    } else {
        glBindVertexArray(e.array);
    }
    // Changing index buffers rebinds just this one; the attributes stay as set up.
    if (e.arrayIndices != indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, i->second.name);
        e.arrayIndices = indices;
    }
    return e.array;
}

}  // namespace furrow
