/*
 * Gathers facts about the machine from sysconf, uname and files under /proc, /sys and /etc, and
 * hands web addresses to a browser. The default constructor runs Probe once and keeps the result;
 * a source that cannot be read leaves its field at the default or gives way to another source.
 * OpenUrl checks an address first, then passes it to the installed opener or, without one, to
 * xdg-open. The graphics name and memory are not probed here but arrive later through
 * SetGraphicsDevice.
 */
#include "platform/device/DeviceInfo.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"

extern char** environ;

namespace furrow {
namespace {

// A file that cannot be opened reads as empty text, so callers treat missing and empty alike. The
// stream is drained to its end instead of sized first, because files under /proc report a size of
// 0.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The prefix must be given in lower case, since only the characters of s are lowered before
// comparing.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// PRETTY_NAME of os-release, without its quotes; empty if there is none.
std::string DistributionName() {
    std::string text = ReadFile("/etc/os-release");
    if (text.empty()) text = ReadFile("/usr/lib/os-release");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string_view l = line;
        // substr stops at the line's end, so a line shorter than the 12-character key simply fails
        // to match.
        if (l.substr(0, 12) != "PRETTY_NAME=") continue;
        l = Trim(l.substr(12));
        // Quotes go only as a matching pair. The length check keeps a lone quote, which is both
        // first and last character, from counting as one.
        if (l.size() >= 2 && (l.front() == '"' || l.front() == '\'') && l.back() == l.front())
            l = l.substr(1, l.size() - 2);
        return std::string(l);
    }
    return {};
}

int MaxFrequencyMhzFromSysfs() {
    const std::string text = ReadFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (text.empty()) return 0;
    try {
        // stoll stops at the trailing newline, so "3600000\n" gives 3600. Text that is no number
        // throws and ends as 0, the value for unknown.
        return static_cast<int>(std::stoll(text) / 1000);  // kHz
    } catch (const std::exception&) {
        return 0;
    }
}

// The default opener: xdg-open, the address as its own argument (no shell sees it). The child
// is reaped on a thread of its own, since xdg-open may wait for the browser.
bool SpawnXdgOpen(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // A page has no programs to start; the browser backend opens addresses itself.
    Log::Warning("OpenUrl: no way to open " + url + " here");
    return false;
#else
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself, which is why the message is
    // built from rc and not from errno.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Warning("OpenUrl: cannot start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    // Without the wait, a finished child would stay a zombie for as long as this process runs. The
    // pid is captured by value because the thread outlives this call, and a wait interrupted by a
    // signal is started again.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // This says only that the program started; its exit status is not looked at.
    return true;
#endif
}

}  // namespace

DeviceInfo::DeviceInfo() : facts_(Probe()) {}

DeviceInfo::DeviceInfo(DeviceFacts facts) : facts_(std::move(facts)) {}

void DeviceInfo::SetGraphicsDevice(std::string name, int memoryMb) {
    // An empty name or a memory of 0 or less is stored as unknown, replacing whatever was there
    // before.
    facts_.graphicsDeviceName = name.empty() ? "unknown" : std::move(name);
    facts_.graphicsMemoryMb = memoryMb > 0 ? memoryMb : 0;
}

// ---------------------------------------------------------------- web addresses

bool DeviceInfo::IsOpenableUrl(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // spaces and control characters
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool DeviceInfo::OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        // The log line gets at most 200 bytes of a refused address, with control characters
        // replaced so that it stays one line.
        std::string shown(url.substr(0, 200));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        Log::Warning("OpenUrl: refused \"" + shown + "\": only http and https addresses open");
        return false;
    }
    const std::string address(url);
    const bool opened = opener_ ? opener_(address) : SpawnXdgOpen(address);
    if (!opened) Log::Warning("OpenUrl: the browser did not take \"" + address + "\"");
    return opened;
}

// ---------------------------------------------------------------- probing

DeviceInfo::CpuInfo DeviceInfo::ParseCpuInfo(std::string_view text) {
    // Keys by preference: x86, older ARM boards, ARM, MIPS.
    static constexpr std::string_view kTypeKeys[] = {"model name", "Hardware", "Processor",
                                                     "cpu model"};
    CpuInfo info;
    // best is the rank of the key found so far and starts past the last one. Only a key of lower
    // rank replaces the name, so "model name" beats "Hardware" wherever they stand, and of a key
    // repeated for every processor the first value stays.
    std::size_t best = std::size(kTypeKeys);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (value.empty()) continue;
        for (std::size_t k = 0; k < best; ++k)
            if (key == kTypeKeys[k]) {
                info.type = std::string(value);
                best = k;
                break;
            }
        // The first value that parses to something other than 0 stays; "3593.250" becomes 3593. A
        // value that does not parse leaves 0, so a later line can still fill it.
        if (key == "cpu MHz" && info.mhz == 0) {
            try {
                info.mhz = static_cast<int>(std::lround(std::stod(std::string(value))));
            } catch (const std::exception&) {
            }
        }
    }
    return info;
}

DeviceFacts DeviceInfo::Probe() {
    DeviceFacts f;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 where it cannot tell, and the field then keeps its 0. The product is taken
    // in long long because bytes overflow a 32-bit long: 4194304 pages of 4096 bytes make 16384
    // MB.
    if (pages > 0 && pageSize > 0)
        f.systemMemoryMb =
            static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));

    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // hardware_concurrency may itself return 0, which is also how the facts say unknown.
    f.processorCount = online > 0 ? static_cast<int>(online)
                                  : static_cast<int>(std::thread::hardware_concurrency());

    const CpuInfo cpu = ParseCpuInfo(ReadFile("/proc/cpuinfo"));
    utsname names{};
    const bool haveNames = uname(&names) == 0;
    if (!cpu.type.empty())
        f.processorType = cpu.type;
    else if (haveNames)
        f.processorType = names.machine;  // e.g. "aarch64" where cpuinfo names no model
    const int maxMhz = MaxFrequencyMhzFromSysfs();
    // The sysfs maximum goes first because the MHz in cpuinfo can be the momentary speed, which
    // moves with the load.
    f.processorFrequencyMhz = maxMhz > 0 ? maxMhz : cpu.mhz;

    if (haveNames) {
        f.operatingSystem = std::string(names.sysname) + " " + names.release;
        const std::string distribution = DistributionName();
        if (!distribution.empty()) f.operatingSystem += " (" + distribution + ")";
    }
    return f;
}

// Large blocks that malloc maps on their own are counted in hblkhd and not in arena, so they are
// added to both the allocated and the reserved bytes. Where mallinfo2 is not available all three
// numbers stay 0.
AllocatorMemory DeviceInfo::HeapMemory() {
    AllocatorMemory m;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    m.allocatedBytes = info.uordblks + info.hblkhd;
    m.reservedBytes = info.arena + info.hblkhd;
    m.unusedReservedBytes = info.fordblks;
#endif
    return m;
}

}  // namespace furrow
