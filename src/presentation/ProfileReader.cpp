/*
 * Shows frame rate, device facts and memory use as on-screen text, refreshed once per interval of
 * real time. The first reader to run in a world claims its slot and outlives scene loads; a later
 * one destroys its own object. OnFrame counts frames until the interval has passed, then builds
 * the main text in SB and fills a second text from MeasureMemory. Both texts are made only when a
 * refresh finds none, and OnDisabled removes them. MeasureMemory and MemoryByKindText work without
 * a reader.
 */
#include "presentation/ProfileReader.h"

#include <algorithm>
#include <cstdio>

#include "core/TextFormat.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Screen.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Graphics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace furrow {
namespace {

constexpr std::uint64_t kMb = 1048576;

// Replaces {0}, {1}, ... of a format with the arguments, appending to out.
void AppendFormat(std::string& out, const char* format, std::initializer_list<std::string> args) {
    const std::string* a = args.begin();
    // Text put in is not scanned again, so braces inside a device name stay as they are. An index
    // past the arguments, such as {8} with eight given, adds nothing; {10} is no placeholder and
    // is copied as written.
    for (const char* p = format; *p; ++p) {
        if (p[0] == '{' && p[1] >= '0' && p[1] <= '9' && p[2] == '}') {
            const auto i = static_cast<std::size_t>(p[1] - '0');
            if (i < args.size()) out += a[i];
            p += 2;
        } else {
            out += *p;
        }
    }
}

std::string Megabytes(std::size_t bytes) {
    char buf[32];
    // One decimal: 1572864 bytes reads 1.5mb.
    std::snprintf(buf, sizeof buf, "%.1fmb", static_cast<double>(bytes) / kMb);
    return buf;
}

// The reader of a world.
struct ProfileReaderInstance {
    Ref<ProfileReader> reader;
};

}  // namespace

MemoryByKind MeasureMemory(const World& world) {
    MemoryByKind m;
    if (const Graphics* graphics = world.GetSystem<Graphics>()) {
        const Graphics::Memory g = graphics->MemoryUse();
        m.meshes = g.meshBytes;
        m.textures = g.textureBytes;
    }
    // Added, not assigned, since textures may already hold the graphics system's count.
    if (const UiSystem* ui = world.GetSystem<UiSystem>()) m.textures += ui->FontAtlasBytes();
    if (const AudioSystem* audio = world.GetSystem<AudioSystem>()) m.sounds = audio->MemoryBytes();
    if (const PhysicsWorld* physics = world.GetSystem<PhysicsWorld>())
        m.physics = physics->MemoryBytes();
    return m;
}

std::string MemoryByKindText(const MemoryByKind& m) {
    return "Meshes : " + Megabytes(m.meshes) + "  Textures : " + Megabytes(m.textures) +
           "  Sounds : " + Megabytes(m.sounds) + "  Physics : " + Megabytes(m.physics);
}

ProfileReader* ProfileReader::Instance(World& world) {
    return world.State<ProfileReaderInstance>().reader.Get();
}

void ProfileReader::OnFirstRun() {
    Ref<ProfileReader>& profileReader = GetWorld().State<ProfileReaderInstance>().reader;
    if (!profileReader) {
        profileReader = this;
        GetWorld().SurviveSceneLoads(&GetObject());
    } else if (profileReader.Get() != this) {
        // The return matters: a second reader must not go on to use a component just destroyed
        // with its object.
        GetWorld().DestroyImmediate(&GetObject());
        return;
    }
    // The first refresh comes a whole interval after this first run. Its count includes this
    // frame, so its rate is taken over the real time from this frame's start: a steady 60
    // frames a second reads 60 from the first refresh on.
    const Time& time = GetTime();
    // OnFrame times by the double; a float would grow coarse over a long session, with steps of
    // about 8 ms past 65536 s.
    lastIntervalExact_ = time.RealtimeSinceStartup();
    lastInterval = static_cast<float>(lastIntervalExact_);
    countedFrom_ =
        Time::ToSeconds(time.RealTicksSinceStartup() - Time::ToTicks(time.UnscaledDeltaTime()));
    frames = 0.0f;
    framesav = 0.0f;
    SB.reserve(200);
    if (Screen* screen = GetWorld().GetSystem<Screen>())
        screen->SetSleepTimeout(SleepTimeout::NeverSleep);
}

// A text of its own, over every canvas, kept across scene loads.
void ProfileReader::MakeText() {
    World& world = GetWorld();
    Object* o = world.CreateObject("FPS Display");
    // Kept so that OnDisabled can remove the canvas along with the text under it.
    display_ = o;
    o->AddComponent<Canvas>()->sortOrder = 1000;
    world.SurviveSceneLoads(o);
    Object* label = world.CreateObject("Text", o);
    // Below the top banners, along the left edge.
    auto* rt = label->AddComponent<RectTransform>();
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->SetOffsetMin({20.0f, 20.0f});
    rt->SetOffsetMax({-20.0f, -130.0f});
    Text* text = label->AddComponent<Text>();
    text->fontSize = 28.0f;
    text->color = {1.0f, 1.0f, 0.6f, 1.0f};
    txt = text;
}

