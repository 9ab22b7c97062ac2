/*
 * Connects ImGui's GL3 backend to the UI system: the constructor starts it and lets the UI turn
 * textures into GL names, and Draw renders the current draw data. If the start fails, ready_ stays
 * false and the later calls do nothing.
 */
#include "platform/backend/sdl_gl/ImGuiLayer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cstdint>

#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/engine/Log.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

ImGuiLayer::ImGuiLayer(UiSystem& ui, GlRenderDevice& device) : ui_(ui) {
    ImGui::SetCurrentContext(ui_.Context());
    ready_ = ImGui_ImplOpenGL3_Init(device.IsEs() ? "#version 300 es" : "#version 330 core");
    if (!ready_) {
        Log::Debug("Interface: the GL3 drawing backend did not start; the interface stays hidden");
        return;
    }
    // Builds the backend's shaders and uploads the interface's font atlas.
    ImGui_ImplOpenGL3_NewFrame();
    GlRenderDevice* gl = &device;
    // The GL name itself travels in the pointer value; it is not an address to dereference. The
    // captured device must outlive the resolver's use.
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

}  // namespace furrow
