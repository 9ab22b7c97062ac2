// The interface's draw lists, drawn by the renderer over the finished frame. It sets every bit
// of GL state it relies on and asks GL for none: in a browser each question waits for the GPU.
#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/backend/sdl_gl/GlApi.h"
#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/backend/sdl_gl/GlShaders.h"

namespace furrow {
using namespace gl;

// DrawInterface passes GL_UNSIGNED_SHORT to the draw call; with an ImGui built for 32-bit indices,
// GL would read each index as two.
static_assert(sizeof(ImDrawIdx) == 2, "the interface's indices are 16-bit");

// Sets up what stays the same between frames: the program, its sampler on texture unit 0 and the
// vertex array. Buffers come later, as DrawInterface meets more lists.
bool GlRenderDevice::InitInterface(std::string* error) {
    if (!Build(ui_, gl_shaders::kUiVertex, gl_shaders::kUiFragment, error)) return false;
    glUseProgram(ui_.id);
    glUniform1i(ui_.Uniform("uTexture"), 0);
    glGenVertexArrays(1, &uiArray_);
    glBindVertexArray(uiArray_);
    // The enable flags are stored in the bound vertex array, so once is enough; the pointers for
    // position, texture coordinate and colour are set while drawing.
    for (GLuint loc = 0; loc <= 2; ++loc) glEnableVertexAttribArray(loc);
    glBindVertexArray(0);
    return true;
}

void GlRenderDevice::DestroyInterface() {
    for (const UiBuffers& b : uiBuffers_) {
        const GLuint buffers[] = {b.vertices, b.indices};
        glDeleteBuffers(2, buffers);
    }
    // Clearing the list and zeroing the names below means a second call finds nothing to delete,
    // and SetInterfaceFont would generate a new texture.
    uiBuffers_.clear();
    if (uiArray_) glDeleteVertexArrays(1, &uiArray_);
    if (uiFont_) glDeleteTextures(1, &uiFont_);
    if (ui_.id) glDeleteProgram(ui_.id);
    uiArray_ = uiFont_ = ui_.id = 0;
}

// Reuses the texture name on later calls, so an id already handed to the interface stays valid
// when the font image is replaced.
unsigned GlRenderDevice::SetInterfaceFont(const unsigned char* rgba, int width, int height) {
    if (!uiFont_) glGenTextures(1, &uiFont_);
    glBindTexture(GL_TEXTURE_2D, uiFont_);
    // Rows are tightly packed: at an alignment of 8, a 3-pixel row of 12 bytes would be read as
    // 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, without which
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return uiFont_;
}

FrameStats GlRenderDevice::DrawInterface(const ImDrawData& data) {
    FrameStats stats;
    const glm::ivec2 drawable = glm::max(DrawableSize(), glm::ivec2(1));
    if (!data.Valid || data.DisplaySize.x <= 0.0f || data.DisplaySize.y <= 0.0f) return stats;
    // Interface pixels to window pixels.
    const glm::vec2 scale = glm::vec2(drawable) / glm::vec2(data.DisplaySize.x, data.DisplaySize.y);

    uiUploads_.Update(data);
    const auto lists = static_cast<std::size_t>(std::max(data.CmdListsCount, 0));
    // One buffer pair per list position, kept for later frames; the pool grows here and does not
    // shrink when fewer lists arrive.
    while (uiBuffers_.size() < lists) {
        UiBuffers b;
        glGenBuffers(1, &b.vertices);
        glGenBuffers(1, &b.indices);
        uiBuffers_.push_back(b);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so an opaque target stays opaque: half-transparent over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(ui_.id);
    glUniform2f(ui_.Uniform("uScreen"), data.DisplaySize.x, data.DisplaySize.y);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiArray_);

    for (std::size_t i = 0; i < lists; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        const UiUploads::List& up = uiUploads_.Lists()[i];
        const UiBuffers& b = uiBuffers_[i];
        // The index buffer's binding belongs to the vertex array bound above.
        auto send = [&](GLenum target, GLuint buffer, const UiUploads::Buffer& what,
                        const void* bytes) {
            glBindBuffer(target, buffer);
            // Reallocation discards the old contents, so it has to come before the partial write
            // below.
            if (what.resized)
                glBufferData(target, static_cast<GLsizeiptr>(what.capacity), nullptr,
                             GL_DYNAMIC_DRAW);
            if (what.send.length)
                glBufferSubData(target, static_cast<GLintptr>(what.send.offset),
                                static_cast<GLsizeiptr>(what.send.length),
                                static_cast<const unsigned char*>(bytes) + what.send.offset);
        };
        // The vertex buffer stays bound to GL_ARRAY_BUFFER after both sends, and point() relies on
        // that: glVertexAttribPointer records whichever buffer is bound there.
        send(GL_ARRAY_BUFFER, b.vertices, up.vertices, list.VtxBuffer.Data);
        send(GL_ELEMENT_ARRAY_BUFFER, b.indices, up.indices, list.IdxBuffer.Data);
        stats.bytesSent += up.vertices.send.length + up.indices.send.length;

        // A list past 65,536 vertices goes on from an offset: the attributes start there.
        unsigned pointedAt = UINT32_MAX;
        auto point = [&](unsigned vertexOffset) {
            // Skips repeated offsets within a list. The starting value matches no real offset, so
            // each list's first drawn command points the shared array at that list's own buffer.
            if (vertexOffset == pointedAt) return;
            pointedAt = vertexOffset;
            const std::size_t base = static_cast<std::size_t>(vertexOffset) * sizeof(ImDrawVert);
            constexpr GLsizei stride = sizeof(ImDrawVert);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(ImDrawVert, pos)));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(ImDrawVert, uv)));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(base + offsetof(ImDrawVert, col)));
        };
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;  // the interface sets none
            // Scales the clip rectangle to window pixels and trims it to the window. At scale 2 in
            // a 600-pixel-high window, rows 10 to 60 become 20 to 120, and the scissor starts at
            // 600 - 120 = 480 with height 100.
            const glm::vec2 lo =
                glm::max(glm::vec2(cmd.ClipRect.x, cmd.ClipRect.y) * scale, glm::vec2(0.0f));
            const glm::vec2 hi =
                glm::min(glm::vec2(cmd.ClipRect.z, cmd.ClipRect.w) * scale, glm::vec2(drawable));
            // An empty rectangle would draw nothing, and GL rejects a negative scissor size.
            if (hi.x <= lo.x || hi.y <= lo.y) continue;
            // Window rows count from the bottom.
            const glm::ivec2 at(glm::floor(lo.x),
                                glm::floor(static_cast<float>(drawable.y) - hi.y));
            const glm::ivec2 size(glm::ceil(hi - lo));
            glScissor(at.x, at.y, size.x, size.y);
            const auto texture =
                static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID()));
            // Commands without a texture sample white_ instead of texture 0.
            glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
            point(cmd.VtxOffset);
            // IdxOffset counts indices while GL wants bytes: index 300 starts at byte 600.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
            ++stats.drawCalls;
            stats.triangles += cmd.ElemCount / 3;
        }
    }
    // Unbound so that a later index-buffer bind does not change uiArray_.
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Depth clears obey this mask, so leaving it off would keep a later clear from touching the
    // depth buffer.
    glDepthMask(GL_TRUE);
    CheckErrors("the interface");
    return stats;
}

}  // namespace furrow