void ProfileReader::OnFrame() {
    frames += 1.0f;
    const double now = GetTime().RealtimeSinceStartup();
    // Negated so that a NaN interval never refreshes. With an interval of zero or more, getting
    // past this also puts now after countedFrom_, so the division below has a divisor above zero.
    if (!(now > lastIntervalExact_ + updateInterval)) return;
    if (!txt) MakeText();
    // At a steady 60 frames a second, a first run at 10 s and an interval of 0.49 s, the refresh
    // at 10.5 s has 31 frames over 0.517 s, which gives 60.
    const auto fps = static_cast<float>(frames / (now - countedFrom_));
    const float ms = 1000.0f / std::max(fps, 0.00001f);
    framesavtick += 1.0f;
    framesav += fps;
    const float avg = framesav / framesavtick;

    const World& world = GetWorld();
    const DeviceInfo* device = world.GetSystem<DeviceInfo>();
    const DeviceFacts facts = device ? device->Facts() : DeviceFacts{};
    const Graphics* graphics = world.GetSystem<Graphics>();
    const AllocatorMemory heap = DeviceInfo::HeapMemory();
    SB.clear();
    AppendFormat(SB,
                 "Time : {0} ms \nCurrent FPS: {1}     AvgFPS: {2}\n\nCPU : {3} \nCPU Count : "
                 "{4}\nCPU Freq : {5}mhz\nQuality : {6}\nOS : {7}\n",
                 {FloatText(ms), FloatText(fps), FloatText(avg), facts.processorType,
                  std::to_string(facts.processorCount), std::to_string(facts.processorFrequencyMhz),
                  std::to_string(graphics ? graphics->QualityLevel() : 0), facts.operatingSystem});
    // Integer division drops the fraction, so a heap of 1.9 MB reads 1mb here, while the per-kind
    // line keeps one decimal.
    AppendFormat(
        SB,
        "\nTotal Memory : {0}mb\nTotalAllocatedMemory : {1}mb\nTotalReservedMemory : "
        "{2}mb\nTotalUnusedReservedMemory : {3}mb\n\nGPU : {4}\nTotal GPU Memory : {5}mb",
        {std::to_string(facts.systemMemoryMb), std::to_string(heap.allocatedBytes / kMb),
         std::to_string(heap.reservedBytes / kMb), std::to_string(heap.unusedReservedBytes / kMb),
         facts.graphicsDeviceName, std::to_string(facts.graphicsMemoryMb)});
    txt->text = SB;
    if (!memoryTxt_) MakeMemoryText();
    if (Text* memory = memoryTxt_.Get()) memory->text = MemoryByKindText(MeasureMemory(world));
    frames = 0.0f;
    // Both marks meet at this refresh; only in the first interval does countedFrom_ lie one frame
    // earlier.
    lastIntervalExact_ = countedFrom_ = now;
    lastInterval = static_cast<float>(now);
}

// Along the bottom, over every canvas: what the memory goes on.
void ProfileReader::MakeMemoryText() {
    World& world = GetWorld();
    Object* o = world.CreateObject("Memory Display");
    o->AddComponent<Canvas>()->sortOrder = 1000;
    world.SurviveSceneLoads(o);
    Object* label = world.CreateObject("Text", o);
    auto* rt = label->AddComponent<RectTransform>();
    rt->anchorMin = {0.0f, 0.0f};
    // Both anchors sit on the bottom edge, so the offsets below make a strip from 20 to 60 units
    // up.
    rt->anchorMax = {1.0f, 0.0f};
    rt->pivot = {0.0f, 0.0f};
    rt->SetOffsetMin({20.0f, 20.0f});
    rt->SetOffsetMax({-20.0f, 60.0f});
    Text* text = label->AddComponent<Text>();
    text->fontSize = 28.0f;
    text->color = {1.0f, 1.0f, 0.6f, 1.0f};
    memoryTxt_ = text;
}

// The display it made goes whole: its canvas survives scene loads and would stay on.
void ProfileReader::OnDisabled() {
    if (Object* made = display_.Get())
        GetWorld().DestroyImmediate(made);
    else if (Text* t = txt.Get())
        GetWorld().DestroyImmediate(&t->GetObject());
    // The label's parent is the canvas object from MakeMemoryText, which keeps no reference to it;
    // destroying the label alone would leave that canvas behind.
    if (Text* t = memoryTxt_.Get()) GetWorld().DestroyImmediate(t->GetObject().Parent());
}

void RegisterProfileReaderTypes() {
    using P = ProfileReader;
    RegisterType<P>("ProfileReader");
}

}  // namespace furrow
