#include "platform/backend/sdl_gl/ImGuiLayer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstdint>
#include <cstring>

#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/engine/Log.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

ImGuiLayer::ImGuiLayer(UiSystem& ui, GlRenderDevice& device) : ui_(ui) {
    ImGui::SetCurrentContext(ui_.Context());
    ready_ = ImGui_ImplOpenGL3_Init(device.IsEs() ? "#version 300 es" : "#version 330 core");
    if (!ready_) {
        Log::Error("Interface: the GL3 drawing backend did not start; the interface stays hidden");
        return;
    }
    // Builds the backend's shaders and uploads the interface's font atlas.
    ImGui_ImplOpenGL3_NewFrame();
    GlRenderDevice* gl = &device;
    ui_.SetTextureResolver([gl](const std::shared_ptr<const Texture>& texture) -> void* {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(gl->TextureName(texture)));
    });
}

ImGuiLayer::~ImGuiLayer() {
    if (!ready_) return;
    ImGui::SetCurrentContext(ui_.Context());
    ImGui_ImplOpenGL3_Shutdown();
}

void ImGuiLayer::Draw() {
    if (!ready_) return;
    ImDrawData* data = ui_.DrawData();
    if (!data) return;
    ImGui::SetCurrentContext(ui_.Context());
    ImGui_ImplOpenGL3_RenderDrawData(data);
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
    if (!data) return f.h;
    f.Add(&data->DisplaySize, sizeof data->DisplaySize);
    for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        f.Add(list->VtxBuffer.Data,
              static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        f.Add(list->IdxBuffer.Data,
              static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : list->CmdBuffer) {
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
