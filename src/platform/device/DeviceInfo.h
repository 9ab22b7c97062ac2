#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/World.h"

namespace furrow {

// What the device is. Zero and "unknown" where it could not be found out.
struct DeviceFacts {
    int systemMemoryMb = 0;                      // MB of RAM
    std::string processorType = "unknown";       // "AMD Ryzen 7 5800X 8-Core Processor"
    int processorCount = 0;                      // logical processors online
    int processorFrequencyMhz = 0;               // MHz, the highest the processor runs at
    std::string operatingSystem = "unknown";     // "Linux 6.1.0-13-amd64 (Debian GNU/Linux 12)"
    std::string graphicsDeviceName = "unknown";  // set by the renderer once it runs
    int graphicsMemoryMb = 0;                    // MB, set by the renderer where it can tell
    // The highest graphics quality level (0..2) the platform measured the device to draw
    // smoothly (a browser tells its renderer and screen where it hides its memory); -1: not
    // measured, the memory alone decides.
    int graphicsCeiling = -1;
};

// The allocator's view of this process's heap.
struct AllocatorMemory {
    std::uint64_t allocatedBytes = 0;       // in use by the program
    std::uint64_t reservedBytes = 0;        // taken from the system
    std::uint64_t unusedReservedBytes = 0;  // taken from the system and free
};

// Facts about the device, and the two things the game asks of the platform outside its window:
// opening a web address and (through World::Quit) quitting.
class DeviceInfo : public WorldSystem {
public:
    DeviceInfo();  // probes the device
    explicit DeviceInfo(DeviceFacts facts);

    const DeviceFacts& Facts() const { return facts_; }
    // Tests pose as another device; backends fill in what the probe could not find.
    void SetFacts(DeviceFacts facts) { facts_ = std::move(facts); }
    int SystemMemoryMb() const { return facts_.systemMemoryMb; }
    const std::string& ProcessorType() const { return facts_.processorType; }
    int ProcessorCount() const { return facts_.processorCount; }
    int ProcessorFrequencyMhz() const { return facts_.processorFrequencyMhz; }
    const std::string& OperatingSystem() const { return facts_.operatingSystem; }
    const std::string& GraphicsDeviceName() const { return facts_.graphicsDeviceName; }
    int GraphicsMemoryMb() const { return facts_.graphicsMemoryMb; }
    int GraphicsCeiling() const { return facts_.graphicsCeiling; }
    // The renderer, once it has a device: its name and memory (0 when it cannot tell).
    void SetGraphicsDevice(std::string name, int memoryMb);

    // Opens an http or https address in the system's browser. Anything else (file:, javascript:,
    // a bare word, an address with spaces or control characters) is refused with a log line.
    // True when the address was handed to the opener and it accepted it.
    bool OpenUrl(std::string_view url);
    // Hands a checked address to the browser; the SDL backend installs its own, tests record.
    // Empty: the default, which starts xdg-open with the address as its one argument.
    using UrlOpener = std::function<bool(const std::string& url)>;
    void SetUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    static bool IsOpenableUrl(std::string_view url);

    // Reads the device now: /proc and /sys on Linux, uname, /etc/os-release.
    static DeviceFacts Probe();
    // Parses /proc/cpuinfo text: the processor's name and the MHz it reports (0 if none).
    struct CpuInfo {
        std::string type;
        int mhz = 0;
    };
    static CpuInfo ParseCpuInfo(std::string_view text);
    static AllocatorMemory HeapMemory();

private:
    DeviceFacts facts_;
    UrlOpener opener_;
};

}  // namespace furrow
