/*
 * Connects the interface to the renderer: construction uploads the font atlas and installs a
 * resolver that turns game textures into ids for the draw lists, and destruction takes both back.
 * Draw and Digest read the same current draw data, one to render it and the other to hash it. GL
 * texture names travel as pointer-sized ids, cast through uintptr_t.
 */
#include "platform/backend/sdl_gl/ImGuiLayer.h"

#include <imgui.h>

#include <cstdint>
#include <cstring>

#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

ImGuiLayer::ImGuiLayer(UiSystem& ui, GlRenderDevice& device) : ui_(ui), device_(device) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImFontAtlas* atlas = ui_.FontAtlas();
    // The atlas keeps ownership of these pixels, so nothing is freed here.
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    const unsigned font = device_.SetInterfaceFont(pixels, width, height);
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font)));
    GlRenderDevice* gl = &device_;
    ui_.SetTextureResolver([gl](const std::shared_ptr<const Texture>& texture) -> void* {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(gl->TextureName(texture)));
    });
}

ImGuiLayer::~ImGuiLayer() {
    // The atlas outlives this context (the fonts are shared); its texture does not.
    ui_.FontAtlas()->SetTexID(nullptr);
    // The resolver holds a bare pointer to the device, so it must not stay callable once the
    // device is gone.
    ui_.SetTextureResolver(nullptr);
}

FrameStats ImGuiLayer::Draw() {
    const ImDrawData* data = ui_.DrawData();
    return data ? device_.DrawInterface(*data) : FrameStats{};
}

namespace {

// FNV-1a over 64-bit words, the tail byte by byte: the interface's few tens of kilobytes in a
// few microseconds.
struct Fingerprint {
    std::uint64_t h = 1469598103934665603ull;
    void Add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; n -= 8, p += 8) {
            std::uint64_t w;
            // Copied rather than read through a cast pointer, as the data need not be aligned for
            // 64-bit reads.
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 1099511628211ull;
        }
        for (; n > 0; --n, ++p) h = (h ^ *p) * 1099511628211ull;
    }
};

}  // namespace

std::uint64_t ImGuiLayer::Digest() const {
    const ImDrawData* data = ui_.DrawData();
    Fingerprint f;
    // Without draw data the result is the untouched starting value.
    if (!data) return f.h;
    f.Add(&data->DisplaySize, sizeof data->DisplaySize);
    for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        f.Add(list->VtxBuffer.Data,
              static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        f.Add(list->IdxBuffer.Data,
              static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : list->CmdBuffer) {
            // Fields are hashed one by one so that padding bytes, which may differ between equal
            // commands, stay out.
            f.Add(&c.ClipRect, sizeof c.ClipRect);
            f.Add(&c.TextureId, sizeof c.TextureId);
            f.Add(&c.VtxOffset, sizeof c.VtxOffset);
            f.Add(&c.IdxOffset, sizeof c.IdxOffset);
            f.Add(&c.ElemCount, sizeof c.ElemCount);
        }
    }
    return f.h;
}

}  // namespace furrow
