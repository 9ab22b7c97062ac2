#pragma once

// A headless world with an interface: a 1920x1080 screen, one canvas, and helpers that place
// elements and tap or drag with injected pointers.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Ui.h"
#include "support/Registration.h"

namespace furrow::test {

// Records every pointer and drag event it gets, as "down", "click", "drag(dx,dy)" ...
class Recorder : public Component, public IPointerHandler, public IDragHandler {
public:
    std::vector<std::string> events;
    std::vector<PointerEvent> drags;  // OnDrag events
    bool threshold = true;

    void OnPointerDown(const PointerEvent&) override { events.push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { events.push_back("up"); }
    void OnPointerClick(const PointerEvent&) override { events.push_back("click"); }
    void OnBeginDrag(const PointerEvent&) override { events.push_back("begin"); }
    void OnDrag(const PointerEvent& e) override {
        events.push_back("drag");
        drags.push_back(e);
    }
    void OnEndDrag(const PointerEvent&) override { events.push_back("end"); }
    bool UseDragThreshold() const override { return threshold; }

    std::string Joined() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

struct UiRig {
    explicit UiRig(glm::vec2 screen = {1920.0f, 1080.0f}) {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterUiTypes});
        ui = world.AddSystem(std::make_unique<UiSystem>());
        ui->SetScreenSize(screen);
        canvas = NewCanvas("Canvas");
    }

    Object* NewCanvas(const std::string& name, int sortOrder = 0) {
        Object* o = world.CreateObject(name);
        o->AddComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }

    // An element under parent (the canvas when null), centred on its anchors by default.
    Object* Element(const std::string& name, Object* parent = nullptr, glm::vec2 position = {0, 0},
                    glm::vec2 size = {100, 100}, glm::vec2 anchorMin = {0.5f, 0.5f},
                    glm::vec2 anchorMax = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f}) {
        Object* o = world.CreateObject(name, parent ? parent : canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        return o;
    }
    // An element with a plain image, the usual raycast target.
    Object* Box(const std::string& name, Object* parent = nullptr, glm::vec2 position = {0, 0},
                glm::vec2 size = {100, 100}) {
        Object* o = Element(name, parent, position, size);
        o->AddComponent<UiImage>();
        return o;
    }

    // Screen pixels of the 1920x1080 canvas's centre plus an offset.
    glm::vec2 At(float x, float y) const { return glm::vec2(960.0f + x, 540.0f + y); }

    void Down(int id, glm::vec2 p) { ui->InjectPointer({id, PointerSample::Phase::Down, p}); }
    void MoveTo(int id, glm::vec2 p) { ui->InjectPointer({id, PointerSample::Phase::Move, p}); }
    void Up(int id, glm::vec2 p) { ui->InjectPointer({id, PointerSample::Phase::Up, p}); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
    }
    void Tap(glm::vec2 p, int id = 1) {
        Down(id, p);
        Up(id, p);
        Step();
    }

    World world;
    UiSystem* ui = nullptr;
    Object* canvas = nullptr;
};

}  // namespace furrow::test
