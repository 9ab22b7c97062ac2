#include "platform/backend/sdl_gl/ImGuiLayer.h"

#include <imgui.h>

#include <cstdint>

#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

ImGuiLayer::ImGuiLayer(UiSystem& ui, GlRenderDevice& device) : ui_(ui), device_(device) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImFontAtlas* atlas = ui_.FontAtlas();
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
    ui_.SetTextureResolver(nullptr);
}

FrameStats ImGuiLayer::Draw() {
    const ImDrawData* data = ui_.DrawData();
    return data ? device_.DrawInterface(*data) : FrameStats{};
}

}  // namespace furrow
